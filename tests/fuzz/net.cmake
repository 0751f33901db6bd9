# The TCP client's receive framing, fed random bytes split at random points.
tovela_fuzz(fuzz_tcp_framing SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_tcp_framing.cpp
  DEPS tovela_net CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/tcp_framing)
