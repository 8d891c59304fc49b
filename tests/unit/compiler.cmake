# The compiler's unit tests: golden p-code, scanners, preprocessor, records,
# allocation failures and random programs.
qel_add_gtest(test_compiler compiler_pcode_test.cpp compiler_tables_test.cpp compiler_fuzz_test.cpp LIBS qel_interp)
