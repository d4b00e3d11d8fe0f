// Arguments as the host makes them, for a test to hand to the module.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "hostframe/xlcall.h"

// A counted text in a buffer of exactly its count byte and characters, no NUL.
inline std::vector<unsigned char> CountedBytes(const std::string& s) {
  const std::string counted = static_cast<char>(s.size()) + s;
  return std::vector<unsigned char>(counted.begin(), counted.end());
}

// A host-made text argument; the record points into the bytes it owns.
struct HostText {
  std::vector<unsigned char> bytes;
  XLOPER oper;
  explicit HostText(const std::string& s, uint16_t type = xltypeStr) : bytes(CountedBytes(s)) {
    oper = {};
    oper.xltype = type;
    oper.val.str = bytes.data();
  }
  HostText(const HostText&) = delete;
  HostText& operator=(const HostText&) = delete;
};

inline XLOPER OfType(uint16_t type) {
  XLOPER v = {};
  v.xltype = type;
  return v;
}

inline XLOPER Number(double x) {
  XLOPER v = OfType(xltypeNum);
  v.val.num = x;
  return v;
}

inline XLOPER Integer(int16_t w) {
  XLOPER v = OfType(xltypeInt);
  v.val.w = w;
  return v;
}
