# qel_add_program(NAME SOURCE.qel [RUN_DIR DIR] [OUTPUT_DIR BIN] [FILES FILE...]):
# a program written in Qel Basic, built as translated programs are: the
# source (and the files it includes, FILES) copied into a directory of the
# build, translated there by qel2c, and the C file built by qelcc into
# BIN/NAME (BIN defaults to DIR). DIR (default NAME/ in the current binary
# directory) is the directory the program runs in. The target NAME builds
# it with everything; run-NAME runs it there.
function(qel_add_program name source)
  cmake_parse_arguments(ARG "" "RUN_DIR;OUTPUT_DIR" "FILES" ${ARGN})
  get_filename_component(src ${source} ABSOLUTE)
  get_filename_component(src_name ${src} NAME)
  string(REGEX REPLACE "\\.[^.]*$" "" base ${src_name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.translated)
  if(ARG_RUN_DIR)
    set(run_dir ${ARG_RUN_DIR})
  else()
    set(run_dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
  endif()
  if(ARG_OUTPUT_DIR)
    set(exe ${ARG_OUTPUT_DIR}/${name})
  else()
    set(exe ${run_dir}/${name})
  endif()
  set(files "")
  foreach(f ${ARG_FILES})
    get_filename_component(f ${f} ABSOLUTE)
    list(APPEND files ${f})
  endforeach()
  get_property(runtime_libs GLOBAL PROPERTY QEL_RUNTIME_LINK_TARGETS)
  file(MAKE_DIRECTORY ${work} ${run_dir})
  add_custom_command(
    OUTPUT ${exe}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${files} ${work}
    COMMAND $<TARGET_FILE:qel2c> ${src_name}
    COMMAND ${CMAKE_BINARY_DIR}/bin/qelcc ${work}/${base}.C -o ${exe}
    WORKING_DIRECTORY ${work}
    DEPENDS ${src} ${files} qel2c qelcc ${runtime_libs} ${CMAKE_BINARY_DIR}/bin/qelcc
    COMMENT "Translating and building the Qel Basic program ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${exe})
  add_custom_target(run-${name} COMMAND ${exe} WORKING_DIRECTORY ${run_dir} DEPENDS ${name} USES_TERMINAL)
endfunction()
