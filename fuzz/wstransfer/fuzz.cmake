# kez_wstransfer: a whole HTTP request (header and SOAP envelope) through its serve loop.
kez_add_fuzzer(wstransfer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_wstransfer.cpp
  LIBS wstransfer_core wstransfer_binding kez_soap_bind)
file(GLOB wst_requests ${PROJECT_SOURCE_DIR}/tests/wstransfer/requests/*.xml)
kez_fuzz_seed_http(wstransfer ${wst_requests})
