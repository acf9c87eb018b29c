# Build helpers shared by every folder of the tree.

function(kel_add_subdirectory_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Compiler flags for the system's own code. Sums and filters must run in the
# written order, so no contraction into fused multiply-adds and no fast-math.
# Nothing reads errno after a math call; without that duty sqrt becomes the
# (correctly rounded) instruction and loops over it can be vectorised, with
# the same values.
function(kel_target_defaults target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wno-unused-parameter -ffp-contract=off -fno-fast-math -fno-math-errno)
  if(KEL_FUZZ)
    target_compile_options(${target} PRIVATE
      -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
      -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/coverage-ignore.txt)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A static library whose public headers live in <folder>/include.
function(kel_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  kel_target_defaults(${target})
endfunction()

# A GoogleTest program registered case by case with CTest.
function(kel_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  kel_target_defaults(${target})
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests hands PROPERTIES on as a flat list, which splits a
  # list value at its semicolons: of several variables in ENVIRONMENT only the
  # first reaches the tests. So CTest reads this script after the target's
  # test list and sets the whole environment at once.
  set(environment "KEL_TEST_BIN=${CMAKE_BINARY_DIR}/bin" "KEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                  "QT_QPA_PLATFORM=offscreen")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(WRITE ${script}
    "if(NOT \"\${${target}_TESTS}\" STREQUAL \"\")\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# A fuzz target: one source that defines LLVMFuzzerTestOneInput.
# With KEL_FUZZ it links libFuzzer; otherwise a replay main runs the files of
# tests/fuzz/regressions/<name> (crashes found earlier) under CTest.
function(kel_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  kel_target_defaults(${name})
  if(KEL_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay.${name}
             COMMAND ${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/regressions/${name})
  endif()
endfunction()
