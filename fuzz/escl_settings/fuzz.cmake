# The eSCL ScanSettings document a client posts: checked against the capabilities into the scan
# parameters, and read by the binding in the modes the handler library reads client bodies with.
kez_add_fuzzer(escl_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_escl_settings.cpp
  LIBS davuparser kvcc)
set_target_properties(fuzz_escl_settings PROPERTIES ENABLE_EXPORTS ON)
target_compile_definitions(fuzz_escl_settings PRIVATE KEZ_ESCL_TEMPLATES="${CMAKE_BINARY_DIR}/escl/templates")
file(GLOB escl_fixtures ${PROJECT_SOURCE_DIR}/tests/escl/fixtures/*.xml)
kez_fuzz_seed_copy(escl_settings ${escl_fixtures})
