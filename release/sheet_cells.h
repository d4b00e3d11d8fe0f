// Cell writes that keep the first error libxlsxwriter reports, so that a
// sheet is written in one go and checked once.
#pragma once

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
