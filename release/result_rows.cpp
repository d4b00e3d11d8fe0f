/*
 * Reads comma-separated files strictly into rows, stopping at the first line that does not fit.
 * ReadDataLines splits the file and checks its header; the two public readers then cut each line
 * at its commas and pass the number fields to ReadDecimalOrInfinity. Rows are appended to the
 * caller's vector, and those read before a failure stay in it.
 */
#include "release/result_rows.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the lines of a file after its header, with their line numbers.
bool ReadDataLines(const char* path, const char* header, std::vector<std::string>* lines,
                   std::string* error) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    *error = std::string(path) + ": " + std::strerror(errno);
    return false;
  }
  std::string line;
  int c;
  bool ok = true;
  while ((c = std::fgetc(file)) != EOF) {
    // A NUL inside a field would end its c_str() early, and ReadDecimalOrInfinity would accept the
    // part before it as the whole number.
    if (c == '\0') {
      *error = std::string(path) + ": line " + std::to_string(lines->size() + 1) + ": a NUL byte";
      ok = false;
      break;
    }
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
    line.clear();
  }
  // fgetc returns EOF for a failed read too; without this test a file cut short would pass as
  // complete.
  if (ok && std::ferror(file)) {
    *error = std::string(path) + ": read error";
    ok = false;
  }
  std::fclose(file);
  if (!ok) return false;
  if (!line.empty()) lines->push_back(line);
  // The header stays in lines[0], so callers start at index 1, and index + 1 is the line number
  // that Where reports.
  if (lines->empty() || (*lines)[0] != header) {
    *error = std::string(path) + ": line 1 is not \"" + header + "\"";
    return false;
  }
  return true;
}

bool SkipDigits(const char** at) {
  const char* start = *at;
  while (**at >= '0' && **at <= '9') ++*at;
  return *at != start;
}

// A whole field as the batch program writes a number: a decimal (an optional
// minus, digits with an optional point, an optional exponent) or, for a
// result beyond the largest double, "inf" or "-inf". No blanks, no plus
// sign, no "nan", no hexadecimal: strtod would take them all.
bool ReadDecimalOrInfinity(const std::string& field, double* value) {
  const char* at = field.c_str();
  if (*at == '-') ++at;
  if (std::strcmp(at, "inf") != 0) {
    const bool whole = SkipDigits(&at);
    bool fraction = false;
    if (*at == '.') {
      ++at;
      fraction = SkipDigits(&at);
    }
    // One side of the point may be empty: "5." and ".5" pass, while ".", "-" and an empty field
    // fail.
    if (!whole && !fraction) return false;
    if (*at == 'e' || *at == 'E') {
      ++at;
      if (*at == '+' || *at == '-') ++at;
      if (!SkipDigits(&at)) return false;
    }
    if (*at != '\0') return false;
  }
  char* end = nullptr;
  *value = std::strtod(field.c_str(), &end);
  return *end == '\0';
}

std::string Where(const char* path, size_t index, const std::string& line) {
  return std::string(path) + ": line " + std::to_string(index + 1) + " (" + line + ")";
}

}  // namespace

bool ReadResultRows(const char* path, std::vector<ResultRow>* rows, std::string* error) {
  std::vector<std::string> lines;
  if (!ReadDataLines(path, "kappa,tempt,t50", &lines, error)) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Without a comma, first + 1 wraps round to 0 and the second search finds nothing either; the
    // npos tests below come before any substr that uses these positions.
    size_t first = line.find(','), second = line.find(',', first + 1);
    ResultRow row{};
    if (first == std::string::npos || second == std::string::npos ||
        line.find(',', second + 1) != std::string::npos ||
        !ReadDecimalOrInfinity(line.substr(0, first), &row.kappa) ||
        !ReadDecimalOrInfinity(line.substr(first + 1, second - first - 1), &row.tempt) ||
        !ReadDecimalOrInfinity(line.substr(second + 1), &row.t50)) {
      *error = Where(path, i, line) + ": not three numbers";
      return false;
    }
    rows->push_back(row);
  }
  return true;
}

bool ReadCheckCases(const char* path, std::vector<CheckCase>* cases, std::string* error) {
  std::vector<std::string> lines;
  if (!ReadDataLines(path, "kappa,tempt,what the row shows", &lines, error)) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t first = line.find(','), second = line.find(',', first + 1);
    CheckCase row{};
    // Just the first two commas separate, so the text may hold more: "5,1,a, b" gives the text "a,
    // b". It must not be empty. Infinity parses as a number but is refused here, as is 1e999,
    // which strtod turns into infinity.
    if (first == std::string::npos || second == std::string::npos ||
        !ReadDecimalOrInfinity(line.substr(0, first), &row.kappa) ||
        !ReadDecimalOrInfinity(line.substr(first + 1, second - first - 1), &row.tempt) ||
        !std::isfinite(row.kappa) || !std::isfinite(row.tempt) || second + 1 == line.size()) {
      *error = Where(path, i, line) + ": not kappa,tempt,text";
      return false;
    }
    row.shows = line.substr(second + 1);
    cases->push_back(row);
  }
  return true;
}
