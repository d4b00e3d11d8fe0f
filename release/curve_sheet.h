// Sheet "Curve": T50/tempt against kappa as live formulas, a scatter chart of
// them, and a note on the chart's two jumps.
#pragma once

#include <vector>

#include "release/result_rows.h"
#include "release/workbook_styles.h"

// The points' tempt is one and the same; every t50 is finite.
lxw_error WriteCurveSheet(lxw_workbook* workbook, const WorkbookStyles& styles,
                          const std::vector<ResultRow>& points);
