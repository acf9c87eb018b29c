# Fuzz targets of the meter-file header readers.
kel_add_fuzz_target(fuzz_vmd_header SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_vmd_header.cpp LIBS instrument)
kel_add_fuzz_target(fuzz_vlt_header SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_vlt_header.cpp LIBS instrument)
