kel_add_fuzz_target(fuzz_config_cfd SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_config_cfd.cpp LIBS tddata)
kel_add_fuzz_target(fuzz_user_uwd SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_user_uwd.cpp LIBS tdeval)
