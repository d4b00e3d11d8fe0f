/*
 * Feeds argument lists to ParseProgramOptions and checks the ProgramOptions that come back.
 * Problems are reported in two ways: usageError rejects the command line as a whole, while
 * badArguments names single values and leaves the other pairs usable. The tests therefore check
 * that usageError is empty before they rely on the parsed fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "batch/program/options.h"

namespace {

ProgramOptions Parse(std::vector<const char*> args) {
  // By convention argv[0] is the program name, so the arguments under test must start at index 1.
  // The vector is a copy, so the caller's list stays as it was.
  args.insert(args.begin(), "kqa_batch");
  return ParseProgramOptions(static_cast<int>(args.size()), args.data());
}

TEST(ProgramOptions, ModesFromTheArguments) {
  EXPECT_EQ(Parse({}).mode, ProgramMode::kTable);

  // A leading dash does not make an option of a number: the four arguments give the pairs (2, 10)
  // and (-1, -0.001).
  const ProgramOptions pairs = Parse({"2", "10", "-1", "-1e-3"});
  EXPECT_TRUE(pairs.usageError.empty());
  ASSERT_EQ(pairs.mode, ProgramMode::kPairs);
  ASSERT_EQ(pairs.pairs.size(), 2u);
  EXPECT_EQ(pairs.pairs[1].kappa, -1);
  EXPECT_EQ(pairs.pairs[1].tempt, -1e-3);

  const ProgramOptions csv = Parse({"--csv", "-"});
  EXPECT_EQ(csv.mode, ProgramMode::kCsv);
  EXPECT_EQ(csv.csvPath, "-");
}

TEST(ProgramOptions, UsageErrors) {
  for (auto args : std::vector<std::vector<const char*>>{
           {"1"}, {"1", "2", "3"}, {"--bogus"}, {"--native"}, {"-x", "1"}, {"--csv"}, {"--csv", "f", "1", "2"}}) {
    EXPECT_FALSE(Parse(args).usageError.empty()) << args.size();
  }
  // The escape byte is echoed as the four characters \x1b, so a mistyped argument cannot send
  // control sequences to the terminal.
  EXPECT_EQ(Parse({"--\x1b[2J"}).usageError, "unknown option --\\x1b[2J");
}

TEST(ProgramOptions, OutputHelpVersionAndVerbose) {
  const ProgramOptions o = Parse({"--verbose", "--output", "results.csv", "--csv", "-"});
  EXPECT_TRUE(o.usageError.empty());
  EXPECT_EQ(o.outputPath, "results.csv");
  EXPECT_TRUE(o.verbose);
  EXPECT_FALSE(Parse({"--csv", "-"}).verbose);
  // Asked for anywhere, even beside a mistake of the other arguments.
  for (auto args : std::vector<std::vector<const char*>>{{"--help"}, {"-h"}, {"1", "-h"}, {"--csv", "f", "--help"}})
    EXPECT_TRUE(Parse(args).help && Parse(args).usageError.empty()) << args.back();
  EXPECT_TRUE(Parse({"--version"}).version);

  EXPECT_EQ(Parse({"--output", "o.csv", "2", "10"}).usageError, "--output is for the CSV mode: add --csv FILE");
  EXPECT_EQ(Parse({"--output"}).usageError, "--output needs a file name");
  // An empty name counts as a missing one and gets the same message.
  EXPECT_EQ(Parse({"--csv", "-", "--output", ""}).usageError, "--output needs a file name");
  EXPECT_NE(Parse({"--csv", "-", "--output", "-"}).usageError.find("for a file named '-', write ./-"),
            std::string::npos);
}

TEST(ProgramOptions, TheTablesColumnsDecimalsAndKindColumn) {
  const ProgramOptions o =
      Parse({"--kappa", " Kappa (fitted) ", "--tempt", "5", "--decimal", "comma", "--t50-kind", "--t50-header",
             "T50 (h)", "--csv", "f"});
  ASSERT_TRUE(o.usageError.empty()) << o.usageError;
  // Spaces around a column's name are trimmed, those inside it stay.
  EXPECT_EQ(o.csv.kappa.name, "Kappa (fitted)");
  // An argument of digits is taken as a column number, so the name stays empty.
  EXPECT_EQ(o.csv.tempt.number, 5);
  EXPECT_TRUE(o.csv.tempt.name.empty());
  EXPECT_EQ(o.csv.decimal, DecimalMark::kComma);
  EXPECT_TRUE(o.csv.kindColumn);
  EXPECT_EQ(o.csv.t50Header, "T50 (h)");
  const ProgramOptions d = Parse({"--csv", "f"});
  EXPECT_EQ(d.csv.t50Header, "t50");
  // byDefault tells a column nobody chose from one the user named.
  EXPECT_TRUE(d.csv.kappa.byDefault && d.csv.tempt.byDefault);
  EXPECT_EQ(d.csv.decimal, DecimalMark::kDetect);
  EXPECT_FALSE(d.csv.kindColumn);
  // Handed to the batch as they are: one thread per core unless asked.
  EXPECT_EQ(d.csv.threads, static_cast<int>(std::thread::hardware_concurrency()));
  EXPECT_EQ(d.csv.dialect, CsvDialect::kDetect);
  const ProgramOptions t = Parse({"--threads", "3", "--dialect", "tab", "--csv", "f"});
  EXPECT_EQ(t.csv.threads, 3);
  EXPECT_EQ(t.csv.dialect, CsvDialect::kTab);
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--kappa"}, "--kappa needs a column: a header name, or a number from 1"},
      {{"--tempt", "0"}, "--tempt needs a column: a header name, or a number from 1"},
      {{"--tempt", "  "}, "--tempt needs a column: a header name, or a number from 1"},
      {{"--decimal", "Comma"}, "--decimal is comma or point"},
      {{"--decimal"}, "--decimal is comma or point"},
      {{"--t50-header"}, "--t50-header needs a name for the t50 column, on one line"},
      {{"--t50-header", " "}, "--t50-header needs a name for the t50 column, on one line"},
      {{"--t50-header", "a\nb"}, "--t50-header needs a name for the t50 column, on one line"},
  };
  // No case passes --csv, so the message must be about the option's own value, not about the mode.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.args).usageError, c.error) << c.args[0];
}

TEST(ProgramOptions, ArgumentsThatAreNoNumbersAreNamedAndTheRestKept) {
  // Six pairs: (2, x), (1, 1), (y, 1), (+-1, 1), (-1e400, 1) and (1, 1e-400). One bad value drops
  // its whole pair, so just (1, 1) is left, with five messages in argument order.
  const ProgramOptions o = Parse({"2", "x", "1", "1", "y", "1", "+-1", "1", "-1e400", "1", "1", "1e-400"});
  EXPECT_TRUE(o.usageError.empty());
  ASSERT_EQ(o.pairs.size(), 1u);
  EXPECT_EQ(o.pairs[0].kappa, 1);
  ASSERT_EQ(o.badArguments.size(), 5u);
  EXPECT_EQ(o.badArguments[0], "tempt 'x' is not a number");
  EXPECT_EQ(o.badArguments[1], "kappa 'y' is not a number");
  EXPECT_EQ(o.badArguments[2], "kappa '+-1' is not a number");
  EXPECT_EQ(o.badArguments[3], "kappa '-1e400' is out of the range of a double");
  // Too small counts as out of range too: 1e-400 lies below the smallest positive double, about
  // 4.9e-324, and is not quietly read as 0.
  EXPECT_EQ(o.badArguments[4], "tempt '1e-400' is out of the range of a double");
}

}  // namespace
