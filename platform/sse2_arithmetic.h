// The module computes its doubles in SSE2 registers. On i686 a build that lost
// -msse2 -mfpmath=sse would compute in the x87 unit's extended precision and
// round the search's iterates differently; it stops here instead.
#pragma once

#include <float.h>

#if !defined(__SSE2_MATH__) || FLT_EVAL_METHOD != 0
#error "the module's doubles need SSE2 arithmetic (i686: -msse2 -mfpmath=sse)"
#endif
