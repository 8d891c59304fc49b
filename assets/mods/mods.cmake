# The MOD modules that make_mods.py generates, written into
# build/assets/mods (QEL_MOD_DIR) by the target qel_mods; the tests and the
# benchmarks that play them depend on that target.
set(QEL_MOD_DIR ${CMAKE_BINARY_DIR}/assets/mods)
if(NOT TARGET qel_mods)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(qel_mod_names rows4.mod sequence_a4.mod sequence_b8.mod effects4.mod song8.mod old15.mod)
  list(TRANSFORM qel_mod_names PREPEND ${QEL_MOD_DIR}/ OUTPUT_VARIABLE qel_mod_files)
  add_custom_command(OUTPUT ${qel_mod_files}
                     COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/make_mods.py ${QEL_MOD_DIR}
                     DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_mods.py
                     COMMENT "Generating the MOD modules")
  add_custom_target(qel_mods ALL DEPENDS ${qel_mod_files})
endif()
