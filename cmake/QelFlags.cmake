# Compiler flags shared by every target of the project.
#
# The interpreter's reals are fixed point computed through single-precision
# floats; contraction into fused multiply-adds would change their last bits,
# so it is switched off everywhere and fast-math is never used.

add_compile_options(-ffp-contract=off -fno-strict-aliasing)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(QEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(QEL_SANITIZE=1)
endif()

# qel_add_gtest(name sources... LIBS libs...): one GoogleTest executable,
# each of its tests registered with CTest.
function(qel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()
