// Segment clipping, the waveform cores and the event plotter, drawn into DIB sections.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "graph/ClipSegment.h"
#include "graph/WaveformPlotters.h"
#include "tests/graph/support/Canvas.h"

namespace {

using GraphTest::Canvas;
using MGraph1::GraphDrawer;
using OWL::TRect;

// Marks a gap in a series. Every ordered comparison with it is false, and it is not even equal to
// itself.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One segment with the result expected of the clipping. The e fields hold the cut ends in the
// order of the input ends; they are not looked at when visible is false, so those rows just carry
// zeros.
struct ClipCase {
  const char* name;
  float x1, y1, x2, y2;
  bool visible;
  float ex1, ey1, ex2, ey2;
};

class ClipTable : public testing::TestWithParam<ClipCase> {};

// The rectangle [10, 100) x [20, 80).
TEST_P(ClipTable, CutsAtTheEdgesKeepingTheOrder) {
  const ClipCase& c = GetParam();
  // ClipSegment changes the ends in place, so it works on copies and the parameter stays as it
  // was.
  float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
  EXPECT_EQ(MGraph1::ClipSegment(&x1, &y1, &x2, &y2, 10, 20, 100, 80), c.visible);
  if (!c.visible) return;
  for (auto [got, expected] : {std::pair{x1, c.ex1}, {y1, c.ey1}, {x2, c.ex2}, {y2, c.ey2}}) {
    // NaN is unequal to itself, so EXPECT_FLOAT_EQ could never pass for it.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_FLOAT_EQ(got, expected);
    }
  }
}

// Cuts on the right and at the bottom land on 99 and 79, the last whole pixels of the half-open
// rectangle. The diagonal follows y = x + 20: it enters at x = 10 with y = 30 and leaves at y = 79
// with x = 59. The corner case touches two outside zones but misses the rectangle: at x = 10 its y
// is about 8.3, above the top edge of 20.
INSTANTIATE_TEST_SUITE_P(
    Segments, ClipTable,
    testing::Values(ClipCase{"inside", 20, 30, 50, 60, true, 20, 30, 50, 60},
                    ClipCase{"from_the_left", 0, 50, 50, 50, true, 10, 50, 50, 50},
                    ClipCase{"to_the_right", 50, 50, 200, 50, true, 50, 50, 99, 50},
                    ClipCase{"from_above", 50, 0, 50, 50, true, 50, 20, 50, 50},
                    ClipCase{"to_below", 50, 50, 50, 100, true, 50, 50, 50, 79},
                    ClipCase{"both_left", 0, 30, 5, 60, false, 0, 0, 0, 0},
                    ClipCase{"both_below", 20, 90, 60, 95, false, 0, 0, 0, 0},
                    ClipCase{"crossing_a_corner_outside", 0, 25, 15, 0, false, 0, 0, 0, 0},
                    ClipCase{"diagonal_through", 0, 20, 100, 120, true, 10, 30, 59, 79},
                    ClipCase{"nan_sets_no_bits", kNaN, 50, 50, 50, true, kNaN, 50, 50, 50}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(ClipSegment, ClippedPointsLieInsideAndOnTheOriginalLine) {
  // The fixed seed gives the same segments on each run, so a round number in a failure message can
  // be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-100.0f, 200.0f);
  for (int round = 0; round < 2000; ++round) {
    const float ax = coordinate(random), ay = coordinate(random), bx = coordinate(random), by = coordinate(random);
    float x1 = ax, y1 = ay, x2 = bx, y2 = by;
    // Rejected segments are passed over here; that rejection is right is left to the table above.
    if (!MGraph1::ClipSegment(&x1, &y1, &x2, &y2, 10, 20, 100, 80)) continue;
    for (auto [x, y] : {std::pair{x1, y1}, {x2, y2}}) {
      // Inside by the outcodes: whole pixels [10, 99] x [20, 79] once truncated.
      EXPECT_GE(x, 10.0f - 1e-3f);
      EXPECT_LT(x, 100.0f);
      EXPECT_GE(y, 20.0f - 1e-3f);
      EXPECT_LT(y, 80.0f);
      // The cross product divided by the segment's length is the distance of the clipped point
      // from the original line, in pixels. It is computed in double so that the rounding measured
      // is that of the float clipping and not of the check.
      const double cross = (double(bx) - ax) * (double(y) - ay) - (double(by) - ay) * (double(x) - ax);
      const double length = std::hypot(double(bx) - ax, double(by) - ay);
      EXPECT_LT(std::abs(cross) / length, 0.05) << round;
    }
    // The order of the ends is kept.
    EXPECT_GE((double(x2) - x1) * (double(bx) - ax) + (double(y2) - y1) * (double(by) - ay), -1e-3);
  }
}

// A waveform source of scripted samples: one colour, or one per sample.
class Wave : public MGraph1::YCPlotDataEx {
 public:
  bool GetSeries(int, int* count, double* x0, double* step, const float** values, const COLORREF** colours,
                 COLORREF* colour) override {
    // Passes no place for the flags, which is why GetSeriesEx has to test outFlags before writing.
    return GetSeriesEx(0, count, x0, step, values, colours, colour, nullptr);
  }
  bool GetSeriesEx(int, int* count, double* x0, double* step, const float** values, const COLORREF** colours,
                   COLORREF* colour, uint32_t* outFlags) override {
    *count = static_cast<int>(samples.size());
    *x0 = 0.0;
    *step = 1.0;
    *values = samples.data();
    *colours = perSample.empty() ? nullptr : perSample.data();
    *colour = single;
    if (outFlags) *outFlags = flags;
    return true;
  }
  std::vector<float> samples;
  // While this is empty the source hands out a null colour array and single holds for the whole
  // series. Once filled it needs one entry for each sample, since only the sample count is passed
  // along.
  std::vector<COLORREF> perSample;
  COLORREF single = RGB(0, 0, 255);
  uint32_t flags = 0;
};

// A plotter of the plain waveform interface over the same source.
class PlainWave : public MGraph1::YCPlotData {
 public:
  explicit PlainWave(Wave& wave) : wave_(wave) {}
  bool GetSeries(int s, int* count, double* x0, double* step, const float** values, const COLORREF** colours,
                 COLORREF* colour) override {
    return wave_.GetSeries(s, count, x0, step, values, colours, colour);
  }

 private:
  // Only a reference: the Wave must outlive this object, and changes to its samples show up here
  // at once.
  Wave& wave_;
};

// Sets up a plotter so that sample i lands at x = 10 + i * xScale. With the default y transform a
// value v lands on row (v - 200) * -1 + 10: 200 on row 10, 100 on row 110, and 0 on row 210, just
// below the area.
struct Scene {
  // x: samples per pixel given by xScale; y: value 0 at the bottom, larger values higher.
  Scene(double xScale, double yScale = -1.0) : x{xScale, 0.0}, y{yScale, -200.0} {}
  template <class P>
  void Draw(P& plotter, MGraph1::PlotData& data, Canvas& canvas) {
    plotter.SetTransform(GraphDrawer::kX, &x, false);
    plotter.SetTransform(GraphDrawer::kY, &y, false);
    plotter.SetData(&data, 0, false);
    // OnDraw gets copies, so area is the same for the next drawing whatever happens to the
    // arguments.
    TRect a = area, clip = area;
    plotter.OnDraw(canvas.dc(), canvas.dc(), a, clip);
  }
  MGraph1::Transform x, y;
  // On the 420 x 220 canvases this leaves a margin of ten pixels on every side, where drawing
  // beyond the area would show up as ink.
  TRect area{10, 10, 410, 210};
};

// Walks the size of a. Where b is smaller its At returns CLR_INVALID, which counts as a
// difference; pixels of a larger b beyond a are not seen.
int Differences(const Canvas& a, const Canvas& b) {
  int differences = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.At(x, y) != b.At(x, y)) ++differences;
  return differences;
}

// One period is about 126 samples. Around a centre of 100, an amplitude of 60 stays within 40 to
// 160, while 150 reaches from -50 to 250 and so crosses both the top and the bottom of a Scene's
// area.
std::vector<float> Sine(int n, double amplitude, double centre) {
  std::vector<float> values(n);
  for (int i = 0; i < n; ++i) values[i] = float(centre + amplitude * std::sin(i * 0.05));
  return values;
}

TEST(Waveform, BatchedOneColourCoreDrawsWhatSegmentBySegmentDrawingDraws) {
  for (bool gaps : {false, true}) {
    for (double amplitude : {60.0, 150.0}) {  // inside the area, and cut at its edges
      SCOPED_TRACE(std::string(gaps ? "with NaN gaps" : "no gaps") + ", amplitude " + std::to_string(amplitude));
      Wave wave;
      wave.samples = Sine(1000, amplitude, 100.0);
      // Puts a NaN at samples 100, 237 and so on up to 922, seven gaps in all, with long runs of
      // good samples between them.
      if (gaps)
        for (int i = 100; i < 1000; i += 137) wave.samples[i] = kNaN;
      // At 0.4 pixels per sample the 1000 samples fill the 400 pixels of the area, and two or
      // three neighbours share each pixel column.
      Scene scene(0.4);
      Canvas batched(420, 220), direct(420, 220);
      MGraph1::YCPlotterEx one;
      scene.Draw(one, wave, batched);
      // A colour array is now handed over, though each entry is the same blue. Any pixel that
      // differs between the canvases therefore comes from the way of drawing and not from the
      // data.
      wave.perSample.assign(wave.samples.size(), wave.single);  // same colour, drawn one by one
      MGraph1::YCPlotterEx each;
      scene.Draw(each, wave, direct);
      EXPECT_GT(batched.Count(TRect(0, 0, 420, 220), RGB(0, 0, 255)), 400);
      EXPECT_EQ(Differences(batched, direct), 0);
      // Holds the ink within the area, which matters for the amplitude of 150. InkBox has
      // exclusive right and bottom edges, so they may equal 410 and 210.
      EXPECT_TRUE(batched.InkBox().IsEmpty() ||
                  (batched.InkBox().left >= 10 && batched.InkBox().right <= 410 && batched.InkBox().top >= 10 &&
                   batched.InkBox().bottom <= 210));
    }
  }
}

TEST(Waveform, ColourArraySwitchesPensLikeAReferenceLoop) {
  Wave wave;
  wave.samples = Sine(1000, 60.0, 100.0);
  // Stripes of 100 samples, red and then green, so the pen changes every 40 pixels.
  for (size_t i = 0; i < wave.samples.size(); ++i)
    wave.perSample.push_back(i % 200 < 100 ? RGB(200, 0, 0) : RGB(0, 120, 0));
  Scene scene(0.4);
  Canvas drawn(420, 220), reference(420, 220);
  MGraph1::YCPlotterEx plotter;
  scene.Draw(plotter, wave, drawn);
  // The reference: each segment from the previous sample, in the later sample's colour.
  for (size_t i = 1; i < wave.samples.size(); ++i) {
    // Repeats the Scene's mapping by hand: sample 3 is at 11.2 and goes to column 11, and a value
    // of 150 goes to row 60. The rounding has to agree with the plotter's, because the comparison
    // below allows no differing pixel.
    auto point = [&](size_t k) {
      return POINT{int(k * 0.4 + 10), int(std::floor((wave.samples[k] - 200.0) * -1.0 + 10))};
    };
    // LineTo leaves out its last pixel, so the point shared by two segments is painted by the
    // later one in its own colour. The order of the loop is therefore part of the expected
    // picture. Each pen is deselected before it is deleted, as GDI requires.
    HPEN pen = ::CreatePen(PS_SOLID, 1, wave.perSample[i]);
    HGDIOBJ old = ::SelectObject(reference.dc(), pen);
    const POINT a = point(i - 1), b = point(i);
    ::MoveToEx(reference.dc(), a.x, a.y, nullptr);
    ::LineTo(reference.dc(), b.x, b.y);
    ::SelectObject(reference.dc(), old);
    ::DeleteObject(pen);
  }
  EXPECT_GT(drawn.Count(TRect(0, 0, 420, 220), RGB(0, 120, 0)), 100);
  EXPECT_EQ(Differences(drawn, reference), 0);
}

TEST(Waveform, NaNBreaksTheLine) {
  Wave wave;
  wave.samples = {100, 100, 100, 100, 100, kNaN, 100, 100, 100, 100};
  Scene scene(10.0);  // 10 pixels per sample: sample i at x = 10 + 10 i
  Canvas canvas(420, 220);
  MGraph1::YCPlotterEx plotter;
  scene.Draw(plotter, wave, canvas);
  const int row = 110;  // (100 - 200) x -1 + 10
  EXPECT_GT(canvas.Count(TRect(10, row, 50, row + 1), RGB(0, 0, 255)), 30);
  // Sample 4 sits at x = 50 and sample 6 at x = 70, with the NaN at 60 between them. The count
  // begins at 51 because column 50 is the place of sample 4 itself.
  EXPECT_EQ(canvas.Count(TRect(51, row, 70, row + 1), RGB(0, 0, 255)), 0);  // samples 4 and 6 not joined
  EXPECT_GT(canvas.Count(TRect(70, row, 100, row + 1), RGB(0, 0, 255)), 25);
}

TEST(Waveform, MarksAppearWhileSamplesAreMoreThanFourPixelsApart) {
  // Both counts are drawn at 3 pixels per sample, so the spacing on screen cannot decide. What
  // separates them is the area's width over the count: 400 / 99 is about 4.04 and shows marks,
  // while 400 / 100 is exactly 4 and does not.
  for (auto [count, expectMarks] : {std::pair{99, true}, {100, false}}) {
    Wave wave;
    wave.samples.assign(count, 100.0f);
    PlainWave plain(wave);
    Scene scene(3.0);
    Canvas canvas(420, 220);
    MGraph1::YCPlotter plotter;
    scene.Draw(plotter, plain, canvas);
    // A constant value of 100 draws on row 110. Rows 109 and 110 are both left out, so any ink
    // counted, for instance the lower arm of a cross on row 111, cannot be the line.
    const int offLine = canvas.InkCount(TRect(0, 0, 420, 109)) + canvas.InkCount(TRect(0, 111, 420, 220));
    EXPECT_EQ(offLine > 0, expectMarks) << count << " samples";
  }
  Wave flagged;
  flagged.samples.assign(400, 100.0f);
  flagged.flags = MGraph1::kSeriesMarkEverySample;
  Scene scene(1.0);
  Canvas canvas(420, 220);
  MGraph1::YCPlotterEx plotter;
  scene.Draw(plotter, flagged, canvas);
  EXPECT_GT(canvas.InkCount(TRect(0, 0, 420, 110)), 0);  // crosses though the samples are dense
}

TEST(Waveform, CrossesTakeTheTargetsSizeWithoutAnAttributeContext) {
  Wave wave;
  // A single sample makes no segment, so all the ink on the canvas is the cross.
  wave.samples = {100.0f};
  wave.flags = MGraph1::kSeriesMarkEverySample;
  Scene scene(1.0);
  Canvas canvas(420, 220);
  MGraph1::YCPlotterEx plotter;
  plotter.SetTransform(GraphDrawer::kX, &scene.x, false);
  plotter.SetTransform(GraphDrawer::kY, &scene.y, false);
  plotter.SetData(&wave, 0, false);
  TRect a = scene.area, clip = scene.area;
  // With a null attribute context the resolution has to come from the target itself. At 96 dpi 2
  // points are about 2.67 pixels, half of which is cut to 1.
  plotter.OnDraw(canvas.dc(), nullptr, a, clip);
  // At 96 dpi a 2-point cross has half sizes 1: 3 x 3 pixels around (10, 110).
  EXPECT_EQ(canvas.InkBox(), TRect(9, 109, 12, 112));
}

TEST(Waveform, NeedsRedrawFollowsTheSourceAfterTheFirstDrawing) {
  Wave wave;
  wave.samples = {1, 2, 3};
  Scene scene(1.0);
  Canvas canvas(420, 220);
  MGraph1::YCPlotterEx plotter;
  // A plotter that has never drawn asks for a redraw even before it has data.
  EXPECT_TRUE(plotter.NeedsRedraw());
  scene.Draw(plotter, wave, canvas);
  EXPECT_FALSE(plotter.NeedsRedraw());
  wave.SetModified(true);
  EXPECT_TRUE(plotter.NeedsRedraw());
  plotter.SetXExtent(0.0, 50.0);
  TRect a = scene.area, clip = scene.area;
  // OnDraw is called directly here and not through Scene::Draw, which would set the transforms and
  // the data once more between the change and the check.
  plotter.OnDraw(canvas.dc(), canvas.dc(), a, clip);
  EXPECT_EQ(wave.xExtent.max, 50.0);
  EXPECT_FALSE(plotter.NeedsRedraw());
}

TEST(Waveform, DrawClippedStaysInsideAndLeavesNoClipRegion) {
  Wave wave;
  wave.samples = Sine(400, 150.0, 100.0);
  Scene scene(1.0);
  MGraph1::YCPlotterEx plotter;
  plotter.SetTransform(GraphDrawer::kX, &scene.x, false);
  plotter.SetTransform(GraphDrawer::kY, &scene.y, false);
  Canvas canvas(420, 220);
  // The record carries the series itself, so no SetData is needed; the plotter supplies only the
  // transforms.
  MGraph1::WaveformRecord record;
  record.area = scene.area;
  record.count = static_cast<int>(wave.samples.size());
  record.values = wave.samples.data();
  record.step = 1.0;
  // Leads to a single COLORREF and not to an array of 400, so only the first element may be read.
  record.colours = &wave.single;
  plotter.DrawClipped(canvas.dc(), canvas.dc(), &record);
  const TRect ink = canvas.InkBox();
  ASSERT_FALSE(ink.IsEmpty());
  // The limits are tighter than the area 10..410 x 10..210: column 10 stays empty, and as the
  // box's bottom is exclusive, the last inked row is 208 at most.
  EXPECT_GE(ink.left, 11);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 209);
  // GetClipRgn needs an existing region to copy into. It returns 0 when the DC has no clipping
  // region, 1 when it has one and -1 on failure.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(::GetClipRgn(canvas.dc(), region), 0);  // no clipping region selected
  ::DeleteObject(region);
}

// Ignores the interval it is asked for and hands out every label, so leaving out events beyond the
// area is up to the plotter. The pointer given out leads into labels and holds until that vector
// changes.
class Events : public MGraph1::EventPlotData {
 public:
  bool GetEvents(double, double, int, int* count, const MGraph1::EventLabel** out) override {
    *count = static_cast<int>(labels.size());
    *out = labels.data();
    return true;
  }
  std::vector<MGraph1::EventLabel> labels;
};

TEST(EventPlotter, DrawsEventsStrictlyInsideTheArea) {
  Events events;
  // With the identity transform an event at t falls on x = 10 + t. The first lies exactly on the
  // left edge and the last on the right edge, 110, and neither may be drawn. 99.5 gives 109.5 and
  // lands on column 109, the last one inside.
  events.labels = {{0.0, 0, RGB(255, 0, 0), L""},
                   {0.5, 0, RGB(0, 160, 0), L""},
                   {99.5, 0, RGB(0, 0, 255), L""},
                   {100.0, 0, RGB(160, 0, 160), L""}};
  MGraph1::EventPlotter plotter;
  MGraph1::Transform identity;
  plotter.SetTransform(GraphDrawer::kX, &identity, false);
  plotter.SetData(&events, 0, false);
  // The DC is given an unusual mix mode and text alignment, so that the checks at the end can tell
  // whether they were put back. A pen under R2_MERGEPEN would leave white paper white, so the
  // coloured lines also show that the plotter draws in a mode of its own.
  Canvas canvas(130, 130);
  ::SetROP2(canvas.dc(), R2_MERGEPEN);
  ::SetTextAlign(canvas.dc(), TA_RIGHT);
  TRect area(10, 10, 110, 110), clip = area;
  plotter.OnDraw(canvas.dc(), canvas.dc(), area, clip);
  EXPECT_EQ(canvas.Count(TRect(10, 10, 11, 110), RGB(0, 160, 0)), 100);  // left + 0.5 truncates to 10
  EXPECT_EQ(canvas.Count(TRect(0, 0, 130, 130), RGB(255, 0, 0)), 0);
  EXPECT_EQ(canvas.Count(TRect(109, 10, 110, 110), RGB(0, 0, 255)), 100);
  EXPECT_EQ(canvas.Count(TRect(0, 0, 130, 130), RGB(160, 0, 160)), 0);
  EXPECT_EQ(canvas.InkBox(), TRect(10, 10, 110, 110));  // lines only: empty texts
  EXPECT_EQ(::GetROP2(canvas.dc()), R2_MERGEPEN);
  EXPECT_EQ(::GetTextAlign(canvas.dc()), UINT(TA_RIGHT));
  EXPECT_FALSE(plotter.NeedsRedraw());
}

TEST(EventPlotter, LabelTextIsWrittenBesideItsLine) {
  Events events;
  events.labels = {{50.0, 0, RGB(128, 128, 128), L"Peak"}};
  MGraph1::EventPlotter plotter;
  MGraph1::Transform identity;
  plotter.SetTransform(GraphDrawer::kX, &identity, false);
  plotter.SetData(&events, 0, false);
  plotter.SetXExtent(0.0, 100.0);
  EXPECT_EQ(events.xExtent.max, 100.0);  // the extent reaches the source
  // Setting the extent alone marks the source as modified, before anything is drawn.
  EXPECT_TRUE(events.IsModified());
  Canvas canvas(130, 130);
  TRect area(10, 10, 110, 110), clip = area;
  plotter.OnDraw(canvas.dc(), canvas.dc(), area, clip);
  // The line is at x = 60, so ink in columns 0 to 58 can only be the text. The check for a left
  // end of at least 40 keeps the text within 20 pixels of its line.
  const TRect text = canvas.InkBox(TRect(0, 10, 59, 110));
  ASSERT_FALSE(text.IsEmpty());
  EXPECT_LE(text.bottom, 106);  // rotated text ends 5 pixels above the bottom
  EXPECT_GE(text.left, 40);
}

}  // namespace
