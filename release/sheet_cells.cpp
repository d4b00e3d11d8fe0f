/*
 * Each write hands its libxlsxwriter return code to Note, so a failed cell does not stop the ones
 * after it. The caller must set sheet and start firstError at LXW_NO_ERROR, or no later error
 * would be kept.
 */
#include "release/sheet_cells.h"

void Note(SheetCells* cells, lxw_error error) {
  if (cells->firstError == LXW_NO_ERROR) cells->firstError = error;
}

void WriteText(SheetCells* cells, int row, int col, const char* text, lxw_format* format) {
  Note(cells, worksheet_write_string(cells->sheet, row, col, text, format));
}

void WriteNumber(SheetCells* cells, int row, int col, double value, lxw_format* format) {
  Note(cells, worksheet_write_number(cells->sheet, row, col, value, format));
}

void WriteFormula(SheetCells* cells, int row, int col, const char* formula, double cached,
                  lxw_format* format) {
  // The library does not calculate formulas: cached is what a reader shows until it recalculates.
  Note(cells, worksheet_write_formula_num(cells->sheet, row, col, formula, format, cached));
}

void WriteTextFormula(SheetCells* cells, int row, int col, const char* formula,
                      const char* cached, lxw_format* format) {
  Note(cells, worksheet_write_formula_str(cells->sheet, row, col, formula, format, cached));
}

std::string CellName(int row, int col) {
  // Row 0, column 25 gives "Z1"; column 26 would run past the letters.
  return std::string(1, static_cast<char>('A' + col)) + std::to_string(row + 1);
}

std::string AddInCall(const char* function, const std::string& arguments) {
  return std::string("_xll.") + function + "(" + arguments + ")";
}
