#include "platform/arithmetic_guard.h"

// SSE: all six exceptions masked, round to nearest, FTZ and DAZ off, no flags.
extern "C" const uint32_t kModuleMxcsr = 0x1F80;
// x87: all exceptions masked, 64-bit precision, round to nearest.
extern "C" const uint16_t kModuleX87Control = 0x037F;
