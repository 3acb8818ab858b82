// The views' arithmetic on its own: the plots' axis fit with its nearness rule, the cycle
// scroll bar's numbers (with the step and range kept within what the control takes, for a
// view of no width and for millions of groups), the Analysis View's status text, and the
// Classifier Plot's axes, its drawn points and point hint, and the Settings dialog's period
// texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

#include "views/AxisFit.h"
#include "views/ClassifierPoints.h"
#include "views/CycleScroll.h"
#include "views/PeriodText.h"
#include "views/PointHint.h"
#include "resources/StringIds.h"

namespace {

using Vasora::Views::AxisFit;
using Vasora::Views::Interval;

// The bound has two parts. Relative to the larger magnitude it lies between 1e-8 (equal at 1) and
// 1e-7 (not equal), so 1000 apart at 1e12, a ratio of 1e-9, still passes. Against zero any
// difference is as large as the larger value, so an absolute floor between 1e-31 and 1e-29 decides
// instead.
TEST(ViewMath, NearlyEqualIsRelativeToTheLargerMagnitudeAndExactNearZero) {
  struct Case {
    const char* name;
    double a, b;
    bool equal;
  };
  const Case cases[] = {
      {"1e-8 apart at 1", 1.00000000, 1.00000001, true},
      {"1e-7 apart at 1", 1.0, 1.0000001, false},
      {"zero and a tiny value", 0.0, 1e-31, true},
      {"zero and a small value", 0.0, 1e-29, false},
      {"large values, relatively close", 1e12, 1e12 + 1000.0, true},
      {"opposite signs", -1.0, 1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Vasora::Views::NearlyEqual(c.a, c.b), c.equal);
    // The result must not depend on the argument order, so each pair is also tried swapped.
    EXPECT_EQ(Vasora::Views::NearlyEqual(c.b, c.a), c.equal);
  }
}

// The range takes any usable extent, but the visible part follows only if it nearly equalled the
// old range at both ends. Otherwise the user's zoom, such as 2 to 5, stays while the range grows
// to -1 to 12.
TEST(ViewMath, AnAxisFollowsTheDataOnlyWhileItShowsTheWholeRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Interval range, visible, extent;
    Interval newRange, newVisible;
    bool rangeChanged, visibleChanged;
  };
  // In the second row 1e-31 passes for 0 through the absolute floor and 10.00000001 for 10 through
  // the relative bound. The last row needs its own guard: DBL_MAX and -DBL_MAX are both finite, so
  // a finiteness test alone would accept the inverted extent.
  const Case cases[] = {
      {"whole range shown: follows", {0, 10}, {0, 10}, {-1, 12}, {-1, 12}, {-1, 12}, true, true},
      {"nearly the whole range: follows", {0, 10}, {1e-31, 10.00000001}, {-1, 12}, {-1, 12}, {-1, 12}, true, true},
      {"zoomed: the zoom stays", {0, 10}, {2, 5}, {-1, 12}, {-1, 12}, {2, 5}, true, false},
      {"same extent: nothing", {0, 10}, {2, 5}, {0, 10}, {0, 10}, {2, 5}, false, false},
      {"one end differs", {0, 10}, {0, 10}, {0, 11}, {0, 11}, {0, 11}, true, true},
      {"a gap in the data (NaN)", {0, 10}, {0, 10}, {nan, 12}, {0, 10}, {0, 10}, false, false},
      {"an infinite extent", {0, 10}, {0, 10}, {0, inf}, {0, 10}, {0, 10}, false, false},
      {"no finite data: an inverted extent", {0, 10}, {0, 10}, {DBL_MAX, -DBL_MAX}, {0, 10}, {0, 10}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AxisFit fit = Vasora::Views::FitAxis(c.range, c.visible, c.extent);
    EXPECT_EQ(fit.range, c.newRange);
    EXPECT_EQ(fit.visible, c.newVisible);
    // The flags are checked apart from the values because a zoomed axis can change its range and
    // keep its visible part.
    EXPECT_EQ(fit.rangeChanged, c.rangeChanged);
    EXPECT_EQ(fit.visibleChanged, c.visibleChanged);
  }
}

// With the last argument true the zoom is given up, and both flags are set even if no number
// moves. The check for a usable extent still comes before the force.
TEST(ViewMath, ForceSetsTheRangeAndTheZoomToTheExtent) {
  const AxisFit same = Vasora::Views::FitAxis({-1, 1}, {-1, 1}, {-1, 1}, true);
  EXPECT_TRUE(same.rangeChanged);
  EXPECT_TRUE(same.visibleChanged);
  const AxisFit zoomed = Vasora::Views::FitAxis({0, 10}, {2, 5}, {-1, 12}, true);
  EXPECT_EQ(zoomed.range, (Interval{-1, 12}));
  EXPECT_EQ(zoomed.visible, (Interval{-1, 12}));
  EXPECT_TRUE(zoomed.visibleChanged);
  // A gap in the data still changes nothing.
  const AxisFit gap = Vasora::Views::FitAxis({0, 10}, {2, 5}, {std::nan(""), 12}, true);
  EXPECT_FALSE(gap.rangeChanged);
  EXPECT_EQ(gap.visible, (Interval{2, 5}));
}

// Each axis covers the finite points and the box together, then extends one full span either side
// of the middle. Points and box from 0 to 100 have the middle 50 and the span 100, which gives -50
// to 150.
TEST(ViewMath, TheClassifierShowsTwiceTheSpanOfThePointsAndTheBox) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> durations, heights;
    Interval boxDurations, boxHeights;
    Interval x, y;
  };
  // A zero span would give an axis of no width, so it is replaced: at 0.5 by 0.05, a tenth of the
  // value, and at 0 or -5 by 1. In the last row the height 500 and the duration 5 belong to points
  // whose other half is NaN; if either counted, the axes would be far wider.
  const Case cases[] = {
      {"one cycle beyond the box's height", {0.8f}, {100}, {0, 1}, {0, 1}, {-0.5, 1.5}, {-50, 150}},
      {"a box of zero width at the cycles' duration", {0.5f, 0.5f}, {90, 110}, {0.5, 0.5}, {100, 100},
       {0.45, 0.55}, {80, 120}},
      {"heights at -5 and a box of -5 and -5: span 1", {0.5f}, {-5}, {0.5, 1.5}, {-5, -5}, {0, 2}, {-6, -4}},
      {"no cycles and limits of 0 and 0: span 1", {}, {}, {0, 0}, {0, 0}, {-1, 1}, {-1, 1}},
      {"no cycles: the box alone", {}, {}, {0.4, 1.2}, {60, 140}, {0, 1.6}, {20, 180}},
      {"points with a gap are left out", {0.8f, nan, 5.0f}, {100, 500, nan}, {0, 1}, {0, 1}, {-0.5, 1.5},
       {-50, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The descriptor only points into the vectors of the case, which must outlive it. The colours
    // stay unset, as the extent is worked out from durations and heights.
    Vasora::ClassifierPointDescriptor points;
    points.count = static_cast<std::int32_t>(c.durations.size());
    points.durations = c.durations.data();
    points.heights = c.heights.data();
    const Vasora::Views::PlotExtent extent = Vasora::Views::ClassifierExtent(points, c.boxDurations, c.boxHeights);
    // The points are floats: compare to their precision.
    EXPECT_NEAR(extent.x.low, c.x.low, 1e-6);
    EXPECT_NEAR(extent.x.high, c.x.high, 1e-6);
    // Heights get a wider tolerance because a float near 100 resolves only about 8e-6, against
    // about 6e-8 near 0.8.
    EXPECT_NEAR(extent.y.low, c.y.low, 1e-4);
    EXPECT_NEAR(extent.y.high, c.y.high, 1e-4);
  }
}

TEST(ViewMath, APointsHintGivesItsHeightAndDurationWithSixSignificantDigits) {
  // The format comes from the string table of the running test program, so that resource must be
  // linked into it. The expected texts below match its English wording.
  const MVN::String format(GetModuleHandleW(nullptr), IDS_POINT_HINT, true);
  struct Case {
    const char* name;
    double height;
    const wchar_t* separator;
    double duration;
    const wchar_t* text;
  };
  // Six significant digits count from the first non-zero one, so 115.234567 becomes 115.235, and
  // 1234567, with seven digits before the point, switches to exponent form. The list separator is
  // passed in by the caller.
  const Case cases[] = {
      {"a comma", 115.2, L",", 0.82, L"Height = 115.2 mmHg, Duration = 0.82 s"},
      {"a semicolon", 115.2, L";", 0.82, L"Height = 115.2 mmHg; Duration = 0.82 s"},
      {"six digits", 115.234567, L",", 0.8212345, L"Height = 115.235 mmHg, Duration = 0.821234 s"},
      {"large and negative", 1234567.0, L",", -0.5, L"Height = 1.23457e+06 mmHg, Duration = -0.5 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(Vasora::Views::PointHintText(format, c.height, L"mmHg", c.separator, c.duration).c_str(), c.text);
  }
}

// The low end goes down and the high end up, so no value falls outside the result. Cutting off the
// fraction would turn -0.5 to 0.5 into 0 to 0; whole values stay as they are.
TEST(ViewMath, ThePressureRangeIsRoundedOutwardsToWholeUnits) {
  EXPECT_EQ(Vasora::Views::RoundedOutwards({71.3, 128.6}), (Interval{71, 129}));
  EXPECT_EQ(Vasora::Views::RoundedOutwards({-0.5, 0.5}), (Interval{-1, 1}));
  EXPECT_EQ(Vasora::Views::RoundedOutwards({80, 120}), (Interval{80, 120}));
}

// The step is the view's width, at least 1, and range and position are the step times the group
// count and the current group. If that range would pass INT_MAX, the step shrinks to INT_MAX
// divided by the groups.
TEST(ViewMath, TheScrollBarHasOneSpanOfTheViewsWidthPerGroup) {
  struct Case {
    const char* name;
    int width;
    std::size_t groups, current;
    int step, range, position;
  };
  // For 3,000,000 groups the step falls from 1000 to 715, giving a range of 2,145,000,000, just
  // under INT_MAX. With 3,000,000,000 groups that division gives 0, so the step is held at 1 and
  // the range is cut to INT_MAX.
  const Case cases[] = {
      {"600 pixels, 5 groups, at 0", 600, 5, 0, 600, 3000, 0},
      {"600 pixels, 5 groups, at 3", 600, 5, 3, 600, 3000, 1800},
      {"no width: a step of 1", 0, 5, 4, 1, 5, 4},
      {"a negative width: a step of 1", -20, 5, 2, 1, 5, 2},
      {"3,000,000 groups at 1000 pixels", 1000, 3000000, 2999999, INT_MAX / 3000000, (INT_MAX / 3000000) * 3000000,
       (INT_MAX / 3000000) * 2999999},
      {"more groups than INT_MAX units", 1000, 3000000000u, 5, 1, INT_MAX, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vasora::Views::CycleScrollBar bar = Vasora::Views::LayOutCycleScrollBar(c.width, c.groups, c.current);
    EXPECT_EQ(bar.step, c.step);
    EXPECT_EQ(bar.range, c.range);
    EXPECT_EQ(bar.position, c.position);
    // A step of 0 would put every group at position 0, and the position could no longer be turned
    // back into a group.
    EXPECT_GE(bar.step, 1);
    // The thumb at the current group's first unit names that group again.
    EXPECT_EQ(Vasora::Views::GroupAtPosition(bar.position, bar.step), std::min<std::size_t>(c.current, INT_MAX));
  }
}

// The first cycle is counted from 0 but shown from 1: first 10 with 5 cycles reads 11 - 15. A
// single cycle drops the dash and the plural, and a count of 0 gives an empty text.
TEST(ViewMath, TheStatusTextNamesTheGroupsCyclesAndHowManyWereUsed) {
  struct Case {
    const char* name;
    int first, toAverage, used;
    const wchar_t* note;
    const wchar_t* text;
  };
  // The note is appended after the closing space, so that space remains when the note is empty.
  const Case cases[] = {
      {"five cycles, four used", 10, 5, 4, L"", L"Cycles 11 - 15 (using 4 of 5). "},
      {"one cycle", 7, 1, 1, L"", L"Cycle 8 (using 1 of 1). "},
      {"with the document's note", 0, 3, 2, L"Tau curve fit failed.", L"Cycles 1 - 3 (using 2 of 3). Tau curve fit failed."},
      {"no group", 0, 0, 0, L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(Vasora::Views::CycleStatusText(c.first, c.toAverage, c.used, MVN::String(c.note)).c_str(), c.text);
  }
}

TEST(ViewMath, TheClassifierDrawsAndPicksOnlyPointsWithAFiniteDurationAndHeight) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Only indexes 0 and 3 are finite in both arrays; each of the other four fails in just one, so
  // testing durations or heights alone would let some through.
  const std::vector<float> durations = {0.8f, nan, 0.9f, 1.0f, inf, 1.1f};
  const std::vector<float> heights = {100, 110, nan, 120, 130, -inf};
  const std::vector<std::uint32_t> colours = {1, 2, 3, 4, 5, 6};
  Vasora::ClassifierPointDescriptor points;
  points.count = static_cast<std::int32_t>(durations.size());
  points.durations = durations.data();
  points.heights = heights.data();
  points.colours = colours.data();
  Vasora::Views::FinitePoints finite;
  finite.durations = {9, 9, 9};  // an earlier copy is replaced
  finite.Take(points);
  EXPECT_EQ(finite.Count(), 2);
  EXPECT_EQ(finite.durations, (std::vector<float>{0.8f, 1.0f}));
  EXPECT_EQ(finite.heights, (std::vector<float>{100, 120}));
  // The colours are filtered in step with the points, so the second kept point has colour 4 and
  // not 2.
  EXPECT_EQ(finite.colours, (std::vector<std::uint32_t>{1, 4}));
  // Each point still names its cycle for a click.
  EXPECT_EQ(finite.cycles, (std::vector<std::uint32_t>{0, 3}));
  // Taking an empty descriptor must drop the two points held from before.
  finite.Take(Vasora::ClassifierPointDescriptor{});
  EXPECT_EQ(finite.Count(), 0);
}

// The number is read first, then the first letter after it picks the unit: m or M in any word
// means thousandths, so "2 min" gives 0.002. The e in "1e-3" belongs to the number. Text that
// doesn't begin with a number, leading spaces aside, gives 0.
TEST(ViewMath, PeriodTextsAreSecondsUnlessTheirFirstLettersStartWithM) {
  struct Case {
    const wchar_t* text;
    double seconds;
  };
  const Case cases[] = {
      {L"250 ms", 0.25}, {L"250ms", 0.25}, {L"250 m", 0.25},   {L"0.25", 0.25},   {L"0.25 s", 0.25},
      {L"1e-3", 0.001},  {L"2 min", 0.002}, {L"2 Min", 0.002}, {L"", 0.0},        {L"ms", 0.0},
      {L"x 5", 0.0},     {L" 7 S", 7.0},
  };
  for (const Case& c : cases) {
    // Each wide character is narrowed to a char for the trace, which is lossless here because the
    // texts are plain ASCII.
    SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
    EXPECT_DOUBLE_EQ(Vasora::ParseNumberWithUnit(c.text), c.seconds);
  }
}

// Below one second the value is shown times 1000 with six significant digits, so 0.1234567 gives
// 123.457 ms. Negative and vanishingly small periods read 0 ms; 5e-9 would otherwise appear in
// exponent form.
TEST(ViewMath, PeriodsShowInMillisecondsBelowASecond) {
  struct Case {
    double seconds;
    const wchar_t* text;
  };
  const Case cases[] = {{0.0, L"0 ms"},        {2.5, L"2.5 s"},  {0.0001, L"0.1 ms"}, {0.25, L"250 ms"},
                        {1.0, L"1 s"},          {5e-9, L"0 ms"},  {-1.0, L"0 ms"},     {0.1234567, L"123.457 ms"},
                        {12345678.0, L"1.23457e+07 s"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(Vasora::FormatPeriod(c.seconds), c.text);
  }
  EXPECT_EQ(Vasora::FormatPeriod(std::nan("")), L"NaN s");
}

// The period is rounded to the nearest whole number of 0.0001 s steps: 0.00016 is 1.6 steps and
// becomes 2, while 0.00012345 is 1.2345 steps and becomes 1.
TEST(ViewMath, PeriodsRoundToATenthOfAMillisecondWithoutOverflow) {
  EXPECT_DOUBLE_EQ(Vasora::RoundPeriod(0.00012345), 0.0001);
  EXPECT_DOUBLE_EQ(Vasora::RoundPeriod(0.00016), 0.0002);
  EXPECT_DOUBLE_EQ(Vasora::RoundPeriod(10000.0), 10000.0);
  // 10000.0001 is 100,000,001 steps, and the last one must survive.
  EXPECT_GT(Vasora::RoundPeriod(10000.0001), 10000.0);
  // Far beyond what a 32-bit step count holds the period stays as large as it was.
  EXPECT_DOUBLE_EQ(Vasora::RoundPeriod(1e12), 1e12);
  // The comparison is exact because EXPECT_DOUBLE_EQ would also accept DBL_MAX as close enough to
  // infinity.
  EXPECT_EQ(Vasora::RoundPeriod(HUGE_VAL), HUGE_VAL);
  EXPECT_DOUBLE_EQ(Vasora::RoundPeriod(-1.0), -1.0);
}

}  // namespace
