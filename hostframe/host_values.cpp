/*
 * Builds argument records for calls into the host, in blocks from the scratch pool. The reference
 * makers all end in MakeSheetRange, which also asks the host for the sheet id. A full pool gives
 * null, which CallHost refuses, so a caller may pass results straight on.
 */
#include "hostframe/host_values.h"

#include "hostframe/counted_text.h"
#include "hostframe/scratch_pool.h"

namespace {

LPXLOPER NewRecord() { return static_cast<LPXLOPER>(ScratchAlloc(sizeof(XLOPER))); }

}  // namespace

LPXLOPER MakeNumber(double x) {
  LPXLOPER r = NewRecord();
  if (!r) return nullptr;
  r->val.num = x;
  r->xltype = xltypeNum;
  return r;
}

// The text must stay in place until the host call returns; for three characters its first byte
// becomes 3.
LPXLOPER MakeCountedText(char* text) {
  LPXLOPER r = NewRecord();
  if (!r) return nullptr;
  WriteCountByte(text);
  r->val.str = reinterpret_cast<unsigned char*>(text);
  r->xltype = xltypeStr;
  return r;
}

LPXLOPER MakeBoolean(int32_t x) {
  LPXLOPER r = NewRecord();
  if (!r) return nullptr;
  r->val.xbool = x != 0 ? 1 : 0;
  r->xltype = xltypeBool;
  return r;
}

LPXLOPER MakeInteger(int16_t x) {
  LPXLOPER r = NewRecord();
  if (!r) return nullptr;
  r->val.w = x;
  r->xltype = xltypeInt;
  return r;
}

LPXLOPER MakeError(uint16_t x) {
  LPXLOPER r = NewRecord();
  if (!r) return nullptr;
  r->val.err = x;
  r->xltype = xltypeErr;
  return r;
}

LPXLOPER MakeSheetRange(uint16_t rwFirst, uint16_t rwLast, uint8_t colFirst, uint8_t colLast) {
  LPXLOPER r = NewRecord();
  // A reference takes two blocks, 16 + 8 = 24 bytes of the pool.
  XLMREF* ref = static_cast<XLMREF*>(ScratchAlloc(sizeof(XLMREF)));
  if (!r || !ref) return nullptr;
  // Not through the gateway: it would release the two blocks just taken.
  if (Excel4(xlSheetId, r, 0) != xlretSuccess) return nullptr;
  // The host's answer left the sheet id in val.mref.idSheet; only the pointer beside it is set
  // below, so the id stays.
  r->xltype = xltypeRef;
  r->val.mref.lpmref = ref;
  ref->count = 1;
  ref->reftbl[0].rwFirst = rwFirst;
  ref->reftbl[0].rwLast = rwLast;
  ref->reftbl[0].colFirst = colFirst;
  ref->reftbl[0].colLast = colLast;
  return r;
}

LPXLOPER MakeSheetCell(uint16_t row, uint8_t col) { return MakeSheetRange(row, row, col, col); }

LPXLOPER MakeSheetRows(uint16_t row) { return MakeSheetRange(row, row, 0, 255); }

LPXLOPER MakeSheetColumns(uint8_t col) { return MakeSheetRange(0, 16383, col, col); }

LPXLOPER MakeMissing() {
  LPXLOPER r = NewRecord();
  if (!r) return nullptr;
  r->xltype = xltypeMissing;
  return r;
}
