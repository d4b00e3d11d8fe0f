/*
 * Adds the shared formats to a workbook and hands back pointers to them. The workbook owns the
 * formats and frees them when it is closed, so the pointers must not outlive it.
 */
#include "release/workbook_styles.h"

WorkbookStyles AddWorkbookStyles(lxw_workbook* workbook) {
  WorkbookStyles styles{};

  styles.header = workbook_add_format(workbook);
  format_set_bold(styles.header);
  format_set_bg_color(styles.header, 0xD9E1F2);
  format_set_bottom(styles.header, LXW_BORDER_THIN);
  format_set_text_wrap(styles.header);
  format_set_align(styles.header, LXW_ALIGN_VERTICAL_TOP);

  styles.input = workbook_add_format(workbook);
  format_set_bg_color(styles.input, 0xFFF2CC);
  format_set_font_color(styles.input, 0x3F3F76);
  format_set_border(styles.input, LXW_BORDER_THIN);
  format_set_border_color(styles.input, 0xBFBFBF);

  styles.agrees = workbook_add_format(workbook);
  // The sections stand for positive, negative and zero: 1 shows as yes, 0 as no, while the cell
  // keeps its number for formulas to use.
  format_set_num_format(styles.agrees, "\"yes\";\"yes\";\"no\"");
  format_set_align(styles.agrees, LXW_ALIGN_CENTER);

  styles.note = workbook_add_format(workbook);
  format_set_text_wrap(styles.note);
  format_set_align(styles.note, LXW_ALIGN_VERTICAL_TOP);

  styles.title = workbook_add_format(workbook);
  format_set_bold(styles.title);
  return styles;
}
