# The updater's portable logic, shared by the host build (tests) and the Windows build.
set(FWSEND_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usb_exchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wia_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/friendly_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_mutexes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_flow.cpp
)
