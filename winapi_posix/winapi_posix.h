// Stand-ins for the few Windows functions the module uses, with the Windows
// semantics, so that the module builds and behaves the same on POSIX systems.
#pragma once

#include <stdarg.h>
#include <stdint.h>

typedef int BOOL;
typedef uint32_t DWORD;
typedef void* HINSTANCE;
typedef void* LPVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;

#define WINAPI
#define TRUE 1
#define FALSE 0
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

extern "C" {

// Length of a NUL-terminated text; 0 for a null pointer.
int lstrlenA(LPCSTR text);

// Sends the text to the listener, if one is set (the debugger's part).
void OutputDebugStringA(LPCSTR text);

// The wsprintf family: %[-][0][width][.precision][l|h]{s,c,d,i,u,x,X,%};
// no floating point. wvsprintfA writes at most 1024 characters with the NUL;
// wvnsprintfA at most size, and answers -1 when it had to cut.
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
int wvnsprintfA(LPSTR buffer, int size, LPCSTR format, va_list args);

// The receiving end of OutputDebugStringA; null stops listening.
typedef void (*DebugOutputListener)(const char* text, void* context);
void PosixSetDebugOutputListener(DebugOutputListener listener, void* context);
}
