# kez_add_gsoap_binding(<target> <interface header> [IMPORT_DIRS dir...])
#
# Generates the gSOAP data binding of <interface header> with soapcpp2 at build time (the
# generated files are never edited or committed) and builds it as the object library <target> (objects, so the runtime always finds them),
# linked with the shared gSOAP runtime. Server side only, no sample messages, no WSDL.
function(kez_add_gsoap_binding target header)
  cmake_parse_arguments(ARG "" "" "IMPORT_DIRS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_gen)
  get_filename_component(abs_header ${header} ABSOLUTE)
  set(import_flags -I/usr/share/gsoap/import)
  foreach(d ${ARG_IMPORT_DIRS})
    list(APPEND import_flags -I${d})
  endforeach()
  add_custom_command(
    OUTPUT ${out}/soapC.cpp ${out}/soapH.h ${out}/soapStub.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND soapcpp2 -S -L -x -w -d ${out} ${import_flags} ${abs_header} > ${out}/soapcpp2.log
    DEPENDS ${abs_header}
    COMMENT "soapcpp2 ${header}"
    VERBATIM)
  add_library(${target} OBJECT ${out}/soapC.cpp)
  target_include_directories(${target} PUBLIC ${out})
  target_link_libraries(${target} PUBLIC kez_gsoap)
  # Generated code is not ours to keep warning-free.
  target_compile_options(${target} PRIVATE -w)
endfunction()
