// The figures the texts of the tree state (README, install guide, sheets,
// chart, help texts) against the code's: a kappa stated "about", "≈", "kappa
// =" or as a chart's line must be the code's figure rounded to the digits
// the text gives. Every text file of the tree is read, wherever it lies. The
// README's examples are the code's, and so are the figures the docs mark.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "batch/csv/csv_engine.h"
#include "batch/shared/safe_text.h"
#include "hostframe/xlcall.h"
#include "model/linexp.h"

namespace {

namespace fs = std::filesystem;

struct Statement {
  std::string file;
  std::string text;  // as written
  double figure;     // the code's
};

std::string Rounded(double figure, size_t decimals) {
  char text[64];
  snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), figure);
  return text;
}

bool IsText(const fs::path& p) {
  static const char* const kKinds[] = {".md", ".txt", ".cpp", ".h", ".c", ".sh", ".gnuplot",
                                       ".csv", ".py", ".cmake", ".awk", ".in", ".R", ".Rd"};
  for (const char* kind : kKinds)
    if (p.extension() == kind) return true;
  return false;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<Statement> StatementsIn(const fs::path& root) {
  // The word before the figure, across a line break too.
  static const std::regex kStated("(about|\xE2\x89\x88|kappa =|from|and)\\s+((1101|2202)\\.[0-9]+)");
  std::vector<Statement> found;
  fs::recursive_directory_iterator it(root), end;
  for (; it != end; ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == ".git" || name == "build" || name == "dist")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !IsText(it->path())) continue;
    const std::string text = ReadFile(it->path());
    for (std::sregex_iterator m(text.begin(), text.end(), kStated), last; m != last; ++m) {
      const std::string figure = (*m)[2];
      found.push_back({fs::relative(it->path(), root).string(), figure,
                       figure.compare(0, 4, "1101") == 0 ? kNoHalfTimeAbove : kNearEndBetterAbove});
    }
  }
  return found;
}

TEST(StatedFigures, AreTheCodesRoundedToTheDigitsShown) {
  const std::vector<Statement> found = StatementsIn(KQA_SOURCE_DIR);
  int in_readme[2] = {0, 0};
  for (const Statement& s : found) {
    const size_t decimals = s.text.size() - s.text.find('.') - 1;
    EXPECT_EQ(s.text, Rounded(s.figure, decimals)) << s.file;
    if (s.file == "README.md") ++in_readme[s.figure == kNoHalfTimeAbove ? 0 : 1];
  }
  // The README states both, so that a change of wording cannot hide them all.
  EXPECT_GT(in_readme[0], 0);
  EXPECT_GT(in_readme[1], 0);
}

// A figure as stated against the code's.
void ExpectFigure(const std::string& stated, double figure) {
  EXPECT_NEAR(strtod(stated.c_str(), nullptr), figure, 1e-12 * figure) << stated;
}

// The README's examples, each as the module computes it to the digits shown.
TEST(StatedFigures, TheReadmesExamplesAreTheCodes) {
  const std::string readme = ReadFile(fs::path(KQA_SOURCE_DIR) / "README.md");
  const std::regex example("`LinExpT50\\(([-0-9.]+), ([-0-9.]+)\\)` = ([-0-9.]+)");
  int examples = 0;
  for (std::sregex_iterator m(readme.begin(), readme.end(), example), last; m != last; ++m, ++examples) {
    const double t50 = LinExpT50(strtod((*m)[1].str().c_str(), nullptr), strtod((*m)[2].str().c_str(), nullptr));
    char shown[64];
    snprintf(shown, sizeof shown, "%.9g", t50);
    EXPECT_EQ((*m)[3].str(), shown) << (*m)[0];
  }
  EXPECT_GT(examples, 0);
}

// The figures the README and docs/ state of the code. Each carries a marker
// naming the code's constant, `1,048,576<!--=kCsvRowMax-->`, so that the prose
// around it may change freely: every marker names a constant of the table and
// states its value, and every constant of the table is stated somewhere.
TEST(StatedFigures, TheDocsMarkedFiguresAreTheCodes) {
  const struct {
    const char* name;
    double value;
  } kFigures[] = {
      {"kCsvRowMax", static_cast<double>(kCsvRowMax)},
      {"kCsvMaxThreads", kCsvMaxThreads},
      {"kCsvSlotKiB", kCsvSlotBytes / 1024.0},
      {"kCsvSlotsPerWorker", kCsvSlotsPerWorker},
      {"kCsvReportedBadRows", static_cast<double>(kCsvReportedBadRows)},
      {"kSafeExcerptBytes", static_cast<double>(kSafeExcerptBytes)},
      {"kCountedTextMax", static_cast<double>(kCountedTextMax)},
      {"kT50Tolerance", kT50Tolerance},
      {"kT50Steps", kT50Limit + 1.0},
      {"kT50FarEndScale", kT50FarEndScale},
      {"kT50TinyTempt", kT50Tolerance / kT50FarEndScale},
      {"kCoarseT50", kCoarseT50},
  };
  std::vector<fs::path> docs = {fs::path(KQA_SOURCE_DIR) / "README.md"};
  for (const auto& e : fs::directory_iterator(fs::path(KQA_SOURCE_DIR) / "docs"))
    if (e.path().extension() == ".md") docs.push_back(e.path());
  std::string manual;
  for (const fs::path& p : docs) manual += ReadFile(p);
  const std::regex marked("([0-9][0-9,]*(\\.[0-9]+)?)( kB)?<!--=([A-Za-z0-9]+)-->");
  std::vector<std::string> stated;
  for (std::sregex_iterator m(manual.begin(), manual.end(), marked), last; m != last; ++m) {
    std::string figure = (*m)[1];
    figure.erase(std::remove(figure.begin(), figure.end(), ','), figure.end());
    const std::string name = (*m)[4];
    bool known = false;
    for (const auto& f : kFigures) {
      if (name != f.name) continue;
      known = true;
      ExpectFigure(figure, f.value);
    }
    EXPECT_TRUE(known) << "the docs mark a figure with " << name << ", which names no constant";
    stated.push_back(name);
  }
  for (const auto& f : kFigures)
    EXPECT_NE(std::find(stated.begin(), stated.end(), f.name), stated.end())
        << "the docs state no figure marked " << f.name;
  // A marker the pattern above misses (a figure not right before it) is no check.
  size_t markers = 0;
  for (size_t at = 0; (at = manual.find("<!--=", at)) != std::string::npos; ++at) ++markers;
  EXPECT_EQ(markers, stated.size()) << "a marker in the docs without its figure right before it";
}

}  // namespace
