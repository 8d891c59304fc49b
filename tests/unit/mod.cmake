# Unit tests of the MOD loader, the player, its sequencing against a model
# of the rules over the generated modules, the pattern-cell commands, and
# damaged modules (the generated ones cut and overwritten, hostile headers,
# the fuzz target's seeds) loaded and played.
include(${CMAKE_SOURCE_DIR}/assets/mods/mods.cmake)
qel_add_gtest(test_mod_loader mod_loader_test.cpp LIBS qel_runtime)
qel_add_gtest(test_mod_player mod_player_test.cpp LIBS qel_runtime)
qel_add_gtest(test_mod_sequence mod_sequence_test.cpp LIBS qel_runtime)
target_compile_definitions(test_mod_sequence PRIVATE QEL_MOD_DIR="${QEL_MOD_DIR}")
add_dependencies(test_mod_sequence qel_mods)
qel_add_gtest(test_mod_cells mod_cells_test.cpp LIBS qel_interp)
qel_add_gtest(test_mod_damaged mod_damaged_test.cpp LIBS qel_runtime)
target_compile_definitions(test_mod_damaged PRIVATE QEL_MOD_DIR="${QEL_MOD_DIR}"
                           QEL_MOD_SEEDS="${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/fuzz_mod")
add_dependencies(test_mod_damaged qel_mods)
