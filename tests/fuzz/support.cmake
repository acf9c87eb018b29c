kel_add_fuzz_target(fuzz_ini SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_ini.cpp LIBS kelsupport)
