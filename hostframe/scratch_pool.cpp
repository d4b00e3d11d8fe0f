#include "hostframe/scratch_pool.h"

namespace {

alignas(8) unsigned char pool[kScratchPoolSize];
int32_t offset;  // bytes handed out since the last reset; never above the size

}  // namespace

void* ScratchAlloc(int32_t n) {
  // A negative size would move the offset back over granted blocks. The bound
  // is tested as a difference so that no large n can overflow the sum.
  if (n < 0 || n > kScratchPoolSize - offset) return nullptr;
  void* block = pool + offset;
  offset += n;
  if (offset & 1) ++offset;
  return block;
}

void ScratchReset() { offset = 0; }
