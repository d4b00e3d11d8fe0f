/*
 * Tests three parts of the demo that build on each other: the argument parser, the conversion
 * between numbers and text, and the CSV batch that reads rows, calls an evaluation function and
 * appends results and errors to two strings. The batch gets a plain sum in place of the model, so
 * the expected output can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/csv_batch.h"
#include "demo/demo_options.h"
#include "demo/number_text.h"

namespace {

DemoOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "demo");
  return ParseDemoOptions(static_cast<int>(args.size()), args.data());
}

TEST(DemoOptions, ModesFromTheArguments) {
  EXPECT_EQ(Parse({}).mode, DemoMode::kTable);
  // --native by itself does not change the mode, and it is no pair argument.
  EXPECT_EQ(Parse({"--native"}).mode, DemoMode::kTable);

  const DemoOptions pairs = Parse({"2", "10", "-1", "-1e-3"});
  EXPECT_TRUE(pairs.usageError.empty());
  ASSERT_EQ(pairs.mode, DemoMode::kPairs);
  ASSERT_EQ(pairs.pairs.size(), 2u);
  EXPECT_EQ(pairs.pairs[1].kappa, -1);
  EXPECT_EQ(pairs.pairs[1].tempt, -1e-3);

  const DemoOptions csv = Parse({"--csv", "-"});
  EXPECT_EQ(csv.mode, DemoMode::kCsv);
  EXPECT_EQ(csv.csvPath, "-");
}

TEST(DemoOptions, UsageErrors) {
  for (auto args : std::vector<std::vector<const char*>>{
           {"1"}, {"1", "2", "3"}, {"--bogus"}, {"-x", "1"}, {"--csv"}, {"--csv", "f", "1", "2"}}) {
    EXPECT_FALSE(Parse(args).usageError.empty()) << args.size();
  }
}

TEST(DemoOptions, ArgumentsThatAreNoNumbersAreNamedAndTheRestKept) {
  const DemoOptions o = Parse({"2", "x", "1", "1", "y", "1"});
  EXPECT_TRUE(o.usageError.empty());
  ASSERT_EQ(o.pairs.size(), 1u);
  EXPECT_EQ(o.pairs[0].kappa, 1);
  ASSERT_EQ(o.badArguments.size(), 2u);
  EXPECT_NE(o.badArguments[0].find("'x'"), std::string::npos);
  EXPECT_NE(o.badArguments[1].find("'y'"), std::string::npos);
}

TEST(NumberText, ParsesWholeFieldsOnly) {
  double x = 0;
  EXPECT_TRUE(ParseNumber(" +2.5 ", &x));
  EXPECT_EQ(x, 2.5);
  EXPECT_TRUE(ParseNumber("1e308", &x));
  // The whole field must be one number: trailing text, a decimal comma and a space after the sign
  // are refused.
  for (const char* bad : {"", " ", "2.5x", "x", "1,5", "++1", "- 1"}) EXPECT_FALSE(ParseNumber(bad, &x)) << bad;
}

TEST(NumberText, ShortestFormReadsBack) {
  for (double v : {0.1, 24.773175159298862, 1e-300, -0.0, 10.0, 1.0 / 3}) {
    std::string s;
    AppendShortest(s, v);
    double back = 0;
    ASSERT_TRUE(ParseNumber(s, &back)) << s;
    EXPECT_EQ(back, v) << s;
  }
  std::string s;
  AppendShortest(s, 0.1);
  EXPECT_EQ(s, "0.1");
}

// Counts its calls through the context pointer, which shows that bad rows never reach the
// evaluation.
double Sum(double a, double b, void* calls) {
  ++*static_cast<int*>(calls);
  return a + b;
}

TEST(CsvBatch, HeaderBlankLinesAndBadRows) {
  const std::string input = "kappa,tempt\n1,2\n\n  \nx,1\n3, 4\r\n5\n1,2,3\n0.5,0.25";
  std::string out, errors;
  int calls = 0;
  const CsvBatchResult r = RunCsvBatch(input.data(), input.size(), Sum, &calls, out, errors);
  // Rows are written anew, not copied: "3, 4\r\n" comes out as "3,4,7\n".
  EXPECT_EQ(out, "kappa,tempt,t50\n1,2,3\n3,4,7\n0.5,0.25,0.75\n");
  EXPECT_EQ(r.rows, 3);
  EXPECT_EQ(r.badRows, 3);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(errors,
            "line 5: not two numbers kappa,tempt: 'x,1'\n"
            "line 7: not two numbers kappa,tempt: '5'\n"
            "line 8: not two numbers kappa,tempt: '1,2,3'\n");
}

TEST(CsvBatch, ABadFirstRowIsReportedNotTakenForAHeader) {
  // One field of the first line is a number, so it is a bad row, and no header line is written.
  const std::string input = "1,x\n2,3\n";
  std::string out, errors;
  int calls = 0;
  RunCsvBatch(input.data(), input.size(), Sum, &calls, out, errors);
  EXPECT_EQ(out, "2,3,5\n");
  EXPECT_EQ(errors, "line 1: not two numbers kappa,tempt: '1,x'\n");
}

}  // namespace
