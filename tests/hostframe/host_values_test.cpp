/*
 * Checks the records built for the host, from plain scalars to counted text and sheet references.
 * The records come from one shared scratch pool, and the text and sheet makers return null when it
 * has no room. The tests therefore fill or measure the pool first, call a maker, then look at the
 * record, at what the pool has left and at the host calls the fixture noted.
 */
#include "hostframe/host_values.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "hostframe/scratch_pool.h"
#include "tests/support/host_watch.h"

namespace {

class HostValues : public ::testing::Test {
 protected:
  // The pool outlives a test, so it is emptied on both sides. A test that fills it would otherwise
  // leave no room for the next.
  void SetUp() override { ScratchReset(); }
  void TearDown() override { ScratchReset(); }
  HostFixture host_;
};

TEST_F(HostValues, ScalarRecordsSetTheirTypeAndMember) {
  LPXLOPER n = MakeNumber(2.5);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->xltype, xltypeNum);
  EXPECT_EQ(n->val.num, 2.5);

  // Any nonzero argument is stored as 1, not as given.
  LPXLOPER yes = MakeBoolean(5);
  LPXLOPER no = MakeBoolean(0);
  LPXLOPER negative = MakeBoolean(-1);
  EXPECT_EQ(yes->xltype, xltypeBool);
  EXPECT_EQ(yes->val.xbool, 1);
  EXPECT_EQ(no->val.xbool, 0);
  EXPECT_EQ(negative->val.xbool, 1);

  LPXLOPER i = MakeInteger(-2048);
  EXPECT_EQ(i->xltype, xltypeInt);
  EXPECT_EQ(i->val.w, -2048);

  LPXLOPER e = MakeError(xlerrValue);
  EXPECT_EQ(e->xltype, xltypeErr);
  EXPECT_EQ(e->val.err, xlerrValue);

  EXPECT_EQ(MakeMissing()->xltype, xltypeMissing);
}

TEST_F(HostValues, CountedTextWritesItsCountInPlace) {
  // The first character is a place for the count: of the 10 here, 9 follow it. The record points
  // into this array, so the array must be writable and outlive the record.
  char text[] = " LinExpT50";
  LPXLOPER r = MakeCountedText(text);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->xltype, xltypeStr);
  EXPECT_EQ(r->val.str, reinterpret_cast<unsigned char*>(text));
  EXPECT_EQ(text[0], 9);
  EXPECT_EQ(MakeCountedText(text)->val.str[0], 9);  // the same count again

  char empty[] = " ";
  EXPECT_EQ(MakeCountedText(empty)->val.str[0], 0);
}

// The count is one byte, so 256 gives 0 and 300 gives 300 - 256 = 44, still with a record and not
// null.
TEST_F(HostValues, CountedTextKeepsTheLowEightBitsOfALongLength) {
  const struct {
    int length, count;
  } cases[] = {{127, 127}, {128, 128}, {255, 255}, {256, 0}, {300, 44}};
  for (const auto& c : cases) {
    std::string text(1 + c.length, 'x');
    LPXLOPER r = MakeCountedText(&text[0]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->val.str[0], c.count) << c.length;
  }
}

TEST_F(HostValues, CountedTextOnAFullPoolLeavesTheTextAlone) {
  // With the whole pool taken the record has no room. The '?' must survive, so the count may be
  // written only once the record is there.
  ASSERT_NE(ScratchAlloc(kScratchPoolSize), nullptr);
  char text[] = "?abc";
  EXPECT_EQ(MakeCountedText(text), nullptr);
  EXPECT_STREQ(text, "?abc");
}

TEST_F(HostValues, SheetReferencesCarryTheActiveSheetAndOneArea) {
  // Must come before the table, whose initialisers already call the host for the sheet id.
  HostSetActiveSheetId(0x5EE7);
  struct Case {
    LPXLOPER r;
    uint16_t rwFirst, rwLast;
    uint8_t colFirst, colLast;
  } cases[] = {
      {MakeSheetRange(3, 7, 2, 9), 3, 7, 2, 9},
      {MakeSheetCell(65535, 255), 65535, 65535, 255, 255},
      {MakeSheetRows(12), 12, 12, 0, 255},
      {MakeSheetColumns(4), 0, 16383, 4, 4},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.r, nullptr);
    EXPECT_EQ(c.r->xltype, xltypeRef);
    EXPECT_EQ(c.r->val.mref.idSheet, 0x5EE7u);
    const XLMREF* m = c.r->val.mref.lpmref;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->count, 1);
    EXPECT_EQ(m->reftbl[0].rwFirst, c.rwFirst);
    EXPECT_EQ(m->reftbl[0].rwLast, c.rwLast);
    EXPECT_EQ(m->reftbl[0].colFirst, c.colFirst);
    EXPECT_EQ(m->reftbl[0].colLast, c.colLast);
  }
  ASSERT_EQ(HostCallCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(HostCallAt(i)->xlfn, xlSheetId);
    EXPECT_EQ(HostCallAt(i)->viaExcel4, 1);  // straight to the host, not the gateway
    EXPECT_EQ(HostCallAt(i)->hasResult, 1);
    EXPECT_EQ(HostCallAt(i)->count, 0);
  }
}

TEST_F(HostValues, SheetRangeRefusedByTheHostKeepsItsBlocks) {
  HostScriptReturnCode(xlSheetId, xlretFailed);
  // A request for 0 bytes reads the pool's position without moving it.
  unsigned char* start = static_cast<unsigned char*>(ScratchAlloc(0));
  EXPECT_EQ(MakeSheetRange(0, 1, 0, 1), nullptr);
  EXPECT_EQ(HostCallCount(), 1);
  // The refused call leaves 24 bytes taken: 16 for the value record and 8 for the reference.
  EXPECT_EQ(ScratchAlloc(2), start + 24);
}

TEST_F(HostValues, SheetRangeWithoutRoomForItsReferenceDoesNotAskTheHost) {
  // Leaves 16 bytes, enough for the value record but not for the reference.
  ASSERT_NE(ScratchAlloc(kScratchPoolSize - 16), nullptr);
  EXPECT_EQ(MakeSheetRange(0, 1, 0, 1), nullptr);
  EXPECT_EQ(HostCallCount(), 0);
  EXPECT_EQ(ScratchAlloc(1), nullptr);  // the value record took the last 16 bytes
}

}  // namespace
