# The stand-ins' debugger output, and the loader.
target_link_libraries(XLCall32 PUBLIC winapi_posix ${CMAKE_DL_LIBS})
