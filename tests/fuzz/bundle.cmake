# The bundle container: the index of a bundle and whole archives, and the template reader.
tovela_fuzz(fuzz_bundle_index SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_bundle_index.cpp
  DEPS platform_bundle CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/bundle_index)
tovela_fuzz(fuzz_template SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_template.cpp
  DEPS platform_bundle CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/template)
