# The tweening library driven by arbitrary settings and callbacks.
tovela_fuzz(fuzz_tween_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_tween_settings.cpp
  DEPS platform_tween CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/tween_settings)
