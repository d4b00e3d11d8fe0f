// The calling convention of every function that crosses the host boundary.
// The 32-bit host calls and is called with __stdcall; elsewhere there is one
// convention only.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#define XLAPI __stdcall
#else
#define XLAPI
#endif
