# The callbacks exported by ordinal; the version record read for the demo.
target_sources(XLCall32 PRIVATE XLCall32.def)
target_link_libraries(XLCall32 PRIVATE version)
set_target_properties(XLCall32 PROPERTIES PREFIX "" OUTPUT_NAME XLCall32)
