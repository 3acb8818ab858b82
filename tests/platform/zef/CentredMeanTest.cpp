// The centred running mean of SmoothSec against hand-computed windows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/zef/engine/CentredMean.h"

namespace {

using ZefStandIn::Engine::CentredMean;
// Marks a missing sample. NaN compares unequal even to itself, so ExpectSame has to test for it
// with isnan.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every output of input fed in batches of `batch`.
std::vector<float> Smooth(const std::vector<float>& input, int64_t half, size_t batch) {
  CentredMean mean(half);
  mean.Restart(0);
  std::vector<float> out(input.size());
  int64_t produced = 0;
  for (size_t at = 0; at < input.size(); at += batch) {
    // The last batch may be shorter: six values in batches of four are fed as four and two.
    mean.Feed(input.data() + at, static_cast<int64_t>(std::min(batch, input.size() - at)));
    // Takes what is ready after each batch and writes it behind the earlier outputs, with only the
    // remaining room offered.
    produced += mean.Produce(out.data() + produced, static_cast<int64_t>(out.size()) - produced);
  }
  mean.End();
  // The last `half` outputs wait for values to their right, so they come only after End.
  produced += mean.Produce(out.data() + produced, static_cast<int64_t>(out.size()) - produced);
  EXPECT_EQ(produced, static_cast<int64_t>(input.size()));
  return out;
}

// A void function of its own because ASSERT_EQ returns from the function it stands in; the size
// check protects the indexing below.
void ExpectSame(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << i;
    else
      EXPECT_NEAR(got[i], want[i], 1e-5) << i;
  }
}

TEST(CentredMean, AveragesACentredWindowThatShrinksAtTheEdges) {
  // half 1: a window of three, two at each end.
  const std::vector<float> input = {0, 3, 6, 0, 9, 3};
  // The first is (0+3)/2 = 1.5, the fourth (6+0+9)/3 = 5 and the last (9+3)/2 = 6.
  const std::vector<float> want = {1.5f, 3, 3, 5, 4, 6};
  // From batches smaller than the window to the whole input at once; the result must not depend on
  // the split.
  for (size_t batch : {1, 2, 4, 100}) ExpectSame(Smooth(input, 1, batch), want);
}

TEST(CentredMean, KeepsGapsAndLeavesThemOutOfTheirNeighbours) {
  const std::vector<float> input = {2, kNaN, 4, 8, kNaN, kNaN, 1};
  // 0: {2}; 2: {4,8}; 3: {4,8}; 6: {1}.
  const std::vector<float> want = {2, kNaN, 6, 6, kNaN, kNaN, 1};
  for (size_t batch : {1, 3, 100}) ExpectSame(Smooth(input, 1, batch), want);
}

TEST(CentredMean, HasNoLagOnASymmetricPeak) {
  std::vector<float> input(201);
  // A triangle with its top of 100 at sample 120. A mean over the 21 latest samples would put the
  // top at 130.
  for (int i = 0; i <= 200; ++i) input[i] = static_cast<float>(100 - std::abs(i - 120));
  std::vector<float> out = Smooth(input, 10, 7);
  size_t peak = 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] > out[peak]) peak = i;
  EXPECT_EQ(peak, 120u);
  ExpectSame(Smooth(input, 0, 5), input);  // half 0 passes the input through
}

TEST(CentredMean, WaitsForTheRightHalfOfTheWindowUntilTheInputEnds) {
  CentredMean mean(2);
  mean.Restart(0);
  const float input[] = {1, 2, 3, 4, 5};
  mean.Feed(input, 3);
  // With half 2, output i needs input i + 2: three inputs complete only output 0, five complete
  // outputs 0 to 2.
  EXPECT_EQ(mean.Ready(), 1);
  mean.Feed(input + 3, 2);
  EXPECT_EQ(mean.Ready(), 3);
  mean.End();
  EXPECT_EQ(mean.Ready(), 5);
}

TEST(CentredMean, RestartsInsideTheDataWithAFullWindow) {
  std::vector<float> input(50);
  for (int i = 0; i < 50; ++i) input[i] = static_cast<float>(i * i % 17);
  std::vector<float> whole = Smooth(input, 3, 50);
  CentredMean mean(3);
  mean.Restart(20);
  // Output 20 needs the three inputs before it, so feeding starts at 17 and the remaining 33
  // values follow.
  ASSERT_EQ(mean.FirstInput(20), 17);
  mean.Feed(input.data() + 17, 33);
  mean.End();
  std::vector<float> tail(30);
  ASSERT_EQ(mean.Produce(tail.data(), 30), 30);
  for (int i = 0; i < 30; ++i) EXPECT_FLOAT_EQ(tail[i], whole[20 + i]) << i;
}

TEST(CentredMean, StaysExactOverALongRecord) {
  // Large values passing through the running sum leave no residue behind them.
  std::vector<float> input(300000, 1.0f);
  // Near 1e7 neighbouring floats are 1 apart, so a sum kept in single precision would lose the 0.5
  // that follows.
  for (size_t i = 1000; i < 200000; i += 3) input[i] = 1e7f;
  for (size_t i = 200000; i < input.size(); ++i) input[i] = 0.5f;
  std::vector<float> out = Smooth(input, 5, 4096);
  EXPECT_FLOAT_EQ(out.back(), 0.5f);
  // Far behind the last large value, so the whole window of eleven holds 0.5.
  EXPECT_FLOAT_EQ(out[250000], 0.5f);
}

}  // namespace
