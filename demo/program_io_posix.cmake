target_sources(kqa_host PRIVATE program_io_posix.cpp)
