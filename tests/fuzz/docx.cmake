# Fuzz target of the Word layer: templates opened, filled and written.
kel_add_fuzz_target(fuzz_docx SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_docx.cpp LIBS tddocx)
if(NOT KEL_FUZZ AND TARGET tdview)
  # Its seeds, written by code (scripts/fuzz runs it before fuzzing), and
  # replayed under CTest with the regressions.
  add_executable(docx_seeds ${CMAKE_CURRENT_LIST_DIR}/docx_seeds.cpp)
  target_include_directories(docx_seeds PRIVATE ${PROJECT_SOURCE_DIR}/tests/docx)
  target_link_libraries(docx_seeds PRIVATE tdview tddocx tddata)
  kel_target_defaults(docx_seeds)
  set(kel_docx_seeds ${CMAKE_BINARY_DIR}/fuzz-seeds/fuzz_docx)
  add_test(NAME fuzz_seeds.fuzz_docx COMMAND docx_seeds ${kel_docx_seeds})
  set_tests_properties(fuzz_seeds.fuzz_docx PROPERTIES FIXTURES_SETUP docx_seeds)
  add_test(NAME fuzz_replay.fuzz_docx_seeds COMMAND fuzz_docx ${kel_docx_seeds})
  set_tests_properties(fuzz_replay.fuzz_docx_seeds PROPERTIES FIXTURES_REQUIRED docx_seeds)
endif()
