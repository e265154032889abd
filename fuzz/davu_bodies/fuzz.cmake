# Every DAVU body root a client may PUT or POST, and the stored documents read back, each through
# the handler library's body helper in the word its handler reads it with.
kez_add_fuzzer(davu_bodies
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_davu_bodies.cpp
  LIBS davuparser kvcc)
set_target_properties(fuzz_davu_bodies PROPERTIES ENABLE_EXPORTS ON)
