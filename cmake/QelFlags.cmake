# Compiler flags shared by every target of the project.
#
# The interpreter's reals are fixed point computed through single-precision
# floats; contraction into fused multiply-adds would change their last bits,
# so it is switched off everywhere and fast-math is never used.

add_compile_options(-ffp-contract=off -fno-strict-aliasing)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# A profile-guided build (scripts/build.sh makes one by default): "generate"
# instruments every object to record where a run spends its time, "use"
# compiles with what the training runs recorded in QEL_PGO_DIR. Code the
# training never ran is optimised as without a profile; a profile older
# than a changed source is ignored for the functions that changed. Neither
# changes what the code computes.
set(QEL_PGO "" CACHE STRING "Profile-guided build: empty, generate or use")
set(QEL_PGO_DIR "${CMAKE_BINARY_DIR}/pgo" CACHE PATH "Where the training runs leave their profile")
if(QEL_PGO STREQUAL "generate")
  add_compile_options(-fprofile-generate -fprofile-update=single "-fprofile-dir=${QEL_PGO_DIR}")
  add_link_options(-fprofile-generate)
elseif(QEL_PGO STREQUAL "use")
  # A copy or fill of a length known only at run time stays a call of the C
  # library's (which picks its method by the length): with a profile, the
  # compiler would write a rep-prefixed move in line, slow on the short and
  # middling texts that strings mostly are.
  add_compile_options(-fprofile-use -fprofile-partial-training "-fprofile-dir=${QEL_PGO_DIR}"
                      -Wno-missing-profile -Wno-coverage-mismatch
                      -mmemcpy-strategy=libcall:-1:noalign -mmemset-strategy=libcall:-1:noalign)
endif()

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
