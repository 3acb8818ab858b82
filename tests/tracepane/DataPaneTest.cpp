// The data pane without a window: layout, coordinates, scrolling and the scroll bar, the
// record source and its map, the channel scaling, state, the drawers' view of the pane, block-
// by-block painting and live data, over the host's real record source and map of recordings
// opened as the host program opens a file. The window services are recorders.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "foundation/StorageStream.h"
#include "foundation/XMVN.h"
#include "hostbinding/framework/ComPtr.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SlotOf.h"
#include "tests/support/TestOnlineSink.h"
#include "tests/support/TestStreams.h"
#include "tests/support/TestSupport.h"
#include "tests/tracepane/PaneTestSupport.h"
#include "tests/tracepane/TraceTestSupport.h"
#include "platform/zef/recording/RecordingReader.h"
#include "tracepane/GraticuleDrawer.h"
#include "tracepane/MessageCodes.h"
#include "tracepane/TraceDrawers.h"

namespace {

using namespace KymoDraw;
using PaneTest::Attached;
using PaneTest::OpenedRecording;
using PaneTest::RecordingObject;
using PaneTest::TestPane;
using TraceTest::RecordingDrawer;

// 1 kHz ramps: sample i of record r is 1000 r + i.
ZefStandIn::Rec::RecordingData Ramps(const std::vector<int>& lengths) {
  // With more than 1000 samples in a record the values of neighbouring records overlap: sample
  // 1000 of record 0 and sample 0 of record 1 are both 1000. A value tells samples apart only
  // within one record.
  return PaneTest::RecordsOf(lengths, 1000, [](int r, int i) { return 1000.0 * r + i; });
}

// A pane of 300 x 100 pixels over a recording at 10 samples per column.
struct PaneOver {
  explicit PaneOver(const std::vector<int>& lengths) : opened(Ramps(lengths)), pane(opened.Source()) {
    // Two pixels on each side are kept free, so a client width of 300 leaves a data width of 296,
    // from x = 2 up to x = 298. The positions and right edges expected in the tests below are
    // counted with that 296.
    pane.SetClientSize(SIZE{300, 100});
  }
  // Must stay declared before the pane. Members are initialised in declaration order and the
  // pane's constructor takes opened.Source(); destruction runs in reverse, so the pane lets go
  // while the recording still exists.
  OpenedRecording opened;
  TestPane pane;
};

// ---- The interface.

TEST(DataPane, TheOnlineSinkComesFirstThenThePanesOperationsInTheirOrder) {
  // The three methods of IUnknown take slots 0 to 2, so the sink's first method of its own is at
  // 3. A virtual method added, removed or moved in the interface shifts the ones behind it, and
  // these numbers then fail.
  EXPECT_SLOT(DataPane::CheckBeforeStart, 3);
  EXPECT_SLOT(DataPane::BlockStarted, 5);
  EXPECT_SLOT(DataPane::Slot14, 14);
  EXPECT_SLOT(DataPane::AttachWindow, 15);
  EXPECT_SLOT(DataPane::SetDocument, 24);
  // The cast spells out the signature to choose one overload of InvalidateRect; the bare member
  // name would not say which one is meant.
  EXPECT_EQ(SlotOf(static_cast<void (DataPane::*)(const RECT&, bool)>(&DataPane::InvalidateRect)), 29);
  EXPECT_SLOT(DataPane::Paint, 33);
  EXPECT_SLOT(DataPane::SetLiveMarker, 49);
  EXPECT_SLOT(DataPane::Invalidate, 50);
  EXPECT_SLOT(DataPane::ScrollWindow, 51);
  EXPECT_SLOT(DataPane::GetScale, 52);
  EXPECT_SLOT(DataPane::SetBackgroundColour, 62);
  EXPECT_SLOT(DataPane::CreateScrollBar, 63);
  EXPECT_SLOT(DataPane::UpdateWindow, 66);
  EXPECT_SLOT(DataPane::RelayObjectEventA, 67);
  EXPECT_SLOT(DataPane::DrawData, 73);
}

TEST(DataPane, TheHostSeesOneUncountedObjectWithFourInterfaces) {
  TestPane pane;
  // Both calls answer 1 because the pane keeps no count. It lives on the stack here and ends with
  // its scope, which is also why the interfaces queried below are not released.
  EXPECT_EQ(pane.AddRef(), 1u);
  EXPECT_EQ(pane.Release(), 1u);
  for (const IID& iid : {IID_IUnknown, __uuidof(ZEF::IOnlineDataSink), __uuidof(ZEF::ICommentsObserver),
                         __uuidof(ZEF::ISubject), __uuidof(IDrawerDataPane)}) {
    void* out = nullptr;
    EXPECT_EQ(pane.QueryInterface(iid, &out), S_OK);
    EXPECT_NE(out, nullptr);
  }
  // Set to a non-null pointer beforehand, so that the null check below proves that a refused
  // interface clears the out parameter.
  void* out = &pane;
  EXPECT_EQ(pane.QueryInterface(__uuidof(ZEF::IRecordDataPixMap), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

// ---- Layout and coordinates.

TEST(DataPane, ThePaneRowsTruncateTopsRoundBottomsAndEndAboveTheTimeScale) {
  struct Case {
    const char* name;
    int height, count, timeScale;
    std::vector<std::pair<int, int>> panes;
    int timeScaleTop;
  };
  // The time scale's strip with its gap above and below: its height + 4.
  for (const Case& c : {Case{"one pane", 100, 1, 20, {{2, 74}}, 78},
                        Case{"three panes", 100, 3, 20, {{2, 23}, {27, 48}, {52, 74}}, 77},
                        Case{"a half share", 101, 2, 24, {{2, 35}, {38, 71}}, 74}}) {
    SCOPED_TRACE(c.name);
    // With one pane and a scale of 20 the strip ends at 100 - 24 - 2 = 74 and the time scale
    // starts four pixels lower, at 78. In the other two cases that last gap comes out one pixel
    // narrower, from 74 to 77 and from 71 to 74.
    const PaneRows rows = PaneLayout(c.height, c.count, c.timeScale + 4, 2);
    EXPECT_EQ(rows.panes, c.panes);
    EXPECT_EQ(rows.timeScaleTop, c.timeScaleTop);
  }
}

TEST(DataPane, TheStripsAreLaidOutInTheClientAreaWithTheTimeScaleBelow) {
  PaneOver over({1000});
  TestPane& pane = over.pane;
  const Attached attached(pane);
  pane.SetClientSize(SIZE{300, 100});
  // The label height is asked of the scale and not written as a number, so the expectations below
  // follow whatever height it answers.
  const int timeScale = pane.Scale()->LabelHeight();
  ASSERT_EQ(pane.PaneCount(), 1u);
  EXPECT_EQ(pane.Pane(0)->Rect().left, 2);
  EXPECT_EQ(pane.Pane(0)->Rect().top, 2);
  EXPECT_EQ(pane.Pane(0)->Rect().right, 298);
  EXPECT_EQ(pane.Pane(0)->Rect().bottom, 100 - (timeScale + 4) - 2);
  // This comes to 98 - timeScale, four pixels below the strip's bottom at 94 - timeScale. With the
  // scale's own bottom at 98 it is exactly one label height tall.
  EXPECT_EQ(pane.Scale()->Rect().top, 2 + (100 - 4 - timeScale - 4) + 4);
  EXPECT_EQ(pane.Scale()->Rect().bottom, 98);
  // The scroll bar right below the window, the zoom control to its right.
  ASSERT_TRUE(pane.scrollBar && pane.zoomControl);
  // Each control's list of moves can hold earlier layouts too; the last entry is the placement in
  // force.
  const RECT bar = pane.scrollBar->moves.back(), zoom = pane.zoomControl->moves.back();
  EXPECT_EQ(bar.left, 2);
  EXPECT_EQ(bar.top, 101);
  // The two controls share the data width of 296: the zoom control takes 60 of it, so the bar runs
  // from 2 to 238 and the zoom control from 238 to 298.
  EXPECT_EQ(bar.right, 296 - 60 + 2);
  EXPECT_EQ(zoom.left, bar.right);
  EXPECT_EQ(zoom.right, bar.right + 60);
  EXPECT_EQ(zoom.bottom - zoom.top, 16);
}

TEST(DataPane, AWindowXAndAMapPixelConvertBothWays) {
  PaneOver over({100000});
  // The position is the map column at the left edge of the data area. Column 5000 therefore lies
  // at x = 2, and the right edge becomes 5000 + 296 = 5296.
  over.pane.ScrollToPosition(5000);
  EXPECT_EQ(over.pane.PixelOfX(2), 5000);
  EXPECT_EQ(over.pane.PixelOfX(298), 5296);  // the right edge
  // Neither conversion clamps. Column 0 lies left of the window and column 1000000 far beyond the
  // 10000 columns of data, yet both come back unchanged.
  for (LONGLONG p : {LONGLONG(0), LONGLONG(5000), LONGLONG(5123), LONGLONG(1000000)})
    EXPECT_EQ(over.pane.PixelOfX(static_cast<int>(over.pane.XOfPixel(p))), p) << p;
}

TEST(DataPane, DataShorterThanTheViewEndAtTheDataAreasRightEdge) {
  PaneOver over({1000});  // 100 columns at 10/1 in a data width of 296
  // Position 0 would put the right edge at 296, but there are only 100 columns, so the edge is
  // held at 100. The view is anchored on the right: column 0 appears at x = 198 and the space to
  // its left stays empty.
  over.pane.ScrollToPosition(0);
  EXPECT_EQ(over.pane.rightEdge, 100);
  EXPECT_EQ(over.pane.XOfPixel(100), 298);  // the data end at the data area's right edge
  // Written directly to bring about an edge past the data; ClampPosition has to pull it back to
  // the data's end.
  over.pane.rightEdge = 5000;
  over.pane.ClampPosition();
  EXPECT_EQ(over.pane.rightEdge, 100);
}

// ---- The scroll bar.

TEST(DataPane, ScrollPositionsStayBelowTwoToTheThirtyFirst) {
  struct Case {
    LONGLONG total;
    LONG unit, page, line;
  };
  for (const Case& c : {Case{1000, 1, 185, 11}, Case{(1LL << 31) - 1, 2, 92, 5}, Case{1LL << 40, 513, 1, 1}}) {
    SCOPED_TRACE(c.total);
    // The right edge passed is the total, so the view stands at the end of the data. The unit is
    // the number of columns per scroll position: a total of 2^40 needs 513, since 512 would give a
    // maximum of exactly 2^31, one more than a signed 32-bit position can hold.
    const ScrollArithmetic a = ScrollBarArithmetic(c.total, 296, c.total);
    EXPECT_EQ(a.unit, c.unit);
    EXPECT_EQ(a.page, c.page);
    EXPECT_EQ(a.line, c.line);
    EXPECT_EQ(a.maximum, c.total / c.unit);
    // For the largest total the view of 296 columns is less than one unit of 513, so this is 0.
    // The page and line steps are still 1 there, so a scroll request keeps moving the view.
    EXPECT_EQ(a.pagePositions, 296 / c.unit);
    EXPECT_EQ(a.position, (c.total - 296) / c.unit);
    EXPECT_LT(static_cast<LONGLONG>(a.maximum), 1LL << 31);
  }
}

TEST(DataPane, TheScrollBarFollowsThePositionAndMovesIt) {
  PaneOver over({100000});  // 10000 columns
  TestPane& pane = over.pane;
  const Attached attached(pane);
  pane.SetClientSize(SIZE{300, 100});
  pane.ScrollToPosition(1000);
  PaneTest::RecordingScrollBar& bar = *pane.scrollBar;
  EXPECT_TRUE(bar.enabled);
  // SIF_DISABLENOSCROLL makes Windows disable a bar that has nothing to scroll instead of hiding
  // it, so the layout below the window does not change with the length of the data.
  EXPECT_EQ(bar.masks.back(), UINT(SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL));
  EXPECT_EQ(bar.info.nMax, 10000);
  EXPECT_EQ(bar.info.nPage, 296u);
  EXPECT_EQ(bar.info.nPos, 1000);
  // Earlier scrolling is dropped, so the entry read below can only come from the page request.
  pane.scrolls.clear();
  pane.ScrollRequest(SB_PAGERIGHT);
  // A page step for a view of 296 columns is 185, less than the full view, so some of the old
  // picture stays visible. The left edge goes from 1000 to 1185 and the right edge to 1481.
  EXPECT_EQ(pane.rightEdge, 1000 + 185 + 296);
  EXPECT_EQ(bar.info.nPos, 1185);
  ASSERT_FALSE(pane.scrolls.empty());
  EXPECT_EQ(pane.scrolls.back().dx, -185);  // the picture moves left
  // The far end is reached when the right edge meets the end of the data at 10000; the left edge
  // is then 9704. The line step that follows takes 11 columns off.
  pane.ScrollRequest(SB_RIGHT);
  EXPECT_EQ(pane.rightEdge, 10000);
  pane.ScrollRequest(SB_LINELEFT);
  EXPECT_EQ(pane.rightEdge, 10000 - 11);
  EXPECT_EQ(pane.scrolling, 0);
  // Data shorter than the view: the bar is disabled.
  pane.SetClientSize(SIZE{12000, 100});
  // A client width of 12000 gives a data width of 11996, more than the 10000 columns of data, so
  // no scroll position is left.
  pane.UpdateScrollBar();
  EXPECT_FALSE(bar.enabled);
}

TEST(DataPane, EnsureVisibleCentresASampleOutsideTheView) {
  PaneOver over({100000});
  over.pane.ScrollToPosition(0);
  over.pane.EnsureVisible(50000, 0);
  // Sample 50000 is column 5000 at 10 samples per column. Half the view, 148 columns, goes to each
  // side of it, which puts the right edge at 5148 and the left edge at 4852.
  EXPECT_EQ(over.pane.rightEdge - 296 / 2, 5000);
  const LONGLONG kept = over.pane.rightEdge;
  // Sample 49000 is column 4900, inside the view of 4852 to 5148. It is not centred again, so
  // repeated calls for visible samples do not make the picture jump.
  over.pane.EnsureVisible(49000, 0);  // already in view: nothing moves
  EXPECT_EQ(over.pane.rightEdge, kept);
}

// ---- The record source.

TEST(DataPane, ARebindKeepsTheMapAndThePositionRepaintsNothingAndHearsTheNewSource) {
  PaneOver over({100000});
  OpenedRecording other(Ramps({500}));
  over.pane.ScrollToPosition(2000);
  ZEF::IRecordDataPixMap* map = over.pane.RecordMap();
  const LONGLONG edge = over.pane.rightEdge;
  // The count is taken after the scrolling above, which may invalidate on its own; only the
  // rebind's effect is compared.
  const size_t invalidated = over.pane.invalidatedRects.size();
  EXPECT_EQ(over.opened.chain.Site().ObserverCount(), 1u);
  over.pane.SetDocument(kDocumentRebind, other.Source(), nullptr);
  EXPECT_EQ(over.pane.RecordMap(), map);
  // The edge of 2296 is kept although the new source has only 50 columns. A rebind does not clamp
  // the view to the new data.
  EXPECT_EQ(over.pane.rightEdge, edge);
  EXPECT_EQ(over.pane.invalidatedRects.size(), invalidated);
  // The pane has to leave the old source as well as join the new one. If it stayed registered,
  // events of the old recording would go on reaching a pane that shows another.
  EXPECT_EQ(over.opened.chain.Site().ObserverCount(), 0u);
  EXPECT_EQ(other.chain.Site().ObserverCount(), 1u);
  // The map shows the new source now.
  LONGLONG end = 0;
  map->GetTotalLength(&end);
  EXPECT_EQ(end, 50);
  // A null source gives up both the registration and the map. It matters here because other is
  // declared after over and is therefore destroyed before the pane is.
  over.pane.SetDocument(0, nullptr, nullptr);
  EXPECT_EQ(other.chain.Site().ObserverCount(), 0u);
  EXPECT_EQ(over.pane.RecordMap(), nullptr);
}

TEST(DataPane, ANewDocumentGivesTheMapTheScaleAndTheDrawersTheMap) {
  OpenedRecording opened(Ramps({1000}));
  TestPane pane;
  const Attached attached(pane);
  MVN::COMPtr<RecordingDrawer> drawer(new RecordingDrawer(600));
  // Added while the pane has no source, so the drawer has no map yet. SetDocument has to hand it
  // the map later, without the drawer being added again.
  EXPECT_EQ(pane.AddChannelDrawer(drawer.get()), S_OK);
  EXPECT_EQ(drawer->Record(), nullptr);
  const LONGLONG edge = 40;
  pane.SetDocument(0, opened.Source(), &edge);
  EXPECT_EQ(drawer->Record(), pane.RecordMap());  // the drawers kept, given the map
  EXPECT_EQ(pane.Pane(0)->DrawerCount(), 1u);
  ZEF::PixMapRatio ratio = {};
  pane.RecordMap()->GetRatio(&ratio);
  // No scale is set in this test, so 10 samples per column is the one the pane starts with.
  // SetDocument passes it on to the new map, and map and pane have to agree.
  EXPECT_EQ(ratio.numerator, 10);
  EXPECT_EQ(ratio.denominator, 1);
  EXPECT_EQ(pane.GetScale(), Rational(10, 1));
}

TEST(DataPane, AChannelDrawerNeedsAChannelPane) {
  TestPane pane;
  MVN::COMPtr<RecordingDrawer> drawer(new RecordingDrawer(600));
  // This pane is not attached and has no channel pane. Both calls report that as a failure, with
  // different codes, instead of keeping the drawer or the range for later.
  EXPECT_EQ(pane.AddChannelDrawer(drawer.get()), E_INVALIDARG);
  EXPECT_EQ(pane.SetChannelRange(0, 1), E_FAIL);
}

// ---- Channel scaling.

class FixedSettings : public MVN::SimpleUnknownImp1<ZEF::ITraceChannelSettings> {
 public:
  HRESULT STDMETHODCALLTYPE GetScaling(ULONG flags, LONG, LONG, double* scale, double* offset) override {
    // Kept so that a test can check which flags the pane asks with. The answer is returned after
    // both values are written, so a failing answer still fills them and the caller must go by the
    // result code.
    askedFlags = flags;
    *scale = scaleAnswer;
    *offset = offsetAnswer;
    return answer;
  }
  double scaleAnswer = 0.01, offsetAnswer = 0;
  HRESULT answer = S_OK;
  ULONG askedFlags = 0;
};

TEST(DataPane, ChannelScalingSetsTheFullRangeAndOnceTheVisibleIntervalInPrefixedUnits) {
  struct Case {
    int prefix;
    double factor;
  };
  // Among these prefixes only 7 changes the unit, by a factor of 1000. The values 0, 1 and 8 leave
  // it alone.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{7, 1000}, Case{8, 1}}) {
    SCOPED_TRACE(c.prefix);
    TestPane pane;
    const Attached attached(pane);
    ChannelPane& channel = *pane.Pane(0);
    ASSERT_NE(channel.Window(1), nullptr);
    channel.SetUnitPrefix(c.prefix);
    MVN::COMPtr<FixedSettings> settings(new FixedSettings);
    EXPECT_TRUE(pane.ApplyChannelScaling(settings.get(), kNoRecordPair, 0));
    EXPECT_EQ(settings->askedFlags, 0x40000000u | 0x2000);
    auto drawing = MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(channel.Control(1));
    double max = 0, min = 0;
    drawing->GetLimits(&max, &min);
    // The limits are 32000 times the scale on either side of the offset: 0.01 gives 320 and the
    // later 0.02 gives 640. With prefix 7 the 320 becomes 320000.
    EXPECT_DOUBLE_EQ(max, 320 * c.factor);
    EXPECT_DOUBLE_EQ(min, -320 * c.factor);
    ZEF::DragScaleInterval visible = {};
    channel.Control(1)->GetVisibleInterval(&visible);
    EXPECT_DOUBLE_EQ(visible.max, 320 * c.factor);
    // The first scaling has used up this flag. It is what separates the first call, which also
    // sets the visible interval, from the later ones, which only move the limits.
    EXPECT_FALSE(channel.leftRangePending);
    // Later scalings leave the user's interval alone.
    settings->scaleAnswer = 0.02;
    EXPECT_TRUE(pane.ApplyChannelScaling(settings.get(), kNoRecordPair, 0));
    drawing->GetLimits(&max, &min);
    EXPECT_DOUBLE_EQ(max, 640 * c.factor);
    channel.Control(1)->GetVisibleInterval(&visible);
    EXPECT_DOUBLE_EQ(visible.max, 320 * c.factor);
    // Equal bounds change nothing; a failure stops the scaling.
    settings->scaleAnswer = 0;
    // A scale of 0 makes both bounds equal, an empty range. It still counts as success, so the
    // return value does not tell whether the limits changed; only a failing settings object makes
    // it false.
    EXPECT_TRUE(pane.ApplyChannelScaling(settings.get(), kNoRecordPair, 0));
    settings->answer = E_FAIL;
    EXPECT_FALSE(pane.ApplyChannelScaling(settings.get(), kNoRecordPair, 0));
  }
}

// ---- State.

TEST(DataPane, StateRoundTripsThroughAComStreamAndANewerVersionIsRefused) {
  std::vector<std::string> heard;
  TestPane pane;
  const Attached attached(pane);
  MVN::COMPtr<RecordingObject> object(new RecordingObject("object", heard));
  object->state = 77;
  pane.AddObject(object.get(), 0);
  IStream* stream = TestStreams::MemoryStream();
  {
    // The inner block ends the buffer and the output stream before the storage stream is read and
    // released, as both of them work on top of it.
    MVN::StorageOutStreamBuf buffer;
    buffer.Attach(stream);
    MVN::BinOStream out(&buffer);
    pane.SaveState(out);
    // Pushes out what the buffer still holds; the bytes are read from the storage stream below,
    // not from the buffer.
    out.Flush();
  }
  const std::vector<std::uint8_t> bytes = TestStreams::Contents(stream);
  stream->Release();
  // Versions 2 and 2, the object's word, the channel pane's version 3.
  const std::vector<std::uint8_t> expected = {2, 0, 0, 0, 2, 0, 0, 0, 77, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
  // Loads the pane from the given bytes and returns how many were consumed, which shows how far
  // LoadState read.
  auto load = [&](std::vector<std::uint8_t> data) {
    IStream* input = TestStreams::MemoryStream(data);
    MVN::StorageInStreamBuf buffer;
    buffer.Attach(input);
    MVN::BinIStream in(&buffer);
    long position = 0;
    try {
      pane.LoadState(in);
    } catch (...) {
      // The stream must be released on this way out too. The exception is then passed on
      // unchanged, so the caller can check its code.
      in.GetPosition(&position);
      input->Release();
      throw;
    }
    in.GetPosition(&position);
    input->Release();
    return position;
  };
  // Cleared first, so the 77 expected below can only have come out of the stream. The four 32-bit
  // words written make up the 16 bytes consumed.
  object->state = 0;
  EXPECT_EQ(load(bytes), 16);
  EXPECT_EQ(object->state, 77);
  // Loading ends after the version word. The four bytes of 9 stay unread and the object is not
  // asked to load, which the count of one at the end of the test relies on.
  EXPECT_EQ(load({1, 0, 0, 0, 9, 9, 9, 9}), 4);  // an older version carries nothing more
  try {
    load({3, 0, 0, 0, 2, 0, 0, 0});
    FAIL() << "version 3 read";
  } catch (const XMVN& error) {
    EXPECT_EQ(static_cast<ULONG>(error.Code()), 0xA0048205u);
  }
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "object load"), 1);  // not after version 3
}

// ---- The drawers' view of the pane, events and objects.

TEST(DataPane, TheDrawersSeeTheDataAreaTheBackgroundAndTheIdleState) {
  PaneOver over({1000});
  TestPane& pane = over.pane;
  const Attached attached(pane);
  pane.SetClientSize(SIZE{300, 100});
  RECT area = {};
  EXPECT_EQ(pane.GetDrawArea(0, &area), S_OK);
  EXPECT_EQ(area.left, 2);
  EXPECT_EQ(area.right, 298);
  EXPECT_EQ(area.bottom, 100);
  // The same call with this selector gives the area of the channel pane's strip, while 0 gave one
  // reaching down to the client area's bottom at 100.
  EXPECT_EQ(pane.GetDrawArea(LONG(0x80000000), &area), S_OK);
  EXPECT_EQ(area.bottom, pane.Pane(0)->Rect().bottom);
  pane.SetClientSize(SIZE{300, 14 + pane.TimeScaleHeight()});  // a pane 10 pixels tall
  EXPECT_EQ(pane.GetDrawArea(-1, &area), E_FAIL);
  double x = 0, y = 0;
  pane.GetPixelsPerMillimetreX(&x);
  EXPECT_EQ(x, 3.7795276158179276);
  pane.GetPrintScale(&x, &y);
  EXPECT_EQ(y, 1.0);
  VARIANT_BOOL idle = 0;
  EXPECT_EQ(pane.IsIdle(&idle), S_FALSE);
  pane.SetSampling(true);
  EXPECT_EQ(pane.IsIdleForDrawing(&idle), S_OK);
  pane.SetSampling(false);
  pane.SetBackgroundColour(RGB(0, 0, 0));
  COLORREF colour = 0;
  // Black asked for on a black background comes back as white, so what a drawer paints with the
  // answer stays visible.
  pane.GetContrastColour(RGB(0, 0, 0), &colour);
  EXPECT_EQ(colour, RGB(255, 255, 255));
  // The layer number sits above the low byte: 0x701 names layer 7 and 0x800 further down names
  // layer 8.
  pane.SetLayerArea(0, 0x701, &area);
  ASSERT_TRUE(pane.Pane(0)->Layer(7).translucentArea);
  EXPECT_EQ(pane.Pane(0)->Layer(7).translucentArea->bottom, area.bottom);
  pane.SetLayerAlpha(0, 0x800, 10);  // no layer 8: nothing
  pane.SetLayerAlpha(0, 0x701, 10);
  EXPECT_EQ(pane.Pane(0)->Layer(7).alpha, 10);
}

// An observer of the framework's subjects that keeps the channel events it hears.
class ChannelEvents : public MVN::SimpleUnknownImp1<ZEF::IObserver> {
 public:
  HRESULT STDMETHODCALLTYPE AttachToSubject(ZEF::ISubject*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Notify(IUnknown*, ULONG id, LONG, const void* parameters) override {
    // The parameters are untyped and mean a ChannelEventNotice only under this id, so the id is
    // checked before the cast. The notice is copied, so it can be read after the call has
    // returned.
    if (id == ChannelEventId::Id()) heard.push_back(*static_cast<const ChannelEventNotice*>(parameters));
    return S_OK;
  }
  std::vector<ChannelEventNotice> heard;
};

TEST(DataPane, AChannelEventGoesToTheHandlerOrElseToTheSubjectsObservers) {
  PaneOver over({1000});
  TestPane& pane = over.pane;
  const Attached attached(pane);
  MVN::COMPtr<ChannelEvents> observer(new ChannelEvents);
  ASSERT_EQ(pane.RegisterObserver(observer.get(), ChannelEventId::Id(), nullptr), S_OK);
  // A drag on the left scale ends: the channel pane tells the data pane.
  pane.Pane(0)->EndDrag(1, 9);
  ASSERT_EQ(observer->heard.size(), 1u);
  EXPECT_EQ(observer->heard[0].channel, 0u);
  EXPECT_EQ(observer->heard[0].selector, 0x40000000u);
  EXPECT_EQ(observer->heard[0].a, 1u);
  EXPECT_EQ(observer->heard[0].b, 9u);
  int handled = 0;
  // Once a handler is set it takes the event in place of the observers: the second drag raises
  // handled to 1 while the observer still holds only the first notice.
  pane.channelEventHandler = [&](const ZEF::TraceChannel&, ULONG, ULONG, IUnknown* window) {
    EXPECT_EQ(window, pane.Pane(0)->Window(1));
    ++handled;
  };
  pane.Pane(0)->EndDrag(1, 9);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(observer->heard.size(), 1u);
  // The observer is declared after the pane and goes out of scope first, so it is taken off the
  // pane's list before that.
  pane.Detach(observer.get());
}

TEST(DataPane, InteractiveObjectsHearInKeyOrderAndInsertionOrderWithinAKey) {
  std::vector<std::string> heard;
  TestPane pane;
  MVN::COMPtr<RecordingObject> a(new RecordingObject("a", heard)), b(new RecordingObject("b", heard)),
      c(new RecordingObject("c", heard));
  pane.AddObject(b.get(), 5);
  pane.InsertObject(c.get(), 5);
  // Added last but with the lowest key, so it hears first. Under key 5, b stays ahead of c,
  // although one came through AddObject and the other through InsertObject.
  pane.AddObject(a.get(), -1);
  pane.NotifyInteractiveObjects(2);
  pane.RelayObjectEventB(4);
  EXPECT_EQ(heard, (std::vector<std::string>{"a mode 2", "b mode 2", "c mode 2", "a event 1 4", "b event 1 4",
                                             "c event 1 4"}));
  heard.clear();
  // Even when b takes the layout, the round goes on and c still hears of it once.
  b->takesLayout = true;
  pane.SetClientSize(SIZE{300, 100});
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "c layout"), 1);
}

TEST(DataPane, WindowInputReachesEveryObjectInOrder) {
  TestPane pane;
  std::vector<std::string> heard;
  MVN::COMPtr<RecordingObject> a(new RecordingObject("a", heard)), b(new RecordingObject("b", heard));
  pane.AddObject(b.get(), 2);
  pane.AddObject(a.get(), 1);
  pane.DispatchMouse(WM_LBUTTONDOWN, MK_LBUTTON, POINT{3, 4});
  pane.DispatchMouseLeave();
  pane.DispatchTimer(7);
  EXPECT_FALSE(pane.DispatchNotify(0, 0));
  // The return value is whether some object took the notification. Taking it does not end the
  // round and neither does refusing it, so both objects appear twice in the list.
  b->takesNotify = true;
  EXPECT_TRUE(pane.DispatchNotify(0, 0));
  const std::string down = std::to_string(WM_LBUTTONDOWN);
  EXPECT_EQ(heard, (std::vector<std::string>{"a mouse " + down, "b mouse " + down, "a leave", "b leave", "a timer 7",
                                             "b timer 7", "a notify", "b notify", "a notify", "b notify"}));
}

TEST(DataPane, TheCursorGoesToTheObjectsUntilOneSetsItWithoutGoingOn) {
  struct Case {
    const char* name;
    bool aSets, aGoesOn, bSets;
    bool answer;
    std::vector<std::string> heard;
  };
  // Asking stops only when an object both sets the cursor and does not go on. In the second case b
  // would set it too but is not asked; in the third b is asked, sets nothing, and the answer stays
  // true because of a.
  for (const Case& c : {Case{"none sets it", false, false, false, false, {"a cursor", "b cursor"}},
                        Case{"the first sets it and stops", true, false, true, true, {"a cursor"}},
                        Case{"the first sets it and goes on", true, true, false, true, {"a cursor", "b cursor"}},
                        Case{"the second sets it", false, false, true, true, {"a cursor", "b cursor"}}}) {
    SCOPED_TRACE(c.name);
    TestPane pane;
    std::vector<std::string> heard;
    MVN::COMPtr<RecordingObject> a(new RecordingObject("a", heard)), b(new RecordingObject("b", heard));
    a->setsCursor = c.aSets;
    a->goesOn = c.aGoesOn;
    b->setsCursor = c.bSets;
    pane.AddObject(a.get(), 0);
    pane.AddObject(b.get(), 0);
    EXPECT_EQ(pane.DispatchSetCursor(nullptr, HTCLIENT, WM_MOUSEMOVE), c.answer);
    EXPECT_EQ(heard, c.heard);
  }
}

TEST(DataPane, TheCheckPassesWhenEveryObjectPassesElseHandsOutTheFirstThatFailed) {
  TestPane pane;
  std::vector<std::string> heard;
  MVN::COMPtr<RecordingObject> a(new RecordingObject("a", heard)), b(new RecordingObject("b", heard)),
      c(new RecordingObject("c", heard));
  pane.AddObject(a.get(), 0);
  pane.AddObject(b.get(), 0);
  pane.AddObject(c.get(), 0);
  // Starts as a non-null pointer, so that the check below shows that a passing round clears it.
  IInteractiveObject* failed = a.get();
  EXPECT_TRUE(pane.CheckInteractiveObjects(5, &failed));
  EXPECT_EQ(failed, nullptr);
  // Both b and c would refuse now. Only b may be reported, and c must not even be asked, since the
  // round ends at the first refusal.
  b->passes = c->passes = false;
  heard.clear();
  EXPECT_FALSE(pane.CheckInteractiveObjects(6, &failed));
  EXPECT_EQ(failed, static_cast<IInteractiveObject*>(b.get()));
  EXPECT_EQ(heard, (std::vector<std::string>{"a check 6", "b check 6"}));
  // The object is handed out with a reference that belongs to the caller. A caller that does not
  // want the object may pass null, as the next line does.
  failed->Release();
  EXPECT_FALSE(pane.CheckInteractiveObjects(6, nullptr));
}

// ---- Painting block by block.

// A recording of three records at 10 samples per column while the third is recorded: the
// site plays the first two whole and 600 samples of the third.
struct ThreeBlocks {
  ThreeBlocks() : opened(Ramps({1000, 1500, 2000})) {
    ZefStandIn::RecordingSite& site = opened.chain.Site();
    site.BeginSampling();
    for (LONG r = 0; r < 3; ++r) {
      site.StartBlock(r);
      // At 10 samples per column the three blocks take 100, 150 and 60 columns, so the map ends at
      // column 310.
      site.Append(r < 2 ? (r ? 1500 : 1000) : 600);
    }
  }
  // Runs before opened is destroyed, so sampling ends while the site still exists.
  ~ThreeBlocks() { opened.chain.Site().EndSampling(); }
  OpenedRecording opened;
};

TEST(DataPane, EachBlockIsPaintedApartTheRecordedOneWithItsOwnFlag) {
  ThreeBlocks blocks;
  TestPane pane(blocks.opened.Source());
  const Attached attached(pane);
  pane.SetClientSize(SIZE{400, 100});
  // The pane is built after the site began sampling and so heard no start; the flag is set by
  // hand.
  pane.sampling = VARIANT_TRUE;
  MVN::COMPtr<RecordingDrawer> drawer(new RecordingDrawer(0x201));
  pane.AddChannelDrawer(drawer.get());
  pane.ScrollToPosition(0);  // 310 columns of data in a data width of 396
  EXPECT_EQ(pane.rightEdge, 310);
  GraphTest::Canvas canvas(400, 100);
  OWL::TDC dc(canvas.dc());
  // Painting done before this point is forgotten, so the count below belongs to the one Paint
  // call.
  drawer->draws.clear();
  pane.Paint(dc, RECT{0, 0, 400, 100}, nullptr);
  // Blocks at columns [0, 100), [100, 250), [250, 310); the data start at x = 398 - 310 = 88.
  ASSERT_EQ(drawer->draws.size(), 3u);
  const LONG blocksOf[] = {0, 1, 2};
  const int xs[] = {88, 188, 338};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& draw = drawer->draws[i];
    EXPECT_EQ(draw.record, blocksOf[i]);
    EXPECT_EQ(draw.flags & (kPaintRecordingBlock | kPaintOtherBlock), i == 2 ? kPaintRecordingBlock : kPaintOtherBlock);
    EXPECT_TRUE(draw.flags & kPaintBlock);
    // Each strip covers the whole damage, its locator counting from its block's start.
    EXPECT_EQ(draw.x, 2);
    // The offset counts columns from the block's start to the strip's left edge at x = 2: -86 for
    // the first block, -186 and -336 for the others. Taking it from x gives back where each block
    // begins, at 88, 188 and 338.
    EXPECT_EQ(draw.x - draw.offset, xs[i]);
  }
}

// Layered drawing (a flag nothing in the system sets): the blocks are drawn into the layers'
// pictures and composed onto the screen; a paint with nothing damaged only composes; with the
// no-layers option the pane draws on the paint context itself.
TEST(DataPane, LayeredPaintingDrawsIntoThePicturesAndComposesThem) {
  PaneOver over({3000});
  TestPane& pane = over.pane;
  const Attached attached(pane);
  pane.layeredDrawing = VARIANT_TRUE;
  pane.SetClientSize(SIZE{300, 100});  // laid out again: the layers keep pictures now
  MVN::COMPtr<RecordingDrawer> drawer(new RecordingDrawer(0x201));
  drawer->fill = RGB(200, 0, 0);
  pane.AddChannelDrawer(drawer.get());
  pane.ScrollToPosition(0);
  const RECT& strip = pane.Pane(0)->Rect();
  const OWL::TRect stripArea(strip.left, strip.top, strip.right, strip.bottom);
  struct Case {
    const char* name;
    ULONG options;
    bool draws;
    bool intoPicture;
  };
  // The order of the cases matters. The first fills the layers' pictures; the second damages
  // nothing and needs those pictures still there. The third goes round them and draws directly.
  for (const Case& c : {Case{"layered", 0, true, true}, Case{"nothing damaged", 0, false, false},
                        Case{"no layers", kOptionNoLayers, true, false}}) {
    SCOPED_TRACE(c.name);
    pane.optionFlags = kDefaultOptions | c.options;
    if (c.draws) pane.InvalidateAll(kRedrawAllLayers);
    // A fresh canvas in each round: when nothing is drawn, the colour counted below can only have
    // been composed from the kept pictures.
    GraphTest::Canvas canvas(300, 100);
    OWL::TDC dc(canvas.dc());
    drawer->draws.clear();
    pane.Paint(dc, RECT{0, 0, 300, 100}, nullptr);
    EXPECT_EQ(!drawer->draws.empty(), c.draws);
    for (const auto& draw : drawer->draws) {
      EXPECT_EQ((draw.flags & kPaintIntoPicture) != 0, c.intoPicture);
      EXPECT_EQ(draw.dc == canvas.dc(), !c.intoPicture);
    }
    EXPECT_GT(canvas.Count(stripArea, RGB(200, 0, 0)), (strip.right - strip.left) * (strip.bottom - strip.top) / 2);
  }
}

TEST(DataPane, WithoutARecordSourceEveryStripIsFilledWithTheBackground) {
  TestPane pane;
  const Attached attached(pane);
  pane.SetClientSize(SIZE{300, 100});
  pane.SetBackgroundColour(RGB(10, 200, 30));
  GraphTest::Canvas canvas(300, 100);
  OWL::TDC dc(canvas.dc());
  pane.Paint(dc, RECT{0, 0, 300, 100}, nullptr);
  // Each pixel of both strips has to match, the time scale's as well, so neither may depend on a
  // source being there to be cleared.
  for (const RECT& strip : {pane.Pane(0)->Rect(), pane.Scale()->Rect()}) {
    EXPECT_EQ(canvas.Count(OWL::TRect(strip.left, strip.top, strip.right, strip.bottom), RGB(10, 200, 30)),
              (strip.right - strip.left) * (strip.bottom - strip.top));
  }
}

TEST(DataPane, AnInvisiblePaneOrAnEmptyRectanglePaintsNothingAndTellsNoObject) {
  std::vector<std::string> heard;
  PaneOver over({1000});
  MVN::COMPtr<RecordingObject> object(new RecordingObject("o", heard));
  over.pane.AddObject(object.get(), 0);
  // Filled with a colour the pane has no reason to paint, so a single touched pixel lowers the
  // count at the end.
  GraphTest::Canvas canvas(300, 100, RGB(1, 2, 3));
  OWL::TDC dc(canvas.dc());
  // Left and right are both 10: the rectangle has height but no width, which already counts as
  // empty.
  over.pane.Paint(dc, RECT{10, 10, 10, 50}, nullptr);
  over.pane.visible = 0;
  over.pane.Paint(dc, RECT{0, 0, 300, 100}, nullptr);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(canvas.Count(OWL::TRect(0, 0, 300, 100), RGB(1, 2, 3)), 300 * 100);
}

// ---- Live data.

TEST(DataPane, ObjectsHearOfNewDataAtMostEvery300Milliseconds) {
  std::vector<std::string> heard;
  PaneOver over({1000});
  MVN::COMPtr<RecordingObject> object(new RecordingObject("o", heard));
  over.pane.AddObject(object.get(), 0);
  // The start has to come first, because data that arrive while the pane is not sampling are
  // ignored.
  over.pane.SamplingStarted(0);
  // The first call is told, the one 100 ms later is held back, and the one at 301 ms is more than
  // 300 past the last one told, which makes two. A call held back still answers S_OK.
  for (ULONG after : {0u, 100u, 301u}) {
    // The pane's clock is a field the test sets, so the interval passes without waiting.
    over.pane.ticks = 50000 + after;
    EXPECT_EQ(over.pane.DataAppended(10), S_OK);
  }
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "o data"), 2);
}

// A drawer that writes down what new data tell it.
class AppendRecorder : public RecordingDrawer {
 public:
  AppendRecorder() : RecordingDrawer(0x201) {}
  HRESULT STDMETHODCALLTYPE OnDataAppended(LONGLONG newEnd, LONGLONG change, LONGLONG*) override {
    // Recorded before the throw, so a failing call leaves its entry too.
    appended.push_back({newEnd, change});
    if (throws) throw std::runtime_error("drawer failed");
    return S_FALSE;
  }
  std::vector<std::pair<LONGLONG, LONGLONG>> appended;
  bool throws = false;
};

TEST(DataPane, NewDataMoveTheViewOnlyWhileSamplingAndPassTheGrowth) {
  OpenedRecording opened(Ramps({1000}));
  TestPane pane(opened.Source());
  const Attached attached(pane);
  pane.SetClientSize(SIZE{300, 100});
  MVN::COMPtr<AppendRecorder> drawer(new AppendRecorder);
  pane.AddChannelDrawer(drawer.get());
  ZefStandIn::RecordingSite& site = opened.chain.Site();
  site.BeginSampling();
  site.StartBlock(0);
  site.Append(200);
  const LONGLONG before = pane.rightEdge;
  EXPECT_EQ(pane.DataAppended(200), S_OK);  // before SamplingStarted
  EXPECT_EQ(pane.rightEdge, before);
  EXPECT_TRUE(drawer->appended.empty());
  pane.SamplingStarted(0);
  // The 200 samples already appended are 20 columns. Starting takes them as the base from which
  // later growth is measured.
  EXPECT_EQ(pane.liveEnd, 20);
  pane.DataAppended(200);
  EXPECT_EQ(pane.rightEdge, 20);
  site.Append(300);
  pane.DataAppended(300);
  EXPECT_EQ(pane.rightEdge, 50);
  pane.DataAppended(0);  // no growth
  ASSERT_EQ(drawer->appended.size(), 3u);
  // The change is the old end minus the new one: 20 - 50 = -30, the distance the picture moves,
  // negative to the left. A call without growth still reaches the drawer, with a change of 0.
  EXPECT_EQ(drawer->appended[1], (std::pair<LONGLONG, LONGLONG>{50, -30}));
  EXPECT_EQ(drawer->appended[2], (std::pair<LONGLONG, LONGLONG>{50, 0}));
  // A failure inside is answered, not thrown into the host.
  drawer->throws = true;
  EXPECT_EQ(pane.DataAppended(0), E_FAIL);
  // Switched off again before the pane is told to stop, so no later call into the drawer can
  // throw.
  drawer->throws = false;
  pane.SamplingStopped(0);
  EXPECT_EQ(pane.sampling, 0);
  site.EndSampling();
}

// A sink of a document: it writes down what it hears, with the map's end after new data.
class DocumentSink : public TestSupport::TestOnlineSink {
 public:
  explicit DocumentSink(std::vector<std::string>& heard) : heard_(heard) {}
  HRESULT STDMETHODCALLTYPE CheckBeforeStart(BSTR* message, VARIANT_BOOL* allow) override {
    heard_.push_back("check");
    // Only the call is noted here; the base class fills in the message and the permission to
    // start.
    return TestOnlineSink::CheckBeforeStart(message, allow);
  }
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG) override { return heard_.push_back("started"), S_OK; }
  HRESULT STDMETHODCALLTYPE BlockStarted(LONG block, ULONG, double time, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                         ULONG, VARIANT_BOOL) override {
    blocks.push_back({block, time});
    return heard_.push_back("block"), S_OK;
  }
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG) override { return heard_.push_back("data"), S_OK; }
  HRESULT STDMETHODCALLTYPE BlockEnded(ULONG, ULONG) override { return heard_.push_back("ended"), S_OK; }
  HRESULT STDMETHODCALLTYPE SamplingStopped(ULONG) override { return heard_.push_back("stopped"), S_OK; }
  std::vector<std::pair<LONG, double>> blocks;

 private:
  std::vector<std::string>& heard_;
};

// A pane that writes down its sink's events too, and the map's end after each DataAppended.
class ListeningPane : public TestPane {
 public:
  ListeningPane(IUnknown* source, std::vector<std::string>& heard, std::string name)
      : TestPane(source), heard_(heard), name_(std::move(name)) {}
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG word) override {
    heard_.push_back(name_ + " started");
    return TestPane::SamplingStarted(word);
  }
  HRESULT STDMETHODCALLTYPE BlockStarted(LONG block, ULONG reserved, double time, ULONG w1, ULONG w2, ULONG w3,
                                         ULONG w4, ULONG w5, ULONG w6, ULONG w7, VARIANT_BOOL flag) override {
    heard_.push_back(name_ + " block " + std::to_string(block) + " " + std::to_string(time));
    return TestPane::BlockStarted(block, reserved, time, w1, w2, w3, w4, w5, w6, w7, flag);
  }
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG word) override {
    // The pane handles the data first and is measured afterwards, so the recorded end and right
    // edge are the ones it has arrived at. The other overrides note the event before passing it
    // on.
    const HRESULT result = TestPane::DataAppended(word);
    LONGLONG end = 0;
    RecordMap()->GetTotalLength(&end);
    ends.push_back(end);
    edges.push_back(rightEdge);
    return result;
  }
  HRESULT STDMETHODCALLTYPE SamplingStopped(ULONG flag) override {
    heard_.push_back(name_ + " stopped");
    return TestPane::SamplingStopped(flag);
  }
  std::vector<LONGLONG> ends, edges;

 private:
  std::vector<std::string>& heard_;
  std::string name_;
};

TEST(DataPane, PlayingTheHostsRecordingReachesTheDocumentAndTwoPanesAtTheirScales) {
  OpenedRecording opened(PaneTest::SyntheticPressureRecords({3000, 2000}, 1000));
  std::vector<std::string> heard;
  MVN::COMPtr<DocumentSink> document(new DocumentSink(heard));
  // Registered before the panes are created, since the sinks hear in the order of their
  // registration and the checks below expect the document first.
  opened.chain.Site().Register(document.get());
  ListeningPane coarse(opened.Source(), heard, "coarse"), fine(opened.Source(), heard, "fine");
  // Three samples for every two columns, a ratio that does not divide evenly, next to the default
  // of 10 to 1 in the other pane.
  fine.SetScaleValue(Rational(3, 2));
  for (TestPane* pane : {static_cast<TestPane*>(&coarse), static_cast<TestPane*>(&fine)}) pane->SetClientSize(SIZE{300, 100});
  EXPECT_EQ(ZefStandIn::PlayRecording(opened.chain.Site(), 700), L"");
  opened.chain.Site().Unregister(document.get());
  // The document first, then the panes in the order they registered.
  const std::vector<std::string> start(heard.begin(), heard.begin() + 5);
  EXPECT_EQ(start, (std::vector<std::string>{"check", "started", "coarse started", "fine started", "block"}));
  EXPECT_EQ(heard[5], "coarse block 0 0.000000");
  EXPECT_EQ(heard[6], "fine block 0 0.000000");
  ASSERT_EQ(document->blocks.size(), 2u);
  EXPECT_EQ(document->blocks[1].first, 1);
  // The second record starts after the 3000 samples of the first, which are 3 seconds at 1 kHz.
  EXPECT_DOUBLE_EQ(document->blocks[1].second, 3.0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "fine block 1 3.000000"), 1);
  // After each DataAppended the map's live end is the played length at the pane's scale, and
  // the view ends there.
  const std::vector<LONGLONG> played = {700, 1400, 2100, 2800, 3000, 3700, 4400, 5000};
  // Data come 700 samples at a time, but a step does not cross a block's end: the last step of the
  // first block is 200, from 2800 to 3000, and that of the second is 600, from 4400 to 5000. That
  // makes eight calls.
  ASSERT_EQ(coarse.ends.size(), played.size());
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(coarse.ends[i], played[i] / 10);
    // The division drops the fraction, as the map must too: 700 samples at 3/2 give 466 columns
    // and 1400 give 933.
    EXPECT_EQ(fine.ends[i], played[i] * 2 / 3);
    EXPECT_EQ(coarse.edges[i], coarse.ends[i]);
    EXPECT_EQ(fine.edges[i], fine.ends[i]);
  }
  EXPECT_EQ(heard.back(), "fine stopped");
}

// ---- A real recording.

TEST(DataPane, ARealArterialPressureIsDrawnAcrossTheStripWithItsPulse) {
  SKIP_WITHOUT_RECORDINGS();
  // 60 s of MIMIC record 237 at 125 frames a second: ABP on channel 1, swinging
  // between about 37 and 134 mmHg.
  OpenedRecording opened(ZefStandIn::Rec::ReadRecordingFile(TestSupport::RecordingPath(L"abp\\xform.hea")));
  TestPane pane(opened.Source());
  const Attached attached(pane);
  pane.SetClientSize(SIZE{600, 150});
  MVN::COMPtr<GraticuleDrawer> grid(new GraticuleDrawer(RGB(0, 128, 0), 1, 0x40000000));
  MVN::COMPtr<PolyLineTraceDrawer> trace(
      new PolyLineTraceDrawer(std::nullopt, 1, 0, kTraceOrder, 1, 0x40000000, kIdentityOfChannel1, kIdentityOfChannel2));
  pane.AddChannelDrawer(grid.get());
  pane.AddChannelDrawer(trace.get());
  EXPECT_EQ(pane.SetChannelRange(40, 160), S_OK);
  // 60 s at 125 samples a second are 7500 samples, or 750 columns at 10 samples each. That is more
  // than the data width of 596, so the view is full and the trace can be expected across the whole
  // strip.
  pane.ScrollToPosition(0);
  GraphTest::Canvas canvas(600, 150);
  OWL::TDC dc(canvas.dc());
  pane.Paint(dc, RECT{0, 0, 600, 150}, nullptr);
  const RECT& strip = pane.Pane(0)->Rect();
  // Top and bottom start at opposite ends, so the first pixel found sets both. If no pixel has the
  // trace's colour, the difference is negative and the height check below fails.
  int columns = 0, top = strip.bottom, bottom = strip.top;
  for (int x = strip.left; x < strip.right; ++x) {
    bool any = false;
    for (int y = strip.top; y < strip.bottom; ++y) {
      if (canvas.At(x, y) != trace->Colour()) continue;
      any = true;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    // Adds one for a column in which at least one pixel has the trace's colour, however many there
    // are.
    columns += any;
  }
  EXPECT_GE(columns, (strip.right - strip.left) * 95 / 100);
  // Up to 97 mmHg of swing over 120 mmHg of strip: most of its height, never all of it.
  EXPECT_GT(bottom - top, (strip.bottom - strip.top) * 6 / 10);
  // 97 of 120 mmHg is about 81 percent of the height, between the two bounds of 60 and 90 percent.
  EXPECT_LT(bottom - top, (strip.bottom - strip.top) * 9 / 10);
}

}  // namespace
