kel_add_fuzz_target(fuzz_vcd SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_vcd.cpp LIBS kelconv)
kel_add_fuzz_target(fuzz_conv_settings SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_conv_settings.cpp LIBS kelconv)
