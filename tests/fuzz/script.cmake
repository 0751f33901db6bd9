# The script API as scripts reach it: every registration of the program, called with
# fuzzer-chosen receivers and arguments. Not under ThreadSanitizer: the harness runs on one
# thread, and TSan keeps the whole call stack of every allocation for good, which the deep
# script-native recursions of its inputs (timer handlers ticking their wheel, callbacks calling
# back) grow by gigabytes over one replay.
if(NOT TOVELA_SANITIZE MATCHES "thread")
  tovela_fuzz(fuzz_script_api SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_script_api.cpp
    DEPS tovela_script CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/script_api)
endif()
