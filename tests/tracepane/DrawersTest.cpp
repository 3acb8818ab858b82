// The grid and trace drawers on 32-bpp DIB sections: the graticule's dots, columns, shading
// and block bar, its metafile clone; the trace drawn from the host's point enumerator over a
// recording, its batches, the kept enumerator of the block being recorded, the null trace and
// the palette colour.
#include <gtest/gtest.h>

#include <cmath>

#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/util/ColorPalettes.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/FakeHostRecord.h"
#include "tests/tracepane/PaneTestSupport.h"
#include "tests/tracepane/TraceTestSupport.h"
#include "tracepane/GraticuleDrawer.h"
#include "tracepane/TimeLabels.h"
#include "tracepane/TimeScale.h"
#include "tracepane/TraceDrawers.h"

namespace {

using namespace KymoDraw;

constexpr double kScreen = 3.7795276158179276;
constexpr COLORREF kGridColour = RGB(0, 128, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A vertical scale's drawing interface with scripted ticks and limits.
class ScriptedScale : public MVN::SimpleUnknownImp1<ZEF::IDragScaleDrawing> {
 public:
  // The count is filled in even when countAnswer is a failure, so a drawer has to look at the
  // result and not only at the count.
  HRESULT STDMETHODCALLTYPE GetTickCount(LONG* count) override {
    *count = static_cast<LONG>(rows.size());
    return countAnswer;
  }
  HRESULT STDMETHODCALLTYPE GetTicks(LONG count, ZEF::DragScaleTick* ticks, LONG* filled) override {
    *filled = 0;
    // Writes no more than the caller has room for, and filled tells how many were written.
    for (LONG i = 0; i < count && i < static_cast<LONG>(rows.size()); ++i) ticks[(*filled)++] = {rows[i], 0};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRect(RECT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetLimits(double* max, double* min) override {
    *max = limits.first;
    *min = limits.second;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Draw(HDC, HDC, VARIANT_BOOL) override { return E_NOTIMPL; }
  std::vector<LONG> rows = {10, 30, 50};
  // Limits this far out lie outside any pane, so nothing is shaded unless a test sets its own.
  std::pair<double, double> limits = {DBL_MAX, -DBL_MAX};
  HRESULT countAnswer = S_OK;
};

TEST(GraticuleDrawer, TheDotStepFollowsTheDevicesDotsPerInchAndIsAtLeastOne) {
  struct Case {
    const char* name;
    double pixelsPerMillimetre;
    int dpi, step;
  };
  // The expected steps fit pixelsPerMillimetre * 72 / dpi, rounded and held to at least 1. At 96
  // dpi that is 3.78 * 72 / 96 = 2.83, so 3; at 600 dpi it is 0.45, so the lower bound of 1
  // applies. A zero dpi or a value that is not finite also gives 1.
  for (const Case& c : {Case{"72 dpi", kScreen, 72, 4}, Case{"96 dpi", kScreen, 96, 3}, Case{"144 dpi", kScreen, 144, 2},
                        Case{"LOGPIXELS 0", kScreen, 0, 1}, Case{"no pixels per millimetre", std::nan(""), 96, 1},
                        Case{"infinite", INFINITY, 96, 1}, Case{"a fine printer", kScreen, 600, 1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GridDotStep(c.pixelsPerMillimetre, c.dpi), c.step);
  }
}

class Graticule : public testing::Test {
 protected:
  Graticule() : canvas(200, 60), dc(canvas.dc()) {
    drawer = MVN::COMPtr<GraticuleDrawer>(new GraticuleDrawer(kGridColour, 0, 0x40000000));
    drawer->SetDataPane(&pane);
    const RECT rect = {0, 0, 200, 60};
    drawer->SetPaneRect(0, &rect);
    scale = MVN::COMPtr<ScriptedScale>(new ScriptedScale);
    Rescale();
    // Together with the spacing of 40 this puts ticks at columns 5, 45, 85, 125 and 165 of the 200
    // drawn.
    ticks.firstTickX = 5;
    ticks.minorSpacing = 40;
  }
  // Passes the scale to the drawer again. A test that changes the scripted rows, limits or answer
  // has to call this before the change shows in the drawer.
  void Rescale() {
    // Factor 1 and offset 0 make a value its own row, so tests can give limits directly as rows.
    const ZEF::DragScaleTransform transform = {1, 0};
    EXPECT_EQ(drawer->OnScaleChanged(1, &transform, static_cast<ZEF::IDragScaleDrawing*>(scale.get())), S_OK);
  }
  void Draw(LONGLONG offset, LONG block = 1) {
    // The strip covers 200 columns, 100 to 300, the width of the canvas. The offset is the block's
    // column at x 0.
    drawer->Draw(dc, 100, 300, ZEF::RecordOffset{offset, block}, 0, RECT{0, 0, 200, 60}, 0, &ticks, nullptr);
  }
  bool Ink(int x, int y) const { return canvas.At(x, y) == kGridColour; }

  // Declared before the drawer and so destroyed after it, as the drawer is given this object's
  // address.
  TraceTest::TestDataPane pane;
  GraphTest::Canvas canvas;
  // Built from the canvas, so it has to stay declared after it.
  OWL::TDC dc;
  MVN::COMPtr<GraticuleDrawer> drawer;
  MVN::COMPtr<ScriptedScale> scale;
  TimeTickRecord ticks;
};

TEST_F(Graticule, DotsRunAlongTheScalesRowsAndDownTheTimeTicks) {
  Draw(0);
  // Rows 10, 30, 50 dotted every 3 columns from the block's column 0.
  for (int y : {10, 30, 50}) {
    EXPECT_TRUE(Ink(0, y) && Ink(3, y) && Ink(6, y)) << y;
    EXPECT_FALSE(Ink(1, y) || Ink(2, y)) << y;
  }
  // Columns at the ticks 5, 45, 85, ... dotted every 3 rows.
  for (int x : {5, 45, 85, 125, 165}) {
    EXPECT_TRUE(Ink(x, 0) && Ink(x, 3) && Ink(x, 57)) << x;
    EXPECT_FALSE(Ink(x, 1)) << x;
  }
  // Column 25 lies between the ticks 5 and 45 and row 1 between the dotted rows.
  EXPECT_FALSE(Ink(25, 1));
  EXPECT_EQ(canvas.At(100, 20), kWhite);
}

TEST_F(Graticule, TheDotsStayWithTheDataWhenTheStripStartsLater) {
  Draw(0);
  const bool dotAtColumn3 = Ink(3, 10);
  const bool tickAtColumn45 = Ink(45, 3);
  GraphTest::Canvas later(200, 60);
  OWL::TDC laterDc(later.dc());
  // The same block drawn from its column 1: every dot one pixel to the left.
  drawer->Draw(laterDc, 101, 301, ZEF::RecordOffset{1, 1}, 0, RECT{0, 0, 200, 60}, 0, &ticks, nullptr);
  // If the first drawing had no dots there, the comparison with the second would prove nothing.
  EXPECT_TRUE(dotAtColumn3 && tickAtColumn45);
  // With block column 1 at x 0, the dot of column 3 falls on x 2 and the tick of column 45 on x
  // 44.
  EXPECT_EQ(later.At(2, 10), kGridColour);
  EXPECT_EQ(later.At(3, 10), kWhite);
  EXPECT_EQ(later.At(44, 3), kGridColour);
  EXPECT_EQ(later.At(45, 3), kWhite);
}

TEST_F(Graticule, ALaterBlockHasItsBarThreePixelsLeftOfItsFirstSampleAndLeavesTheBlockBefore) {
  // What the block before drew stays left of the block's first column.
  const RECT earlier = {0, 0, 10, 60};
  // Red occurs in neither the grid nor its background, so any painting over the earlier block is
  // noticed.
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  ::FillRect(canvas.dc(), &earlier, red);
  ::DeleteObject(red);
  Draw(-10);  // the strip starts 10 columns before the block
  EXPECT_EQ(canvas.At(9, 20), RGB(255, 0, 0)) << "the block before was painted over";
  EXPECT_EQ(canvas.At(1, 20), RGB(255, 0, 0));
  const COLORREF bar = RGB(0, 0, 128);
  // The block starts at x 10, so three pixels to the left is x 7; a bar that covers x 6 instead is
  // accepted too.
  EXPECT_TRUE(canvas.At(7, 30) == bar || canvas.At(6, 30) == bar) << std::hex << canvas.At(7, 30);
  EXPECT_NE(canvas.At(7, 0), bar);  // from row 2 to 2 rows above the bottom, round ends
  EXPECT_NE(canvas.At(7, 59), bar);
  // The grid starts with the block: its column 0 is x 10.
  EXPECT_EQ(canvas.At(10, 10), kGridColour);
  EXPECT_EQ(canvas.At(15, 3), kGridColour);  // the tick at 5
}

TEST(TimeLabelDrawer, ALaterBlocksBackgroundLeavesTheBlockBefore) {
  GraphTest::Canvas canvas(200, 30, RGB(255, 0, 0));
  OWL::TDC dc(canvas.dc());
  MVN::COMPtr<TimeLabelDrawer> labels(new TimeLabelDrawer(nullptr));
  const RECT rect = {0, 0, 200, 30};
  labels->SetPaneRect(0, &rect);
  // Offset -10 puts the block's first column at x 10, so x 9 must stay red and x 10 turn white. No
  // tick record is given, as only the background matters here.
  labels->Draw(dc, 100, 300, ZEF::RecordOffset{-10, 1}, 0, rect, 0, nullptr, nullptr);
  EXPECT_EQ(canvas.At(9, 15), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(10, 15), RGB(255, 255, 255));
}

TEST_F(Graticule, WithoutTicksOnlyTheLightBackgroundIsDrawn) {
  scale->countAnswer = E_FAIL;
  // Rescale still expects S_OK: a scale that cannot count its ticks is not an error of the
  // notification, but puts the drawer in the kNoTicks state.
  Rescale();
  EXPECT_EQ(drawer->State(), kNoTicks);
  Draw(0);
  const COLORREF light = ::GetSysColor(COLOR_3DLIGHT);
  EXPECT_EQ(canvas.Count(OWL::TRect(0, 0, 200, 60), light), 200 * 60);
}

TEST_F(Graticule, OnlyLimitsInsideThePaneAreShaded) {
  struct Case {
    const char* name;
    double top, bottom;
    bool topShown, bottomShown;
  };
  // Rows are the values here (transform {1, 0}); 60 rows.
  for (const Case& c : {Case{"inside", 40, 20, true, true}, Case{"at row 0 and the height", 60, 0, false, false},
                        Case{"not a number", NAN, 20, false, true}, Case{"infinite", INFINITY, -INFINITY, false, false}}) {
    SCOPED_TRACE(c.name);
    scale->limits = {c.top, c.bottom};
    Rescale();
    EXPECT_EQ(drawer->TopLimitVisible(), c.topShown);
    EXPECT_EQ(drawer->BottomLimitVisible(), c.bottomShown);
  }
  // The loop ends with infinite limits, so visible ones are set again before drawing.
  scale->limits = {40, 20};
  Rescale();
  Draw(0);
  // Values grow downwards with this transform, so the minimum 20 is the upper boundary and the
  // maximum 40 the lower one.
  EXPECT_EQ(canvas.At(100, 10), kOutsideLimitsColour);  // above the limit row 20
  EXPECT_EQ(canvas.At(100, 25), kWhite);
  EXPECT_EQ(canvas.At(100, 45), kOutsideLimitsColour);  // below row 40
}

TEST_F(Graticule, ATimeStepThatIsNotPositiveAndFiniteDrawsNoGrid) {
  // A step of 0 or -40 would never carry a tick to the strip's right edge. The whole canvas must
  // stay white, so the scale's rows are left out as well, not just the time columns.
  for (double step : {0.0, -40.0, std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(step);
    ticks.minorSpacing = step;
    Draw(0);
    EXPECT_EQ(canvas.Count(OWL::TRect(0, 0, 200, 60), kWhite), 200 * 60);
  }
}

TEST_F(Graticule, TheMetafileCloneDrawsLinesWithPensAndNoBlits) {
  MVN::COMPtr<IKymoRecordDrawer> copy;
  ASSERT_EQ(drawer->Clone(0x40000000, copy.Out()), S_OK);
  // The clone is of another class than the drawer it came from, and the cast gives access to its
  // DotBitmap.
  auto* clone = dynamic_cast<MetafileGraticuleDrawer*>(copy.get());
  ASSERT_NE(clone, nullptr);
  const ZEF::DragScaleTransform transform = {1, 0};
  clone->OnScaleChanged(1, &transform, static_cast<ZEF::IDragScaleDrawing*>(scale.get()));
  HDC metafile = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  {
    // The wrapper leaves scope before CloseEnhMetaFile, which ends the device context it wraps.
    OWL::TDC target(metafile);
    clone->Draw(target, 100, 300, ZEF::RecordOffset{0, 1}, 0, RECT{0, 0, 200, 60}, 0, &ticks, nullptr);
  }
  HENHMETAFILE picture = ::CloseEnhMetaFile(metafile);
  ASSERT_NE(picture, nullptr);
  struct Records {
    int lines = 0, gridBlits = 0;
  } records;
  ::EnumEnhMetaFile(
      nullptr, picture,
      [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) -> int {
        // The callback is passed as a plain function pointer and cannot capture, so the counters
        // travel through the LPARAM.
        auto* counted = reinterpret_cast<Records*>(data);
        if (record->iType == EMR_LINETO) ++counted->lines;
        // Background fills may be recorded as EMR_BITBLT too, so only those with the grid's raster
        // operation count.
        if (record->iType == EMR_BITBLT &&
            reinterpret_cast<const EMRBITBLT*>(record)->dwRop == kBlitBrushOnBlack)
          ++counted->gridBlits;
        // A nonzero answer keeps the enumeration going to the last record.
        return 1;
      },
      &records, nullptr);
  ::DeleteEnhMetaFile(picture);
  // Each row and each tick is a single line record, however many dots it would have on the screen.
  EXPECT_EQ(records.lines, 3 + 5);  // the three rows and the five time ticks
  EXPECT_EQ(records.gridBlits, 0);
  // The original has its dot bitmap although this test never draws with it, while the clone has
  // none even after drawing.
  EXPECT_EQ(drawer->DotBitmap() != nullptr, true);
  EXPECT_EQ(clone->DotBitmap(), nullptr);
}

TEST_F(Graticule, TheDrawerRegistersWithItsRecordAndIsAGridOfLayerZero) {
  MVN::COMPtr<TraceTest::FakeHostRecord> record(new TraceTest::FakeHostRecord);
  drawer->SetRecord(0, record->Unknown());
  EXPECT_EQ(record->calls, (std::vector<std::string>{"Register(0,0)", "Register(1,7)", "Register(2,7)"}));
  ULONG kind = 0;
  LONG left = -1, right = -1, order = 0;
  drawer->GetKind(0, &kind, &left, &right);
  drawer->GetOrder(&order);
  EXPECT_EQ(kind, kKindGrid);
  // Both start at -1, so the sum would be -2 if GetKind left them untouched.
  EXPECT_EQ(left + right, 0);
  EXPECT_EQ(ChildPaneBase::LayerOfOrder(order), 0);
  // The record is local to this test while the drawer belongs to the fixture, so the drawer is
  // told to let go of it first.
  drawer->SetRecord(0, nullptr);
}

// ---- Trace drawers.

// A point enumerator that gives per column its x and a row, with scripted progress.
class ScriptedEnumerator : public MVN::SimpleUnknownImp1<ZEF::ITracePointEnumerator> {
 public:
  HRESULT STDMETHODCALLTYPE GetPosition(LONGLONG* position) override {
    *position = column;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override {
    *skipped = shortSkip ? count / 2 : count;
    column += *skipped;
    skips.push_back(count);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Fill(LONG maxPoints, POINT* points, LONG columns, LONG x, LONG* written,
                                 LONG* consumed) override {
    fills.push_back(columns);
    *written = *consumed = 0;
    // Reports a full buffer but no consumed column, the answer that would keep a careless caller
    // looping for ever.
    if (stuck) {
      *written = maxPoints;
      for (LONG i = 0; i < maxPoints; ++i) points[i] = {x, 5};
      return S_OK;
    }
    // A column needs room for four points, so a buffer of 256 takes 64 columns. Its points span
    // rows 10 to 30, which is why the tests look for the trace at row 25.
    while (*consumed < columns && *written + 4 <= maxPoints) {
      const LONG cx = x + *consumed;
      points[(*written)++] = {cx, 10};
      points[(*written)++] = {cx, 20};
      points[(*written)++] = {cx, 20};
      points[(*written)++] = {cx, 30};
      ++*consumed;
    }
    column += *consumed;
    return S_OK;
  }
  LONGLONG column = 0;
  bool shortSkip = false;
  bool stuck = false;
  std::vector<LONG> fills, skips;
};

class TraceDrawer : public testing::Test {
 protected:
  TraceDrawer() : canvas(300, 40), dc(canvas.dc()) {
    record = MVN::COMPtr<TraceTest::FakeHostRecord>(new TraceTest::FakeHostRecord);
    enumerator = MVN::COMPtr<ScriptedEnumerator>(new ScriptedEnumerator);
    // The fixture's own pointer keeps the enumerator alive, so tests can read its lists after the
    // drawer has dropped it.
    record->enumerator = enumerator.get();
    trace = MVN::COMPtr<PolyLineTraceDrawer>(new PolyLineTraceDrawer(OWL::TColor(RGB(200, 0, 0)), 1, 0, kTraceOrder,
                                                                     0, 0x40000000, kIdentityOfChannel1,
                                                                     kIdentityOfChannel2));
    trace->SetRecord(0, record->Unknown());
    trace->SetDataPane(&pane);
  }
  // Here offset is the block's column at x, the place where the strip begins on the canvas.
  void Draw(LONGLONG first, LONGLONG end, LONGLONG offset, int x, ULONG flags) {
    trace->Draw(dc, first, end, ZEF::RecordOffset{offset, 1}, x, RECT{0, 0, 300, 40}, flags, nullptr, nullptr);
  }
  TraceTest::TestDataPane pane;
  GraphTest::Canvas canvas;
  OWL::TDC dc;
  MVN::COMPtr<TraceTest::FakeHostRecord> record;
  MVN::COMPtr<ScriptedEnumerator> enumerator;
  MVN::COMPtr<PolyLineTraceDrawer> trace;
};

TEST_F(TraceDrawer, MoreThan256PointsAreDrawnInBatches) {
  Draw(0, 100, 0, 0, kPaintOtherBlock);
  // Each fill asks for the columns still left: first 100, of which 64 are consumed, then 36.
  EXPECT_EQ(enumerator->fills, (std::vector<LONG>{100, 36}));  // 64 columns fill a batch
  EXPECT_EQ(canvas.At(10, 25), RGB(200, 0, 0));
  EXPECT_EQ(canvas.At(90, 25), RGB(200, 0, 0));
  EXPECT_EQ(canvas.At(110, 25), kWhite);
  EXPECT_FALSE(trace->HoldsEnumerator());  // another block's enumerator is not kept
}

TEST_F(TraceDrawer, OnlyTheBlockBeingRecordedKeepsItsEnumeratorAndContinuesIt) {
  record->blockLength = 0;  // the record's length: the recorded block starts at 0
  // Tells the trace which block is being recorded; the draws below pass the matching flag, without
  // which the enumerator is not kept.
  trace->OnBlockStarted(1, 1);
  Draw(0, 50, 0, 0, kPaintRecordingBlock);
  EXPECT_TRUE(trace->HoldsEnumerator());
  LONGLONG first = 0;
  trace->OnDataAppended(0, 0, &first);
  EXPECT_EQ(first, 50);  // the length plus the enumerator's position
  // The next strip continues where the last ended; one column before it, from x + 1.
  Draw(50, 80, 50, 50, kPaintRecordingBlock);
  // The enumerator stands at 80 and the strip starts at 79. Rather than going back, the drawer
  // leaves out that column and asks for the 10 columns from 80 to 90.
  Draw(79, 90, 79, 79, kPaintRecordingBlock);
  EXPECT_EQ(record->enumeratorsMade.size(), 1u);
  EXPECT_TRUE(enumerator->skips.empty());
  EXPECT_EQ(enumerator->fills.back(), 10);
  EXPECT_EQ(enumerator->column, 90);
  // Further back: a skip; one that falls short drops the enumerator for a fresh one.
  Draw(85, 95, 85, 85, kPaintRecordingBlock);
  // The enumerator stood at 90, so column 85 is 5 back; it then fills up to 95.
  EXPECT_EQ(enumerator->skips, (std::vector<LONG>{-5}));
  enumerator->shortSkip = true;
  // Going from 95 to 60 needs a skip of -35, but only -17 is made. The drawer cannot use that
  // position and asks the record for an enumerator at 60.
  Draw(60, 70, 60, 60, kPaintRecordingBlock);
  EXPECT_EQ(record->enumeratorsMade.size(), 2u);
  EXPECT_EQ(record->enumeratorsMade.back().offset, 60);
  // Another block's draw lets it go.
  Draw(0, 10, 0, 0, kPaintOtherBlock);
  EXPECT_FALSE(trace->HoldsEnumerator());
}

TEST_F(TraceDrawer, AFreshStripBeforeItsBlockStartsAtTheBlocksFirstColumn) {
  // Block column -20 lies at x 30, so the block begins at x 50 and only 80 of the 100 columns have
  // data to fetch.
  Draw(0, 100, -20, 30, kPaintOtherBlock);
  ASSERT_EQ(record->enumeratorsMade.size(), 1u);
  EXPECT_EQ(record->enumeratorsMade[0].offset, 0);
  EXPECT_EQ(enumerator->fills.front(), 80);
  EXPECT_EQ(canvas.At(49, 25), kWhite);  // clipped left of the block
  EXPECT_EQ(canvas.At(50, 25), RGB(200, 0, 0));
}

TEST_F(TraceDrawer, AFillWithoutProgressEndsTheBatches) {
  enumerator->stuck = true;
  Draw(0, 100, 0, 0, kPaintOtherBlock);
  // With no column consumed, the remaining count would never shrink, so one fill has to be the
  // last.
  EXPECT_EQ(enumerator->fills.size(), 1u);
}

TEST_F(TraceDrawer, TheNullTraceWalksTheDataDrawsNothingAndAnswersThreeColumnsEarlier) {
  MVN::COMPtr<NullTraceDrawer> null(new NullTraceDrawer(0, 0x40000000));
  null->SetRecord(0, record->Unknown());
  null->SetDataPane(&pane);
  null->Draw(dc, 0, 100, ZEF::RecordOffset{0, 1}, 0, RECT{0, 0, 300, 40}, kPaintRecordingBlock, nullptr, nullptr);
  // The null trace goes through the same batches as a visible one, which moves the enumerator on
  // to column 100.
  EXPECT_EQ(enumerator->fills, (std::vector<LONG>{100, 36}));
  EXPECT_EQ(canvas.Count(OWL::TRect(0, 0, 300, 40), kWhite), 300 * 40);
  LONGLONG first = 0;
  null->OnDataAppended(0, 0, &first);
  // The enumerator's position of 100, less the three columns, with a record length of 0 from the
  // fake.
  EXPECT_EQ(first, 100 - 3);
  ULONG kind = 0;
  LONG left = -1, right = -1;
  null->GetKind(0, &kind, &left, &right);
  EXPECT_EQ(kind, kKindTrace | kKindNeedsDamage);
  EXPECT_EQ(left, 0);
}

// A record whose points come from a point source: the fake record's roles plus the range of
// positions with data and the block's timing.
class PointSourceRecord : public ZEF::ITracePointSource {
 public:
  explicit PointSourceRecord(TraceTest::FakeHostRecord* record) : record_(record) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // Only the point source and IUnknown are answered here; requests for other interfaces go to
    // the fake record, which fills the remaining roles.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITracePointSource)) {
      *out = this;
      return S_OK;
    }
    return record_->QueryInterface(iid, out);
  }
  // The object lives on the test's stack, so references are not counted and Release never deletes
  // it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetPointCount(LONG, LONGLONG* count) override {
    *count = 1000;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTiming(LONG, double* start, double* interval) override {
    *start = startTime;
    *interval = 0.01;
    return S_OK;
  }
  // The first position with data lies gap columns after the one asked for, and may be a fraction.
  // S_FALSE means that the range holds none.
  HRESULT STDMETHODCALLTYPE GetRange(ULONG, LONG, LONGLONG first, LONGLONG, double* rangeFirst,
                                     double* rangeEnd) override {
    *rangeFirst = static_cast<double>(first) + gap;
    *rangeEnd = 1000;
    return hasData ? S_OK : S_FALSE;
  }
  double startTime = 0;
  double gap = 0;
  bool hasData = true;

 private:
  TraceTest::FakeHostRecord* record_;
};

TEST_F(TraceDrawer, WithAPointSourceTheTraceStartsAtTheFirstPositionWithData) {
  struct Case {
    const char* name;
    double gap;
    bool hasData;
    double startTime;
    int firstColumn;  // -1: nothing drawn
  };
  const Case cases[] = {
      {"data from the strip's start", 0, true, 0, 0},
      {"data from 4.5 columns in", 4.5, true, 0, 5},
      {"no data in the strip", 0, false, 0, -1},
      {"a block without a start time", 0, true, std::nan(""), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::PatBlt(canvas.dc(), 0, 0, 300, 40, WHITENESS);
    PointSourceRecord points(record.get());
    points.gap = c.gap;
    points.hasData = c.hasData;
    points.startTime = c.startTime;
    // All cases share one enumerator, so the position and skips of the case before are cleared.
    enumerator->column = 0;
    enumerator->skips.clear();
    trace->SetRecord(0, &points);
    Draw(0, 100, 0, 0, kPaintOtherBlock);
    const int drawn = canvas.Count(OWL::TRect(0, 0, 300, 40), RGB(200, 0, 0));
    if (c.firstColumn < 0) {
      EXPECT_EQ(drawn, 0);
      continue;
    }
    EXPECT_GT(drawn, 0);
    if (c.firstColumn > 0) {
      // The drawer reaches the first column with data by a single skip, leaving the columns before
      // it white.
      EXPECT_EQ(enumerator->skips, (std::vector<LONG>{c.firstColumn}));
      EXPECT_EQ(canvas.At(c.firstColumn - 1, 25), kWhite);
    }
    EXPECT_EQ(canvas.At(c.firstColumn, 25), RGB(200, 0, 0));
    EXPECT_EQ(canvas.At(99, 25), RGB(200, 0, 0));
    EXPECT_EQ(canvas.At(100, 25), kWhite);
  }
  trace->SetRecord(0, nullptr);
}

TEST(TraceColours, ADrawerWithoutAColourTakesItsChannelsPaletteColour) {
  // Fills the palettes that PaletteColour reads, so it has to run before the first look-up.
  FillColorPalettes(false, 32);
  // The full palette: channel c takes colour order[c mod 18] of its 37.
  EXPECT_EQ(PaletteColour(0), COLORREF(0x0000D5));
  EXPECT_EQ(PaletteColour(1), COLORREF(0xFF4000));
  // 19 mod 18 is 1, so channel 19 shares the colour of channel 1.
  EXPECT_EQ(PaletteColour(19), PaletteColour(1));
  MVN::COMPtr<PolyLineTraceDrawer> own(
      new PolyLineTraceDrawer(std::nullopt, 1, 0, kTraceOrder, 1, 0x40000000, kIdentityOfChannel1, kIdentityOfChannel2));
  // The channel is the argument after the order, here 1; no colour is given, so the palette
  // decides.
  EXPECT_EQ(own->Colour(), PaletteColour(1));
  MVN::COMPtr<IgnoreUnitsPolyLineTraceDrawer> black(
      new IgnoreUnitsPolyLineTraceDrawer(1, OWL::TColor::Black, 1, 0x40000000, 0x80000000, 0xC0000000));
  EXPECT_EQ(black->Colour(), RGB(0, 0, 0));
  LONG order = 0;
  black->GetOrder(&order);
  EXPECT_EQ(order, 0x201);
}

// The trace of a sine over the host's recording and its enumerator.
TEST(TraceOverTheHost, TheSineIsDrawnInThePaletteColourAtItsRows) {
  // 20 samples a column of a 2 s period at 1 kHz: 100 columns a period.
  constexpr double kPi = 3.14159265358979323846;
  PaneTest::OpenedRecording opened(
      PaneTest::RecordsOf({4000}, 1000, [&](int, int i) { return std::sin(2 * kPi * i / 2000.0); }));
  auto source = MVN::COMPtr<ZEF::ITraceRecordSource>::Query(opened.Source());
  MVN::COMPtr<ZEF::IRecordDataPixMap> map;
  ASSERT_EQ(source->GetRecordMap(map.Out()), S_OK);
  // At 20 samples a column the 4000 samples give 200 columns, exactly the width of the canvas.
  map->SetRatio(20, 1);
  MVN::COMPtr<PolyLineTraceDrawer> trace(
      new PolyLineTraceDrawer(std::nullopt, 1, 0, kTraceOrder, 0, 0x40000000, kIdentityOfChannel1, kIdentityOfChannel2));
  TraceTest::TestDataPane pane;
  trace->SetDataPane(&pane);
  trace->SetRecord(0, map.get());
  // Values -1 .. 1 on rows 50 .. 10.
  const ZEF::DragScaleTransform transform = {-20, -1.5};
  trace->OnScaleChanged(1, &transform, nullptr);
  GraphTest::Canvas canvas(200, 60);
  OWL::TDC dc(canvas.dc());
  trace->Draw(dc, 0, 200, ZEF::RecordOffset{0, 0}, 0, RECT{0, 0, 200, 60}, kPaintOtherBlock, nullptr, nullptr);
  const COLORREF colour = PaletteColour(0);
  for (int x : {3, 25, 40, 60, 75, 110, 190}) {
    SCOPED_TRACE(x);
    const double v = std::sin(2 * kPi * (20.0 * x + 10) / 2000.0);  // the column's middle sample
    // Adding 0.5 before floor rounds to the nearest row. At x 25 the middle sample is 510, the
    // sine there is nearly 1 and the row is 10.
    const int row = static_cast<int>(std::floor((v - 1.5) * -20 + 0.5));
    bool found = false;
    // A column stands for 20 samples and the row comes from one of them, so a neighbouring row is
    // accepted.
    for (int y = row - 1; y <= row + 1; ++y) found = found || canvas.At(x, y) == colour;
    EXPECT_TRUE(found) << "row " << row;
    // Rows 5 and 55 lie outside the sine's range of 10 to 50. The one farther from the expected
    // row is checked, so a column painted from top to bottom fails.
    EXPECT_NE(canvas.At(x, row > 30 ? 5 : 55), colour);
  }
}

}  // namespace
