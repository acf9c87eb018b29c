# Fuzz target of the converter's level-file exports.
kel_add_fuzz_target(fuzz_level_exports SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_level_exports.cpp LIBS kelconv)
