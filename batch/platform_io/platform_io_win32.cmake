# Wide-character file names and command line (CommandLineToArgvW).
target_link_libraries(batch_platform_io PRIVATE shell32 wide_text)
