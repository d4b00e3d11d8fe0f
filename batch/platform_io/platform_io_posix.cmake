# POSIX files, streams and signals need nothing beyond the C library.
