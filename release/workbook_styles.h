// The cell formats that both sheets share.
#pragma once

#include <xlsxwriter.h>

struct WorkbookStyles {
  lxw_format* header;  // the frozen first row
  lxw_format* input;   // cells a user may change
  lxw_format* agrees;  // 1 or 0, shown as yes / no
  lxw_format* note;    // explanations
  lxw_format* title;   // the first line of an explanation
};

WorkbookStyles AddWorkbookStyles(lxw_workbook* workbook);
