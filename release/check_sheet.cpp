#include "release/check_sheet.h"

#include <string>

#include "release/sheet_cells.h"

namespace {

enum Column { kKappa, kTempt, kLive, kModule, kAgrees, kShows, kGap, kSummary };

const char* const kHeaders[] = {"kappa", "tempt", "LinExpT50 (live)", "module's result",
                                "equal?", "what the row shows"};

const char* const kNotes[] = {
    "Column C calls LinExpT50 in this workbook; column D holds the number that the module "
    "returned when the workbook was made.",
    "Column E says yes when the two are the same number to the last bit. It tests C - D = 0, "
    "so that Excel's rounding of comparisons to 15 digits cannot hide a difference.",
    "The cells show 15 significant digits, as many as Excel shows; the test compares every bit.",
    "Without the add-in column C shows #NAME? and column E says no: add it (see INSTALL.txt), "
    "then press Ctrl+Alt+F9 to recalculate.",
    "A result of exactly 10·tempt or 0 for kappa above about 1101.22 means: no half-time within "
    "ten time scales (see sheet Curve).",
    "Not in the table: tempt = 1E+308 and -1E+308. There 10·tempt lies beyond the largest number, "
    "and the module returns plus and minus infinity.",
    "No cell can hold an infinite number (the file format has none), so this workbook stores no "
    "result for them; =LinExpT50(1,1E+308) shows what Excel makes of it.",
};

std::string Cell(int column, int row) {
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
}

}  // namespace

lxw_error WriteCheckSheet(lxw_workbook* workbook, const WorkbookStyles& styles,
                          const std::vector<CheckCase>& cases,
                          const std::vector<ResultRow>& results) {
  SheetCells cells{workbook_add_worksheet(workbook, "Check"), LXW_NO_ERROR};
  if (!cells.sheet) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  const int rows = static_cast<int>(cases.size());
  const int last = rows;  // the row index of the last case

  for (int column = kKappa; column <= kShows; ++column)
    WriteText(&cells, 0, column, kHeaders[column], styles.header);
  for (int i = 0; i < rows; ++i) {
    const int row = i + 1;
    WriteNumber(&cells, row, kKappa, cases[i].kappa, styles.input);
    WriteNumber(&cells, row, kTempt, cases[i].tempt, styles.input);
    const std::string live = "=LinExpT50(" + Cell(kKappa, row) + "," + Cell(kTempt, row) + ")";
    WriteFormula(&cells, row, kLive, live.c_str(), results[i].t50, styles.result);
    WriteNumber(&cells, row, kModule, results[i].t50, styles.result);
    const std::string c = Cell(kLive, row), d = Cell(kModule, row);
    const std::string agrees = "=IF(ISNUMBER(" + c + "),IF((" + c + "-" + d + ")=0,1,0),0)";
    WriteFormula(&cells, row, kAgrees, agrees.c_str(), 1, styles.agrees);
    WriteText(&cells, row, kShows, cases[i].shows.c_str(), nullptr);
  }

  const std::string agreeRange = Cell(kAgrees, 1) + ":" + Cell(kAgrees, last);
  const std::string liveRange = Cell(kLive, 1) + ":" + Cell(kLive, last);
  const std::string count = std::to_string(rows);
  lxw_format* summary = workbook_add_format(workbook);
  format_set_num_format(summary, ("0\" of " + count + " rows agree exactly\"").c_str());
  format_set_bold(summary);
  format_set_align(summary, LXW_ALIGN_LEFT);
  WriteText(&cells, 0, kSummary, "summary", styles.header);
  WriteFormula(&cells, 1, kSummary, ("=SUM(" + agreeRange + ")").c_str(), rows, summary);
  const char* allAgree = "All rows agree: the module computes here what it computed when "
                         "this workbook was made.";
  const std::string status =
      "=IF(" + Cell(kSummary, 1) + "=" + count + ",\"" + allAgree + "\",IF(COUNT(" + liveRange +
      ")=0,\"LinExpT50 gives no numbers here: is the add-in loaded? Then press Ctrl+Alt+F9.\","
      "\"Some rows differ: see column E.\"))";
  WriteTextFormula(&cells, 2, kSummary, status.c_str(), allAgree, nullptr);
  WriteText(&cells, 4, kSummary, "How this sheet checks", styles.title);
  int row = 5;
  for (const char* note : kNotes) WriteText(&cells, row++, kSummary, note, nullptr);

  Note(&cells, worksheet_set_column(cells.sheet, kKappa, kTempt, 11, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kLive, kModule, 22, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kAgrees, kAgrees, 8, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kShows, kShows, 70, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kGap, kGap, 3, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kSummary, kSummary, 30, nullptr));
  Note(&cells, worksheet_set_row(cells.sheet, 0, 30, nullptr));
  worksheet_freeze_panes(cells.sheet, 1, 0);
  worksheet_activate(cells.sheet);
  return cells.firstError;
}
