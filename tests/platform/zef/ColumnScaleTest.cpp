// The record map's column arithmetic against 128-bit products (natively, where there are
// 128-bit integers) and its bounds: samples to columns and back at every scale the map takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/zef/trace/ColumnScale.h"

namespace {

using ZefStandIn::ColumnScale;

constexpr int64_t kMost = std::numeric_limits<int64_t>::max();

TEST(ColumnScale, ColumnsAndFirstSamplesAreExactForLongRecordingsAndLargeTerms) {
  const ColumnScale scales[] = {{10, 1}, {1, 10}, {7, 3}, {20000, 1}, {2147483645, 1073741823}, {1, 2147483646}};
  const int64_t samples[] = {0, 1, 9, 10, 11, 999999, int64_t(1) << 31, (int64_t(1) << 40) + 12345, 86400000LL * 10};
  for (const ColumnScale& s : scales) {
    ASSERT_TRUE(ColumnScale::Valid(s.numerator, s.denominator));
    for (int64_t q : samples) {
      SCOPED_TRACE(testing::Message() << s.numerator << "/" << s.denominator << " q " << q);
      const int64_t column = s.ColumnOf(q);
#ifdef __SIZEOF_INT128__
      const __int128 exact = static_cast<__int128>(q) * s.denominator / s.numerator;
      EXPECT_EQ(column, exact > kMost ? kMost : static_cast<int64_t>(exact));
#endif
      // A column beyond 64 bits is the largest position; it has no first sample of its own.
      if (column == kMost) continue;
      // The column's first sample is the first with that column.
      const int64_t first = s.FirstSampleOf(column);
      EXPECT_LE(first, q);
      EXPECT_EQ(s.ColumnOf(first), column);
      if (first > 0) EXPECT_LT(s.ColumnOf(first - 1), column);
    }
  }
}

TEST(ColumnScale, ValidTermsAndNegativePositions) {
  EXPECT_FALSE(ColumnScale::Valid(0, 1));
  EXPECT_FALSE(ColumnScale::Valid(1, 0));
  EXPECT_FALSE(ColumnScale::Valid(-10, 1));
  EXPECT_FALSE(ColumnScale::Valid(int64_t(1) << 31, int64_t(1) << 32));
  EXPECT_TRUE(ColumnScale::Valid(int64_t(1) << 31, int64_t(1) << 30));
  const ColumnScale s = {10, 1};
  EXPECT_EQ(s.ColumnOf(int64_t(-5)), 0);
  EXPECT_EQ(s.FirstSampleOf(-5), 0);
  EXPECT_EQ(s.FirstSampleOf(3), 30);
  EXPECT_DOUBLE_EQ(s.ColumnOf(25.0), 2.5);
}

TEST(ColumnScale, AnswersBeyondSixtyFourBitsAreTheLargestPosition) {
  const ColumnScale zoomedIn = {1, 2147483646};
  EXPECT_EQ(zoomedIn.ColumnOf(int64_t(1) << 40), kMost);
  EXPECT_EQ(zoomedIn.ColumnOf(kMost), kMost);
  EXPECT_EQ(zoomedIn.ColumnOf(int64_t(1) << 31), (int64_t(1) << 31) * 2147483646);
  const ColumnScale zoomedOut = {20000, 1};
  EXPECT_EQ(zoomedOut.FirstSampleOf(kMost / 10000), kMost);
  EXPECT_EQ(zoomedOut.FirstSampleOf(kMost / 20000), kMost / 20000 * 20000);
}

}  // namespace
