# The loader's attach call, the same seven exports.
target_link_libraries(KQATessarolind PRIVATE dll_attach)
target_link_options(KQATessarolind PRIVATE -Wl,--undefined=LinExpT50
  -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/KQATessarolind.map)
set_target_properties(KQATessarolind PROPERTIES LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/KQATessarolind.map)
