# Fuzz target of the older measurement files' 400-byte header reader.
kel_add_fuzz_target(fuzz_old_header SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_old_header.cpp LIBS tddata)
# Fuzz target of chains and lists of older files and their samples.
kel_add_fuzz_target(fuzz_old_samples SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_old_samples.cpp LIBS tddata)
