// The module's search and the batch program's number reader compute their
// doubles in SSE2 registers. On i686 a build that lost -msse2 -mfpmath=sse
// would compute in the x87 unit's extended precision, round the search's
// iterates differently and misread some numbers; it stops here instead.
#pragma once

#include <float.h>

#if !defined(__SSE2_MATH__) || FLT_EVAL_METHOD != 0
#error "these doubles need SSE2 arithmetic (i686: -msse2 -mfpmath=sse)"
#endif
