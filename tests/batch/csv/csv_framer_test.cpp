#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "batch/csv/csv_framer.h"

namespace {

struct Pieces {
  std::string data;
  size_t at = 0, piece = 1 << 30;
};

long long Read(void* context, char* buffer, size_t size, std::string*) {
  Pieces& p = *static_cast<Pieces*>(context);
  const size_t n = std::min({size, p.piece, p.data.size() - p.at});
  memcpy(buffer, p.data.data() + p.at, n);
  p.at += n;
  return static_cast<long long>(n);
}

// "row/line:text" for each row; '!' marks a row too long, '=' a sep line.
std::string Frame(const std::string& input, size_t piece, CsvDialect dialect = CsvDialect::kDetect,
                  CsvDialect* found = nullptr) {
  Pieces p;
  p.data = input;
  p.piece = piece;
  CsvFramer f;
  StartFraming(&f, {Read, &p}, dialect);
  std::string out, reason;
  FramedRow row;
  for (FrameStep step; (step = NextRow(&f, &row, true, &reason)) != FrameStep::kEnd;) {
    if (step != FrameStep::kRow) return "error: " + reason;
    out += std::to_string(row.row) + "/" + std::to_string(row.line) +
           (row.kind == FramedKind::kTooLong ? "!" : row.kind == FramedKind::kSepLine ? "=" : ":") +
           std::string(row.text) + "|";
  }
  if (found) *found = f.dialect;
  return out;
}

TEST(CsvFramer, RowsEndAtLineEndsOutsideQuotesInAnyPieces) {
  struct Case {
    const char* input;
    const char* rows;
  };
  const Case cases[] = {
      {"a,b\nc,d", "1/1:a,b|2/2:c,d|"},
      {"a\r\nb\rc\n\nd\r", "1/1:a|2/2:b|3/3:c|4/4:|5/5:d|"},
      {"\"x\ny\",1\r\nz,\"p\r\nq\rr\"\nend\n", "1/1:\"x\ny\",1|2/3:z,\"p\r\nq\rr\"|3/6:end|"},
      {"\"a\"\"\n\"\"b\"\nc", "1/1:\"a\"\"\n\"\"b\"|2/3:c|"},
      {"a\"b\nc\n", "1/1:a\"b|2/2:c|"},                    // a quote inside a cell opens nothing
      {" \"x\ny\" ,1\nz", "1/1: \"x\ny\" ,1|2/3:z|"},        // blanks before a quote allowed
      {"\"open\nto the end", "1/1:\"open\nto the end|"},
      {"sep=;\na;b\n", "0/1=sep=;|1/2:a;b|"},
      {"x\nsep=;\n", "1/1:x|2/2:sep=;|"},                    // the hint only on line 1
      {"\xEF\xBB\xBF" "a\n", "1/1:a|"},
      {"", ""},
  };
  for (const Case& c : cases)
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 30})
      EXPECT_EQ(Frame(c.input, piece), c.rows) << c.input << " in pieces of " << piece;
}

TEST(CsvFramer, TheDialectFromSeparatorsOutsideQuotes) {
  struct Case {
    const char* input;
    CsvDialect dialect;
  };
  const Case cases[] = {
      {"\"kappa (dimensionless; fitted)\",tempt\n", CsvDialect::kComma},
      {"\"a\tb\";c\n", CsvDialect::kSemicolon},
      {"a;b\tc\n", CsvDialect::kTab},
      {"1,5;2\n", CsvDialect::kSemicolon},
      {"\n   \n\"k,1\";2\n", CsvDialect::kSemicolon},
      {"sep=\t\na;b,c\n", CsvDialect::kTab},
      {"ab\n", CsvDialect::kComma},
      {"1|S-001|2.0|10.0|first run, fitted; again\n", CsvDialect::kPipe},  // sqlite3's list mode
      {"\"a|b\",c\n", CsvDialect::kComma},
      {"ID,kappa,tempt,unit|x\n", CsvDialect::kComma},
      {"2,10|5\n", CsvDialect::kComma},
      {"sep=|\na;b\n", CsvDialect::kPipe},
  };
  for (const Case& c : cases) {
    CsvDialect found = CsvDialect::kDetect;
    Frame(c.input, 2, CsvDialect::kDetect, &found);
    EXPECT_EQ(found, c.dialect) << c.input;
  }
  // A dialect given is kept, and sets where a quote may open a field.
  CsvDialect found;
  EXPECT_EQ(Frame("sep=;\na\t\"b\nc\"\n", 5, CsvDialect::kTab, &found), "0/1=sep=;|1/2:a\t\"b\nc\"|");
  EXPECT_EQ(found, CsvDialect::kTab);
  EXPECT_EQ(Frame("a;\"b\nc\"\n", 5, CsvDialect::kComma), "1/1:a;\"b|2/2:c\"|");
}

// The limit counts a row's bytes with the line breaks inside its quotes.
TEST(CsvFramer, TheRowLimitCountsQuotedLineBreaks) {
  for (size_t extra : {size_t{0}, size_t{1}}) {
    // Two quotes, the x's and one LF: kCsvRowMax bytes, or one more.
    const std::string quoted = "\"" + std::string(kCsvRowMax - 3 + extra, 'x') + "\n\"\r\nb\n";
    Pieces p;
    p.data = quoted;
    p.piece = 65536;
    CsvFramer f;
    StartFraming(&f, {Read, &p}, CsvDialect::kComma);
    FramedRow row;
    std::string reason;
    ASSERT_EQ(NextRow(&f, &row, true, &reason), FrameStep::kRow);
    EXPECT_EQ(row.kind, extra ? FramedKind::kTooLong : FramedKind::kRow);
    EXPECT_EQ(row.text.size(), extra ? kTooLongExcerpt : kCsvRowMax);
    ASSERT_EQ(NextRow(&f, &row, true, &reason), FrameStep::kRow);
    EXPECT_EQ(std::string(row.text), "b");
    EXPECT_EQ(row.row, 2);
    EXPECT_EQ(row.line, 3) << "the quoted line break counted";
  }
}

TEST(CsvFramer, Utf16RefusedAfterAUtf8MarkToo) {
  for (const char* start : {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF\xFF\xFE"})
    for (size_t piece : {size_t{1}, size_t{4}})
      EXPECT_EQ(Frame(std::string(start) + "k\0,\0", piece).substr(0, 25), "error: the file is UTF-16") << piece;
  EXPECT_EQ(Frame("\xEF\xBB", 1), "1/1:\xEF\xBB|");  // too short to be a mark: text
}

// R's fileEncoding = "UTF-16LE" writes no mark: its zero bytes tell it.
TEST(CsvFramer, Utf16WithoutAMarkIsNamed) {
  for (const std::string& start : {std::string("k\0a\0", 4), std::string("\0k\0a", 4), std::string("\"\0", 2)})
    for (size_t piece : {size_t{1}, size_t{4}})
      EXPECT_EQ(Frame(start + "\n", piece).rfind("error: the file looks like UTF-16 text without a byte-order mark", 0), 0u)
          << piece;
  for (const std::string& text : {std::string("k"), std::string("\0\0,\0", 4), std::string("ka\0", 3),
                                  std::string("\xFF\0\0\0", 4)})
    for (size_t piece : {size_t{1}, size_t{4}})
      EXPECT_EQ(Frame(text, piece).substr(0, 4), "1/1:") << "not UTF-16, in pieces of " << piece;
}

// A block of plain lines ends before an empty line, wherever it lies in the
// sixteen bytes scanned at once: an empty line may head a block of its own.
TEST(CsvFramer, PlainBlocksEndBeforeAnEmptyLine) {
  for (size_t width = 1; width < 40; ++width) {
    Pieces p;
    p.data = "kappa,tempt\n" + std::string(width - 1, '1') + "\n\n1,2\n";
    CsvFramer f;
    StartFraming(&f, {Read, &p}, CsvDialect::kDetect);
    FramedRow row;
    std::string reason;
    std::string_view block;
    ASSERT_EQ(NextRow(&f, &row, true, &reason), FrameStep::kRow);
    if (width > 1) {
      ASSERT_EQ(NextPlainRows(&f, 1000, &block), 1) << width;
      EXPECT_EQ(block.size(), width) << width;
    } else {  // two empty lines, the first at once
      ASSERT_EQ(NextPlainRows(&f, 1000, &block), 0);
      ASSERT_EQ(NextRow(&f, &row, true, &reason), FrameStep::kRow);
      EXPECT_EQ(row.text, "");
    }
    ASSERT_EQ(NextRow(&f, &row, true, &reason), FrameStep::kRow);
    EXPECT_EQ(row.text, "") << width;
    EXPECT_EQ(NextPlainRows(&f, 1000, &block), 1) << width;
    EXPECT_EQ(block, "1,2\n");
  }
}

// Blocks of plain lines, where offered, are the rows one by one would be.
TEST(CsvFramer, PlainBlocksAreTheSameRows) {
  Pieces p;
  p.data = "kappa,tempt\n1,2\n3,4\n\"q\",5\n6,7\r\n8,9\n";
  CsvFramer f;
  StartFraming(&f, {Read, &p}, CsvDialect::kDetect);
  FramedRow row;
  std::string reason;
  std::string_view block;
  EXPECT_EQ(NextPlainRows(&f, 1000, &block), 0) << "not before the first row";
  ASSERT_EQ(NextRow(&f, &row, true, &reason), FrameStep::kRow);
  EXPECT_EQ(NextPlainRows(&f, 1000, &block), 2);
  EXPECT_EQ(block, "1,2\n3,4\n");
  EXPECT_EQ(f.row, 4);
  EXPECT_EQ(NextPlainRows(&f, 1000, &block), 0) << "a quote: one by one";
  ASSERT_EQ(NextRow(&f, &row, true, &reason), FrameStep::kRow);
  EXPECT_EQ(row.text, "\"q\",5");
  EXPECT_EQ(NextPlainRows(&f, 1000, &block), 0) << "a CR: one by one";
  ASSERT_EQ(NextRow(&f, &row, true, &reason), FrameStep::kRow);
  EXPECT_EQ(NextPlainRows(&f, 3, &block), 0) << "no whole line within the bytes allowed";
  EXPECT_EQ(NextPlainRows(&f, 4, &block), 1);
  EXPECT_EQ(f.line, 7);
}

}  // namespace
