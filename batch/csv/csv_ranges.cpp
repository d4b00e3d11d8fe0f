#include "batch/csv/csv_ranges.h"

#include <algorithm>

#include "batch/csv/find_byte.h"

bool PlanRange(ByteSource in, long long begin, size_t planned, int workers, long long* knownSize, ByteRange* range) {
  // The size is asked again only near its end (under Wine each ask is two
  // calls of the system): a file that shrinks shows in its ranges' reads.
  const long long near = static_cast<long long>(kRangeLeast + planned) * 2 * std::max(workers, 1);
  if (*knownSize - begin < near) *knownSize = in.size ? in.size(in.context) : -1;
  const long long size = *knownSize;
  const long long left = size - begin;
  if (left < static_cast<long long>(kRangeLeast)) return false;
  // Two ranges a worker over what is left, so that none ends long after the others.
  const long long shared = left / (2 * std::max(workers, 1));
  const long long bytes = std::max<long long>(kRangeLeast, std::min<long long>(static_cast<long long>(planned), shared));
  if (bytes >= left) {
    // The file's last bytes: a range when they end a line.
    char last;
    std::string reason;
    if (in.readAt(in.context, size - 1, &last, 1, &reason) != 1 || last != '\n') return false;
    *range = {begin, size};
    return true;
  }
  // A short look first: lines are short as a rule.
  char window[kRangeLookahead];
  std::string reason;
  const long long from = begin + bytes - 1;
  for (size_t look = 1 << 12;; look = kRangeLookahead) {
    const long long n = in.readAt(in.context, from, window, look, &reason);
    if (n <= 0) return false;
    if (const char* const lf = FindByte(window, window + n, '\n')) {
      *range = {begin, from + (lf - window) + 1};
      return true;
    }
    if (look == kRangeLookahead) return false;
  }
}

size_t ReadRange(ByteSource in, ByteRange range, std::string* bytes) {
  const size_t want = static_cast<size_t>(range.end - range.begin);
  if (bytes->size() < want) bytes->resize(want);
  size_t have = 0;
  std::string reason;
  while (have < want) {
    const long long n =
        in.readAt(in.context, range.begin + static_cast<long long>(have), bytes->data() + have, want - have, &reason);
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  return have;
}
