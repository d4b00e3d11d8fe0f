// Sheet "Check": the cases with the live formula beside the module's result,
// whether the two agree to 1E-14 and to the last bit, and how many rows do.
#pragma once

#include <string>
#include <vector>

#include "release/result_rows.h"
#include "release/workbook_styles.h"

// What the sheet says and calls in the program it is made for: Excel with
// the add-in, or LibreOffice Calc with the extension. Each program binds only
// its own spelling of the call in an .xlsx.
struct CheckHost {
  std::string (*call)(const std::string& arguments);  // as the program stores it
  const char* notRunYet;     // A1 and A2 as saved, before any calculation
  const char* notRunYetCount;
  const char* noNumbers;     // A1 when column C holds no number
  const char* report;        // where to report a failure
  const char* warning;       // row 3: why not to save the workbook
  const char* withoutAddIn;  // the note on a missing add-in
};

extern const CheckHost kExcelCheck;
extern const CheckHost kCalcCheck;

// results[i] is the module's answer to cases[i]; every t50 is finite.
lxw_error WriteCheckSheet(lxw_workbook* workbook, const WorkbookStyles& styles,
                          const CheckHost& host, const std::vector<CheckCase>& cases,
                          const std::vector<ResultRow>& results);
