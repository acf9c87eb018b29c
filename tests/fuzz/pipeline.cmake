kel_add_fuzz_target(fuzz_raw_samples SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_raw_samples.cpp LIBS tddata)
