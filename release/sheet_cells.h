// Cell writes that keep the first error libxlsxwriter reports, so that a
// sheet is written in one go and checked once.
#pragma once

#include <string>

#include <xlsxwriter.h>

struct SheetCells {
  lxw_worksheet* sheet;
  lxw_error firstError;
};

void WriteText(SheetCells* cells, int row, int col, const char* text, lxw_format* format);
void WriteNumber(SheetCells* cells, int row, int col, double value, lxw_format* format);
// A formula with the value a host computing it would show, cached in the file.
void WriteFormula(SheetCells* cells, int row, int col, const char* formula, double cached,
                  lxw_format* format);
void WriteTextFormula(SheetCells* cells, int row, int col, const char* formula,
                      const char* cached, lxw_format* format);
void Note(SheetCells* cells, lxw_error error);

// "B7" for row 6, column 1 (both from 0; columns A to Z).
std::string CellName(int row, int col);
// A call of a function that an add-in registered, as Excel stores it in a
// file: under the add-in prefix. Stored bare, Excel may bind the name to
// something else on load.
std::string AddInCall(const char* function, const std::string& arguments);
