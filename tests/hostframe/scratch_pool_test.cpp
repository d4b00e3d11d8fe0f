/*
 * Checks the pool that hands out consecutive blocks of one 1024-byte area and takes them back only
 * all together, by ScratchReset. Every expected address is an offset from start_, which the
 * fixture learns from the first grant after a reset.
 */
#include "hostframe/scratch_pool.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include "hostframe/host_values.h"

namespace {

class ScratchPool : public ::testing::Test {
 protected:
  void SetUp() override {
    ScratchReset();
    start_ = static_cast<unsigned char*>(ScratchAlloc(1));
    ScratchReset();
  }
  unsigned char* start_ = nullptr;
};

TEST_F(ScratchPool, HoldsSixtyFourRecordsThenRefuses) {
  for (int i = 0; i < 64; ++i) {
    LPXLOPER r = MakeNumber(i);
    ASSERT_NE(r, nullptr) << i;
    EXPECT_EQ(reinterpret_cast<unsigned char*>(r), start_ + 16 * i);
  }
  EXPECT_EQ(MakeNumber(64), nullptr);
  ScratchReset();
  EXPECT_EQ(reinterpret_cast<unsigned char*>(MakeNumber(0)), start_);
}

// Sizes are rounded up to even: 3 bytes take 4 and 1 takes 2, so the blocks lie at 0, 4 and 6.
TEST_F(ScratchPool, OddBlocksKeepTheNextOneEven) {
  ASSERT_NE(start_, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(start_) % 8, 0u);
  EXPECT_EQ(ScratchAlloc(3), start_ + 0);
  EXPECT_EQ(ScratchAlloc(1), start_ + 4);
  EXPECT_EQ(ScratchAlloc(2), start_ + 6);
}

TEST_F(ScratchPool, BoundsAtTheEnd) {
  EXPECT_EQ(ScratchAlloc(1025), nullptr);
  EXPECT_EQ(ScratchAlloc(1024), start_);
  EXPECT_EQ(ScratchAlloc(1), nullptr);

  ScratchReset();
  ASSERT_NE(ScratchAlloc(1008), nullptr);  // 16 left
  EXPECT_EQ(reinterpret_cast<unsigned char*>(MakeNumber(1)), start_ + 1008);
  EXPECT_EQ(ScratchAlloc(1), nullptr);

  ScratchReset();
  ASSERT_NE(ScratchAlloc(1010), nullptr);  // 14 left
  // A record needs 16 bytes. The refusal takes nothing, so the 14 left can still be granted.
  EXPECT_EQ(MakeNumber(1), nullptr);
  EXPECT_EQ(ScratchAlloc(14), start_ + 1010);
}

// Added unchecked, -16 would bring the offset from 16 back to 0 and hand out the first block
// twice; INT32_MAX would overflow the sum.
TEST_F(ScratchPool, RefusesSizesThatWouldMoveTheOffsetBack) {
  ASSERT_NE(ScratchAlloc(16), nullptr);
  EXPECT_EQ(ScratchAlloc(-16), nullptr);
  EXPECT_EQ(ScratchAlloc(INT32_MIN), nullptr);
  EXPECT_EQ(ScratchAlloc(INT32_MAX), nullptr);
  EXPECT_EQ(ScratchAlloc(16), start_ + 16);  // the granted block stays taken
}

}  // namespace
