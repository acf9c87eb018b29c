# Fuzz target of the project and template file readers.
kel_add_fuzz_target(fuzz_project_file SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_project_file.cpp LIBS tdview tdeval tddata)
