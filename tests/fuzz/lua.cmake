# The Lua modules' decoders: rapidjson.decode and pb.decode on bytes from outside.
tovela_fuzz(fuzz_rapidjson_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_rapidjson_decode.cpp
  DEPS platform_lua CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/rapidjson_decode)
tovela_fuzz(fuzz_pb_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_pb_decode.cpp
  DEPS platform_lua CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/pb_decode)
