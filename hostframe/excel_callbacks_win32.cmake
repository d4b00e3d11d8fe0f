# By ordinal, as the host's XLCall32.dll offers them.
set(imports ${CMAKE_CURRENT_BINARY_DIR}/libxlcall32_imports.a)
add_custom_command(OUTPUT ${imports}
  # dlltool (binutils 2.40) leaves two empty temporary files behind: in the
  # build tree, then, not in /tmp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/dlltool_tmp
  COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${CMAKE_CURRENT_BINARY_DIR}/dlltool_tmp
          ${CMAKE_DLLTOOL} -d ${CMAKE_CURRENT_SOURCE_DIR}/XLCall32_imports.def -l ${imports}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/dlltool_tmp
  DEPENDS XLCall32_imports.def)
add_custom_target(xlcall32_imports_lib DEPENDS ${imports})
add_library(excel_callbacks STATIC IMPORTED GLOBAL)
set_target_properties(excel_callbacks PROPERTIES IMPORTED_LOCATION ${imports})
add_dependencies(excel_callbacks xlcall32_imports_lib)
