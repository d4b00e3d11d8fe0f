// The Windows functions the module uses, and nothing else of Windows. On
// Windows they are the system's; elsewhere the stand-ins of winapi_posix.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shlwapi.h>
#else
#include "winapi_posix/winapi_posix.h"
#endif
