# The web host's routing table and handler dispatch: method, path and body of one request,
# answered through the handler library the host loads.
kez_add_fuzzer(webhost
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_webhost.cpp
          ${PROJECT_SOURCE_DIR}/platform/web/routes.cpp
          ${PROJECT_SOURCE_DIR}/platform/web/davu_routes.cpp
          ${PROJECT_SOURCE_DIR}/platform/web/escl_routes.cpp
          ${PROJECT_SOURCE_DIR}/platform/web/handler_library.cpp
  LIBS kez_common "$<LINK_LIBRARY:WHOLE_ARCHIVE,kvcc>" ${CMAKE_DL_LIBS} Threads::Threads)
set_target_properties(fuzz_webhost PROPERTIES ENABLE_EXPORTS ON)
target_include_directories(fuzz_webhost PRIVATE ${PROJECT_BINARY_DIR}/davu ${PROJECT_BINARY_DIR}/davu/templates)
target_compile_definitions(fuzz_webhost PRIVATE KEZ_DAVUPARSER_PATH="$<TARGET_FILE:davuparser>"
  KEZ_ESCL_TEMPLATES="${CMAKE_BINARY_DIR}/escl/templates")
add_dependencies(fuzz_webhost davuparser)
file(GLOB webhost_escl_bodies ${PROJECT_SOURCE_DIR}/tests/escl/fixtures/*.xml)
kez_fuzz_seed_prefixed(webhost "POST /eSCL/ScanBufferInfo\n" ${webhost_escl_bodies})
