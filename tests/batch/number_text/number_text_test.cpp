/*
 * Checks text-to-double reading and double-to-text writing by comparing bit patterns rather than
 * values, since == would pass -0 for 0 and can never match a NaN. The reading tests run a table of
 * hard decimals, then the grammar, then plain digits against the same digits with an exponent. The
 * writing tests pin known texts, read written texts back, and compare the writer with
 * std::to_chars. Random inputs come from generators with fixed seeds, so a failure repeats on the
 * next run.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <charconv>
#include <random>
#include <string>

#include "batch/number_text/number_text.h"
#include "tests/batch/number_text/hard_decimals.h"
#include "tests/support/double_bits.h"

namespace {

// The middle of a case is one character repeated count times, so a very long digit string takes
// little room in the table.
std::string Text(const HardDecimal& h) { return h.head + std::string(h.count, h.fill) + h.tail; }

TEST(DecimalReader, HardCasesToTheNearestDoubleBitForBit) {
  for (const HardDecimal& h : kHardDecimals) {
    const std::string text = Text(h);
    for (const char* sign : {"", "-", "+"}) {
      // A case that carries its own sign runs only with the empty prefix, because two signs in a
      // row are not a number.
      if (sign[0] && (text[0] == '-' || text[0] == '+')) continue;
      const std::string signed_text = sign + text;
      // The preset value shows up in the bit comparison if the reader reports a number without
      // storing one.
      double x = 12345;
      const NumberRead r = ReadDecimal(signed_text.data(), signed_text.data() + signed_text.size(), &x);
      // This kOutOfRange is a marker held in the table's bits field, while NumberRead::kOutOfRange
      // is what the reader returns for such a case.
      if (h.bits == kOutOfRange) {
        EXPECT_EQ(r, NumberRead::kOutOfRange) << signed_text.substr(0, 60);
        continue;
      }
      ASSERT_EQ(r, NumberRead::kNumber) << signed_text.substr(0, 60);
      // A minus in front may change bit 63 alone: the magnitude must round the same way for both
      // signs.
      const uint64_t want = h.bits | (sign[0] == '-' ? uint64_t{1} << 63 : 0);
      EXPECT_EQ(Bits(x), want) << signed_text.substr(0, 60) << " (" << text.size() << " characters)";
    }
  }
}

#if defined(__i386__) || defined(__x86_64__)
uint16_t ReadX87Word() {
  uint16_t w;
  __asm__ __volatile__("fnstcw %0" : "=m"(w));
  return w;
}

void WriteX87Word(uint16_t w) { __asm__ __volatile__("fldcw %0" : : "m"(w)); }

// The reader keeps off the x87 unit: the same bits at 24, 53 and 64 bits of
// x87 precision (Wine starts 32-bit programs at 64).
TEST(DecimalReader, HardCasesTheSameAtEveryX87Precision) {
  // The control word outlives this test, so it is put back at the end. The checks in the loop are
  // EXPECT and not ASSERT, since an ASSERT would return early and leave the changed precision to
  // later tests.
  const uint16_t saved = ReadX87Word();
  for (uint16_t precision : {0x0000, 0x0200, 0x0300}) {
    // Only the two precision bits are replaced; rounding and exception masks stay. A saved 0x037F
    // with 0x0200 becomes 0x027F.
    WriteX87Word(static_cast<uint16_t>((saved & ~0x0300) | precision));
    for (const HardDecimal& h : kHardDecimals) {
      const std::string text = Text(h);
      double x = 0;
      const NumberRead r = ReadDecimal(text.data(), text.data() + text.size(), &x);
      // Status and value are folded into one integer, so a single comparison covers both the
      // numbers and the out-of-range cases.
      const uint64_t got = r == NumberRead::kNumber ? Bits(x) : r == NumberRead::kOutOfRange ? kOutOfRange : 0;
      EXPECT_EQ(got, h.bits) << text.substr(0, 60) << " at x87 precision word " << precision;
    }
  }
  WriteX87Word(saved);
}
#endif

TEST(DecimalReader, TheGrammarOfANumber) {
  struct Case {
    const char* text;
    NumberRead read;
    double value;
  };
  // One sign at most, a digit on at least one side of the point, and digits after an e. Too small
  // counts as out of range just as too large does, but a zero stays zero whatever its exponent.
  const Case cases[] = {
      {"0", NumberRead::kNumber, 0},          {"-0", NumberRead::kNumber, -0.0},
      {"+2.5", NumberRead::kNumber, 2.5},     {".5", NumberRead::kNumber, 0.5},
      {"5.", NumberRead::kNumber, 5},         {"1E3", NumberRead::kNumber, 1000},
      {"1e+3", NumberRead::kNumber, 1000},    {"2.5e-1", NumberRead::kNumber, 0.25},
      {"0e999999999999", NumberRead::kNumber, 0},
      {"1e400", NumberRead::kOutOfRange, 0},  {"-1e400", NumberRead::kOutOfRange, 0},
      {"1e-400", NumberRead::kOutOfRange, 0}, {"1e99999999999999999999", NumberRead::kOutOfRange, 0},
      {"+-1", NumberRead::kNotANumber, 0},    {"-+1", NumberRead::kNotANumber, 0},
      {"++1", NumberRead::kNotANumber, 0},    {"", NumberRead::kNotANumber, 0},
      {"-", NumberRead::kNotANumber, 0},      {".", NumberRead::kNotANumber, 0},
      {"e5", NumberRead::kNotANumber, 0},     {"1e", NumberRead::kNotANumber, 0},
      {"1e+", NumberRead::kNotANumber, 0},    {"1.2.3", NumberRead::kNotANumber, 0},
      {"0x10", NumberRead::kNotANumber, 0},   {"inf", NumberRead::kNotANumber, 0},
      {"nan", NumberRead::kNotANumber, 0},    {"1 ", NumberRead::kNotANumber, 0},
      {"1,5", NumberRead::kNotANumber, 0},    {"1d", NumberRead::kNotANumber, 0},
  };
  for (const Case& c : cases) {
    double x = 12345;
    EXPECT_EQ(ReadDecimal(c.text, c.text + strlen(c.text), &x), c.read) << c.text;
    // The value column counts only for numbers; in the other rows its 0 is filler.
    if (c.read == NumberRead::kNumber) {
      EXPECT_EQ(Bits(x), Bits(c.value)) << c.text;
    }
  }
}

// Digits with a point and no exponent take a path of their own up to 16
// characters and 15 significant digits: on both sides of those bounds, with
// zeros in front and behind, its bits are those of the same digits with an
// exponent, which fast_float reads.
TEST(DecimalReader, PlainDecimalsAsWithAnExponent) {
  const char* const cases[] = {
      "0.", ".0", "000", "0.000000", "7", "-7", "+7", "5.", ".5", "-0.0",
      "123456789", "1234567891", "999999999999999", "9999999999999999", "999999999999999.5",
      "900719925474099", "9007199254740993", "0.1", "0.3", "2.675", "1.0000000000000002",
      "0.000000000000000000001", "0.0000000000000000000001", "0.00000000000000000000001",
      "0.0000000000000000000000000001", "1.234567890123456789012", "12345.67890123456789012",
      "000000000000000000000123.456000000000000000000", "-523.456", "0.00123456", "1000000000000000000000000",
  };
  // A refusal becomes a fixed pattern, so it shows as a mismatch when the other spelling reads as
  // an ordinary number.
  auto read = [](const std::string& text) {
    double x = 12345;
    const NumberRead r = ReadDecimal(text.data(), text.data() + text.size(), &x);
    return r == NumberRead::kNumber ? Bits(x) : uint64_t{0xBAD};
  };
  // Adding e0 multiplies by one: the value is unchanged, but the text now has an exponent and
  // leaves the plain path.
  for (const char* c : cases) EXPECT_EQ(read(c), read(std::string(c) + "e0")) << c;
  // Random digits: 1 to 17 of them, the point anywhere among them or none,
  // up to 24 zeros in front.
  std::mt19937_64 random(31);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17), zeros = static_cast<int>(random() % 25);
    std::string text(zeros, '0');
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    // One position more than the text has places for a point means no point. For "123", 0 gives
    // ".123", 3 gives "123." and 4 leaves it whole.
    const size_t point = random() % (text.size() + 2);
    if (point <= text.size()) text.insert(point, 1, '.');
    if (text == ".") continue;
    ASSERT_EQ(read(text), read(text + "e0")) << text;
  }
}

// Unlike ReadDecimal, which refuses "1 ", ReadNumber allows blanks around the number, though not
// between sign and digits.
TEST(NumberText, ParsesWholeFieldsOnly) {
  double x = 0;
  EXPECT_TRUE(ReadNumber(" +2.5 ", &x) == NumberRead::kNumber);
  EXPECT_EQ(x, 2.5);
  EXPECT_TRUE(ReadNumber("1e308", &x) == NumberRead::kNumber);
  for (const char* bad : {"", " ", "2.5x", "x", "1,5", "++1", "+-1", "- 1", "1e400"})
    EXPECT_NE(ReadNumber(bad, &x), NumberRead::kNumber) << bad;
  // The carriage return is passed over as a blank, and the range error still comes through instead
  // of turning into "not a number".
  EXPECT_EQ(ReadNumber(" 1e400\r", &x), NumberRead::kOutOfRange);
}

TEST(NumberText, ShortestFormIsPinned) {
  struct Case {
    double x;
    const char* text;
  };
  // The shorter of fixed and scientific wins, and a tie goes to fixed: 0.00017952489704136954
  // takes 22 characters either way. 738222002493459968 has 18 against 19 for 7.3822200249346e+17.
  // The literal 9007199254740993.0 is 2^53 + 1, which no double holds, so it is already ...992
  // before it is written.
  const Case cases[] = {
      {0.1, "0.1"},
      {-0.0, "-0"},
      {10.0, "10"},
      {1e22, "1e+22"},
      {1e21, "1e+21"},
      {123456.0, "123456"},
      {1.0 / 3, "0.3333333333333333"},
      {24.773175159298862, "24.773175159298862"},
      {FromBits(1), "5e-324"},
      {FromBits(0x000FFFFFFFFFFFFF), "2.225073858507201e-308"},
      {FromBits(0x7FEFFFFFFFFFFFFF), "1.7976931348623157e+308"},
      {2.788352380314237e+32, "2.788352380314237e+32"},
      {0.00017952489704136954, "0.00017952489704136954"},
      {9007199254740993.0, "9007199254740992"},
      {7.382220024934600e+17, "738222002493459968"},
  };
  for (const Case& c : cases) {
    std::string s;
    AppendShortest(s, c.x);
    EXPECT_EQ(s, c.text);
  }
}

// Random doubles: the shortest form reads back to the same bits.
TEST(NumberText, ShortestFormsReadBack) {
  std::mt19937_64 random(12);
  for (int i = 0; i < 200000; ++i) {
    double x = FromBits(random());
    // Every third value is an integer below 10^8 scaled by 2^-60 to 2^59, since random bit
    // patterns mostly have extreme exponents.
    if (i % 3 == 0) x = ldexp(static_cast<double>(random() % 100000000), static_cast<int>(random() % 120) - 60);
    // Random bits can form infinities and NaNs, whose texts ReadDecimal refuses.
    if (!isfinite(x)) continue;
    char text[kShortestMax];
    // The length comes from the returned end pointer, and the same pointer bounds the reading
    // back.
    const char* end = WriteShortest(text, x);
    const std::string shown(text, static_cast<size_t>(end - text));
    double back = 0;
    ASSERT_EQ(ReadDecimal(text, end, &back), NumberRead::kNumber) << shown;
    ASSERT_EQ(Bits(back), Bits(x)) << shown;
  }
}

// The shortest form is std::to_chars's, byte for byte: at the edges of its
// choice between fixed and scientific, of the exponent's width, and of exact
// integers; then on a million doubles of every kind (bit patterns, integers
// and binary fractions, the exact integers above 2^53, the batch's results).
TEST(NumberText, ShortestFormIsToCharsByteForByte) {
  // Returns whether the texts agree, so that the random loop can count mismatches.
  const auto expect_as_to_chars = [](double x) {
    char ours[kShortestMax], theirs[kShortestMax];
    const std::string got(ours, WriteShortest(ours, x));
    const std::string want(theirs, std::to_chars(theirs, theirs + kShortestMax, x).ptr);
    EXPECT_EQ(got, want) << "bits 0x" << std::hex << Bits(x);
    return got == want;
  };
  // For example, 1e-4 is shorter as 1e-04, while 1.5e-4 ties at seven characters and stays
  // 0.00015; from 1e99 to 1e100 the exponent grows to three digits.
  const double edges[] = {
      0.0, -0.0, HUGE_VAL, -HUGE_VAL, NAN, -NAN, 1, -1, 9, 10, 0.5,
      1e-4, 1.5e-4, 1e-5, 1.25e-5, 0.001234, 123456789012345.0,
      1e15, 1e16, 1e17, 1e18, 1e20, 1e21, 1e22, 1e23, 1.5e21, 1.2345e22,
      0x1p53, 0x1p53 + 2, 0x1p54, 0x1p60, 0x1p70, 0x1p73, 123456789012345680000.0,
      1e99, 1e100, 9.5e99, 1e-99, 1e-100, 1.5e-100, 5e-324, -5e-324, 2.2250738585072014e-308,
      1.7976931348623157e308, 4294967295.0, 4294967296.0, 99999999.0, 100000000.0, 100000001.0,
      0.30000000000000004, 2.5e-7, 1.0 / 3, 2.0 / 3, 24.773175159298862,
  };
  for (double x : edges) expect_as_to_chars(x);

  std::mt19937_64 random(31);
  std::uniform_real_distribution<double> unit(0, 1);
  int mismatches = 0;
  // Ten mismatches end the loop, so a broken writer does not flood the log with a million
  // failures.
  for (int i = 0; i < 1000000 && mismatches < 10; ++i) {
    double x = 0;
    switch (i % 5) {
      case 0: x = FromBits(random()); break;
      case 1: x = ldexp(static_cast<double>(random() % 1000000000), static_cast<int>(random() % 160) - 80); break;
      // The shift leaves 53 bits, which a double holds exactly, and scaling by a power of two
      // keeps it exact.
      case 2: x = ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 24)); break;  // 2^53..2^76
      case 3: x = unit(random) * pow(10, -3 + 6 * unit(random)); break;  // as a half-time
      case 4: x = static_cast<double>(random() % 100000) / pow(10, static_cast<int>(random() % 12)); break;
    }
    // The kinds repeat every five steps and the sign every two, so each kind is tried with both
    // signs.
    if (!expect_as_to_chars(i % 2 ? -x : x)) ++mismatches;
  }
}

}  // namespace
