# The animation library's JSON readers: skeletons, animator controllers (with clips), particle
# settings. Each target also plays what it accepted.
tovela_fuzz(fuzz_skeleton_json SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_skeleton_json.cpp
  DEPS platform_anim CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/skeleton_json)
tovela_fuzz(fuzz_controller_json SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_controller_json.cpp
  DEPS platform_anim CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/controller_json)
tovela_fuzz(fuzz_particles_json SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_particles_json.cpp
  DEPS platform_anim CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/particles_json)
