# The stand-ins' debugger output, and the loader.
target_link_libraries(substitute_host PUBLIC winapi_posix ${CMAKE_DL_LIBS})
