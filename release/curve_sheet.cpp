/*
 * Tests the order of the curve's points, then writes them as a table of formulas, a chart and a
 * note. WriteCurveSheet walks the points once and draws a series for each run that SegmentOf puts
 * in the same part. That walk relies on the order CurveSegmentsInOrder tests, so the test has to
 * come before the writing.
 */
#include "release/curve_sheet.h"

#include <string>

#include "release/sheet_cells.h"

namespace {

// Positions are zero-based: kTempt is column E and kChartRight column O. The formulas and chart
// ranges below spell $E$1, $A and $B as text, so moving a column here means changing those too.
enum Column { kKappa, kRatio, kGap, kTemptLabel, kTempt, kChartRight = 14 };

// The chart sits below the tempt cell; its note below the chart, and both
// print on a page of their own.
enum Row { kHeaderRow, kChartRow = 2, kNoteRow = 27 };

const char* const kJumpNote[] = {
    "Left of kappa = (0.5·e^10 - 1)/10, about 1101.22, a half-time lies within ten time "
    "scales, and the curve is T50/tempt. For negative kappa it lies close to 0 (0.0005 to 0.69), "
    "but above it.",
    "There the true half-time reaches 10·tempt, the end of the search interval, and the result "
    "steps onto exactly 10: the first jump, a small one, as the curve has all but reached 10.",
    "Above it the fraction is still above one half at 10·tempt, no half-time lies in the "
    "interval, and LinExpT50 returns that end, exactly 10·tempt.",
    "At kappa = (e^10 - 1)/10, about 2202.55, the fraction at 10·tempt moves further from one "
    "half than at 0, so the search closes in on the other end: the second jump, down to "
    "exactly 0.",
    "Read an exact 10·tempt or 0 for such kappa as \"no half-time within ten time scales\", "
    "not as a half-time.",
    "The cached values were computed by the module for tempt = 1; change tempt in E1 to "
    "recalculate them in Excel.",
};

struct Segment {
  const char* name;
  lxw_color_t color;
};

// In the order of kappa: what each part of the curve shows.
const Segment kSegments[] = {
    {"a half-time inside the interval", 0x1F5FA8},
    {"exactly 10·tempt, the end of the interval", 0xE07B00},
    {"exactly 0, its other end", 0xC00000},
};
constexpr int kSegmentCount = sizeof kSegments / sizeof kSegments[0];

// Gives an index into kSegments. With tempt 1, a t50 of 10 gives 1 and 9.999 gives 0. The tempt
// must not be 0, or a t50 of 0 would match the first test and count as part 1.
int SegmentOf(const ResultRow& point) {
  if (point.t50 == 10 * point.tempt) return 1;
  if (point.t50 == 0) return 2;
  return 0;
}

}  // namespace

// Equal kappas fail as well as falling ones; an empty list or a single point passes. A part may be
// absent, since just a step back is refused. Parts 0, 1, 0 must fail: WriteCurveSheet would leave
// the third point out of the chart.
bool CurveSegmentsInOrder(const std::vector<ResultRow>& points, std::string* error) {
  for (size_t i = 1; i < points.size(); ++i) {
    if (points[i].kappa <= points[i - 1].kappa || SegmentOf(points[i]) < SegmentOf(points[i - 1])) {
      *error = "curve point " + std::to_string(i + 1) +
               ": the points must rise in kappa, half-times first, then 10·tempt, then 0";
      return false;
    }
  }
  return true;
}

lxw_error WriteCurveSheet(lxw_workbook* workbook, const WorkbookStyles& styles,
                          const std::vector<ResultRow>& points) {
  SheetCells cells{workbook_add_worksheet(workbook, "Curve"), LXW_NO_ERROR};
  if (!cells.sheet || points.empty()) return LXW_ERROR_PARAMETER_VALIDATION;
  const double tempt = points[0].tempt;
  const int count = static_cast<int>(points.size());

  WriteText(&cells, kHeaderRow, kKappa, "kappa", styles.header);
  WriteText(&cells, kHeaderRow, kRatio, "T50/tempt", styles.header);
  WriteText(&cells, kHeaderRow, kTemptLabel, "tempt", styles.header);
  WriteNumber(&cells, kHeaderRow, kTempt, tempt, styles.input);
  const std::string temptCell = "$E$1";
  for (int i = 0; i < count; ++i) {
    const int row = kHeaderRow + 1 + i;
    const std::string ratio =
        "=" + AddInCall("LinExpT50", CellName(row, kKappa) + "," + temptCell) + "/" + temptCell;
    WriteNumber(&cells, row, kKappa, points[i].kappa, nullptr);
    WriteFormula(&cells, row, kRatio, ratio.c_str(), points[i].t50 / tempt, nullptr);
  }

  lxw_chart* chart = workbook_add_chart(workbook, LXW_CHART_SCATTER_STRAIGHT);
  if (!chart) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  // One series for each part, so that the exact 0 differs from the small
  // half-times of negative kappa at a glance.
  int first = 0;
  for (int segment = 0; segment < kSegmentCount; ++segment) {
    int end = first;
    while (end < count && SegmentOf(points[end]) == segment) ++end;
    // A part without points leaves end at first and gets no series.
    if (end == first) continue;
    // The point at index i lies in sheet row i + 2, counted from 1. A run with first 0 and end 3
    // gives =Curve!$A$2:$A$4.
    const std::string rows = "$" + std::to_string(kHeaderRow + 2 + first) + ":$";
    const std::string last = std::to_string(kHeaderRow + 1 + end);
    const std::string kappas = "=Curve!$A" + rows + "A$" + last;
    const std::string ratios = "=Curve!$B" + rows + "B$" + last;
    lxw_chart_series* series = chart_add_series(chart, kappas.c_str(), ratios.c_str());
    if (!series) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    chart_series_set_name(series, kSegments[segment].name);
    lxw_chart_line line = {};
    line.color = kSegments[segment].color;
    line.width = 2.25;
    chart_series_set_line(series, &line);
    first = end;
  }
  chart_title_set_name(chart, "T50/tempt against kappa");
  chart_axis_set_name(chart->x_axis, "kappa");
  chart_axis_set_name(chart->y_axis, "T50/tempt");
  // The window is fixed, not taken from the points: a kappa outside -1000 to 2500 is not in view.
  // On the other axis, -1 to 11 keeps the lines at 0 and 10 off the plot's edges.
  chart_axis_set_min(chart->x_axis, -1000);
  chart_axis_set_max(chart->x_axis, 2500);
  chart_axis_set_major_unit(chart->x_axis, 500);
  chart_axis_set_min(chart->y_axis, -1);
  chart_axis_set_max(chart->y_axis, 11);
  chart_axis_set_major_unit(chart->y_axis, 1);
  // The axes at the plot's left and bottom edges, off the curve.
  chart_axis_set_crossing_min(chart->x_axis);
  chart_axis_set_crossing_min(chart->y_axis);
  chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
  lxw_chart_options placement = {};
  // From libxlsxwriter's default 480 by 288 pixels this makes 768 by 460.8: twelve default
  // columns, D to O, and some 23 default rows, ending above kNoteRow. A larger scale needs both
  // constants moved.
  placement.x_scale = 1.6;
  placement.y_scale = 1.6;
  Note(&cells, worksheet_insert_chart_opt(cells.sheet, kChartRow, kTemptLabel, chart, &placement));

  WriteText(&cells, kNoteRow, kTemptLabel, "The two jumps", styles.title);
  int row = kNoteRow + 1;
  for (const char* line : kJumpNote) {
    Note(&cells, worksheet_merge_range(cells.sheet, row, kTemptLabel, row, kChartRight, line,
                                       styles.note));
    Note(&cells, worksheet_set_row(cells.sheet, row++, 30, nullptr));
  }

  Note(&cells, worksheet_set_column(cells.sheet, kKappa, kRatio, 12, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kGap, kGap, 3, nullptr));
  worksheet_freeze_panes(cells.sheet, kHeaderRow + 1, 0);
  worksheet_set_landscape(cells.sheet);
  worksheet_fit_to_pages(cells.sheet, 1, 1);
  // After the loop row stands one past the last note line, hence row - 1. Starting at column D
  // keeps the table off the printed page.
  Note(&cells, worksheet_print_area(cells.sheet, kHeaderRow, kTemptLabel, row - 1, kChartRight));
  return cells.firstError;
}
