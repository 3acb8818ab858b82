// The graticule over fake axis controls, drawn into a DIB section.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "graph/GraphGraticule.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/FakeDragScale.h"

namespace {

using GraphTest::Canvas;
using DragScaleTest::FakeDragScale;
using OWL::TRect;

// Checks where a graticule puts grid pixels by drawing it into a 130 by 130 canvas and counting
// pixels of this colour. A table of cases sets up two fake axis controls, one per direction, with
// tick offsets or a fallback grid, and probes one column and one row. Two further tests cover the
// fakes' default ticks together with the reference counting, and a graticule without axes. The
// fakes are reference counted, so a test that creates them must give up its own reference with
// Release.
constexpr COLORREF kGrid = 0xFFAFAF;
const TRect kPlot(10, 10, 110, 110);

struct GridCase {
  const char* name;
  int style;
  std::optional<std::vector<LONG>> xTicks, yTicks;
  // First is the offset of the starting line from the plot's edge, second the step, which has to
  // be negative: Grid{50, -100} puts a line at pixel 10 + 50 = 60, and the next one would already
  // lie outside the plot.
  std::optional<std::pair<double, double>> xGrid, yGrid;
  RECT xStrip, yStrip;
  std::optional<TRect> clip;
  bool drawing;  // the controls answer their drawing interface
  // Expected: grid pixels in the column x = probeX / row y = probeY, and the total.
  int probeX, probeY;
  bool expectColumn, expectRow;
  int expectTotal;  // -1: not checked
};

const RECT kXStrip = {10, 110, 110, 130};
const RECT kYStrip = {0, 10, 10, 110};

class GraticuleTable : public testing::TestWithParam<GridCase> {};

TEST_P(GraticuleTable, DrawsTheGridTheAxesReport) {
  const GridCase& c = GetParam();
  auto* x = new FakeDragScale(true);
  auto* y = new FakeDragScale(false);
  x->ticks = c.xTicks;
  y->ticks = c.yTicks;
  x->grid = c.xGrid;
  y->grid = c.yGrid;
  x->rect = c.xStrip;
  y->rect = c.yStrip;
  x->drawing = y->drawing = c.drawing;
  MGraph1::GraphDisplayInfo settings;
  settings.gridStyle = c.style;
  MGraph1::GraphGraticule graticule(settings, x->Main(), y->Main());
  // The graticule holds its own references, so dropping the test's here keeps the controls alive
  // for Draw and leaves the graticule to end them.
  x->Release();
  y->Release();
  graticule.plot = kPlot;
  Canvas canvas(130, 130);
  graticule.Draw(canvas.dc(), nullptr, c.clip ? &*c.clip : nullptr);
  const int column = canvas.Count(TRect(c.probeX, 0, c.probeX + 1, 130), kGrid);
  const int row = canvas.Count(TRect(0, c.probeY, 105, c.probeY + 1), kGrid);  // clear of a line at x 110
  EXPECT_EQ(column > 0, c.expectColumn) << column;
  EXPECT_EQ(row > 0, c.expectRow) << row;
  if (c.expectTotal >= 0) {
    EXPECT_EQ(canvas.Count(TRect(0, 0, 130, 130), kGrid), c.expectTotal);
  }
}

using Ticks = std::vector<LONG>;
using Grid = std::pair<double, double>;
// Style 1 with x ticks 30 and 60 and y tick 20 marks (40, 30) and (70, 30), hence the total of 2.
// A tick at offset 100 lands on the exclusive right edge, pixel 110, and is dropped, while a
// fallback line there is drawn. One unusable strip or fallback grid suppresses both directions.
// The clip decides whether to draw, not which pixels: TRect(100, 0, 130, 130) overlaps the plot,
// and the line at x 40, outside that clip, still appears.
INSTANTIATE_TEST_SUITE_P(
    Grids, GraticuleTable,
    testing::Values(
        // Dotted lines at the ticks: x 10 + 30 = 40, y 10 + 20 = 30.
        GridCase{"style_0_dotted_lines", 0, Ticks{30}, Ticks{20}, {}, {}, kXStrip, kYStrip, {}, true, 40, 30, true, true, -1},
        // Style 1: only the crossings, one pixel each.
        GridCase{"style_1_dots_at_crossings", 1, Ticks{30, 60}, Ticks{20}, {}, {}, kXStrip, kYStrip, {}, true, 40, 30, true, true, 2},
        GridCase{"tick_at_the_right_edge_draws_no_line", 0, Ticks{100}, Ticks{500}, {}, {}, kXStrip, kYStrip, {}, true, 110, 60, false, false, 0},
        GridCase{"fallback_line_at_the_right_edge_is_drawn", 0, Ticks{}, Ticks{}, Grid{100, -200}, Grid{-1, -10}, kXStrip, kYStrip, {}, true, 110, 60, true, false, -1},
        GridCase{"fallback_without_drawing_interfaces", 0, {}, {}, Grid{50, -100}, Grid{20, -100}, kXStrip, kYStrip, {}, false, 60, 30, true, true, -1},
        GridCase{"strip_one_pixel_wide_draws_nothing", 0, Ticks{30}, Ticks{20}, {}, {}, RECT{10, 110, 11, 130}, kYStrip, {}, true, 40, 30, false, false, 0},
        GridCase{"strip_one_pixel_high_draws_nothing", 0, Ticks{30}, Ticks{20}, {}, {}, kXStrip, RECT{0, 10, 10, 11}, {}, true, 40, 30, false, false, 0},
        GridCase{"fallback_step_not_negative_draws_nothing", 0, Ticks{}, Ticks{}, Grid{50, 0}, Grid{20, -10}, kXStrip, kYStrip, {}, true, 60, 30, false, false, 0},
        GridCase{"fallback_of_10001_lines_draws_nothing", 0, Ticks{}, Ticks{}, Grid{10001, -1}, Grid{20, -10}, kXStrip, kYStrip, {}, true, 60, 30, false, false, 0},
        GridCase{"fallback_of_10000_lines_draws", 1, Ticks{}, Ticks{}, Grid{10000, -1}, Grid{20, -100}, kXStrip, kYStrip, {}, true, 60, 30, true, true, -1},
        GridCase{"clip_beside_the_plot_draws_nothing", 0, Ticks{30}, Ticks{20}, {}, {}, kXStrip, kYStrip, TRect(110, 0, 130, 130), true, 40, 30, false, false, 0},
        GridCase{"clip_overlapping_the_plot_draws", 0, Ticks{30}, Ticks{20}, {}, {}, kXStrip, kYStrip, TRect(100, 0, 130, 130), true, 40, 30, true, true, -1}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(Graticule, DefaultTicksOfTheFakeAxesGiveAGridOverThePlot) {
  auto* x = new FakeDragScale(true);
  auto* y = new FakeDragScale(false);
  x->rect = kXStrip;
  y->rect = kYStrip;
  MGraph1::GraphGraticule graticule;
  graticule.SetAxes(x->Main(), y->Main());
  EXPECT_EQ(x->References(), 2u);
  graticule.plot = kPlot;
  Canvas canvas(130, 130);
  graticule.Draw(canvas.dc(), nullptr, nullptr);
  // Ticks stop below 100 because offset 100 is the plot's exclusive edge. The lines are dotted, so
  // more than 20 of the 100 pixels is enough.
  for (int tick = 0; tick < 100; tick += FakeDragScale::kTickSpacing) {
    EXPECT_GT(canvas.Count(TRect(10 + tick, 10, 11 + tick, 110), kGrid), 20) << tick;
    EXPECT_GT(canvas.Count(TRect(10, 10 + tick, 110, 11 + tick), kGrid), 20) << tick;
  }
  EXPECT_EQ(canvas.Count(TRect(0, 0, 130, 10), kGrid), 0);
  // Null axes make the graticule give back its references. The test's own remains, so the Release
  // calls below are still needed.
  graticule.SetAxes(nullptr, nullptr);
  EXPECT_EQ(x->References(), 1u);
  x->Release();
  y->Release();
}

TEST(Graticule, NoAxesDrawNothing) {
  MGraph1::GraphGraticule graticule;
  graticule.plot = kPlot;
  Canvas canvas(130, 130);
  graticule.Draw(canvas.dc(), nullptr, nullptr);
  EXPECT_TRUE(canvas.InkBox().IsEmpty());
}

}  // namespace
