# Exports by the .def file, the version record, .xll.
string(REPLACE "." "," KQA_VERSION_COMMAS ${PROJECT_VERSION})
configure_file(version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/version.rc @ONLY)
target_sources(KQATessarolind PRIVATE KQATessarolind.def ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
set_target_properties(KQATessarolind PROPERTIES SUFFIX ".xll")
# No time stamp in the image: one commit, one module, byte for byte.
target_link_options(KQATessarolind PRIVATE -Wl,--no-insert-timestamp)
# The module ships stripped; its symbols and debug information stay in the
# build, in KQATessarolind.xll.debug beside it (gdb: symbol-file). The strip
# keeps the image as the linker's -s would make it: no time stamp (objcopy
# takes SOURCE_DATE_EPOCH), short section names.
add_custom_command(TARGET KQATessarolind POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:KQATessarolind> $<TARGET_FILE:KQATessarolind>.debug
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
    ${CMAKE_OBJCOPY} --strip-all --long-section-names disable $<TARGET_FILE:KQATessarolind>
  VERBATIM)
