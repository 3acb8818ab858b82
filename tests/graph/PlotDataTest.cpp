// The plot-data sources: the cell map and its nearest-point search, the hover hints, the
// pixel conversions and the demonstration event source.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "graph/PixelMath.h"
#include "graph/PlotData.h"

namespace {

using MGraph1::XYCPlotDataBase;
using Cell = XYCPlotDataBase::CellRecord;

// Tests the data sources behind the plotters without drawing anything. Cells are stored in a map
// under pixel coordinates, and FindNearest and the point hint then search that map; a randomised
// test compares the search with a plain scan over the stored points. A sampled wave covers hints
// computed from the mouse's x position. The remaining tests cover the redraw flags, the saturating
// conversions to int and the built-in events. This source reports no series, since the map can be
// filled and searched without one.
class Points : public MGraph1::XYCPlotData {
 public:
  bool GetSeries(int, int*, uint32_t*, const float**, const float**, const COLORREF**, COLORREF*,
                 uint32_t*) override {
    return false;
  }
};

// Position in the map plus the point index by which a test recognises the record it gets back.
struct StoredCell {
  int cx, cy, index;
};

struct NearestCase {
  const char* name;
  int width, height;
  std::vector<StoredCell> cells;
  int x, y, radius;
  int expectedIndex;  // -1: none
};

class FindNearestTable : public testing::TestWithParam<NearestCase> {};

TEST_P(FindNearestTable, FindsTheNearestStoredCellBelowTheRadius) {
  const NearestCase& c = GetParam();
  Points map;
  ASSERT_TRUE(map.BeginCellMap(c.width, c.height, nullptr));
  // The cell coordinates double as the data values here, as only the index is compared. The map
  // stays open, because the search does not need it closed.
  for (const StoredCell& s : c.cells) map.SetCellValues(s.cx, s.cy, s.cx, s.cy, s.index, 0, 1);
  Cell found;
  const bool hit = map.FindNearest(c.x, c.y, c.radius, &found);
  EXPECT_EQ(hit, c.expectedIndex >= 0);
  if (hit) {
    EXPECT_EQ(found.pointIndex, c.expectedIndex);
  }
}

// The radius is exclusive: from (50, 50) with radius 20, a cell at x 30 has the squared distance
// 400, which is not below 400, while x 31 gives 361 and is found. Equal distances go to the upper
// row and then to the left column, whatever the order of storing. With cells at (45, 45) and (52,
// 51) the squares are 50 and 5, so the second wins.
INSTANTIATE_TEST_SUITE_P(
    Cells, FindNearestTable,
    testing::Values(NearestCase{"empty_map", 100, 100, {}, 50, 50, 20, -1},
                    NearestCase{"exactly_r_left_not_found", 100, 100, {{30, 50, 1}}, 50, 50, 20, -1},
                    NearestCase{"r_minus_1_found", 100, 100, {{31, 50, 1}}, 50, 50, 20, 1},
                    NearestCase{"tie_upper_row_wins", 100, 100, {{50, 55, 2}, {50, 45, 1}}, 50, 50, 20, 1},
                    NearestCase{"tie_same_row_left_wins", 100, 100, {{55, 50, 2}, {45, 50, 1}}, 50, 50, 20, 1},
                    NearestCase{"nearer_beats_earlier", 100, 100, {{45, 45, 1}, {52, 51, 2}}, 50, 50, 20, 2},
                    NearestCase{"window_clipped_at_the_edges", 10, 10, {{0, 0, 1}}, 3, 3, 20, 1},
                    NearestCase{"far_outside_the_map", 10, 10, {{9, 9, 1}}, 500, 500, 20, -1}),
    [](const testing::TestParamInfo<NearestCase>& info) { return std::string(info.param.name); });

TEST(FindNearest, AgreesWithABruteForceSearchOnRandomMaps) {
  // The fixed seed repeats the same maps in each run, so a reported round can be reproduced.
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    const int w = 1 + random() % 60, h = 1 + random() % 60;
    Points map;
    ASSERT_TRUE(map.BeginCellMap(w, h, nullptr));
    std::vector<StoredCell> stored;
    const int n = random() % 30;
    for (int i = 0; i < n; ++i) {
      StoredCell s{int(random() % w), int(random() % h), i};
      map.SetCellValues(s.cx, s.cy, 0, 0, i, 0, 1);
      stored.push_back(s);
    }
    // The query point may lie up to 10 pixels outside the map on each side: with w at 60, x runs
    // from -10 to 69. The radius is 1 to 25.
    const int x = int(random() % (w + 20)) - 10, y = int(random() % (h + 20)) - 10, r = 1 + random() % 25;
    // Oracle: the least distance below r*r; ties by row, then column.
    const StoredCell* best = nullptr;
    // Starting at LONG_MAX makes the first candidate pass the plain comparison, since its distance
    // is below 25 x 25. The tie tests therefore never read best while it is null.
    long bestD = LONG_MAX;
    for (const StoredCell& s : stored) {
      if (s.cx < x - r || s.cx >= x + r || s.cy < y - r || s.cy >= y + r) continue;
      const long d = long(s.cx - x) * (s.cx - x) + long(s.cy - y) * (s.cy - y);
      if (d >= long(r) * r) continue;
      // A later SetCellValues of the same cell replaced the earlier record.
      if (d < bestD || (d == bestD && (s.cy < best->cy || (s.cy == best->cy && s.cx < best->cx))) ||
          (d == bestD && s.cx == best->cx && s.cy == best->cy)) {
        bestD = d;
        // The pointer stays valid because stored no longer grows once the scan has begun.
        best = &s;
      }
    }
    Cell found;
    const bool hit = map.FindNearest(x, y, r, &found);
    ASSERT_EQ(hit, best != nullptr) << "round " << round;
    if (hit) {
      EXPECT_EQ(found.pointIndex, best->index) << "round " << round;
    }
  }
}

TEST(CellMap, BeginKeepsRecordsForTheSameSizeAndClearsForAnother) {
  Points map;
  int out = 7;
  // A width or height that is not positive is refused, and no map is opened, so the valid call
  // below succeeds without an EndCellMap.
  EXPECT_FALSE(map.BeginCellMap(0, 10, &out));
  EXPECT_FALSE(map.BeginCellMap(10, -1, &out));
  ASSERT_TRUE(map.BeginCellMap(10, 10, &out));
  EXPECT_EQ(out, 0);
  EXPECT_FALSE(map.BeginCellMap(10, 10, &out));  // already open
  map.SetCellValues(2, 3, 1.5, 2.5, 4, 0xFF, 9);
  // Closing is required before the next BeginCellMap, which fails while a map is open.
  map.EndCellMap();
  ASSERT_TRUE(map.BeginCellMap(10, 10, &out));
  Cell cell;
  ASSERT_TRUE(map.GetCell(2, 3, &cell));
  // Reopening at the same size keeps the record's values but leaves its tag at -1.
  EXPECT_EQ(cell.tag, -1);
  EXPECT_EQ(cell.x, 1.5);
  EXPECT_EQ(cell.pointIndex, 4);
  EXPECT_EQ(cell.pass, 9u);
  EXPECT_EQ(cell.colour, COLORREF(0xFF));
  map.EndCellMap();
  // One column more counts as another size, so the old record is dropped.
  ASSERT_TRUE(map.BeginCellMap(11, 10, &out));
  EXPECT_FALSE(map.GetCell(2, 3, &cell));
}

TEST(CellMap, CellsOutsideTheMapAreIgnoredAndInsertKeepsWhatIsThere) {
  Points map;
  ASSERT_TRUE(map.BeginCellMap(5, 5, nullptr));
  Cell first;
  first.pointIndex = 1;
  Cell second;
  second.pointIndex = 2;
  // The four positions lie just beyond each edge; in a map 5 wide the last valid column is 4.
  // SetCell ignores them, and GetCell takes null when only the presence of a cell matters.
  for (auto [cx, cy] : {std::pair{-1, 0}, {5, 0}, {0, 5}, {0, -1}}) {
    map.SetCell(cx, cy, &first);
    EXPECT_FALSE(map.GetCell(cx, cy, nullptr));
  }
  EXPECT_EQ(map.CellCount(), 0u);
  map.InsertCell(1, 1, &first);
  // InsertCell leaves an occupied cell as it is, whereas SetCell further down replaces it.
  map.InsertCell(1, 1, &second);
  Cell cell;
  ASSERT_TRUE(map.GetCell(1, 1, &cell));
  EXPECT_EQ(cell.pointIndex, 1);
  map.SetCell(1, 1, &second);
  ASSERT_TRUE(map.GetCell(1, 1, &cell));
  EXPECT_EQ(cell.pointIndex, 2);
}

TEST(PointHint, ReportsTheNearestPointWithinTwentyPixels) {
  Points map;
  ASSERT_TRUE(map.BeginCellMap(100, 100, nullptr));
  map.SetCellValues(40, 40, 3.0, 4.0, 17, 0, 1);
  EXPECT_FALSE(map.GetHint(0, nullptr));
  MGraph1::HintRecord hint;
  // 10 pixels from the stored cell. The limit is exclusive, so the query at 60, exactly 20 away,
  // fails.
  hint.plotX = 50;
  hint.plotY = 40;
  hint.valid = true;
  ASSERT_TRUE(map.GetHint(0, &hint));
  EXPECT_TRUE(hint.valid);
  EXPECT_EQ(hint.valueX, 3.0);
  EXPECT_EQ(hint.valueY, 4.0);
  EXPECT_EQ(hint.pointIndex, 17);
  hint.plotX = 60;  // 20 away
  EXPECT_FALSE(map.GetHint(0, &hint));
  // A failed search also resets valid, which was true from the successful query before.
  EXPECT_FALSE(hint.valid);
}

// Five samples at x 0, 1, 2, 3 and 4 with the values 10 to 14, so the expected y of a sample is 10
// plus its index. Clearing available simulates a missing series.
class Wave : public MGraph1::YCPlotData {
 public:
  bool GetSeries(int, int* count, double* x0, double* step, const float** values, const COLORREF** colours,
                 COLORREF* colour) override {
    if (!available) return false;
    *count = static_cast<int>(samples.size());
    *x0 = 0.0;
    *step = 1.0;
    *values = samples.data();
    *colours = nullptr;
    *colour = 0;
    return true;
  }
  std::vector<float> samples{10, 11, 12, 13, 14};
  bool available = true;
};

struct WaveCase {
  const char* name;
  double mouseX;
  bool snap;
  bool modified;
  bool expectedResult;
  double expectedX;
  double expectedY;
  bool expectedValid;
  const wchar_t* expectedText;
};

class WaveHintTable : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveHintTable, GivesTheNearestSample) {
  const WaveCase& c = GetParam();
  Wave wave;
  // Wider than the samples reach, so an x of 7 is inside the extent and yet has no sample.
  wave.xExtent = {0.0, 10.0};
  wave.snapToSample = c.snap;
  wave.SetModified(c.modified);
  MGraph1::HintRecord hint;
  hint.mouseX = c.mouseX;
  // The preset text and the value -99 show whether GetHint wrote to these fields. An expected text
  // of "kept" means it must leave the text alone.
  hint.text = L"kept";
  hint.valueX = hint.valueY = -99.0;
  EXPECT_EQ(wave.GetHint(0, &hint), c.expectedResult);
  if (!c.expectedResult) return;
  EXPECT_EQ(hint.text, c.expectedText);
  EXPECT_EQ(hint.valid, c.expectedValid);
  // The out-of-range case replaces the text, and its values are not compared; the zeros in its
  // table row are placeholders.
  if (std::wstring(c.expectedText) == L"kept") {
    EXPECT_DOUBLE_EQ(hint.valueX, c.expectedX);
    EXPECT_DOUBLE_EQ(hint.valueY, c.expectedY);
  }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Hints, WaveHintTable,
    testing::Values(WaveCase{"half_picks_the_next_sample_snapped", 2.5, true, false, true, 3.0, 13.0, true, L"kept"},
                    WaveCase{"below_half_picks_this_sample_snapped", 2.49, true, false, true, 2.0, 12.0, true, L"kept"},
                    WaveCase{"half_unsnapped_keeps_the_mouse", 2.5, false, false, true, 2.5, 13.0, true, L"kept"},
                    WaveCase{"below_half_unsnapped", 2.49, false, false, true, 2.49, 12.0, true, L"kept"},
                    WaveCase{"nan_gives_nothing", kNaN, true, false, false, 0, 0, false, L""},
                    WaveCase{"out_of_extent", 10.5, true, false, true, 0, 0, false, L" Series 0 out of range"},
                    WaveCase{"modified_gives_nothing", 2.0, true, true, false, 0, 0, false, L""},
                    WaveCase{"beyond_the_count", 7.0, true, false, true, 7.0, 0.0, false, L"kept"}),
    [](const testing::TestParamInfo<WaveCase>& info) { return std::string(info.param.name); });

TEST(WaveHint, NullRecordAndMissingSeriesGiveNothing) {
  Wave wave;
  EXPECT_FALSE(wave.GetHint(0, nullptr));
  wave.available = false;
  MGraph1::HintRecord hint;
  EXPECT_FALSE(wave.GetHint(0, &hint));
}

TEST(PlotDataBase, FlagsStartClearAndModifiedSetsRedraw) {
  Wave wave;
  EXPECT_FALSE(wave.IsModified());
  EXPECT_FALSE(wave.NeedsRedraw());
  wave.SetModified(true);
  EXPECT_TRUE(wave.NeedsRedraw());
  wave.ClearModified();
  EXPECT_FALSE(wave.IsModified());
  // Clearing the modified flag does not take back the redraw request that setting it raised.
  EXPECT_TRUE(wave.NeedsRedraw());
}

struct ConversionCase {
  double value;
  int trunc;
  int floor;
};

// A plain cast from double to int is undefined for NaN and for values beyond the int range. These
// functions clamp to INT_MIN or INT_MAX and map NaN to INT_MIN. The two differ on negative
// fractions: -0.5 truncates to 0 but floors to -1.
TEST(PixelMath, TruncAndFloorAreDefinedEverywhere) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const ConversionCase& c : std::vector<ConversionCase>{{kNaN, INT_MIN, INT_MIN},
                                                             {inf, INT_MAX, INT_MAX},
                                                             {-inf, INT_MIN, INT_MIN},
                                                             {3e9, INT_MAX, INT_MAX},
                                                             {-3e9, INT_MIN, INT_MIN},
                                                             {-0.5, 0, -1},
                                                             {2.5, 2, 2},
                                                             {-2147483648.0, INT_MIN, INT_MIN},
                                                             {2147483647.0, INT_MAX, INT_MAX}}) {
    EXPECT_EQ(MGraph1::TruncToInt(c.value), c.trunc) << c.value;
    EXPECT_EQ(MGraph1::FloorToInt(c.value), c.floor) << c.value;
  }
}

TEST(EventPlotData, DemonstrationEventsOverAnInterval) {
  MGraph1::EventPlotData events;
  int count = 0;
  const MGraph1::EventLabel* labels = nullptr;
  ASSERT_TRUE(events.GetEvents(0.0, 100.0, 0, &count, &labels));
  // Stops the test before the loop reads labels that are not there.
  ASSERT_EQ(count, 4);
  const double positions[] = {25.0, 45.0, 50.0, 100.0};
  const COLORREF colours[] = {0xFF, 0xFF00, 0xFF0000, 0xFF00FF};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(labels[i].position, positions[i]);
    EXPECT_EQ(labels[i].colour, colours[i]);
    EXPECT_EQ(labels[i].value, 0.0);
    EXPECT_TRUE(labels[i].text.empty());
  }
  MGraph1::HintRecord hint;
  EXPECT_FALSE(events.GetHint(0, &hint));
}

}  // namespace
