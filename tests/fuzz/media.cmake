# The picture decoder of the media layer.
tovela_fuzz(fuzz_picture_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_picture_decode.cpp
  DEPS platform_media CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/picture_decode)
if(TOVELA_FUZZ)
  # The packaged decoder is not instrumented; under the fuzzer a copy built from the same header
  # with the sanitizers takes its place, so out-of-bounds reads inside it are caught too.
  target_sources(fuzz_picture_decode PRIVATE ${CMAKE_CURRENT_LIST_DIR}/stb_image_instrumented.c)
endif()
# Sprite atlas documents: what a bundle's "atlas" asset holds.
tovela_fuzz(fuzz_sprite_atlas_json SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sprite_atlas_json.cpp
  DEPS platform_media CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/sprite_atlas_json)
