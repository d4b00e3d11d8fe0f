/*
 * Turns the command line into a ProgramOptions: a mode, the CSV settings, the number pairs and
 * either an error text or none. ParseProgramOptions walks the words once, offering each first to
 * ParseTableOption and then to its own comparisons; words that match no option are collected as
 * numbers. Checks that depend on the mode wait until the walk is over, so options may come in any
 * order. An error in an option ends parsing at once, while a bad number is only noted and the
 * other pairs are kept. The usage text stands here too, with its figures tied to the constants by
 * assertions.
 */
#include "batch/program/options.h"

#include <string.h>

#include <thread>

#include "batch/csv/csv_cell.h"
#include "batch/csv/csv_engine.h"
#include "batch/number_text/number_text.h"
#include "batch/shared/safe_text.h"

// The figures below are typed by hand. When a limit or an exit status changes, this text and the
// assertions after it must change together.
const char kProgramUsage[] =
    "usage: kqa_batch [KAPPA TEMPT ...]\n"
    "       kqa_batch [--threads N] [--dialect D] [--decimal D] [--kappa C] [--tempt C] [--t50-kind]\n"
    "                [--t50-header NAME] [--missing TEXT] [--output OUT] [--verbose] --csv FILE\n"
    "                (FILE '-' reads standard input)\n"
    "       kqa_batch --help | -h | --version\n"
    "  no arguments: a table of representative cases\n"
    "  KAPPA TEMPT ...: T50 for each pair\n"
    "  --csv: a table in; out, as its rows are computed, the same table with a column t50 added\n"
    "  --threads N: evaluate on N threads, 1 to 64 (default: one per core)\n"
    "  --dialect D: comma (1.5,2), semicolon (1,5;2: decimal commas), tab or pipe (1.5|2);\n"
    "    by default from a first line sep=X, else the first row (a tab, else a pipe where\n"
    "    pipes outnumber commas and semicolons, else a semicolon, else a comma, outside\n"
    "    quotes); answered in the same dialect\n"
    "  the table (--csv): every row in gives one row out, in order: its cells as they came,\n"
    "    then t50 (empty for a bad row, whose row, column and cell are named on standard error)\n"
    "  --kappa COLUMN, --tempt COLUMN: the columns, by header name (letter case and blanks\n"
    "    around it ignored) or by number from 1; by default those headed kappa and tempt,\n"
    "    or columns 1 and 2 of a file without a header whose other columns hold no numbers\n"
    "  --decimal comma|point: the decimal separator, in any dialect; by default found from\n"
    "    the file's numbers, else the point in the comma, tab and pipe dialects, the comma in\n"
    "    the semicolon dialect\n"
    "  --t50-kind: a column t50_kind after t50: half-time, coarse half-time (below 0.1, where\n"
    "    the search's tolerance is over 0.1 %), or interval end where no half-time lies\n"
    "    within ten time scales\n"
    "  --missing TEXT: the t50 of a row without an answer (default: empty; NaN for Octave\n"
    "    and numpy, NA for R)\n"
    "  --t50-header NAME: the header of the column added (default t50; a table that has a\n"
    "    column t50 already is refused without it)\n"
    "  --output OUT: the results into the file OUT instead of standard output; written beside it\n"
    "    as OUT.kqa_batch-PID.tmp and renamed onto OUT only when the run ends with status 0 or 1:\n"
    "    otherwise OUT is left as it was (OUT may be FILE itself; a link's target is replaced)\n"
    "  --verbose: tell the add-in's life (load, registration, greeting, farewell) in the CSV mode\n"
    "    too; without it standard error holds only problems and the summary\n"
    "  --help, -h: this text; --version: the program's and the module's versions and build date\n"
    "  input: UTF-8 (other encodings are refused: convert them with iconv), lines ending in\n"
    "    LF, CRLF or CR, RFC 4180 quotes (line breaks inside quotes stay in their row), rows of\n"
    "    at most 1048576 bytes\n"
    "exit status (the highest that applies):\n"
    "  0 every row or pair computed and written\n"
    "  1 some rows or arguments are not two numbers or are out of range (the first 100 are named);\n"
    "    the rest computed\n"
    "  2 usage error, or the input cannot be read (missing, a directory, a device, no permission,\n"
    "    standard input closed, UTF-16 text, not UTF-8 from its start), or its columns or\n"
    "    decimal separator cannot be told (a file without a header whose columns 1 and 2 are\n"
    "    not its only columns of numbers), or its header has the added column's name already,\n"
    "    or OUT cannot be written (a directory, a device, read-only, its directory closed to new\n"
    "    files): nothing computed\n"

    "  3 a step of the add-in's life failed (load, registration, an entry point, host memory left\n"
    "    over, the x87 control word changed); before the results, nothing is computed\n"
    "  4 reading the input failed midway, or a later line is not UTF-8; the rows before it are\n"
    "    written\n"
    "  5 writing standard output failed (full disk, closed pipe); the rows written before it stay;\n"
    "    writing OUT failed: OUT is left as it was\n"
    "  130 interrupted (Ctrl-C), 143 terminated: the rows written before it stay; OUT is left as\n"
    "    it was\n"
    "the manual, with examples: docs/batch.md in the project\n";

// A string literal cannot take its numbers from the constants, so a changed constant stops the
// build here until the text agrees again.
static_assert(kCsvMaxThreads == 64 && kCsvRowMax == 1048576 && kCsvReportedBadRows == 100, "the usage text states them");
// The second test is the text's "0.1 %": the tolerance divided by the coarse limit is 0.001. A
// tolerance of 0.0001 is 0.1 % of a T50 of 0.1, but already 0.2 % of one of 0.05, hence "coarse"
// below the limit. The quotient is compared exactly, so other values may need the test reworded.
static_assert(kCoarseT50 == 0.1 && kT50Tolerance / kCoarseT50 == 0.001, "the usage text states them");
// 130 and 143 follow the shell's custom of 128 plus the signal number: 2 for SIGINT and 15 for
// SIGTERM.
static_assert(kExitComplete == 0 && kExitBadRows == 1 && kExitUsage == 2 && kExitAddInLife == 3 &&
                  kExitReadError == 4 && kExitWriteError == 5 && kExitInterrupted == 130 && kExitTerminated == 143,
              "the usage text states them");

CsvEngineOptions CsvOptionsOnEveryCore() {
  CsvEngineOptions csv;
  // Passed on as the library gives it: 0 where the number of cores is not known, and not limited
  // here to kCsvMaxThreads.
  csv.threads = static_cast<int>(std::thread::hardware_concurrency());
  return csv;
}

namespace {

// To be called only for a failed read: whatever is not kOutOfRange is worded as "not a number".
// The text goes through SafeExcerpt because it is the user's own input going to the terminal.
std::string Complaint(const char* what, const std::string& text, NumberRead read) {
  return std::string(what) + " '" + SafeExcerpt(text) + "' " +
         (read == NumberRead::kOutOfRange ? "is out of the range of a double" : "is not a number");
}

// The CSV table's options: true when argv[*i] is one (then *i is its last
// word); a usage error in o->usageError.
bool ParseTableOption(int argc, const char* const* argv, int* i, ProgramOptions* o) {
  const char* a = argv[*i];
  const bool kappa = strcmp(a, "--kappa") == 0;
  if (kappa || strcmp(a, "--tempt") == 0) {
    // The bound is tested before the next word is read, so an option standing last ends in the
    // usage error.
    if (*i + 1 >= argc || !ParseColumnAsked(argv[*i + 1], kappa ? &o->csv.kappa : &o->csv.tempt))
      o->usageError = std::string(a) + " needs a column: a header name, or a number from 1";
    // Steps on even after an error. For an option standing last this puts *i at argc, which does
    // no harm because the caller returns as soon as usageError is set.
    ++*i;
  } else if (strcmp(a, "--decimal") == 0) {
    // A missing word becomes an empty one, which matches neither name and so ends in the same
    // usage error as a wrong word.
    const char* d = *i + 1 < argc ? argv[++*i] : "";
    if (strcmp(d, "comma") == 0) o->csv.decimal = DecimalMark::kComma;
    else if (strcmp(d, "point") == 0) o->csv.decimal = DecimalMark::kPoint;
    else o->usageError = "--decimal is comma or point";
  } else if (strcmp(a, "--missing") == 0) {
    // The text is repeated in the t50 cell of each row without an answer, where a line break would
    // spread the row over two lines. An empty text passes this test.
    if (*i + 1 >= argc || strpbrk(argv[*i + 1], "\r\n")) {
      o->usageError = "--missing needs the text of a t50 without an answer (NaN, NA), on one line";
    } else if (IsNumberCell(argv[*i + 1])) {
      o->usageError = "--missing needs a text that is no number (NaN, NA): a number would read back as a T50";
    } else {
      o->csv.missing = argv[*i + 1];
    }
    ++*i;
  } else if (strcmp(a, "--t50-kind") == 0) {
    o->csv.kindColumn = true;
  } else if (strcmp(a, "--t50-header") == 0) {
    const char* name = *i + 1 < argc ? argv[++*i] : "";
    // The test looks at the cell content of the name, so one that differs from empty only in its
    // raw text is refused too; the header stored is the name as typed.
    if (CellContent(name).empty() || strpbrk(name, "\r\n"))
      o->usageError = "--t50-header needs a name for the t50 column, on one line";
    else o->csv.t50Header = name;
  } else {
    // *i has not moved, so the caller can compare the same word with its own options.
    return false;
  }
  return true;
}

}  // namespace

ProgramOptions ParseProgramOptions(int argc, const char* const* argv) {
  ProgramOptions o;
  std::vector<std::string> numbers;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    double ignored;
    // Worked out before the options are compared, so that a negative number such as -1.5 is not
    // refused as an unknown option. A number out of range, such as -1e999, counts as well and is
    // later reported as a bad argument instead.
    const bool number_like = ReadNumber(a, &ignored) != NumberRead::kNotANumber;
    if (ParseTableOption(argc, argv, &i, &o)) {
      // ParseTableOption answers true for a faulty option too, so the error has to be looked at
      // here.
      if (!o.usageError.empty()) return o;
    } else if (strcmp(a, "--csv") == 0) {
      if (i + 1 >= argc) {
        o.usageError = "--csv needs a file name";
        return o;
      }
      o.mode = ProgramMode::kCsv;
      o.csvPath = argv[++i];
    } else if (strcmp(a, "--threads") == 0) {
      double n = 0;
      // The order matters: the range is checked before the cast, because converting a double too
      // large for an int is undefined. The last comparison refuses fractions: 2.5 becomes 2, which
      // differs from it.
      if (i + 1 >= argc || ReadNumber(argv[i + 1], &n) != NumberRead::kNumber || n < 1 ||
          n > kCsvMaxThreads || n != static_cast<int>(n)) {
        o.usageError = "--threads needs a whole number from 1 to " + std::to_string(kCsvMaxThreads);
        return o;
      }
      o.csv.threads = static_cast<int>(n);
      ++i;
    } else if (strcmp(a, "--dialect") == 0) {
      const char* d = i + 1 < argc ? argv[++i] : "";
      bool known = false;
      // Compares with DialectName, so the words accepted are the names the CSV code itself uses.
      // Without a match the dialect is left as it was.
      for (const CsvDialect c : {CsvDialect::kComma, CsvDialect::kSemicolon, CsvDialect::kTab, CsvDialect::kPipe})
        if (strcmp(d, DialectName(c)) == 0) o.csv.dialect = c, known = true;
      if (!known) {
        o.usageError = "--dialect is comma, semicolon, tab or pipe";
        return o;
      }
    } else if (strcmp(a, "--output") == 0) {
      // An empty name is refused because an empty outputPath means "no output file" to the rest of
      // the program, and the results would go to standard output.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        o.usageError = "--output needs a file name";
        return o;
      }
      o.outputPath = argv[++i];
      if (o.outputPath == "-") {  // standard output, or a file named '-'?
        o.usageError = "--output -: the results go to standard output without --output; for a file named '-', "
                       "write ./-";
        return o;
      }
    } else if (strcmp(a, "--verbose") == 0) {
      o.verbose = true;
    } else if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
      o.help = true;
    } else if (strcmp(a, "--version") == 0) {
      o.version = true;
    } else if (a[0] == '-' && a[1] != '\0' && !number_like) {
      // A lone "-" does not come here but is collected with the numbers, where it is reported as a
      // bad argument or refused with --csv.
      o.usageError = "unknown option " + SafeExcerpt(a);
      return o;
    } else {
      // Kept as text, since a complaint quotes the word as typed, and only after the loop is it
      // known whether numbers are allowed.
      numbers.push_back(a);
    }
  }
  // Comes before the checks on the mode, so --help with a stray number still shows the help. An
  // unknown option beside it has already returned with its error.
  if (o.help || o.version) return o;
  // Checked after the loop because --output may stand before --csv.
  if (!o.outputPath.empty() && o.mode != ProgramMode::kCsv) {
    o.usageError = "--output is for the CSV mode: add --csv FILE";
    return o;
  }
  if (o.mode == ProgramMode::kCsv) {
    if (!numbers.empty()) o.usageError = "--csv takes no number arguments";
    return o;
  }
  // No numbers and no --csv: the mode keeps its default.
  if (numbers.empty()) return o;
  // An odd count is refused as a whole, as it cannot be told which number lacks its partner.
  if (numbers.size() % 2 != 0) {
    o.usageError = "numbers come in pairs: KAPPA TEMPT";
    return o;
  }
  o.mode = ProgramMode::kPairs;
  for (size_t i = 0; i < numbers.size(); i += 2) {
    NumberPair p;
    // Both words are read before either is judged, so a pair with two bad words gives two
    // complaints. For "1 x 2 3" the complaint names x as tempt, the first pair is dropped, and 2
    // and 3 are still computed.
    const NumberRead k = ReadNumber(numbers[i], &p.kappa);
    const NumberRead t = ReadNumber(numbers[i + 1], &p.tempt);
    if (k != NumberRead::kNumber) o.badArguments.push_back(Complaint("kappa", numbers[i], k));
    if (t != NumberRead::kNumber) o.badArguments.push_back(Complaint("tempt", numbers[i + 1], t));
    if (k == NumberRead::kNumber && t == NumberRead::kNumber) o.pairs.push_back(p);
  }
  return o;
}
