# Excel4 and Excel4v by ordinal, as the host's XLCall32.dll offers them.
set(imports ${CMAKE_CURRENT_BINARY_DIR}/libxlcall32_imports.a)
add_custom_command(OUTPUT ${imports}
  COMMAND ${CMAKE_DLLTOOL} -d ${CMAKE_CURRENT_SOURCE_DIR}/XLCall32_imports.def -l ${imports}
  DEPENDS XLCall32_imports.def)
add_custom_target(xlcall32_imports_lib DEPENDS ${imports})
add_library(kqa_host_callbacks STATIC IMPORTED GLOBAL)
set_target_properties(kqa_host_callbacks PROPERTIES IMPORTED_LOCATION ${imports})
add_dependencies(kqa_host_callbacks xlcall32_imports_lib)
