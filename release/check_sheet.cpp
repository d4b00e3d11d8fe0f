#include "release/check_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "release/agreement_bound.h"
#include "release/sheet_cells.h"

namespace {

enum Column { kKappa, kTempt, kLive, kModule, kAgrees, kSameBits, kShows };

// The verdict block comes first, so that a small screen shows it without
// scrolling; the table follows below it, the notes below the table.
enum Row { kVerdictRow, kCountRow, kWarningRow, kHeaderRow = 4, kFirstCase };

const std::string kHeaders[] = {"kappa", "tempt", "LinExpT50 (live)", "module's result",
                                std::string("agrees to ") + kAgreementBound + "?", "same bits?",
                                "what the row shows"};

const char* const kWarning =
    "Do not save this workbook from another program (LibreOffice, for one): it rounds the "
    "stored results to 15 digits, and column F no longer holds. Excel offers to open it "
    "read-only; do so.";

const std::string kNotes[] = {
    "Column C calls LinExpT50 in this workbook; column D holds the number that the module "
    "returned when the workbook was made.",
    std::string("Column E says yes when C differs from D by at most ") + kAgreementBound +
        " of D (a 0 needs exactly 0): the first line judges by it. A wrong result differs by "
        "far more.",
    "Column F says yes when C and D are the same number to the last bit; the second line counts "
    "it. Another processor's exp, or another build of the module, may change the last bits: "
    "that is harmless.",
    "Both columns take from C and from D first a number a millionth below D, and compare what "
    "is left, so that Excel's or LibreOffice's rounding of nearly equal numbers hides nothing.",
    "The cells show 15 significant digits, as many as Excel shows; columns E and F compare "
    "every bit.",
    "Without the add-in column C shows #NAME? and columns E and F say no: add it (see "
    "INSTALL.txt), then press Ctrl+Alt+F9 to recalculate. LibreOffice Calc computes the sheet "
    "with the Calc extension installed (INSTALL.txt, section 10): press Ctrl+Shift+F9 there.",
    "A result of exactly 10·tempt or 0 for kappa above about 1101.22 means: no half-time within "
    "ten time scales (see sheet Curve).",
    "Not in the table: tempt = 1E+308 and -1E+308. There 10·tempt lies beyond the largest number, "
    "and the module returns plus and minus infinity.",
    "No cell can hold an infinite number (the file format has none), so this workbook stores no "
    "result for them; =LinExpT50(1,1E+308) shows what Excel makes of it.",
};

// The verdict's texts as saved, before any calculation: what Excel's
// Protected View and LibreOffice (which by default calculates nothing on
// load) show. They claim nothing; only a calculation can make the first line
// say that the rows agree.
const char* const kNotRunYet =
    "Not checked yet: press Ctrl+Alt+F9 in Excel (with the add-in loaded), or Ctrl+Shift+F9 in "
    "LibreOffice Calc (with the extension installed), to run the check.";
const char* const kNotRunYetCount = "No row compared yet: the check runs when the workbook is "
                                    "calculated (in Excel's Protected View press Enable Editing "
                                    "first).";

// live - stored, computed so that no program's rounding of nearly equal
// numbers touches it. LibreOffice returns 0 for the difference of two numbers
// within 2^-48 of each other and compares them as equal, so C-D=0 passes a
// change in the last bit there; Excel rounds such differences to 0 at about
// 15 digits, in ways that cannot be tried here. Neither is relied on:
// near = D - D/2^20 lies 2^-20 of D below D (D/2^20 is exact). D-near and,
// for any C within 2^-21 of D, C-near are then exact (each operand within
// twice the other) and about 2^-20 of D, far from being rounded away; their
// difference, exactly C-D, is at least 2^-33 of each unless C = D, so it is
// not rounded to 0 either. A C further off gives a rounded but large
// difference. Compared with 0 the difference is exact; compared with 1E-14 of
// D a near tie moves the bound by 2^-48 of itself at most.
std::string ExactDifference(const std::string& live, const std::string& stored) {
  const std::string near = "(" + stored + "-" + stored + "/1048576)";
  return "((" + live + "-" + near + ")-(" + stored + "-" + near + "))";
}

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
    WriteText(&cells, kHeaderRow, column, kHeaders[column].c_str(), styles.header);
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
    const std::string difference = ExactDifference(c, d);
    // A text, an error or an empty cell in C or D is no number: no. (An empty
    // D would count as 0.)
    const std::string agrees = "=IF(AND(ISNUMBER(" + c + "),ISNUMBER(" + d + ")),IF(ABS(" +
                               difference + ")<=" + kAgreementBound + "*ABS(" + d + "),1,0),0)";
    WriteFormula(&cells, row, kAgrees, agrees.c_str(), 1, styles.agrees);
    const std::string sameBits =
        "=IF(" + CellName(row, kAgrees) + "=1,IF(" + difference + "=0,1,0),0)";
    WriteFormula(&cells, row, kSameBits, sameBits.c_str(), 1, styles.agrees);
    WriteText(&cells, row, kShows, cases[i].shows.c_str(), nullptr);
  }

  const auto range = [&](int column) {
    return CellName(kFirstCase, column) + ":" + CellName(lastCase, column);
  };
  const std::string agreeing = "SUM(" + range(kAgrees) + ")";
  const std::string sameBits = "SUM(" + range(kSameBits) + ")";
  const std::string count = std::to_string(rows);
  lxw_format* verdict = workbook_add_format(workbook);
  format_set_bold(verdict);
  format_set_font_size(verdict, 14);
  lxw_format* summary = workbook_add_format(workbook);
  format_set_bold(summary);
  format_set_align(summary, LXW_ALIGN_LEFT);
  // Merged across the table, so that the texts show whole.
  for (int row = kVerdictRow; row <= kWarningRow; ++row)
    Note(&cells, worksheet_merge_range(cells.sheet, row, kKappa, row, kShows, "",
                                       row == kVerdictRow ? verdict
                                       : row == kCountRow ? summary
                                                          : styles.note));
  const char* allAgree = "All rows agree: LinExpT50 computes here what the module computed "
                         "when this workbook was made.";
  const std::string status =
      "=IF(" + agreeing + "=" + count + ",\"" + allAgree + "\",IF(COUNT(" + range(kLive) +
      ")=0,\"LinExpT50 gives no numbers here: is the add-in loaded (in LibreOffice Calc: the "
      "extension installed)? Then press Ctrl+Alt+F9 (in Calc: Ctrl+Shift+F9).\","
      "\"FAILED: \"&(" + count + "-" + agreeing + ")&\" of " + count +
      " rows give another result than the module did (see column E). Please report it "
      "(INSTALL.txt, section 8).\"))";
  WriteTextFormula(&cells, kVerdictRow, kKappa, status.c_str(), kNotRunYet, verdict);
  // The harmless cause is named only where every row agrees to 1E-14.
  const std::string bitsLine = "=" + sameBits + "&\" of " + count +
                               " rows agree to the last bit\"&IF(AND(" + agreeing + "=" + count +
                               "," + sameBits + "<" + count +
                               "),\"; the others differ in the last bits only, as another "
                               "processor's exp or another build of the module makes them: "
                               "harmless.\",\".\")";
  WriteTextFormula(&cells, kCountRow, kKappa, bitsLine.c_str(), kNotRunYetCount, summary);
  WriteText(&cells, kWarningRow, kKappa, kWarning, styles.note);

  int row = lastCase + 2;
  WriteText(&cells, row++, kKappa, "How this sheet checks", styles.title);
  for (const std::string& note : kNotes) {
    Note(&cells, worksheet_merge_range(cells.sheet, row, kKappa, row, kShows, note.c_str(),
                                       styles.note));
    Note(&cells, worksheet_set_row(cells.sheet, row++, 30, nullptr));
  }
  const int lastRow = row - 1;

  Note(&cells, worksheet_set_column(cells.sheet, kKappa, kTempt, 11, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kLive, kModule, 22, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kAgrees, kAgrees, 10, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kSameBits, kSameBits, 9, nullptr));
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
