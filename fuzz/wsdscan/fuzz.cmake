# kez_wsdscan: a whole HTTP request (header and SOAP envelope) through its serve loop and
# operation table, as a connection thread runs it.
kez_add_fuzzer(wsdscan
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_wsdscan.cpp
  LIBS wsdscan_core wsdscan_binding)
file(GLOB wsdscan_envelopes ${CMAKE_CURRENT_LIST_DIR}/envelopes/*.xml)
kez_fuzz_seed_http(wsdscan ${wsdscan_envelopes})
