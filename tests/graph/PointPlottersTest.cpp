// The point plotter drawn into DIB sections: pixels and marker shapes, the outside rule,
// colours, the cell map it fills, connecting lines, the legend and the highlight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graph/PointPlotters.h"
#include "tests/graph/support/Canvas.h"

namespace {

using GraphTest::Canvas;
using MGraph1::GraphDrawer;
using OWL::TRect;

// Draws point series into a canvas and checks the resulting pixels, the cell map filled on the way
// and the redraw state. The transforms are the identity and the area starts at 10, so data value
// 40 lands on pixel 50. A plotter asks its source for the series during OnDraw; this source hands
// out pointers into its own vectors, which must stay unchanged until the call returns. The last
// part feeds the second plotter from iterators that can run dry early.
class Points : public MGraph1::XYCPlotData {
 public:
  bool GetSeries(int, int* count, uint32_t* first, const float** x, const float** y, const COLORREF** colours,
                 COLORREF* colour, uint32_t* outFlags) override {
    *count = static_cast<int>(xs.size());
    *first = firstIndex;
    *x = xs.data();
    *y = ys.data();
    *colours = perPoint.empty() ? nullptr : perPoint.data();
    *colour = single;
    *outFlags = flags;
    return true;
  }
  std::vector<float> xs, ys;
  // Left empty, it makes GetSeries return a null colour array, and the plotter then uses the
  // single colour.
  std::vector<COLORREF> perPoint;
  COLORREF single = RGB(0, 0, 255);
  uint32_t flags = 0;
  uint32_t firstIndex = 0;
};

// 100 pixels each way, set off from the canvas border so that ink outside the area can be
// detected.
const TRect kArea(10, 10, 110, 110);

// The plotter borrows the transform and the points, hence the false arguments. Being the last
// member, it is destroyed first, while both still exist.
struct Plot {
  Plot() {
    plotter.SetTransform(GraphDrawer::kX, &identity, false);
    plotter.SetTransform(GraphDrawer::kY, &identity, false);
    plotter.SetData(&points, 0, false);
  }
  void Draw(Canvas& canvas, HDC attribute = nullptr) {
    // OnDraw takes both rectangles by non-const reference, so it gets copies and kArea stays
    // intact.
    TRect a = kArea, clip = kArea;
    plotter.OnDraw(canvas.dc(), attribute ? attribute : canvas.dc(), a, clip);
  }
  MGraph1::Transform identity;
  Points points;
  MGraph1::XYCPlotter plotter;
};

struct ShapeCase {
  const char* name;
  uint32_t flags;
  float penWidth;
  TRect box;   // the ink's bounding box (exact) or the box it must lie in
  bool exact;
};

class ShapeTable : public testing::TestWithParam<ShapeCase> {};

// One point at pixel (50, 50); markers of 2 x 2 pixels (2 points at 96 dpi).
TEST_P(ShapeTable, DrawsThePointsShapeAroundIt) {
  const ShapeCase& c = GetParam();
  Plot plot;
  plot.points.xs = {40};
  plot.points.ys = {40};
  plot.points.flags = c.flags;
  plot.plotter.SetPenWidth(c.penWidth);
  Canvas canvas(130, 130);
  plot.Draw(canvas);
  const TRect ink = canvas.InkBox();
  ASSERT_FALSE(ink.IsEmpty());
  if (c.exact) {
    EXPECT_EQ(ink, c.box);
  } else {
    EXPECT_GE(ink.left, c.box.left);
    EXPECT_GE(ink.top, c.box.top);
    EXPECT_LE(ink.right, c.box.right);
    EXPECT_LE(ink.bottom, c.box.bottom);
    // For shapes without an exact box, a minimum size keeps a lone pixel or a stub from passing as
    // a marker.
    EXPECT_GE(ink.Width(), 5);
    EXPECT_GE(ink.Height(), 5);
  }
  EXPECT_GT(canvas.Count(TRect(0, 0, 130, 130), RGB(0, 0, 255)), 0);
}

// Boxes exclude their right and bottom edges. The cross with pen 1 covers 48 to 52, which is the
// centre 50 and 2 pixels either way. The filled rectangle covers 45 to 54, the outlined square 46
// to 54. With the flags 0x111 both of these shapes are requested, and the box of the filled one
// shows that the lower bit is used.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTable,
    testing::Values(ShapeCase{"pixel", 0x0, 1, TRect(50, 50, 51, 51), true},
                    ShapeCase{"cross_pen_1", 0x1, 1, TRect(48, 48, 53, 53), true},
                    ShapeCase{"cross_pen_2", 0x1, 2, TRect(46, 46, 54, 54), false},
                    ShapeCase{"cross_pen_3", 0x1, 3, TRect(46, 46, 54, 54), false},
                    ShapeCase{"filled_triangle_up", 0x9, 1, TRect(45, 45, 56, 56), false},
                    ShapeCase{"filled_rectangle", 0x11, 1, TRect(45, 45, 55, 55), true},
                    ShapeCase{"filled_diamond", 0x21, 1, TRect(45, 45, 56, 56), false},
                    ShapeCase{"filled_triangle_down", 0x41, 1, TRect(45, 45, 56, 56), false},
                    ShapeCase{"outlined_triangle_up", 0x81, 1, TRect(46, 46, 55, 55), false},
                    ShapeCase{"outlined_square", 0x101, 1, TRect(46, 46, 55, 55), true},
                    ShapeCase{"outlined_diamond", 0x201, 1, TRect(45, 45, 56, 56), false},
                    ShapeCase{"outlined_triangle_down", 0x401, 1, TRect(46, 46, 55, 55), false},
                    ShapeCase{"first_shape_bit_wins", 0x111, 1, TRect(45, 45, 55, 55), true}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(XYCPlotter, OutsideRuleKeepsLeftAndTopAndDropsRightAndBottomRow) {
  struct Case {
    const char* name;
    float x, y;
    bool drawn;
  };
  // Adding the origin 10, x 100 becomes pixel 110, the exclusive right edge. At the bottom the
  // rule is one pixel stricter: y 99 becomes 109, the last row of the area, and is still dropped,
  // while 98 is drawn.
  for (const Case& c : {Case{"left_edge", 0, 50, true}, Case{"top_edge", 50, 0, true},
                        Case{"right_edge", 100, 50, false}, Case{"bottom_minus_1", 50, 99, false},
                        Case{"above_bottom_minus_1", 50, 98, true}}) {
    Plot plot;
    plot.points.xs = {c.x};
    plot.points.ys = {c.y};
    Canvas canvas(130, 130);
    plot.Draw(canvas);
    EXPECT_EQ(!canvas.InkBox().IsEmpty(), c.drawn) << c.name;
  }
}

TEST(XYCPlotter, ColourArrayOrTheSourcesColourNeverThePlotters) {
  Plot plot;
  // A colour found nowhere in the data, so a single pixel of it would show that the plotter's own
  // colour was used.
  plot.plotter.SetColour(RGB(9, 9, 9));
  plot.points.xs = {20, 60};
  plot.points.ys = {20, 60};
  plot.points.perPoint = {RGB(255, 0, 0), RGB(0, 160, 0)};
  Canvas canvas(130, 130);
  plot.Draw(canvas);
  EXPECT_EQ(canvas.At(30, 30), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(70, 70), RGB(0, 160, 0));
  plot.points.perPoint.clear();
  // A fresh canvas keeps the pixels of the first drawing out of the count.
  Canvas single(130, 130);
  plot.Draw(single);
  EXPECT_EQ(single.At(30, 30), RGB(0, 0, 255));
  EXPECT_EQ(single.Count(TRect(0, 0, 130, 130), RGB(9, 9, 9)), 0);
}

TEST(XYCPlotter, MarkerSizeIsInPointsAndAtLeastTwoPixels) {
  // At 96 dpi, 2 points give 96 x 2 / 72 = 2.67, truncated to 2 pixels. 1 point gives 1.33,
  // truncated to 1 and raised to the minimum of 2, hence the same box. 4 points give 5 pixels, so
  // the cross runs from 45 to 55.
  for (auto [points, box] : {std::pair{2.0, TRect(48, 48, 53, 53)}, {1.0, TRect(48, 48, 53, 53)},
                             {4.0, TRect(45, 45, 56, 56)}}) {  // 5 pixels: trunc(96 x 4 / 72)
    Plot plot;
    plot.points.xs = {40};
    plot.points.ys = {40};
    plot.points.flags = 0x1;
    plot.plotter.markerWidth = plot.plotter.markerHeight = points;
    Canvas canvas(130, 130);
    plot.Draw(canvas);
    EXPECT_EQ(canvas.InkBox(), box) << points;
  }
}

TEST(XYCPlotter, CellMapRegistersEveryDrawnPoint) {
  Plot plot;
  // The first two points share cell (20, 30) after truncation, and x 200 lies outside the area,
  // which leaves two occupied cells.
  plot.points.xs = {20, 20.4f, 60, 200};
  plot.points.ys = {30, 30.2f, 70, 70};
  plot.points.firstIndex = 10;
  Canvas canvas(130, 130);
  plot.Draw(canvas);
  MGraph1::XYCPlotDataBase::CellRecord cell;
  // Cells are addressed relative to the area, so the point drawn at pixel (30, 40) is found under
  // (20, 30).
  ASSERT_TRUE(plot.points.GetCell(20, 30, &cell));
  // The index is firstIndex plus the position in the arrays: 10 + 1 for the second point.
  EXPECT_EQ(cell.pointIndex, 11);  // the later point overwrote the cell
  // The record carries the number of the pass that wrote it, and the counter still has that value
  // after OnDraw.
  EXPECT_EQ(cell.pass, MGraph1::XYCPlotter::PassCount());
  ASSERT_TRUE(plot.points.GetCell(60, 70, &cell));
  EXPECT_EQ(cell.pointIndex, 12);
  EXPECT_EQ(plot.points.CellCount(), 2u);  // the point outside is not registered
  EXPECT_FALSE(plot.points.IsCellMapOpen());

  plot.points.flags = MGraph1::kSeriesNoCellMap;
  plot.Draw(canvas);
  // Drawing with this flag also empties the map, so records of the previous pass do not linger.
  EXPECT_EQ(plot.points.CellCount(), 0u);
}

TEST(XYCPlotter, PointOnAPixelAlreadyDrawnInItsColourIsNotDrawnAgain) {
  // Reversible drawing shows how often a marker was drawn: twice erases it.
  for (auto [second, expectInk] : {std::pair{RGB(0, 0, 255), true}, {RGB(255, 0, 0), false}}) {
    Plot plot;
    // 40 and 40.3 fall on the same pixel. In the same colour the second marker is skipped and the
    // first remains visible; in another colour it is drawn as well, and the second inversion
    // restores the background.
    plot.points.xs = {40, 40.3f};
    plot.points.ys = {40, 40.3f};
    plot.points.perPoint = {RGB(0, 0, 255), second};
    plot.points.flags = 0x1;
    Canvas canvas(130, 130);
    ::SetROP2(canvas.dc(), R2_NOT);
    plot.Draw(canvas);
    EXPECT_EQ(!canvas.InkBox().IsEmpty(), expectInk);
  }
}

TEST(XYCPlotter, LinesAreClippedAndSkipPointsThatAreNotNumbers) {
  Plot plot;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first point lies 50 pixels left of the area. Its line to the second runs along pixel row
  // 60 and must begin at the area's left edge.
  plot.points.xs = {-50, 50, 80, 90};
  plot.points.ys = {50, 50, nan, 20};
  plot.points.flags = MGraph1::kSeriesLines | MGraph1::kSeriesMarkers;
  Canvas canvas(130, 130);
  plot.Draw(canvas);
  EXPECT_EQ(canvas.At(11, 60), RGB(0, 0, 255));  // the clipped line from outside
  EXPECT_TRUE(canvas.IsBackground(9, 60));
  // The NaN point: a mark along the top edge, no line to or from it.
  EXPECT_EQ(canvas.At(90, 10), RGB(0, 0, 255));
  EXPECT_TRUE(canvas.InkBox(TRect(0, 0, 130, 130)).left >= 10);
  // A line leaving the second point at pixel (60, 60), whether for the mark at (90, 10) or
  // straight for the last point at (100, 30), would cross this rectangle.
  EXPECT_EQ(canvas.InkCount(TRect(70, 40, 85, 58)), 0);
}

TEST(XYCPlotter, EmptySeriesClearsTheNeedsRedrawFlag) {
  Plot plot;
  plot.points.SetModified(true);
  EXPECT_TRUE(plot.plotter.NeedsRedraw());
  Canvas canvas(130, 130);
  // The counter is static and other tests advance it too, so only its growth can be checked.
  const uint32_t passes = MGraph1::XYCPlotter::PassCount();
  plot.Draw(canvas);
  EXPECT_EQ(MGraph1::XYCPlotter::PassCount(), passes + 1);
  // A pass over an empty series still counts as a completed drawing and settles the redraw request
  // that came from the data.
  EXPECT_FALSE(plot.plotter.NeedsRedraw());
  EXPECT_FALSE(plot.plotter.AlwaysRedraw());
  EXPECT_TRUE(canvas.InkBox().IsEmpty());
}

TEST(XYCPlotter, LegendEntryForAShapeWidensTheLegendExtent) {
  // Both cases set the legend bit 0x4 and the marker bit 0x1; only the first adds a shape bit,
  // 0x10.
  for (auto [flags, expectEntry] : {std::pair{0x4u | 0x1u | 0x10u, true}, {0x4u | 0x1u, false}}) {
    Plot plot;
    plot.points.xs = {80};
    plot.points.ys = {80};
    plot.points.flags = flags;
    plot.points.seriesName = L"Cycles";
    plot.points.legendRow = 0;
    Canvas canvas(200, 130);
    plot.Draw(canvas);
    // The extent is widened either way; only a shape gets an entry drawn.
    EXPECT_GT(plot.points.legendExtent.right, 0) << flags;
    EXPECT_EQ(plot.points.legendExtent.top, 2147483647);  // the top edge is left alone
    EXPECT_EQ(plot.points.legendExtent.left, 11 + plot.points.legendExtent.rowHeight);
    // The point itself is drawn around pixel (90, 90), below this rectangle, so ink found here
    // comes from the legend entry.
    EXPECT_EQ(!canvas.InkBox(TRect(10, 10, 110, 60)).IsEmpty(), expectEntry) << flags;
  }
}

TEST(XYCPlotter, HighlightOutlinesThePointAndShrinksAtTheEdge) {
  struct Case {
    const char* name;
    double x, y;
    int size;
    bool drawn;
  };
  // A position of 2147483647 stands for no highlight, and size 0 turns it off even at a valid
  // position. At x 97, pixel 107, only a few columns remain before the area ends at 110, so the
  // outline has to shrink.
  for (const Case& c : {Case{"none", 2147483647.0, 2147483647.0, 1, false}, Case{"size_0", 40, 40, 0, false},
                        Case{"inside", 40, 40, 1, true}, Case{"near_the_right_edge", 97, 40, 1, true}}) {
    Plot plot;
    plot.points.xs = {0};
    plot.points.ys = {200};  // outside: only the highlight can draw
    plot.points.highlightX = c.x;
    plot.points.highlightY = c.y;
    plot.points.highlightSize = c.size;
    plot.points.highlightColour = RGB(0, 200, 0);
    Canvas canvas(130, 130);
    plot.Draw(canvas);
    const TRect ink = canvas.InkBox();
    EXPECT_EQ(!ink.IsEmpty(), c.drawn) << c.name;
    if (c.drawn) {
      EXPECT_LE(ink.right, 110) << c.name;  // ends one pixel inside the area at most
    }
  }
}

// Iterators over plain arrays, each able to stop short after a number of values.
class ArrayFloats : public MGraph1::GraphFloatIterator {
 public:
  // The values are held by reference and must outlive the iterator.
  ArrayFloats(const std::vector<float>& values, size_t limit) : values_(values), limit_(limit) {}
  // Returns how many values were stored. The position carries over between calls, so successive
  // reads continue where the last one stopped, and a result below count tells the caller that the
  // data has run out.
  int Read(int count, float* buffer) override {
    int n = 0;
    while (n < count && position_ < values_.size() && position_ < limit_) buffer[n++] = values_[position_++];
    return n;
  }

 private:
  const std::vector<float>& values_;
  // Counts values over the iterator's whole life, not per call, so a limit of 200 can end the data
  // in the middle of a later read.
  size_t limit_;
  size_t position_ = 0;
};

class IteratedPoints : public MGraph1::XYCPlotData2 {
 public:
  bool GetSeries(int, int* count, uint32_t* first, MGraph1::GraphFloatIterator** x, MGraph1::GraphFloatIterator** y,
                 MGraph1::GraphColorrefIterator** colours, COLORREF* colour, uint32_t* flags) override {
    // New iterators for each call make each drawing start at the first value. This object keeps
    // ownership, so the pointers handed out are valid until the next GetSeries.
    xIt = std::make_unique<ArrayFloats>(xs, SIZE_MAX);
    yIt = std::make_unique<ArrayFloats>(ys, yLimit);
    *count = static_cast<int>(xs.size());
    *first = 5;
    *x = xIt.get();
    *y = yIt.get();
    *colours = nullptr;
    *colour = RGB(0, 0, 255);
    *flags = 0;
    return true;
  }
  std::vector<float> xs, ys;
  size_t yLimit = SIZE_MAX;
  std::unique_ptr<ArrayFloats> xIt, yIt;
};

TEST(XYCPlotter2, DrawsBlocksOfIteratedValuesAndStopsWhenAnIteratorFallsShort) {
  struct Case {
    const char* name;
    size_t yLimit;
    size_t expectCells;
  };
  // The 300 points occupy 300 different cells, so the cell count equals the number of points
  // drawn. When y stops after 200 values, the x values without a partner are not drawn.
  for (const Case& c : {Case{"all_blocks", SIZE_MAX, 300}, Case{"y_short_in_the_second_block", 200, 200},
                        Case{"y_gives_nothing", 0, 0}}) {
    MGraph1::Transform identity;
    IteratedPoints points;
    for (int i = 0; i < 300; ++i) {
      points.xs.push_back(float(i % 100));
      // The integer division gives three rows of 100 points at y 0, 10 and 20. Point 250 is at x
      // 50, y 20, and so at pixel (60, 30).
      points.ys.push_back(float(i / 100 * 10));
    }
    points.yLimit = c.yLimit;
    MGraph1::XYCPlotter2 plotter;
    plotter.SetTransform(GraphDrawer::kX, &identity, false);
    plotter.SetTransform(GraphDrawer::kY, &identity, false);
    plotter.SetData(&points, 0, false);
    Canvas canvas(130, 130);
    TRect a = kArea, clip = kArea;
    plotter.OnDraw(canvas.dc(), canvas.dc(), a, clip);
    EXPECT_EQ(points.CellCount(), c.expectCells) << c.name;
    // Holds for the short iterators too: a drawing that ends early does not ask for another.
    EXPECT_FALSE(plotter.NeedsRedraw());
    MGraph1::XYCPlotDataBase::CellRecord cell;
    if (c.expectCells == 300) {
      ASSERT_TRUE(points.GetCell(50, 20, &cell));
      EXPECT_EQ(cell.pointIndex, 5 + 250);  // the first index plus the position across blocks
      EXPECT_EQ(canvas.At(60, 30), RGB(0, 0, 255));
    }
  }
}

}  // namespace
