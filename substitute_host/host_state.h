// The substitute host's state, shared by its parts.
#pragma once

#include <stdint.h>

#include "substitute_host/substitute_host.h"

struct HostState {
  void* module;
  char modulePath[260];
  HostCallingMode mode;
  int fpuWordChanges;  // counted atomically: the add-in's functions run on several threads at once

  int callCount;
  HostCallRecord calls[kHostMaxCalls];

  struct Script {
    int xlfn;
    int code;
  } scripts[kHostMaxScripts];
  int scriptCount;
  int allCode;

  int useNameAnswer;
  unsigned char nameAnswer[256];
  uint32_t activeSheetId;

  void* allocations[kHostMaxAllocations];  // host text memory handed out
  int unknownFrees;

  int registrationCount;
  HostRegistration registrations[kHostMaxRegistrations];
  int alertCount;
  HostAlert alerts[kHostMaxAlerts];
};

extern HostState host;

// One host function: the arguments already checked for count and nulls.
int HostPerform(int xlfn, LPXLOPER result, int count, LPXLOPER* args);

// Equal texts but for the case of ASCII letters.
bool HostSameTextIgnoringCase(const char* a, const char* b);

// Copies a counted text into out (NUL added); false for a null text.
bool HostReadCountedText(const unsigned char* counted, char* out, int* count);
