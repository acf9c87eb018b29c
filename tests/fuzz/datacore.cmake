kel_add_fuzz_target(fuzz_buf_header SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_buf_header.cpp LIBS tddata)
