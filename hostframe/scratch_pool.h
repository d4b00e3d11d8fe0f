// A fixed 1024-byte pool for the temporary records of one host call.
// Blocks are handed out one after another and given back all at once.
#pragma once

#include <stdint.h>

enum { kScratchPoolSize = 1024 };

// A block of n bytes, at an even offset, or null when the pool cannot hold it.
void* ScratchAlloc(int32_t n);

// Gives back every block.
void ScratchReset();
