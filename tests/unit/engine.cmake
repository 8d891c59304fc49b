# Unit tests of the p-code engine.
qel_add_gtest(test_engine engine_test.cpp LIBS qel_interp)
