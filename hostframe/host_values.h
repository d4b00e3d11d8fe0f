// Temporary host values, each one record carved from the scratch pool and
// valid until the next call through the gateway has returned. Every
// constructor returns null when the pool cannot hold its record.
#pragma once

#include <stdint.h>

#include "hostframe/xlcall.h"

LPXLOPER MakeNumber(double x);
// text: writable storage of a placeholder byte, the characters and a NUL; the
// count is written into the placeholder. The record refers to the text.
LPXLOPER MakeCountedText(char* text);
LPXLOPER MakeBoolean(int32_t x);
LPXLOPER MakeInteger(int16_t x);
LPXLOPER MakeError(uint16_t x);
// References on the active sheet, whose id the host gives.
LPXLOPER MakeSheetRange(uint16_t rwFirst, uint16_t rwLast, uint8_t colFirst, uint8_t colLast);
LPXLOPER MakeSheetCell(uint16_t row, uint8_t col);
LPXLOPER MakeSheetRows(uint16_t row);
LPXLOPER MakeSheetColumns(uint8_t col);
LPXLOPER MakeMissing();
