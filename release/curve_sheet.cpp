#include "release/curve_sheet.h"

#include <string>

#include "release/sheet_cells.h"

namespace {

enum Column { kKappa, kRatio, kGap, kTemptLabel, kTempt, kNote = 15 };

const char* const kJumpNote[] = {
    "Left of kappa = (0.5·e^10 - 1)/10, about 1101.22, a half-time lies within ten time "
    "scales, and the curve is T50/tempt.",
    "There the true half-time reaches 10·tempt, the end of the search interval, and the result "
    "steps onto exactly 10: the first jump, a small one, as the curve has all but reached 10.",
    "Above it the fraction is still above one half at 10·tempt, no half-time lies in the "
    "interval, and LinExpT50 returns that end, exactly 10·tempt.",
    "At kappa = (e^10 - 1)/10, about 2202.55, the fraction at 10·tempt moves further from one "
    "half than at 0,",
    "so the search closes in on the other end: the second jump, down to exactly 0.",
    "Read an exact 10·tempt or 0 for such kappa as \"no half-time within ten time scales\", "
    "not as a half-time.",
    "The cached values were computed by the module for tempt = 1; change tempt in E1 to "
    "recalculate them in Excel.",
};

std::string Cell(int column, int row) {
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
}

}  // namespace

lxw_error WriteCurveSheet(lxw_workbook* workbook, const WorkbookStyles& styles,
                          const std::vector<ResultRow>& points) {
  SheetCells cells{workbook_add_worksheet(workbook, "Curve"), LXW_NO_ERROR};
  if (!cells.sheet || points.empty()) return LXW_ERROR_PARAMETER_VALIDATION;
  const double tempt = points[0].tempt;
  const int last = static_cast<int>(points.size());

  WriteText(&cells, 0, kKappa, "kappa", styles.header);
  WriteText(&cells, 0, kRatio, "T50/tempt", styles.header);
  WriteText(&cells, 0, kTemptLabel, "tempt", styles.header);
  WriteNumber(&cells, 0, kTempt, tempt, styles.input);
  const std::string temptCell = "$E$1";
  for (int i = 0; i < last; ++i) {
    const int row = i + 1;
    WriteNumber(&cells, row, kKappa, points[i].kappa, nullptr);
    const std::string ratio = "=LinExpT50(" + Cell(kKappa, row) + "," + temptCell + ")/" + temptCell;
    WriteFormula(&cells, row, kRatio, ratio.c_str(), points[i].t50 / tempt, nullptr);
  }

  lxw_chart* chart = workbook_add_chart(workbook, LXW_CHART_SCATTER_STRAIGHT);
  if (!chart) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  const std::string kappas = "=Curve!$A$2:$A$" + std::to_string(last + 1);
  const std::string ratios = "=Curve!$B$2:$B$" + std::to_string(last + 1);
  lxw_chart_series* series = chart_add_series(chart, kappas.c_str(), ratios.c_str());
  if (!series) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  chart_series_set_name(series, "LinExpT50(kappa, tempt)/tempt");
  chart_title_set_name(chart, "T50/tempt against kappa");
  chart_axis_set_name(chart->x_axis, "kappa");
  chart_axis_set_name(chart->y_axis, "T50/tempt");
  chart_axis_set_min(chart->x_axis, -1000);
  chart_axis_set_max(chart->x_axis, 2500);
  chart_axis_set_major_unit(chart->x_axis, 500);
  chart_axis_set_min(chart->y_axis, 0);
  chart_axis_set_max(chart->y_axis, 11);
  chart_axis_set_major_unit(chart->y_axis, 1);
  chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
  lxw_chart_options placement = {};
  placement.x_scale = 1.5;
  placement.y_scale = 1.6;
  Note(&cells, worksheet_insert_chart_opt(cells.sheet, 2, kTemptLabel, chart, &placement));

  WriteText(&cells, 1, kNote, "The two jumps", styles.title);
  int row = 2;
  for (const char* line : kJumpNote) WriteText(&cells, row++, kNote, line, nullptr);

  Note(&cells, worksheet_set_column(cells.sheet, kKappa, kRatio, 12, nullptr));
  Note(&cells, worksheet_set_column(cells.sheet, kGap, kGap, 3, nullptr));
  worksheet_freeze_panes(cells.sheet, 1, 0);
  return cells.firstError;
}
