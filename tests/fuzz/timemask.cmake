# Fuzz target of the mask file reader.
kel_add_fuzz_target(fuzz_mask_file SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_mask_file.cpp LIBS tddata)
