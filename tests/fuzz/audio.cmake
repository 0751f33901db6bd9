# Clip decoding of the audio layer. libsndfile itself is the packaged library (not instrumented);
# what the fuzzer watches is our side of it: format checks, folding, conversion, length limits.
tovela_fuzz(fuzz_audio_clip SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_audio_clip.cpp
  DEPS platform_audio CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/audio_clip)
