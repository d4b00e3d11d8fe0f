# The callbacks exported by ordinal, the calls into the add-in through the
# thunks, and the DLL's name as the module imports it.
target_sources(substitute_host PRIVATE XLCall32.def call_thunks_win32.S)
set_target_properties(substitute_host PROPERTIES PREFIX "")
target_link_libraries(substitute_host PRIVATE wide_text)
