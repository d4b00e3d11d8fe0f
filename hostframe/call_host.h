// The one gateway for calls into the host.
#pragma once

#include "hostframe/xlcall.h"

// Calls the host's function xlfn with count argument records (LPXLOPER) and
// returns its return code. A null argument is refused with xlretFailed before
// the host is called; a failed call is described on the debugger output. The
// scratch pool is released on every path.
int CallHost(int xlfn, LPXLOPER result, int count, ...);
