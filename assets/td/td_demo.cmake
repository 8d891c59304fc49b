# The Td demonstration: make_td_demo.py writes its level, pictures and
# palette into build/examples/tddemo (QEL_TDDEMO_DIR) beside a copy of
# examples/tddemo.qel, by the target qel_td_demo. A user runs it there:
#   build/bin/QELrt build/examples/tddemo/tddemo.qel
set(QEL_TDDEMO_DIR ${CMAKE_BINARY_DIR}/examples/tddemo)
if(NOT TARGET qel_td_demo)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(qel_td_demo_names tddemo.q3d tddemo.qtt guard.qtt lamp.qtt tddemo.tdp tddemo.qel)
  list(TRANSFORM qel_td_demo_names PREPEND ${QEL_TDDEMO_DIR}/ OUTPUT_VARIABLE qel_td_demo_files)
  add_custom_command(OUTPUT ${qel_td_demo_files}
                     COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/make_td_demo.py ${QEL_TDDEMO_DIR}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/examples/tddemo.qel
                             ${QEL_TDDEMO_DIR}/tddemo.qel
                     DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_td_demo.py ${CMAKE_SOURCE_DIR}/examples/tddemo.qel
                     COMMENT "Generating the Td demonstration's data")
  add_custom_target(qel_td_demo ALL DEPENDS ${qel_td_demo_files})
endif()
