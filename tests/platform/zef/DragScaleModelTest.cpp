// The drag-scale control's arithmetic: normalisation, the transform of both orientations,
// 1-2-5 tick steps and the intervals that scroll and zoom drags lead to.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/zef/dragscale/DragScaleModel.h"

namespace {

using ZefStandIn::DragKind;
using ZefStandIn::DragScaleModel;
using ZefStandIn::ScaleInterval;
using ZefStandIn::TickStep;

// Checks the scale model by its numbers alone, without a window or pointer events. The first three
// tests run tables of cases, with a fresh model for each row, so no limit or geometry carries over
// from one row to the next. The last test keeps one model through a series of drags, and its order
// matters: limits and minimum span are set halfway and hold for the drags after them. Intervals
// are written with the maximum first.
TEST(DragScaleModel, NormalisesProposedIntervals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    ScaleInterval proposed;
    double minSpan;
    bool answered;
    ScaleInterval expected;
  } cases[] = {
      {{nan, 0.0}, 0.0, false, {}},
      {{1.0, -INFINITY}, 0.0, false, {}},
      {{2.0, 8.0}, 0.0, true, {8.0, 2.0}},
      {{5.0, 5.0}, 0.0, true, {5.5, 4.5}},
      {{-5.0, -5.0}, 0.0, true, {-4.5, -5.5}},
      {{0.0, 0.0}, 0.0, true, {1.0, -1.0}},
      {{5.0, 5.0}, 2.0, true, {6.0, 4.0}},
      {{DBL_MAX, DBL_MAX}, 0.0, true, {DBL_MAX, DBL_MAX - DBL_MAX * 0.1}},
  };
  for (const Case& c : cases) {
    DragScaleModel model;
    model.minSpan = c.minSpan;
    // Non-finite ends are refused and swapped ends are put in order. Equal ends are widened on
    // both sides by a tenth of their magnitude, so 5 gives 4.5 to 5.5, by 1 at zero, or to the
    // minimum span around the value. At DBL_MAX the upper end stays put, since adding a tenth
    // would overflow.
    const auto got = model.Normalise(c.proposed);
    ASSERT_EQ(got.has_value(), c.answered) << c.proposed.max << " " << c.proposed.min;
    if (!got) continue;
    EXPECT_DOUBLE_EQ(got->max, c.expected.max);
    EXPECT_DOUBLE_EQ(got->min, c.expected.min);
  }
}

TEST(DragScaleModel, TransformMapsTheEndsOfBothOrientations) {
  struct Case {
    bool horizontal;
    long length, inset;
    double atMin, atMax;
  } cases[] = {
      {true, 200, 0, 0.0, 200.0},
      {false, 150, 0, 150.0, 0.0},
      {true, 204, 2, 2.0, 202.0},
      {false, 104, 2, 102.0, 2.0},
  };
  for (const Case& c : cases) {
    DragScaleModel model;
    model.SetGeometry(c.length, c.horizontal, c.inset);
    model.interval = {50.0, 10.0};
    // The offset is added before scaling. For 10 to 50 on 200 pixels the scale is 5 and the offset
    // -10, so 50 lands on 200. A vertical strip has its maximum at the top, so its scale is
    // negative: on 150 pixels it is -3.75 with offset -50, and 10 lands on 150.
    auto pixel = [&](double v) { return (v + model.Offset()) * model.Scale(); };
    EXPECT_NEAR(pixel(10.0), c.atMin, 1e-9);
    EXPECT_NEAR(pixel(50.0), c.atMax, 1e-9);
    EXPECT_NEAR(model.PixelOf(10.0), c.atMin, 1e-9);
    EXPECT_NEAR(model.ValueAt(c.atMax), 50.0, 1e-9);
  }
  // An empty strip and limits of DBL_MAX keep the transform finite and non-zero.
  DragScaleModel model;
  model.SetGeometry(0, true, 0);
  // The span of these ends overflows a double to infinity, so a plain length divided by span would
  // give no usable scale.
  model.interval = {DBL_MAX, -DBL_MAX};
  EXPECT_TRUE(std::isfinite(model.Scale()) && model.Scale() != 0.0);
  EXPECT_TRUE(std::isfinite(model.Offset()));
  EXPECT_TRUE(std::isfinite(model.ValueAt(0.5)));
}

TEST(DragScaleModel, ChoosesTheSmallestOneTwoFiveStepThatKeepsTheSpacing) {
  struct Case {
    ScaleInterval interval;
    double conversion;
    double minSpacing;
    double expectedStep;
  } cases[] = {
      {{1.0, 0.0}, 1.0, 30.0, 0.2},      // 200 px: 0.1 is 20 px, 0.2 is 40 px
      {{12.2, -3.7}, 1.0, 30.0, 5.0},    // 2 is 25 px, 5 is 63 px
      {{1e-6, 0.0}, 1.0, 30.0, 2e-7},
      {{1e9, -1e9}, 1.0, 30.0, 5e8},
      {{1.0, 0.0}, 1000.0, 30.0, 200.0},  // display units
  };
  for (const Case& c : cases) {
    DragScaleModel model;
    model.SetGeometry(200, true, 0);
    model.interval = c.interval;
    model.conversionScale = c.conversion;
    // The callback receives the candidate step, so the spacing asked for may depend on it; here it
    // is constant.
    const auto step = model.ChooseStep([&](const TickStep&) { return c.minSpacing; });
    ASSERT_TRUE(step);
    EXPECT_NEAR(step->Value(), c.expectedStep, c.expectedStep * 1e-9) << c.interval.max;
    // The step is in display units but the tick values come back in the interval's own units,
    // hence the conversion before the multiple check below. With a factor of 1000, a step of 200
    // puts ticks 0.2 apart.
    const auto values = model.TickValues(step->Value());
    ASSERT_GE(values.size(), 2u);
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_GE(values[i], c.interval.min);
      EXPECT_LE(values[i], c.interval.max);
      const double display = model.ToDisplay(values[i]) / step->Value();
      EXPECT_NEAR(display, std::round(display), 1e-6);  // a multiple of the step
      if (i > 0) {
        EXPECT_GT(values[i], values[i - 1]);
      }
    }
  }
  // A step is a mantissa and a power of ten. Steps of 2 are halved and steps of 5 split into
  // fifths, so 0.5 gives 0.1.
  EXPECT_NEAR((TickStep{2, 0}.MinorValue()), 1.0, 1e-12);
  EXPECT_NEAR((TickStep{5, -1}.MinorValue()), 0.1, 1e-12);
  EXPECT_EQ((TickStep{5, -2}.Decimals()), 2);
}

TEST(DragScaleModel, DragsScrollAndZoomInsideLimitsAndMinimumSpan) {
  DragScaleModel model;
  model.SetGeometry(200, true, 0);
  model.interval = {100.0, 0.0};
  EXPECT_EQ(model.KindAt(10), DragKind::ZoomMinEnd);
  EXPECT_EQ(model.KindAt(100), DragKind::Scroll);
  EXPECT_EQ(model.KindAt(190), DragKind::ZoomMaxEnd);

  // Scrolling: the value under the pointer follows it.
  ScaleInterval moved = model.Dragged(DragKind::Scroll, model.interval, 100, 120);
  EXPECT_DOUBLE_EQ(moved.min, -10.0);
  EXPECT_DOUBLE_EQ(moved.max, 90.0);
  // Zooming at the maximum end: the value grabbed at 180 (90) stays under the pointer at 90.
  ScaleInterval zoomed = model.Dragged(DragKind::ZoomMaxEnd, model.interval, 180, 90);
  EXPECT_DOUBLE_EQ(zoomed.min, 0.0);
  EXPECT_NEAR((90.0 - zoomed.min) / (zoomed.max - zoomed.min) * 200.0, 90.0, 1e-9);
  // Past the fixed end, the pointer is held 4 pixels from it.
  zoomed = model.Dragged(DragKind::ZoomMaxEnd, model.interval, 180, -50);
  EXPECT_NEAR(zoomed.max, 90.0 * 200.0 / 4.0, 1e-6);

  model.limitMin = -5.0;
  model.limitMax = 120.0;
  model.minSpan = 20.0;
  // Moving 60 pixels would give -30 to 70; the lower limit stops the scroll at -5 and the span of
  // 100 is kept.
  moved = model.Dragged(DragKind::Scroll, model.interval, 100, 160);
  EXPECT_DOUBLE_EQ(moved.min, -5.0);
  EXPECT_DOUBLE_EQ(moved.max, 95.0);
  // The value 90 is now 400 pixels from the fixed end, so 200 pixels span 90 * 200 / 400 = 45.
  zoomed = model.Dragged(DragKind::ZoomMaxEnd, model.interval, 180, 400);
  EXPECT_DOUBLE_EQ(zoomed.max, 45.0);
  zoomed = model.Dragged(DragKind::ZoomMaxEnd, model.interval, 180, 1000);  // 18 wide: held at 20
  EXPECT_DOUBLE_EQ(zoomed.max, 20.0);
  zoomed = model.Dragged(DragKind::ZoomMaxEnd, model.interval, 180, 5);  // 3600: held at the limit
  EXPECT_DOUBLE_EQ(zoomed.max, 120.0);
  zoomed = model.Dragged(DragKind::ZoomMinEnd, model.interval, 10, 100);  // -90: held at the limit
  EXPECT_DOUBLE_EQ(zoomed.min, -5.0);
  EXPECT_DOUBLE_EQ(zoomed.max, 100.0);
}

}  // namespace
