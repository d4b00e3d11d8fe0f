#include "release/check_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "release/sheet_cells.h"

namespace {

enum Column { kKappa, kTempt, kLive, kModule, kAgrees, kShows };

// The verdict block comes first, so that a small screen shows it without
// scrolling; the table follows below it, the notes below the table.
enum Row { kVerdictRow, kCountRow, kWarningRow, kHeaderRow = 4, kFirstCase };

const char* const kHeaders[] = {"kappa", "tempt", "LinExpT50 (live)", "module's result",
                                "equal?", "what the row shows"};

const char* const kWarning =
    "Do not save this workbook from another program (LibreOffice, for one): it rounds the "
    "stored results to 15 digits, and the check no longer holds. Excel offers to open it "
    "read-only; do so.";

const char* const kNotes[] = {
    "Column C calls LinExpT50 in this workbook; column D holds the number that the module "
    "returned when the workbook was made.",
    "Column E says yes when the two are the same number to the last bit. It tests C - D = 0, "
    "so that Excel's rounding of comparisons to 15 digits cannot hide a difference.",
    "The cells show 15 significant digits, as many as Excel shows; column E compares every bit.",
    "Without the add-in column C shows #NAME? and column E says no: add it (see INSTALL.txt), "
    "then press Ctrl+Alt+F9 to recalculate.",
    "A result of exactly 10·tempt or 0 for kappa above about 1101.22 means: no half-time within "
    "ten time scales (see sheet Curve).",
    "Not in the table: tempt = 1E+308 and -1E+308. There 10·tempt lies beyond the largest number, "
    "and the module returns plus and minus infinity.",
    "No cell can hold an infinite number (the file format has none), so this workbook stores no "
    "result for them; =LinExpT50(1,1E+308) shows what Excel makes of it.",
};

// Excel shows at most 15 significant digits; a fixed format with as many
// decimals as 15 of them need keeps results apart that differ in the 15th.
// Zero, exact, keeps the general format ("").
std::string FifteenDigitsFormat(double x) {
  if (x == 0 || !std::isfinite(x)) return "";
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.14e", x);  // the exponent after rounding
  const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
  const int decimals = std::min(30, std::max(0, 14 - exponent));
  return decimals == 0 ? "0" : "0." + std::string(decimals, '0');
}

}  // namespace

lxw_error WriteCheckSheet(lxw_workbook* workbook, const WorkbookStyles& styles,
                          const std::vector<CheckCase>& cases,
                          const std::vector<ResultRow>& results) {
  SheetCells cells{workbook_add_worksheet(workbook, "Check"), LXW_NO_ERROR};
  if (!cells.sheet) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  const int rows = static_cast<int>(cases.size());
  const int lastCase = kFirstCase + rows - 1;

  for (int column = kKappa; column <= kShows; ++column)
    WriteText(&cells, kHeaderRow, column, kHeaders[column], styles.header);
  for (int i = 0; i < rows; ++i) {
    const int row = kFirstCase + i;
    lxw_format* result = workbook_add_format(workbook);
    const std::string digits = FifteenDigitsFormat(results[i].t50);
    if (!digits.empty()) format_set_num_format(result, digits.c_str());
    WriteNumber(&cells, row, kKappa, cases[i].kappa, styles.input);
    WriteNumber(&cells, row, kTempt, cases[i].tempt, styles.input);
    const std::string live =
        "=" + AddInCall("LinExpT50", CellName(row, kKappa) + "," + CellName(row, kTempt));
    WriteFormula(&cells, row, kLive, live.c_str(), results[i].t50, result);
    WriteNumber(&cells, row, kModule, results[i].t50, result);
    const std::string c = CellName(row, kLive), d = CellName(row, kModule);
    const std::string agrees = "=IF(ISNUMBER(" + c + "),IF((" + c + "-" + d + ")=0,1,0),0)";
    WriteFormula(&cells, row, kAgrees, agrees.c_str(), 1, styles.agrees);
    WriteText(&cells, row, kShows, cases[i].shows.c_str(), nullptr);
  }

  const std::string agreeRange = CellName(kFirstCase, kAgrees) + ":" + CellName(lastCase, kAgrees);
  const std::string liveRange = CellName(kFirstCase, kLive) + ":" + CellName(lastCase, kLive);
  const std::string count = std::to_string(rows);
  lxw_format* verdict = workbook_add_format(workbook);
  format_set_bold(verdict);
  format_set_font_size(verdict, 14);
  lxw_format* summary = workbook_add_format(workbook);
  format_set_num_format(summary, ("0\" of " + count + " rows agree exactly\"").c_str());
  format_set_bold(summary);
  format_set_align(summary, LXW_ALIGN_LEFT);
  // Merged across the table, so that the texts and the count show whole.
  for (int row = kVerdictRow; row <= kWarningRow; ++row)
    Note(&cells, worksheet_merge_range(cells.sheet, row, kKappa, row, kShows, "",
                                       row == kVerdictRow ? verdict
                                       : row == kCountRow ? summary
                                                          : styles.note));
  const char* allAgree = "All rows agree: the module computes here what it computed when "
                         "this workbook was made.";
  const std::string countCell = CellName(kCountRow, kKappa);
  const std::string status =
      "=IF(" + countCell + "=" + count + ",\"" + allAgree + "\",IF(COUNT(" + liveRange +
      ")=0,\"LinExpT50 gives no numbers here: is the add-in loaded? Then press Ctrl+Alt+F9.\","
      "\"Some rows differ: see column E.\"))";
  WriteTextFormula(&cells, kVerdictRow, kKappa, status.c_str(), allAgree, verdict);
  WriteFormula(&cells, kCountRow, kKappa, ("=SUM(" + agreeRange + ")").c_str(), rows, summary);
  WriteText(&cells, kWarningRow, kKappa, kWarning, styles.note);

  int row = lastCase + 2;
  WriteText(&cells, row++, kKappa, "How this sheet checks", styles.title);
  for (const char* note : kNotes) {
    Note(&cells, worksheet_merge_range(cells.sheet, row, kKappa, row, kShows, note, styles.note));
    Note(&cells, worksheet_set_row(cells.sheet, row++, 30, nullptr));
  }
  const int lastRow = row - 1;

  Note(&cells, worksheet_set_column(cells.sheet, kKappa, kTempt, 11, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kLive, kModule, 22, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kAgrees, kAgrees, 8, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kShows, kShows, 70, nullptr));
  Note(&cells, worksheet_set_row(cells.sheet, kVerdictRow, 24, nullptr));
  Note(&cells, worksheet_set_row(cells.sheet, kWarningRow, 30, nullptr));
  Note(&cells, worksheet_set_row(cells.sheet, kHeaderRow, 30, nullptr));
  worksheet_freeze_panes(cells.sheet, kFirstCase, 0);

  worksheet_set_landscape(cells.sheet);
  worksheet_fit_to_pages(cells.sheet, 1, 0);  // one page wide, as tall as it takes
  Note(&cells, worksheet_repeat_rows(cells.sheet, kHeaderRow, kHeaderRow));
  Note(&cells, worksheet_print_area(cells.sheet, 0, kKappa, lastRow, kShows));
  worksheet_activate(cells.sheet);
  return cells.firstError;
}
