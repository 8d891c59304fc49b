# The compiler's unit tests: golden p-code, scanners, preprocessor, records,
# allocation failures, random programs and the sources it reads lines from.
qel_add_gtest(test_compiler compiler_pcode_test.cpp compiler_tables_test.cpp compiler_fuzz_test.cpp
  line_source_test.cpp LIBS qel_interp)
