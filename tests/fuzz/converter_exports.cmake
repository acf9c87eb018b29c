# Fuzz target of the converter's level-file exports.
kel_add_fuzz_target(fuzz_level_exports SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_level_exports.cpp LIBS kelconv)
# Fuzz target of the DIAdem export: header text and sample copy.
kel_add_fuzz_target(fuzz_diadem_export SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_diadem_export.cpp LIBS kelconv)
