// Writes the check workbook from the module's results:
//   kqa_check_workbook CASES CHECK_RESULTS CURVE_RESULTS EPOCH OUT.xlsx
// CASES is kappa,tempt,what the row shows; the two results files are the batch
// program's --csv output for the cases and for the curve's points. EPOCH (in
// seconds) is the workbook's creation time, so that two runs give one file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <xlsxwriter.h>

#include "release/check_sheet.h"
#include "release/curve_sheet.h"
#include "release/result_rows.h"
#include "release/workbook_styles.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "kqa_check_workbook: %s\n", message.c_str());
  return 1;
}

// Each result must answer its case, and be a number that a cell can hold.
bool MatchResults(const std::vector<CheckCase>& cases, const std::vector<ResultRow>& results,
                  std::string* error) {
  if (cases.size() != results.size()) {
    *error = std::to_string(cases.size()) + " cases but " + std::to_string(results.size()) +
             " results";
    return false;
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].kappa != results[i].kappa || cases[i].tempt != results[i].tempt) {
      *error = "result " + std::to_string(i + 1) + " answers another case";
      return false;
    }
  }
  return true;
}

bool AllFinite(const std::vector<ResultRow>& rows, const char* what, std::string* error) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!std::isfinite(rows[i].t50)) {
      *error = std::string(what) + " row " + std::to_string(i + 1) +
               ": the result is not finite, and no cell can hold it";
      return false;
    }
  }
  return true;
}

bool SameTempt(const std::vector<ResultRow>& rows, std::string* error) {
  if (rows.empty()) {
    *error = "the curve has no points";
    return false;
  }
  for (const ResultRow& row : rows) {
    if (row.tempt != rows[0].tempt || row.tempt == 0 || !std::isfinite(row.tempt)) {
      *error = "the curve's points need one and the same finite, nonzero tempt";
      return false;
    }
  }
  return true;
}

bool ParseEpoch(const char* text, time_t* epoch) {
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0) return false;
  *epoch = static_cast<time_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: kqa_check_workbook CASES CHECK_RESULTS CURVE_RESULTS EPOCH OUT.xlsx\n");
    return 2;
  }
  std::vector<CheckCase> cases;
  std::vector<ResultRow> checkResults, curve;
  std::string error;
  time_t epoch = 0;
  if (!ReadCheckCases(argv[1], &cases, &error) ||
      !ReadResultRows(argv[2], &checkResults, &error) ||
      !ReadResultRows(argv[3], &curve, &error) || !MatchResults(cases, checkResults, &error) ||
      !AllFinite(checkResults, "check", &error) || !AllFinite(curve, "curve", &error) ||
      !SameTempt(curve, &error) || !CurveSegmentsInOrder(curve, &error))
    return Fail(error);
  if (!ParseEpoch(argv[4], &epoch)) return Fail(std::string("not an epoch: ") + argv[4]);

  // Written beside the target and renamed when whole, so that a failure leaves
  // no half a workbook under the name.
  const std::string target = argv[5], part = target + ".part";
  lxw_workbook* workbook = workbook_new(part.c_str());
  if (!workbook) return Fail(part + ": cannot start the workbook");
  lxw_doc_properties properties = {};
  properties.title = const_cast<char*>("KQATessarolind check");
  properties.subject = const_cast<char*>("LinExpT50 in this host against the module's results");
  properties.created = epoch;
  lxw_error status = workbook_set_properties(workbook, &properties);
  // Another program's save rounds the stored results; Excel then at least asks.
  workbook_read_only_recommended(workbook);
  const WorkbookStyles styles = AddWorkbookStyles(workbook);
  if (status == LXW_NO_ERROR) status = WriteCheckSheet(workbook, styles, cases, checkResults);
  if (status == LXW_NO_ERROR) status = WriteCurveSheet(workbook, styles, curve);
  lxw_error closed = workbook_close(workbook);
  if (status == LXW_NO_ERROR) status = closed;
  if (status != LXW_NO_ERROR) {
    struct stat made;
    if (stat(part.c_str(), &made) == 0 && S_ISREG(made.st_mode)) std::remove(part.c_str());
    return Fail(target + ": " + lxw_strerror(status));
  }
  if (std::rename(part.c_str(), target.c_str()) != 0)
    return Fail(target + ": " + std::strerror(errno));
  return 0;
}
