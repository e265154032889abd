# The SharePoint and send-to-USB handlers with the device program's stores in memory: bodies go
# through the changes of the profiles and records, and every document is made from the result.
kez_add_fuzzer(send_jobs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_send_jobs.cpp
  LIBS davuparser kvcc Threads::Threads)
set_target_properties(fuzz_send_jobs PROPERTIES ENABLE_EXPORTS ON)
