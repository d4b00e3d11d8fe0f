// The host's add-in interface as this module uses it: value records, type
// codes, function numbers, return codes and the two callbacks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/calling_convention.h"

struct XLREF {
  uint16_t rwFirst;
  uint16_t rwLast;
  uint8_t colFirst;
  uint8_t colLast;
};

struct XLMREF {
  uint16_t count;
  XLREF reftbl[1];  // count areas; one here
};

// With 8-byte pointers the record is packed to the 16 bytes it has on the
// 32-bit host, so that the scratch pool holds the same records in every build.
#if UINTPTR_MAX > 0xFFFFFFFFu
#pragma pack(push, 4)
#endif
struct XLOPER {
  union {
    double num;
    unsigned char* str;  // count byte, then the characters
    uint16_t xbool;
    uint16_t err;
    int16_t w;
    struct {
      XLMREF* lpmref;
      uint32_t idSheet;
    } mref;
  } val;
  uint16_t xltype;
};
#if UINTPTR_MAX > 0xFFFFFFFFu
#pragma pack(pop)
#endif

typedef XLOPER* LPXLOPER;

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(XLOPER) == 16, "XLOPER is 16 bytes on the 32-bit host");
static_assert(offsetof(XLOPER, xltype) == 8, "xltype follows the 8-byte value");
static_assert(sizeof(XLREF) == 6, "an area is 6 bytes");
static_assert(sizeof(XLMREF) == 8, "a one-area reference is 8 bytes");
static_assert(offsetof(XLOPER, val.mref.idSheet) == 4, "idSheet follows lpmref");
#endif
static_assert(offsetof(XLOPER, val) == 0, "the value comes first");
static_assert(sizeof(XLOPER) == 16, "a value record takes 16 bytes of the pool");
static_assert(offsetof(XLMREF, reftbl) == 2, "areas follow the count");

// Type codes
enum : uint16_t {
  xltypeNum = 0x0001,
  xltypeStr = 0x0002,
  xltypeBool = 0x0004,
  xltypeRef = 0x0008,
  xltypeErr = 0x0010,
  xltypeMissing = 0x0080,
  xltypeInt = 0x0800,
};

// The type code proper: the bits above it tell who frees a value's memory.
enum : uint16_t { kTypeCodeBits = 0x0FFF };

enum : uint16_t { xlerrValue = 15 };

// Function-number flag bits; the low 12 bits are the number proper.
enum : int { kFunctionNumberBits = 0x0FFF };
enum : int {
  xlCommand = 0x8000,
  xlSpecial = 0x4000,
  xlIntl = 0x2000,
  xlPrompt = 0x1000,
};

enum : int {
  xlFree = 0 | xlSpecial,
  xlCoerce = 2 | xlSpecial,
  xlSheetId = 4 | xlSpecial,
  xlGetName = 9 | xlSpecial,
  xlfSetName = 88,
  xlfRegister = 149,
  xlcAlert = 118 | xlCommand,
};

// Return codes: 0, or a set of these bits.
enum : int {
  xlretSuccess = 0,
  xlretAbort = 1,
  xlretInvXlfn = 2,
  xlretInvCount = 4,
  xlretInvXloper = 8,
  xlretStackOvfl = 16,
  xlretFailed = 32,
  xlretUncalced = 64,
};

// A counted text's count byte: at most this many characters.
enum { kCountedTextMax = 255 };

// The texts that the registration takes after the module name, in its order.
enum { kRegisterColumns = 10 };

enum RegisterColumn {
  kColumnProcedure = 0,
  kColumnTypeText = 1,
  kColumnFunctionText = 2,
  kColumnArgumentText = 3,
  kColumnMacroType = 4,
  kColumnCategory = 5,
  kColumnShortcut = 6,
  kColumnHelpTopic = 7,
  kColumnFunctionHelp = 8,
  kColumnArgumentHelp = 9,  // of the first argument
};

// The most argument records the host takes in one call.
enum { kMaxHostArguments = 30 };

// How many of a call's count argument records are read: none for a negative
// count, at most as many as the host takes.
inline int ArgumentsTaken(int count) {
  return count < 0 ? 0 : count > kMaxHostArguments ? kMaxHostArguments : count;
}

extern "C" {
int Excel4(int xlfn, LPXLOPER operRes, int count, ...);
int XLAPI Excel4v(int xlfn, LPXLOPER operRes, int count, LPXLOPER opers[]);
}
