// Test helpers around the substitute host.
#pragma once

#include <string>
#include <vector>

#include "substitute_host/substitute_host.h"

inline std::vector<std::string> DebugMessages() {
  std::vector<std::string> out;
  for (int i = 0; i < HostDebugMessageCount(); ++i) out.push_back(HostDebugMessageAt(i));
  return out;
}

// A fresh host: no calls recorded, nothing scripted, the debugger output captured.
class HostFixture {
 public:
  HostFixture() {
    HostReset();
    HostDebugCaptureBegin();
  }
  ~HostFixture() { HostDebugCaptureEnd(); }
};
