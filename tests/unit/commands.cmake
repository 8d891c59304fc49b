# Unit tests of the string, number, file, DOS and machine commands.
qel_add_gtest(test_commands_files commands_files_test.cpp LIBS qel_interp)
qel_add_gtest(test_commands_dos commands_dos_test.cpp LIBS qel_interp)
