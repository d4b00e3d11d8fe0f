// Byte ranges of a file read at places, which the workers read and cut into
// lines themselves once the table's shape is settled, so that no one thread
// reads the whole input. A range is a guess: it holds whole lines if every
// line before it was a plain one, which the engine learns only as it checks
// the ranges in order; at the first line that is not, it frames from there
// again, and the ranges after it are dropped.
#pragma once

#include <stddef.h>

#include <string>

#include "batch/csv/byte_stream.h"

struct ByteRange {
  long long begin, end;
};

// A range's last line ends within this many bytes past its planned end.
constexpr size_t kRangeLookahead = 1 << 16;
// The smallest range worth planning: closer to the file's end, the framer
// takes the rest.
constexpr size_t kRangeLeast = 1 << 14;

// The range from begin, a line's start, of about planned bytes (less near
// the file's end, so that the last ranges are shared out between the
// workers): up to the line end after its planned end. False where there is
// none: within kRangeLeast of the file's end, no line end near the planned
// end, or a read error. *knownSize: the file's size as last asked, -1 at first.
bool PlanRange(ByteSource in, long long begin, size_t planned, int workers, long long* knownSize, ByteRange* range);

// The range's bytes at the start of *bytes, which grows to hold them and
// never shrinks (so that a worker's buffer is not cleared for each range):
// their count, fewer where the file is shorter now, 0 on a read error.
size_t ReadRange(ByteSource in, ByteRange range, std::string* bytes);
