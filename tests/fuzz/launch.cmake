# Readers of the launch layer: the manifest CSV and the JSON files (configuration, version
# list, shipped file list).
tovela_fuzz(fuzz_versions_csv SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_versions_csv.cpp
  DEPS tovela_launch CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/versions_csv)
tovela_fuzz(fuzz_launch_json SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_launch_json.cpp
  DEPS tovela_launch CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/launch_json)
