# libkvcc: the records a client reads from the device program's sockets.
kez_add_fuzzer(kvcc
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_kvcc.cpp
  LIBS kvcc)
