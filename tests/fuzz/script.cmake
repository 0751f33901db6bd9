# The script API as scripts reach it: every registration of the program, called with
# fuzzer-chosen receivers and arguments.
tovela_fuzz(fuzz_script_api SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_script_api.cpp
  DEPS tovela_script CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/script_api)
