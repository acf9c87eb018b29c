# Fuzz target of the data block file reader.
kel_add_fuzz_target(fuzz_block_file SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_block_file.cpp LIBS tddata)
# Fuzz target of the block loader: the members a data block file names.
kel_add_fuzz_target(fuzz_block_members SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_block_members.cpp LIBS tdeval)
