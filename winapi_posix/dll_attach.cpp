// The loader's part of a Windows module: the process-attach notification,
// delivered once when the shared library is loaded, before any export is used.
#include "platform/winapi.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {

__attribute__((constructor)) void NotifyProcessAttach() {
  DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void NotifyProcessDetach() {
  DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
