// Sheet "Curve": T50/tempt against kappa as live formulas, a scatter chart of
// them (a series for each part of the curve), and a note on its two jumps.
#pragma once

#include <string>
#include <vector>

#include "release/result_rows.h"
#include "release/workbook_styles.h"

// The points rise in kappa and run through the curve's parts in order: half-
// times, then exactly 10·tempt, then exactly 0. Else false with a message.
bool CurveSegmentsInOrder(const std::vector<ResultRow>& points, std::string* error);

// The points' tempt is one and the same; every t50 is finite.
lxw_error WriteCurveSheet(lxw_workbook* workbook, const WorkbookStyles& styles,
                          const std::vector<ResultRow>& points);
