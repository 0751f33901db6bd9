# Fonts and pictures reaching the software renderer.
tovela_fuzz(fuzz_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_render.cpp
  DEPS platform_render CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/render)
