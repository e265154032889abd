# kez_wsdscan at the request sizes its bounds let in: what the connection front accepts, up to
# the 32 KiB body bound and past it, served by the service's loop. Each input must be served
# within the time-out, also at the largest size.
kez_add_fuzzer(wsdscan_large
  SOURCES ${PROJECT_SOURCE_DIR}/fuzz/wsdscan/fuzz_wsdscan.cpp
  LIBS wsdscan_core wsdscan_binding
  ARGS -max_len=34000 -timeout=5)
target_compile_definitions(fuzz_wsdscan_large PRIVATE KEZ_FUZZ_FRONT)
file(GLOB wsdscan_large_envelopes ${PROJECT_SOURCE_DIR}/fuzz/wsdscan/envelopes/*.xml)
kez_fuzz_seed_http(wsdscan_large ${wsdscan_large_envelopes})
