// The two ends of a stream of bytes, as the CSV engine reads and writes them.
#pragma once

#include <stddef.h>

#include <string>

// Up to size bytes into buffer: the count, 0 at the end, -1 on a read error
// (its reason in *reason).
struct ByteSource {
  long long (*read)(void* context, char* buffer, size_t size, std::string* reason);
  void* context;
  // Set for a regular file, which may be read at any place, from several
  // threads at once: up to size bytes from offset (from the source's start),
  // as read counts them. Such a source is read only so.
  long long (*readAt)(void* context, long long offset, char* buffer, size_t size, std::string* reason) = nullptr;
  // Its size as it is now.
  long long (*size)(void* context) = nullptr;
};

// All of data, or false with the reason and in *written how much went out.
// After a failed write, takeBack (where set) drops the last bytes written, a
// cut row, where the sink can (a regular file can; a pipe's reader has them).
struct ByteSink {
  bool (*write)(void* context, const char* data, size_t size, size_t* written, std::string* reason);
  void* context;
  void (*takeBack)(void* context, size_t bytes);
};
