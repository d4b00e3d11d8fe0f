// Sheet "Check": the cases with the live formula beside the module's result,
// whether the two agree to 1E-14 and to the last bit, and how many rows do.
#pragma once

#include <vector>

#include "release/result_rows.h"
#include "release/workbook_styles.h"

// results[i] is the module's answer to cases[i]; every t50 is finite.
lxw_error WriteCheckSheet(lxw_workbook* workbook, const WorkbookStyles& styles,
                          const std::vector<CheckCase>& cases,
                          const std::vector<ResultRow>& results);
