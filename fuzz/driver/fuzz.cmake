# The scan-engine driver's command entry and image-buffer file operations, on the emulated
# kernel: command number, buffer contents and length as a user program passes them.
kez_add_fuzzer(driver
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_driver.cpp
  LIBS kezbspOK)
