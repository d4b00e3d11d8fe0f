// What a test or a batch program needs to steer the host and watch it.
#include <stdint.h>
#include <string.h>

#include "substitute_host/host_state.h"

// Clears the records and the scripts only. The add-in stays loaded with its registrations, and so
// do the calling mode, the sheet id and texts not yet freed, which a later xlFree must still find.
HOST_API void HostReset(void) {
  host.callCount = 0;
  host.scriptCount = 0;
  host.allCode = 0;
  host.useNameAnswer = 0;
  host.alertCount = 0;
  host.unknownFrees = 0;
  host.fpuWordChanges = 0;
}

HOST_API void HostScriptReturnCode(int xlfn, int code) {
  for (int i = 0; i < host.scriptCount; ++i) {
    // One entry per function: a new code replaces the old one.
    if (host.scripts[i].xlfn == xlfn) {
      host.scripts[i].code = code;
      return;
    }
  }
  // When the table is full, a script for a further function is dropped.
  if (host.scriptCount < kHostMaxScripts) host.scripts[host.scriptCount++] = {xlfn, code};
}

HOST_API void HostScriptAllReturnCodes(int code) { host.allCode = code; }

HOST_API void HostSetModuleNameAnswer(const unsigned char* counted) {
  // Null goes back to answering with the loaded module's path.
  host.useNameAnswer = counted != nullptr;
  if (counted) memcpy(host.nameAnswer, counted, 1 + counted[0]);
}

HOST_API void HostSetActiveSheetId(uint32_t id) { host.activeSheetId = id; }

HOST_API int HostCallCount(void) { return host.callCount; }

HOST_API const HostCallRecord* HostCallAt(int i) {
  // callCount runs on past the stored records, so a late call can be counted and still answer null
  // here.
  return i >= 0 && i < host.callCount && i < kHostMaxCalls ? &host.calls[i] : nullptr;
}

HOST_API int HostUnknownFrees(void) { return host.unknownFrees; }

HOST_API int HostOutstandingAllocations(void) {
  // Texts handed out by xlGetName and not yet given back through xlFree.
  int n = 0;
  for (void* p : host.allocations) n += p != nullptr;
  return n;
}

HOST_API int HostRegistrationCount(void) { return host.registrationCount; }

HOST_API const HostRegistration* HostRegistrationAt(int i) {
  // registrationCount cannot pass the table's size, so one upper bound is enough, unlike for calls
  // and alerts.
  return i >= 0 && i < host.registrationCount ? &host.registrations[i] : nullptr;
}

HOST_API int HostAlertCount(void) { return host.alertCount; }

HOST_API const HostAlert* HostAlertAt(int i) {
  return i >= 0 && i < host.alertCount && i < kHostMaxAlerts ? &host.alerts[i] : nullptr;
}
