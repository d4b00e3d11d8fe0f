# Wide-character file names and command line (CommandLineToArgvW: shell32).
target_sources(kqa_host PRIVATE program_io_win32.cpp)
target_link_libraries(kqa_host PRIVATE shell32)
