// The trace-pane foundations without a message loop: the drawing utilities, the drawer
// base, the child pane base, the channel pane over the host's real scale windows and the
// time scale, on memory contexts
// and 32-bpp DIB sections.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "foundation/XMVN.h"
#include "hostbinding/util/SystemColors.h"
#include "hostbinding/framework/ComPtr.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/FakeHostRecord.h"
#include "tests/support/HostFixture.h"
#include "tests/tracepane/TraceTestSupport.h"
#include "tracepane/ChannelPane.h"
#include "tracepane/DragScaleFactory.h"
#include "tracepane/DrawingUtils.h"
#include "tracepane/MessageCodes.h"
#include "tracepane/TimeScale.h"

namespace {

using namespace KymoDraw;
using TraceTest::FakeHostRecord;
using TraceTest::RecordingDrawer;
using TraceTest::TestOwner;

// Counts the GDI handles this process holds. The leak tests read it before and after their work
// and compare, so nothing else in the process may create or drop a GDI object between the two
// readings.
DWORD GdiObjects() { return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS); }

// Builds a layer set from the half-open range [first, end): Layers(0, 1) holds layer 0 alone and
// Layers(0, 8) holds layers 0 to 7. The result is empty when end is not above first.
MVN::Bitset Layers(int first, int end) {
  MVN::Bitset set;
  for (int i = first; i < end; ++i) set.SetBit(i);
  return set;
}

// ---- 6.144

TEST(ScreenBitMapDC, ZeroSizeIsAWorkingContextWithoutABitmapOfItsOwn) {
  // One zero dimension is enough for the bitmap to be left out, so width, height and both are
  // tried separately.
  for (auto size : {std::pair<int, int>{0, 5}, {5, 0}, {0, 0}}) {
    SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
    const DWORD before = GdiObjects();
    {
      // The context lives in its own block so that its destructor has run before the handle count
      // is taken again.
      ScreenBitMapDC dc(size.first, size.second);
      EXPECT_NE(dc.GetHDC(), nullptr);
      EXPECT_EQ(dc.Bitmap(), nullptr);
      EXPECT_TRUE(::PatBlt(dc, 0, 0, 1, 1, WHITENESS));
    }
    EXPECT_EQ(GdiObjects(), before);
  }
}

TEST(ScreenBitMapDC, ThousandCreationsWithMovedOriginsLeaveNoGdiObject) {
  delete CreateScreenBitMapDC(10, 10);  // anything made once per process first
  const DWORD before = GdiObjects();
  // The width cycles through 16 to 22, so creation is not repeated at one size only. A single
  // handle lost per pass would show up as a difference of 1000.
  for (int i = 0; i < 1000; ++i) {
    std::unique_ptr<ScreenBitMapDC> dc(CreateScreenBitMapDC(16 + i % 7, 9));
    ASSERT_NE(dc->Bitmap(), nullptr);
    // Both origins are moved off zero before destruction, so cleaning up has to work on a context
    // whose state was changed after creation.
    dc->SetViewportOrg(OWL::TPoint(-i, 3));
    dc->SetWindowOrg(OWL::TPoint(i, -2));
  }
  EXPECT_EQ(GdiObjects(), before);
}

TEST(ScreenBitMapDC, ABitmapThatCannotBeMadeThrows) {
  try {
    // Four times ten to the tenth pixels need 5 GB even at one bit each, so the creation is
    // expected to fail whatever the colour depth of the screen.
    ScreenBitMapDC dc(200000, 200000);
    FAIL() << "made a bitmap of 200000 x 200000";
  } catch (const XMVN& error) {
    // The message is searched and not compared whole, so other text may stand around the
    // constructor's words. The code must be a failing HRESULT as well, because callers may look at
    // that alone.
    EXPECT_NE(std::wstring(error.Message().c_str()).find(L"ScreenBitMapDC:: ctor fail"), std::wstring::npos);
    EXPECT_TRUE(FAILED(error.Code()));
  }
}

TEST(Draw3dRect, EdgesAndTheOnePixelCase) {
  const COLORREF a = RGB(255, 0, 0), b = RGB(0, 0, 255);
  GraphTest::Canvas canvas(8, 8);
  OWL::TDC dc(canvas.dc());
  // The rectangle covers the single pixel (1, 1), where all four edges fall together. It must end
  // up in b, so the bottom and right edges win over the top and left ones.
  Draw3dRect(dc, RECT{1, 1, 2, 2}, a, b);
  EXPECT_EQ(canvas.At(1, 1), b);
  // Right and bottom are exclusive: {3, 3, 7, 7} covers pixels 3 to 6, which is why the far
  // corners are read at 6. The two corners shared between an a edge and a b edge belong to b, and
  // the inside keeps the canvas white.
  Draw3dRect(dc, RECT{3, 3, 7, 7}, a, b);
  EXPECT_EQ(canvas.At(3, 3), a);  // top-left
  EXPECT_EQ(canvas.At(6, 3), b);  // top-right
  EXPECT_EQ(canvas.At(3, 6), b);  // bottom-left
  EXPECT_EQ(canvas.At(5, 3), a);
  EXPECT_EQ(canvas.At(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(::GetBkColor(canvas.dc()), RGB(255, 255, 255));  // put back
}

// ---- 6.122

TEST(DrawerBase, ContrastColourTable) {
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), grey = RGB(128, 128, 128);
  struct Case {
    COLORREF colour, background, expected;
  };
  // Only a background of exactly black changes the colour: on RGB(0, 0, 1) black stays black. On
  // black the extremes swap, black to white and white to black, while red keeps its full channel
  // and has its two zero channels raised to 85.
  for (const Case& c : {Case{black, white, black}, Case{RGB(1, 2, 3), white, RGB(1, 2, 3)},
                        Case{black, RGB(0, 0, 1), black}, Case{black, black, white}, Case{white, black, black},
                        Case{RGB(255, 0, 0), black, RGB(255, 85, 85)}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.colour << " on " << c.background);
    EXPECT_EQ(ContrastColour(c.colour, c.background), c.expected);
  }
  const COLORREF onBlack = ContrastColour(grey, black);
  EXPECT_LE(std::abs(GetRValue(onBlack) - 128), 1);  // mid grey stays near mid grey
}

TEST(DrawerBase, SelectorWords) {
  struct Case {
    ULONG base, selector, drawer, units;
  };
  // The selector's bits are laid over the base with its low byte cleared: 0x1234 with 0x56 gives
  // 0x1200 | 0x56 = 0x1256. The units word then carries 2 in place of the 1 in bits 12 to 15,
  // giving 0x2256. A base of 0 still gets that 2, while its drawer word has nothing added.
  for (const Case& c : {Case{0x1000, 0x40000000, 0x40001000, 0x40002000}, Case{0x1000, 0xC0000000, 0xC0001000, 0xC0002000},
                        Case{0x10FF, 0x1005, 0x1005, 0x2005}, Case{0x1234, 0x56, 0x1256, 0x2256}, Case{0, 0x40000000, 0x40000000, 0x40002000}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.base << "/" << c.selector);
    EXPECT_EQ(DrawerSelector(c.base, c.selector), c.drawer);
    EXPECT_EQ(UnitsSelector(c.base, c.selector), c.units);
  }
}

TEST(DrawerBase, IdentityRecordAndPrinting) {
  // The last constructor argument is the channel. With no explicit identity the drawer reports
  // that channel as its index, together with selector 0x40000000; the second drawer below is given
  // {7, 9} and reports the pair unchanged.
  MVN::COMPtr<RecordingDrawer> channelDrawer(new RecordingDrawer(10, 0, 0, 0, 3));
  ZEF::TraceChannel identity = {};
  EXPECT_EQ(channelDrawer->GetIdentity(&identity), S_OK);
  EXPECT_EQ(identity.index, 3u);
  EXPECT_EQ(identity.selector, 0x40000000u);
  MVN::COMPtr<RecordingDrawer> named(new RecordingDrawer(10, RecordingDrawer::Identity{7, 9}));
  named->GetIdentity(&identity);
  EXPECT_EQ(identity.index, 7u);
  EXPECT_EQ(identity.selector, 9u);

  MVN::COMPtr<FakeHostRecord> record(new FakeHostRecord);
  EXPECT_EQ(channelDrawer->SetRecord(0, record->Unknown()), S_OK);
  ZEF::IHostTraceData* data = channelDrawer->Data();
  ASSERT_NE(data, nullptr);
  // Taking the record away succeeds and clears Record(), but the data interface obtained from it
  // stays. That is why GetChannelObject further down still reaches the fake record.
  EXPECT_EQ(channelDrawer->SetRecord(0, nullptr), S_OK);
  EXPECT_EQ(channelDrawer->Data(), data);  // kept
  EXPECT_EQ(channelDrawer->Record(), nullptr);
  record->currentBlock = 4;
  // Starting a block sets both the current block and the changed state; ending it clears the
  // changed state again.
  channelDrawer->OnBlockStarted(4, 1);
  EXPECT_EQ(channelDrawer->CurrentBlock(), 4);
  EXPECT_TRUE(channelDrawer->DataChanged());
  channelDrawer->OnBlockEnded(4, 0);
  EXPECT_FALSE(channelDrawer->DataChanged());
  MVN::COMPtr<IUnknown> object;
  EXPECT_EQ(channelDrawer->GetChannelObject(1, object.Out()), S_OK);
  // The fake logs the combined word, 0x40000000 laid over 0x1000, and not the bare identity
  // selector. The 1 is the caller's argument and the 3 is the channel.
  EXPECT_EQ(record->calls.back(), "GetChannelObject(" + std::to_string(0x40001000u) + ",1,3)");
  MVN::COMPtr<RecordingDrawer> noChannel(new RecordingDrawer(10, 0, 0, 0, -1));
  // A channel of -1 means there is nothing to ask for. S_FALSE passes a SUCCEEDED test, so callers
  // have to look at the pointer, which comes back null.
  EXPECT_EQ(noChannel->GetChannelObject(1, object.Out()), S_FALSE);
  EXPECT_EQ(object.get(), nullptr);
  // Starts as a non-null dummy so that the null found afterwards proves Clone writes its out
  // parameter even when it answers E_NOTIMPL.
  IKymoRecordDrawer* clone = reinterpret_cast<IKymoRecordDrawer*>(1);
  EXPECT_EQ(channelDrawer->Clone(0, &clone), E_NOTIMPL);
  EXPECT_EQ(clone, nullptr);

  struct Printable : DrawPrintableBase {} printable;
  // Starts at 5, a value IsPrinting does not give, so the 0 below proves the flag was written. The
  // out parameter is optional, since the HRESULT carries the same answer; while printing the flag
  // is -1, the COM form of true.
  SHORT printing = 5;
  EXPECT_EQ(printable.IsPrinting(nullptr), S_FALSE);
  EXPECT_EQ(printable.IsPrinting(&printing), S_FALSE);
  EXPECT_EQ(printing, 0);
  // The handle is made up, so BeginPrint may note that it has one but must not draw on it or query
  // it.
  printable.BeginPrint(reinterpret_cast<HDC>(0x10));
  EXPECT_EQ(printable.IsPrinting(nullptr), S_OK);
  EXPECT_EQ(printable.IsPrinting(&printing), S_OK);
  EXPECT_EQ(printing, -1);
  printable.EndPrint();
  EXPECT_EQ(printable.IsPrinting(nullptr), S_FALSE);
}

// ---- 6.120

class TestPane : public ChildPaneBase {
 public:
  using ChildPaneBase::ChildPaneBase;
  // The pane has nothing to persist here; the empty overrides exist so that the base class can be
  // instantiated and tested on its own.
  void Load(MVN::IBinInStream&) override {}
  void Save(MVN::IBinOutStream&) override {}
};

// Holds one pane with id 3 and the owner it points to. The destructor body runs before the members
// are destroyed, so the pane is gone while its owner still exists.
struct PaneFixture {
  TestOwner owner;
  TestPane* pane;
  explicit PaneFixture(bool layered = false) {
    owner.layered = layered;
    pane = new TestPane(&owner, 3);
    // The fixture holds one counted reference. The destructor expects its own Release to reach
    // zero, so a reference left behind by any test using the fixture is reported there.
    pane->AddRef();
  }
  ~PaneFixture() { EXPECT_EQ(pane->Release(), 0u); }
  // After this call the pane holds the drawer's only reference, so the returned pointer is good
  // only while the drawer stays in the pane. The reference held across AddDrawer keeps the new
  // object alive even if the pane takes and drops one of its own on the way.
  RecordingDrawer* Add(RecordingDrawer* drawer, ULONG flags = 0, int alpha = 255) {
    drawer->AddRef();
    pane->AddDrawer(flags, drawer, alpha);
    drawer->Release();
    return drawer;
  }
};

TEST(ChildPane, OrdersToLayersAndAStableSort) {
  PaneFixture f;
  struct Case {
    LONG order;
    int layer;
  };
  // Each layer spans 256 orders, so the layer is the order divided by 256, rounded down: 511 / 256
  // gives 1 and 2047 / 256 gives 7.
  for (const Case& c : {Case{0, 0}, Case{255, 0}, Case{256, 1}, Case{511, 1}, Case{512, 2}, Case{2047, 7}})
    EXPECT_EQ(ChildPaneBase::LayerOfOrder(c.order), c.layer) << c.order;
  RecordingDrawer* a = f.Add(new RecordingDrawer(300));
  RecordingDrawer* b = f.Add(new RecordingDrawer(300));
  RecordingDrawer* c = f.Add(new RecordingDrawer(100));
  RecordingDrawer* d = f.Add(new RecordingDrawer(2047));
  ASSERT_EQ(f.pane->DrawerCount(), 4u);
  EXPECT_EQ(f.pane->Drawer(0), c);
  EXPECT_EQ(f.pane->Drawer(1), a);  // equal orders keep their insertion order
  EXPECT_EQ(f.pane->Drawer(2), b);
  EXPECT_EQ(f.pane->Drawer(3), d);
  // A layer records its drawers as a half-open index range into the sorted list. Orders 100, 300,
  // 300 and 2047 give layer 0 the range [0, 1), layer 1 the range [1, 3) and layer 7 a start at 3;
  // a layer without drawers has first = -1.
  EXPECT_EQ(f.pane->Layer(0).first, 0);
  EXPECT_EQ(f.pane->Layer(0).end, 1);
  EXPECT_EQ(f.pane->Layer(1).first, 1);
  EXPECT_EQ(f.pane->Layer(1).end, 3);
  EXPECT_EQ(f.pane->Layer(2).first, -1);
  EXPECT_EQ(f.pane->Layer(7).first, 3);
  EXPECT_EQ(a->PaneId(), 3);  // handed the pane id
}

TEST(ChildPane, RemoveDrawersByMaskAndIdentity) {
  PaneFixture f;
  f.Add(new RecordingDrawer(10, kKindGrid));
  RecordingDrawer* trace = f.Add(new RecordingDrawer(20, kKindTrace));
  f.Add(new RecordingDrawer(30, RecordingDrawer::Identity{7, 9}));
  f.Add(new RecordingDrawer(600, kKindGrid));
  // The two kIdentityOfChannel values act as wildcards here, so the kind mask alone decides. Both
  // grids go, and with the one of order 600 layer 2 loses its only drawer, so its index range must
  // be reset too.
  f.pane->RemoveDrawers(kKindGrid, kIdentityOfChannel1, kIdentityOfChannel2);  // only grids
  ASSERT_EQ(f.pane->DrawerCount(), 2u);
  EXPECT_EQ(f.pane->Drawer(0), trace);
  EXPECT_EQ(f.pane->Layer(2).first, -1);
  // A mask of 0 puts no condition on the kind, which leaves the identity pair {7, 9} to choose the
  // drawer.
  f.pane->RemoveDrawers(0, 7, 9);  // by identity
  ASSERT_EQ(f.pane->DrawerCount(), 1u);
  EXPECT_EQ(f.pane->Drawer(0), trace);
  f.pane->RemoveDrawers(0, 0, 0x40000000);  // the trace's channel pair is its identity
  EXPECT_EQ(f.pane->DrawerCount(), 0u);
  f.Add(new RecordingDrawer(10));
  // With no mask and both wildcards nothing is left to tell drawers apart, so the pane is emptied.
  f.pane->RemoveDrawers(0, kIdentityOfChannel1, kIdentityOfChannel2);
  EXPECT_EQ(f.pane->DrawerCount(), 0u);
  EXPECT_EQ(f.pane->Layer(0).first, -1);
}

TEST(ChildPane, DamageRangeAndTheDamagedExtentWithMargins) {
  PaneFixture f;
  f.pane->SetRect(0, POINT{0, 0}, RECT{10, 20, 110, 60}, 0, 0, 0);
  EXPECT_EQ(f.owner.invalidated.size(), 1u);
  EXPECT_EQ(f.owner.flushes, 1);
  // The drawers ask for margins of 3 left and 5 right, then 7 left and 1 right. The widest value
  // is taken for each side by itself, so the extents below grow by 7 and 5, a pair no single
  // drawer asked for.
  f.Add(new RecordingDrawer(10, 0, 3, 5));
  f.Add(new RecordingDrawer(600, 0, 7, 1));
  f.Add(new RecordingDrawer(3000, 0, 50, 50));  // beyond the eight layers: no margin
  // SetRect has already damaged the layers, so the rectangles are emptied to let the following
  // checks see only what DamageRange adds.
  for (int l = 0; l < kLayerCount; ++l) f.pane->Layer(l).damaged = {0, 0, 0, 0};
  // The x-range is 40 to 50, and the layer range [2, 4) marks layers 2 and 3 for redrawing. Layers
  // above that range still take the damage, since what lies under them changes.
  f.pane->DamageRange(40, 50, 2, 4, false);
  EXPECT_EQ(f.pane->Layer(0).damaged.right, 0);  // below a: untouched
  EXPECT_EQ(f.pane->Layer(2).damaged.left, 40);
  EXPECT_EQ(f.pane->Layer(2).damaged.top, 20);
  EXPECT_EQ(f.pane->Layer(7).damaged.right, 50);  // grown, not marked
  EXPECT_TRUE(f.pane->Layer(3).flags & kLayerRedraw);
  // Cleared by hand so that the check after the next call shows whether that call set it again.
  f.pane->Layer(7).flags &= ~kLayerRedraw;
  // With the last argument true the layers below the range are damaged as well, so layer 0 now
  // starts at 30. Damage accumulates as a union: layer 2 had 40 to 50, gets 30 to 45 and ends with
  // 30 to 50.
  f.pane->DamageRange(30, 45, 2, 4, true);
  EXPECT_EQ(f.pane->Layer(0).damaged.left, 30);
  EXPECT_EQ(f.pane->Layer(2).damaged.left, 30);
  EXPECT_EQ(f.pane->Layer(2).damaged.right, 50);
  EXPECT_FALSE(f.pane->Layer(7).flags & kLayerRedraw);
  int left = 0, right = 0;
  f.pane->GetDamagedExtent(nullptr, kExtentDamaged, &left, &right);
  EXPECT_EQ(left, 30 - 7);
  EXPECT_EQ(right, 50 + 5);
  f.pane->GetDamagedExtent(nullptr, kExtentPaneOnly, &left, &right);
  EXPECT_EQ(left, 10 - 7);
  EXPECT_EQ(right, 110 + 5);
  // The region spans x 0 to 60 and the pane 10 to 110, so they share 10 to 60, which the margins
  // widen to 3 and 65. This query also changes state, because it damages the layers over the
  // shared range.
  HRGN update = ::CreateRectRgn(0, 0, 60, 25);
  f.pane->GetDamagedExtent(update, 0, &left, &right);
  ::DeleteObject(update);
  EXPECT_EQ(left, 10 - 7);
  EXPECT_EQ(right, 60 + 5);
  EXPECT_EQ(f.pane->Layer(7).damaged.left, 10);  // the update's x-range damaged in all layers
  EXPECT_TRUE(f.pane->Layer(7).flags & kLayerRedraw);
}

TEST(ChildPane, TheSunkenBorderAndTheNoLayersLines) {
  for (bool noLayers : {false, true}) {
    SCOPED_TRACE(noLayers ? "no layers" : "sunken");
    PaneFixture f;
    f.owner.noLayers = noLayers;
    f.pane->SetRect(0, POINT{0, 0}, RECT{10, 10, 50, 40}, 0, 0, 0);
    // The green fill matches none of the expected border colours, so a pixel the border code left
    // alone can be told from one it painted.
    GraphTest::Canvas canvas(60, 60, RGB(0, 255, 0));
    OWL::TDC dc(canvas.dc());
    f.pane->DrawBorder(dc, 0);
    if (noLayers) {
      // The inner margin is 2: the left edge lies at 10 - 2 = 8, and the bottom edge at 40 + 2 - 1
      // = 41 because the rectangle's end is exclusive.
      EXPECT_EQ(canvas.At(8, 20), RGB(0, 0, 0));  // the left edge, inflated by the inner margin
      EXPECT_EQ(canvas.At(30, 41), RGB(0, 0, 0));  // the bottom edge
      EXPECT_EQ(canvas.At(30, 8), RGB(0, 255, 0));  // nothing at the top
    } else {
      // The sunken frame is two pixels thick and lies wholly outside the pane. On the left the
      // outer line is at 8 and the inner at 9; on the right the inner is at 50 and the outer at
      // 51.
      EXPECT_EQ(canvas.At(8, 20), SystemColors[kColorButtonShadow]);
      EXPECT_EQ(canvas.At(9, 20), SystemColors[kColorButtonText]);
      EXPECT_EQ(canvas.At(51, 20), SystemColors[kColorButtonHighlight]);
      EXPECT_EQ(canvas.At(50, 20), SystemColors[kColorButtonFace]);
      EXPECT_EQ(canvas.At(30, 20), RGB(0, 255, 0));  // the pane itself untouched
    }
  }
}

TEST(ChildPane, HitTestEdges) {
  PaneFixture f;
  f.pane->SetRect(0, POINT{0, 0}, RECT{10, 20, 110, 60}, 0, 0, 0);
  struct Case {
    POINT p;
    bool in;
  };
  // Left and top belong to the pane, right and bottom do not: for {10, 20, 110, 60} the last pixel
  // inside is (109, 59).
  for (const Case& c : {Case{{10, 20}, true}, Case{{109, 59}, true}, Case{{110, 30}, false}, Case{{50, 60}, false},
                        Case{{9, 30}, false}, Case{{50, 19}, false}})
    EXPECT_EQ(f.pane->HitTest(c.p), c.in) << c.p.x << "," << c.p.y;
}

TEST(ChildPane, PaintWidensTheStripByTheMarginsAndStopsAtLayer7) {
  PaneFixture f;
  f.pane->SetRect(0, POINT{0, 0}, RECT{10, 20, 110, 60}, 0, 0, 0);
  RecordingDrawer* widened = f.Add(new RecordingDrawer(10, 0, 3, 5));
  RecordingDrawer* needsDamage = f.Add(new RecordingDrawer(20, kKindNeedsDamage, 3, 5));
  RecordingDrawer* top = f.Add(new RecordingDrawer(2047));
  RecordingDrawer* beyond = f.Add(new RecordingDrawer(2048));  // layer 8: never painted
  GraphTest::Canvas canvas(200, 100);
  OWL::TDC dc(canvas.dc());
  for (int l = 0; l < kLayerCount; ++l) f.pane->Layer(l).damaged = {0, 0, 0, 0};
  // Damages x 40 to 60 in all eight layers, the strip from which the drawing arguments below are
  // worked out.
  f.pane->DamageRange(40, 60, 0, 8, false);
  const ZEF::RecordOffset locator = {100, 2};
  MVN::Bitset open;  // every layer from 0 up: a set whose fill value is set
  {
    // Bits past the stored ones also read as set, so the set has no end and FindLastSetEnd answers
    // -1. Paint cannot take its upper limit from such a set and must stop at the last layer by
    // itself. The reference added here is the one that open gives up when it is destroyed.
    MVN::BitsetRep* all = MVN::BitsetRep::Create(2, MVN::BitsetRep::kAllSet);
    all->AddRef();
    *static_cast<MVN::IMVNBitset**>(open.InterfaceOut()) = all;
  }
  ASSERT_EQ(open.FindLastSetEnd(), -1);
  // Column 1000 lies at window x 10. The damage 40 to 60 is widened by the drawer's margins to 37
  // to 65, so drawing starts at x 37 with column 1000 + 27 and ends before column 1000 + 55. The
  // record offset moves by the same 27, from 100 to 127.
  f.pane->Paint(&dc, 1000, 1200, locator, 10, RECT{0, 0, 200, 100}, 0, nullptr, nullptr, open);
  ASSERT_EQ(widened->draws.size(), 1u);
  const auto& d = widened->draws[0];
  EXPECT_EQ(d.x, 37);
  EXPECT_EQ(d.first, 1000 + 27);
  EXPECT_EQ(d.end, 1000 + 55);
  EXPECT_EQ(d.offset, 100 + 27);
  EXPECT_EQ(d.record, 2);
  // The clip keeps the damaged strip without the margins: the drawer is given extra columns for
  // shapes that reach into the strip, but only the strip itself may change.
  EXPECT_EQ(d.clip.left, 40);
  EXPECT_EQ(d.clip.right, 60);
  EXPECT_EQ(d.clip.top, 0);  // pane-relative
  EXPECT_EQ(d.clip.bottom, 40);
  EXPECT_EQ(d.dc, canvas.dc());  // no picture: direct
  EXPECT_EQ(needsDamage->draws.size(), 1u);
  EXPECT_EQ(top->draws.size(), 1u);  // layer 7 of the open set
  EXPECT_TRUE(beyond->draws.empty());
  // An update rectangle wholly left of the damage: a zero-width R at its left edge.
  f.pane->DamageRange(40, 60, 0, 8, false);
  // The update ends at 30 and the damage starts at 40, so the strip shrinks to [40, 40). An
  // ordinary drawer is still called, and its margins alone give it 3 + 5 = 8 columns starting at x
  // 37.
  f.pane->Paint(&dc, 1000, 1200, locator, 10, RECT{0, 0, 30, 100}, 0, nullptr, nullptr, Layers(0, 1));
  ASSERT_EQ(widened->draws.size(), 2u);
  EXPECT_EQ(widened->draws[1].clip.left, 40);
  EXPECT_EQ(widened->draws[1].clip.right, 40);
  EXPECT_EQ(widened->draws[1].x, 37);
  EXPECT_EQ(widened->draws[1].end - widened->draws[1].first, 8);
  EXPECT_EQ(needsDamage->draws.size(), 1u);  // kind 0x20000000 skips an empty R
  EXPECT_EQ(top->draws.size(), 1u);          // not in the set
  // A pane of no height paints nothing.
  f.pane->SetRect(0, POINT{0, 0}, RECT{10, 20, 110, 20}, 0, 0, 0);
  f.pane->Paint(&dc, 0, 100, locator, 10, RECT{0, 0, 200, 100}, 0, nullptr, nullptr, open);
  EXPECT_EQ(widened->draws.size(), 2u);
}

TEST(ChildPane, ScrollLayersMovesThePictureAndDamagesOnlyTheUncoveredStrip) {
  struct Case {
    LONGLONG dx;
    int damagedLeft, damagedRight;  // window x
  };
  // The pane is 100 wide. Moving right by 10 uncovers 0 to 10 and moving left by 10 uncovers 90 to
  // 100; a move of 150 either way leaves nothing to reuse, so the whole width is damaged.
  for (const Case& c : {Case{0, 0, 0}, Case{10, 0, 10}, Case{-10, 90, 100}, Case{150, 0, 100}, Case{-150, 0, 100}}) {
    SCOPED_TRACE(c.dx);
    PaneFixture f(true);
    f.pane->SetRect(0, POINT{0, 0}, RECT{0, 0, 100, 20}, 0, 0, 0);
    f.Add(new RecordingDrawer(10));
    ScreenBitMapDC* picture = f.pane->Layer(0).picture.get();
    ASSERT_NE(picture, nullptr);
    ::PatBlt(*picture, 0, 0, 100, 20, WHITENESS);
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    // A red column one pixel wide on white serves as the marker whose new place shows how far the
    // picture moved.
    const RECT column = {50, 0, 51, 20};
    ::FillRect(*picture, &column, red);
    ::DeleteObject(red);
    f.pane->Layer(0).damaged = {0, 0, 0, 0};
    // Counted just before the scroll, so calls made while the pane was set up do not matter.
    const size_t scrolls = f.owner.scrolled.size();
    f.pane->ScrollLayers(c.dx, true, true);
    // A zero distance must neither reach the owner nor damage anything.
    if (c.dx == 0) {
      EXPECT_EQ(f.owner.scrolled.size(), scrolls);
      EXPECT_EQ(f.pane->Layer(0).damaged.right, 0);
      continue;
    }
    EXPECT_EQ(f.pane->Layer(0).damaged.left, c.damagedLeft);
    EXPECT_EQ(f.pane->Layer(0).damaged.right, c.damagedRight);
    ASSERT_EQ(f.owner.scrolled.size(), scrolls + 1);
    EXPECT_EQ(f.owner.scrolled.back().dx, c.dx);
    // A move of the full width or more pushes the marker out of the picture, so its pixel is
    // checked only for the shorter ones. For dx = 10 it must be at 60 with white at 59, which
    // shows a clean move and not a smear.
    if (std::abs(c.dx) < 100) {
      const int moved = 50 + static_cast<int>(c.dx);
      EXPECT_EQ(::GetPixel(*picture, moved, 5), RGB(255, 0, 0));
      EXPECT_EQ(::GetPixel(*picture, moved - 1, 5), RGB(255, 255, 255));
    }
  }
}

TEST(ChildPane, CompositeBlendsLayer7OverItsArea) {
  PaneFixture f(true);
  f.pane->SetRect(0, POINT{0, 0}, RECT{0, 0, 40, 10}, 0, 0, 0);
  f.Add(new RecordingDrawer(10));
  // Order 1800 falls into layer 7, as 1800 / 256 is 7 rounded down. The layer takes its alpha of
  // 128 from this call.
  RecordingDrawer* top = f.Add(new RecordingDrawer(1800), 0x80000000, 128);
  f.pane->SetRect(0, POINT{0, 0}, RECT{0, 0, 40, 10}, 0, 0, 0);  // the new picture layer gets its picture
  ASSERT_NE(f.pane->Layer(7).picture, nullptr);
  EXPECT_EQ(f.pane->Layer(7).alpha, 128);
  ::PatBlt(*f.pane->Layer(0).picture, 0, 0, 40, 10, WHITENESS);
  ::PatBlt(*f.pane->Layer(7).picture, 0, 0, 40, 10, BLACKNESS);
  // Layer 7 is blended only inside this area, x 10 to 20. At 5 and 25 its black picture must not
  // show at all.
  f.pane->Layer(7).translucentArea.reset(new RECT{10, 0, 20, 10});
  (void)top;
  GraphTest::Canvas canvas(40, 10, RGB(0, 255, 0));
  OWL::TDC dc(canvas.dc());
  f.pane->Composite(dc, 0, false);
  EXPECT_EQ(canvas.At(5, 5), RGB(255, 255, 255));  // layer 0 alone
  const COLORREF blended = canvas.At(15, 5);        // black at alpha 128 over white
  // Black at 128 of 255 over white leaves 255 * 127 / 255 = 127. The tolerance of 2 allows for
  // rounding in the blend.
  EXPECT_NEAR(GetRValue(blended), 127, 2);
  EXPECT_NEAR(GetGValue(blended), 127, 2);
  EXPECT_EQ(canvas.At(25, 5), RGB(255, 255, 255));
}

TEST(ChildPane, APictureThatCannotBeMadeLeavesThePaneAsItWas) {
  PaneFixture f(true);
  f.pane->SetRect(0, POINT{0, 0}, RECT{0, 0, 40, 10}, 0, 0, 0);
  f.Add(new RecordingDrawer(10));
  // A copy of the owning pointer and not only the address: it keeps the old picture alive, so a
  // new one could not turn up at the same address and pass the comparison.
  const auto old = f.pane->Layer(0).picture;
  const size_t invalidations = f.owner.invalidated.size();
  const RECT absurd = {0, 0, 200000, 200000};
  // SetRect works through the layers in order and sets a layer's damaged rectangle before making
  // its picture. The throw therefore comes after layer 0's rectangle has changed, but before layer
  // 1, the pane's layer area and the owner's invalidation are reached.
  EXPECT_THROW(f.pane->SetRect(0, POINT{0, 0}, absurd, 0, 0, 0), XMVN);
  EXPECT_EQ(f.pane->Layer(0).picture, old);            // the old picture kept
  EXPECT_EQ(f.pane->Layer(0).damaged.right, 200000);   // its new damaged rectangle
  EXPECT_EQ(f.pane->Layer(1).damaged.right, 40);       // later layers as they were
  EXPECT_EQ(f.pane->LayerArea().right, 40);
  EXPECT_EQ(f.owner.invalidated.size(), invalidations);  // step 4 did not run
  // A pane whose layers have no picture draws direct.
  PaneFixture direct(false);
  direct.pane->SetRect(0, POINT{0, 0}, RECT{0, 0, 40, 10}, 0, 0, 0);
  RecordingDrawer* drawer = direct.Add(new RecordingDrawer(10));
  EXPECT_EQ(direct.pane->Layer(0).picture, nullptr);
  GraphTest::Canvas canvas(40, 10);
  OWL::TDC dc(canvas.dc());
  // kPaintIntoPicture is asked for, but the layer has no picture, so the drawer must be handed the
  // target context itself.
  direct.pane->Paint(&dc, 0, 40, ZEF::RecordOffset{0, 1}, 0, RECT{0, 0, 40, 10}, kPaintIntoPicture, nullptr, nullptr,
                     Layers(0, 8));
  ASSERT_EQ(drawer->draws.size(), 1u);
  EXPECT_EQ(drawer->draws[0].dc, canvas.dc());
}

TEST(ChildPane, DataAppendedDamagesFromTheEarliestChangedColumn) {
  PaneFixture f;
  // Position 1000 is the end of the data and is shown at the right edge, 102 less the inner margin
  // of 2. A changed position p therefore lies at p - 1000 + 100.
  f.owner.endPosition = 1000;
  f.owner.rightEdge = 102;  // data edge x 100 after the inner margin
  f.pane->SetRect(0, POINT{0, 0}, RECT{0, 0, 100, 10}, 0, 0, 0);
  const LONGLONG answer = 980;
  RecordingDrawer* drawer = f.Add(new RecordingDrawer(600));
  drawer->appendedAnswer = &answer;
  for (int l = 0; l < kLayerCount; ++l) f.pane->Layer(l).damaged = {0, 0, 0, 0};
  LONGLONG furthest = 0;
  // The drawer's answer of 980 comes back through furthest and sets where the damage starts. The
  // drawer has order 600, so damage begins at layer 2 and the layers below it keep their pictures.
  f.pane->OnDataAppended(1000, -10, &furthest, 0);
  EXPECT_EQ(furthest, 980);
  EXPECT_EQ(f.pane->Layer(2).damaged.left, 80);  // 980 - 1000 + 100
  EXPECT_EQ(f.pane->Layer(2).damaged.right, 100);
  EXPECT_EQ(f.pane->Layer(1).damaged.right, 0);
}

// ---- 6.121 over the host's real scale windows (the stand-in's default factory)

class ChannelPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostFixture::Host();
    ASSERT_NE(GetDragScaleFactory(), nullptr);
    // A popup that is never shown: it only provides a parent for the scale windows, and without a
    // border its client coordinates start at its corner.
    parent = ::CreateWindowExW(0, L"STATIC", L"strip", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    // The record is a member and not a heap object, so this extra reference keeps its count above
    // zero while other holders release theirs.
    record.AddRef();
    owner.record = record.Unknown();
    pane = new ChannelPane(&owner, 1, kLeftScale | kRightScale, 0);
    pane->AddRef();
  }
  void TearDown() override {
    // The scale controls go first, so that no reference of theirs is left on the pane when its
    // count is checked, and while their parent window still exists.
    pane->ReleaseScaleControls();
    EXPECT_EQ(pane->Release(), 0u);
    ::DestroyWindow(parent);
  }
  RecordingDrawer* Add(RecordingDrawer* drawer) {
    drawer->AddRef();
    pane->AddDrawer(0, drawer, 255);
    drawer->Release();
    return drawer;
  }
  // Reads back the units text a scale control holds. Side 1 is the left scale and side 2 the right
  // one, here and in the tests that follow.
  MVN::String Units(ULONG side) {
    MVN::String text;
    ZEF::DragScaleTransform conversion = {};
    {
      // The helper sits in its own block so that it is destroyed, and text is complete, before
      // text is returned.
      MVN::StringInterfaceOut out(text);
      pane->Control(side)->GetUnits(&conversion, out);
    }
    return text;
  }
  ZEF::DragScaleInterval Interval(ULONG side) {
    ZEF::DragScaleInterval interval = {};
    pane->Control(side)->GetVisibleInterval(&interval);
    return interval;
  }

  TestOwner owner;
  FakeHostRecord record;
  ChannelPane* pane = nullptr;
  HWND parent = nullptr;
};

TEST(ChannelPanePrefixes, TheUnitPrefixTable) {
  struct Case {
    int index;
    wchar_t symbol;
    double factor;
    bool applies;
  };
  // The factor turns a value in the plain unit into the prefixed one: 0.002 V times 1e3 is 2 mV.
  // Indexes 0, 1 and 8 apply no prefix. Indexes outside the table, 15 and -1, have no symbol and
  // factor 1, yet AppliesPrefix answers true for them.
  const Case cases[] = {{0, L'?', 1, false},   {1, 0, 1, false},      {2, L'a', 1e18, true}, {3, L'f', 1e15, true},
                        {4, L'p', 1e12, true}, {5, L'n', 1e9, true},  {6, L'\xB5', 1e6, true}, {7, L'm', 1e3, true},
                        {8, 0, 1, false},      {9, L'k', 1e-3, true}, {10, L'M', 1e-6, true}, {11, L'G', 1e-9, true},
                        {12, L'T', 1e-12, true}, {13, L'P', 1e-15, true}, {14, L'E', 1e-18, true}, {15, 0, 1, true},
                        {-1, 0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const UnitPrefix prefix = UnitPrefixOf(c.index);
    EXPECT_EQ(prefix.symbol, c.symbol);
    EXPECT_EQ(prefix.factor, c.factor);
    EXPECT_EQ(prefix.index, c.index);
    EXPECT_EQ(AppliesPrefix(c.index), c.applies);
  }
}

TEST_F(ChannelPaneTest, ScaleWindowsAreMadeObservedAndLaidOut) {
  ASSERT_EQ(pane->CreateScaleControls(parent, 0), S_OK);
  ASSERT_NE(pane->Window(1), nullptr);
  ASSERT_NE(pane->Window(2), nullptr);
  // The last arguments include the scale widths. The left scale is 30 wide and ends where the pane
  // begins, so it spans 40 - 30 = 10 to 40 and has the pane's top and bottom.
  pane->SetRect(0, POINT{40, 0}, RECT{40, 10, 240, 110}, 30, 20, 3);
  RECT strip = {};
  HWND left = nullptr;
  MVN::COMPtr<IOleWindow> window = MVN::COMPtr<IOleWindow>::Query(pane->Control(1));
  ASSERT_TRUE(window);
  window->GetWindow(&left);
  ::GetWindowRect(left, &strip);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&strip), 2);
  EXPECT_EQ(strip.left, 10);
  EXPECT_EQ(strip.right, 40);
  EXPECT_EQ(strip.top, 10);
  EXPECT_EQ(strip.bottom, 110);
  ZEF::IDragScale* out = nullptr;
  EXPECT_EQ(pane->GetLeftScale(0, &out), S_OK);
  EXPECT_EQ(out, pane->Control(1));
  // The returned interface carries a reference of its own, which the caller has to give back.
  out->Release();
}

TEST_F(ChannelPaneTest, SetRangeConvertsAndReachesTheDrawersThroughScalingChanged) {
  ASSERT_EQ(pane->CreateScaleControls(parent, 0), S_OK);
  pane->SetRect(0, POINT{40, 0}, RECT{40, 10, 240, 110}, 30, 20, 3);
  RecordingDrawer* drawer = Add(new RecordingDrawer(600));
  EXPECT_FALSE(pane->SetRange(5, 5, 1, true, false));  // equal ends
  // Sets the milli prefix, which applies to the left side only: left values are multiplied by 1000
  // on their way to the control, right ones are passed as they are.
  pane->SetUnitPrefix(7);
  EXPECT_TRUE(pane->leftRangePending);
  // Inside the window's ScalingChanged, the side's state is already the new one.
  std::vector<std::pair<bool, double>> seen;
  // Runs in the middle of SetRange, when the control reports its change. It notes the pending flag
  // and the visible maximum at that moment, so a flag cleared only after the control had been told
  // would be caught.
  drawer->onScaleChanged = [&] {
    ZEF::DragScaleInterval now = {};
    pane->Control(1)->GetVisibleInterval(&now);
    seen.push_back({pane->leftRangePending, now.max});
  };
  EXPECT_TRUE(pane->SetRange(0.001, 0.002, 1, true, false));  // {bottom, top}
  // Taken off again because the later range changes notify the same drawer and would add to seen.
  drawer->onScaleChanged = nullptr;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].first);
  EXPECT_DOUBLE_EQ(seen[0].second, 2);
  EXPECT_FALSE(pane->leftRangePending);
  // Each side has its own pending flag, so setting the left range leaves the right one waiting.
  EXPECT_TRUE(pane->rightRangePending);
  const ZEF::DragScaleInterval interval = Interval(1);
  EXPECT_DOUBLE_EQ(interval.max, 2);
  EXPECT_DOUBLE_EQ(interval.min, 1);
  ASSERT_FALSE(drawer->scaleChanges.empty());
  EXPECT_EQ(drawer->scaleChanges.back().axis, 1u);
  EXPECT_EQ(drawer->scaleChanges.back().scale, pane->Control(1));
  EXPECT_LT(drawer->scaleChanges.back().transform.scale, 0);  // vertical: larger values higher
  // An inverted pair still gives max >= min, and an unchanged range answers false.
  EXPECT_TRUE(pane->SetRange(30, 10, 2, true, false));
  EXPECT_DOUBLE_EQ(Interval(2).max, 30);
  EXPECT_DOUBLE_EQ(Interval(2).min, 10);
  EXPECT_FALSE(pane->SetRange(30, 10, 2, true, false));
  EXPECT_EQ(drawer->scaleChanges.back().axis, 2u);  // notified even so
  EXPECT_TRUE(pane->SetRange(1, 3, 2, false, true));  // through the control
  // The range set through the control just before counts as the current one, so setting it again
  // by the other path changes nothing and answers false.
  EXPECT_FALSE(pane->SetRange(1, 3, 2, false, false));
}

TEST_F(ChannelPaneTest, UnitsAreGatheredFromTheFirstTextAndTheNoticesSent) {
  ASSERT_EQ(pane->CreateScaleControls(parent, 0), S_OK);
  RecordingDrawer* silent = Add(new RecordingDrawer(100));
  // An empty text means this drawer has nothing to offer, so the search goes on to the next one
  // although this one comes first in the order.
  silent->unitsText = L"";
  silent->statusAnswer = 0;
  RecordingDrawer* named = Add(new RecordingDrawer(200));
  named->unitsText = L"V";
  named->statusAnswer = 1;
  pane->SetUnitPrefix(7);
  pane->UpdateScales(0, 3);
  EXPECT_TRUE(pane->HasUnits());
  EXPECT_EQ(Units(1), L"mV");
  EXPECT_EQ(Units(2), L"V");  // no prefix on the right
  EXPECT_EQ(named->texts.front().second, 0);  // found in the first block: no second block asked
  named->statusAnswer = 0;
  named->unitsText = L" ";
  // A single blank counts as a text and is kept, but not as units: HasUnits turns false and the
  // milli prefix is left off.
  pane->UpdateScales(0, 1);
  EXPECT_FALSE(pane->HasUnits());
  EXPECT_EQ(Units(1), L" ");  // blank on the left: no prefix put in front
  pane->UpdateScales(0x7FFFFFFE, 0x7FFFFFFE);  // no record
  EXPECT_EQ(Units(1), L"");
}

// The owner's subject as the channel pane's message sink: what it was told.
class RecordingSubject : public MVN::SimpleUnknownImp1<ZEF::ISubject> {
 public:
  HRESULT STDMETHODCALLTYPE Notify(ULONG id, const void* parameters) override {
    ids.push_back(id);
    if (id == UnitsNoticeFirstId::Id()) {
      const auto* notice = static_cast<const UnitsNoticeFirst*>(parameters);
      texts.push_back(std::wstring(notice->leftText->c_str()) + L"|" + notice->rightText->c_str());
      found.push_back({notice->leftFound, notice->rightFound});
    } else if (id == UnitsNoticeSecondId::Id()) {
      const auto* notice = static_cast<const UnitsNoticeSecond*>(parameters);
      blocks.push_back({notice->leftFoundBlock, notice->rightFoundBlock});
    } else if (id == AutoScaleEventId::Id()) {
      const auto* notice = static_cast<const AutoScaleNotice*>(parameters);
      autoScale.push_back({notice->channel.index, notice->side});
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Attach(ZEF::IObserver*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Detach(ZEF::IObserver*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterObserver(ZEF::IObserver*, ULONG, ULONG*) override { return E_NOTIMPL; }
  std::vector<ULONG> ids;
  std::vector<std::wstring> texts;
  std::vector<std::pair<BYTE, BYTE>> found;
  std::vector<std::pair<LONG, LONG>> blocks;
  std::vector<std::pair<ULONG, ULONG>> autoScale;
};

TEST_F(ChannelPaneTest, TheUnitsNoticesAndTheAutoScaleRequestGoThroughTheOwnersSubject) {
  RecordingSubject subject;
  // The subject is a local object, so this reference keeps its count above zero while the pane and
  // owner use it.
  subject.AddRef();
  owner.subject = &subject;
  ASSERT_EQ(pane->CreateScaleControls(parent, 0), S_OK);
  RecordingDrawer* drawer = Add(new RecordingDrawer(100));
  drawer->unitsText = L"V";
  drawer->statusAnswer = 0;  // no data in block 0
  drawer->textAnswer = S_OK;
  // With no data in block 0 the text V is still used, but the notice says not found on either
  // side. Each UpdateScales sends two notices, first the texts and then the blocks, so two calls
  // give four ids.
  pane->UpdateScales(0, 0);
  drawer->statusAnswer = 1;
  pane->UpdateScales(2, 3);  // found in block 2
  ASSERT_EQ(subject.ids.size(), 4u);
  EXPECT_EQ(subject.ids[0], UnitsNoticeFirstId::Id());
  EXPECT_EQ(subject.ids[1], UnitsNoticeSecondId::Id());
  EXPECT_EQ(subject.texts, (std::vector<std::wstring>{L"V|V", L"V|V"}));
  EXPECT_EQ(subject.found[0], (std::pair<BYTE, BYTE>{0, 0}));
  EXPECT_EQ(subject.found[1], (std::pair<BYTE, BYTE>{1, 1}));
  EXPECT_EQ(subject.blocks[1], (std::pair<LONG, LONG>{2, 2}));
  // Without an auto-scale callback the request goes to the subject as {channel pair, side}.
  owner.hasAutoScaleCallback = false;
  pane->AutoScale(2);
  ASSERT_EQ(subject.autoScale.size(), 1u);
  EXPECT_EQ(subject.autoScale[0], (std::pair<ULONG, ULONG>{1, 2}));
  owner.hasAutoScaleCallback = true;
  pane->AutoScale(2);
  EXPECT_EQ(subject.autoScale.size(), 1u);  // the callback replaces the message
  // The subject is destroyed at the end of this test, before TearDown releases the pane, so the
  // owner must stop handing it out.
  owner.subject = nullptr;
}

TEST_F(ChannelPaneTest, EndDragTellsTheOwnerWithThatSidesWindow) {
  ASSERT_EQ(pane->CreateScaleControls(parent, 0), S_OK);
  // The drag on side 2 is begun first; EndDrag then passes its word, 5, on to the owner unchanged,
  // next to the pane id and the side.
  EXPECT_EQ(pane->BeginDrag(2, 0), S_OK);
  EXPECT_EQ(pane->EndDrag(2, 5), S_OK);
  ASSERT_EQ(owner.dragsFinished.size(), 1u);
  EXPECT_EQ(owner.dragsFinished[0].paneId, 1);
  EXPECT_EQ(owner.dragsFinished[0].side, 2u);
  EXPECT_EQ(owner.dragsFinished[0].word, 5u);
  EXPECT_EQ(owner.dragsFinished[0].window, pane->Window(2));
}

TEST_F(ChannelPaneTest, GetDataRangeWidensOverTheDrawersOrAnswersSFalse) {
  ASSERT_EQ(pane->CreateScaleControls(parent, 0), S_OK);
  RecordingDrawer* a = Add(new RecordingDrawer(100));
  RecordingDrawer* b = Add(new RecordingDrawer(200));
  // NaN is the preset a caller can recognise. When no drawer has an extent the answer is S_FALSE
  // and the interval must not be touched; nothing disagrees either, so same comes back true.
  ZEF::DragScaleInterval range = {std::nan(""), std::nan("")};
  VARIANT_BOOL same = 0;
  EXPECT_EQ(pane->GetDataRange(1, &range, &same), S_FALSE);
  EXPECT_TRUE(std::isnan(range.max));  // the control's preset left alone
  EXPECT_EQ(same, VARIANT_TRUE);
  // Intervals are written {max, min}. Widening {10, 2} by {4, -6} takes the larger maximum and the
  // smaller minimum, giving {10, -6}.
  const ZEF::DragScaleInterval first = {10, 2}, second = {4, -6};
  a->extentAnswer = &first;
  b->extentAnswer = &second;
  // A different conversion makes same false, but it is only compared and not applied to the
  // extents: the minimum stays -6.
  b->unitsConversion = {2, 0};
  EXPECT_EQ(pane->GetDataRange(1, &range, &same), S_OK);
  EXPECT_EQ(range.max, 10);
  EXPECT_EQ(range.min, -6);
  EXPECT_EQ(same, VARIANT_FALSE);
  ASSERT_FALSE(a->extents.empty());
  EXPECT_EQ(a->extents.back().flags, 0x10000u);
  EXPECT_EQ(a->extents.back().first, 0);
  EXPECT_EQ(a->extents.back().last, 100);
  // When the owner cannot give the visible range, its error is returned as it is. The call also
  // shows that the last out parameter may be null.
  owner.visibleAnswer = E_UNEXPECTED;
  EXPECT_EQ(pane->GetDataRange(1, &range, nullptr), E_UNEXPECTED);
}

TEST_F(ChannelPaneTest, AutoScaleFitsTheDrawersExtent) {
  ASSERT_EQ(pane->CreateScaleControls(parent, 0), S_OK);
  pane->SetRect(0, POINT{40, 0}, RECT{40, 10, 240, 110}, 30, 20, 3);
  RecordingDrawer* drawer = Add(new RecordingDrawer(100));
  const ZEF::DragScaleInterval extent = {80, 20};
  drawer->extentAnswer = &extent;
  owner.hasAutoScaleCallback = true;
  EXPECT_TRUE(SUCCEEDED(pane->AutoScale(1)));  // the window's completion answer
  ASSERT_EQ(owner.autoScaleCalls.size(), 1u);
  EXPECT_EQ(owner.autoScaleCalls[0].first, 1u);
  EXPECT_EQ(owner.autoScaleCalls[0].second, 1u);  // the pane's channel
  // The window's own fit asks the pane's GetDataRange.
  EXPECT_EQ(pane->Window(1)->AutoScale(), S_OK);
  const ZEF::DragScaleInterval fitted = Interval(1);
  // Inequalities, because the fit only has to contain the extent 20 to 80; the window may choose
  // wider limits.
  EXPECT_GE(fitted.max, 80);
  EXPECT_LE(fitted.min, 20);
  // The side must be one scale; both bits together are refused.
  EXPECT_EQ(pane->AutoScale(3), E_FAIL);
}

TEST_F(ChannelPaneTest, LoadVersionsAndSave) {
  // Loads the pane from raw bytes and returns the stream position afterwards, so the tests can
  // check exactly how much each version consumes. Spare bytes at the end would reveal a read that
  // goes too far.
  auto load = [&](const std::string& bytes) {
    std::stringbuf buffer(bytes, std::ios_base::in);
    MVN::BinIStream in(&buffer);
    pane->Load(in);
    long position = 0;
    in.GetPosition(&position);
    return position;
  };
  auto word = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto number = [](double v) { return std::string(reinterpret_cast<const char*>(&v), 8); };
  EXPECT_EQ(load(word(0) + "xxxx"), 4);
  EXPECT_EQ(load(word(1) + "xxxx"), 4);
  EXPECT_EQ(load(word(3) + "xxxx"), 4);
  // Version 2 has two sides, each a flag byte followed by two doubles if the flag is set: 4 + 2 +
  // 32 = 38 bytes with both. With the first flag zero its numbers are absent, giving 4 + 2 + 16 =
  // 22.
  EXPECT_EQ(load(word(2) + std::string(1, '\1') + number(1) + number(2) + std::string(1, '\1') + number(3) + number(4)),
            4 + 2 + 4 * 8);
  EXPECT_EQ(load(word(2) + std::string(1, '\0') + std::string(1, '\1') + number(3) + number(4) + "x"), 4 + 2 + 2 * 8);
  try {
    load(word(4));
    FAIL() << "version 4 read";
  } catch (const XMVN& error) {
    EXPECT_EQ(static_cast<ULONG>(error.Code()), 0xA0048205u);
  }
  std::stringbuf saved;
  {
    MVN::BinOStream out(&saved);
    pane->Save(out);
    // Flushed before the buffer is read, so that nothing written is still held in the stream.
    out.Flush();
  }
  // The saved form is the version word 3 and nothing else, the same four bytes that the version 3
  // load above consumes.
  EXPECT_EQ(saved.str(), word(3));
}

TEST_F(ChannelPaneTest, TheChannelTitleComesFromTheRecordData) {
  MVN::String title;
  EXPECT_EQ(pane->GetChannelTitle(0, &title), S_OK);
  EXPECT_EQ(title, L"Pressure");
  EXPECT_EQ(record.calls.back(), "GetChannelTitle(1," + std::to_string(0x40000000u) + ")");
  owner.record = nullptr;
  // Without a record the call fails and also empties the title, so the earlier text cannot be
  // taken for a fresh answer.
  EXPECT_EQ(pane->GetChannelTitle(0, &title), E_FAIL);
  EXPECT_TRUE(title.IsEmpty());
}

// ---- 6.106

TEST(MessageCodes, TheFourOnceOnlyIds) {
  HostFixture::Host();
  // The low word is a fixed code and the high word is shared within a group: the channel and
  // auto-scale ids have one, the two units notices another. The high words are compared only with
  // each other and with zero, so no particular number is relied on.
  const ULONG channel = ChannelEventId::Id(), autoScale = AutoScaleEventId::Id();
  const ULONG first = UnitsNoticeFirstId::Id(), second = UnitsNoticeSecondId::Id();
  EXPECT_EQ(channel & 0xFFFF, 46u);
  EXPECT_EQ(autoScale & 0xFFFF, 47u);
  EXPECT_EQ(channel >> 16, autoScale >> 16);
  EXPECT_NE(channel >> 16, 0u);
  EXPECT_EQ(first & 0xFFFF, 1u);
  EXPECT_EQ(second & 0xFFFF, 2u);
  EXPECT_EQ(first >> 16, second >> 16);
  EXPECT_NE(first >> 16, channel >> 16);
  EXPECT_NE(first >> 16, 0u);
  EXPECT_EQ(ChannelEventId::Id(), channel);  // kept
}

// ---- 6.143

class TimeScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record.AddRef();
    // Set before the time scale is made, because its label drawer is expected to have the record
    // without a further call.
    owner.record = record.Unknown();
    scale = new TimeScale(&owner);
    scale->AddRef();
  }
  void TearDown() override { EXPECT_EQ(scale->Release(), 0u); }
  // The cast relies on the time scale holding a single drawer, a TimeLabelDrawer at index 0. The
  // first test checks the count.
  TimeLabelDrawer* Drawer() { return static_cast<TimeLabelDrawer*>(scale->Drawer(0)); }

  TestOwner owner;
  FakeHostRecord record;
  TimeScale* scale = nullptr;
};

TEST_F(TimeScaleTest, KeepsOneLabelDrawerAndItsFontSizes) {
  ASSERT_EQ(scale->DrawerCount(), 1u);
  EXPECT_TRUE(scale->HasUnits());
  EXPECT_GT(scale->LabelWidth(), 0);
  EXPECT_GT(scale->LabelHeight(), 10);
  LOGFONTW font = {};
  ASSERT_TRUE(scale->LabelFont()->GetObject(font));
  EXPECT_STREQ(font.lfFaceName, L"MS Shell Dlg 2");
  // Starts at 1 so that the 0 found below proves GetKind wrote it. The left margin is half a
  // label's width, enough for a label that reaches into the strip from a tick outside it.
  ULONG kind = 1;
  LONG left = 0, right = 0;
  Drawer()->GetKind(0, &kind, &left, &right);
  EXPECT_EQ(kind, 0u);
  EXPECT_EQ(left, scale->LabelWidth() / 2);
  EXPECT_EQ(Drawer()->Record(), record.Unknown());
  // On an ordinary pane this call, with no mask and both wildcards, removes every drawer; the time
  // scale must keep its own.
  scale->RemoveDrawers(0, kIdentityOfChannel1, kIdentityOfChannel2);
  EXPECT_EQ(scale->DrawerCount(), 1u);  // never without its drawer
  scale->SetRecordOfDrawers(-1, nullptr);
  EXPECT_EQ(Drawer()->Record(), nullptr);
  IKymoRecordDrawer* copy = nullptr;
  EXPECT_EQ(Drawer()->Clone(0, nullptr), S_OK);
  ASSERT_EQ(Drawer()->Clone(0, &copy), S_OK);
  copy->GetKind(0, &kind, &left, &right);
  EXPECT_EQ(left, 0);  // a clone has no time scale
  // Clone hands over the only reference, so a single Release destroys the copy.
  EXPECT_EQ(copy->Release(), 0u);
}

TEST_F(TimeScaleTest, LoadVersions) {
  auto load = [&](int32_t version) {
    std::stringbuf buffer(std::string(reinterpret_cast<const char*>(&version), 4), std::ios_base::in);
    MVN::BinIStream in(&buffer);
    scale->Load(in);
  };
  EXPECT_NO_THROW(load(2));
  EXPECT_THROW(load(3), XMVN);
}

// The time axis drawn into a 32-bpp DIB: tick marks at the columns the spacing gives, ink in
// the label band, and nothing at all without a seconds-per-column value.
TEST_F(TimeScaleTest, TicksAtTheComputedColumnsAndLabelsInTheirBand) {
  const int width = 600, height = scale->LabelHeight();
  scale->SetRect(0, POINT{0, 0}, RECT{0, 0, width, height}, 0, 0, 0);
  record.secondsPerColumn = 0.01;
  record.blockLength = 100000;
  // A fixed locale keeps the label texts, and so their widths, independent of the user's regional
  // settings.
  Drawer()->locale = TimeLocale::Make(L":", L".", L"AM", L"PM", false);
  struct Case {
    double X;
    bool ticks;
  };
  for (const Case& c : {Case{0.01, true}, Case{0.0, false}, Case{std::numeric_limits<double>::quiet_NaN(), false}}) {
    SCOPED_TRACE(c.X);
    record.secondsPerColumn = c.X;
    TimeTickRecord ticks;
    ticks.labelTime.formatFlags = kModeElapsed;
    // The last argument is pixels per millimetre at 96 dots per inch, 96 / 25.4 or about 3.78. The
    // spacing is refused for zero and for NaN, and the record filled here is the one Paint is
    // given.
    const bool spaced = ComputeTickSpacing(ticks, scale->LabelWidth(), c.X, 96 / 25.4);
    EXPECT_EQ(spaced, c.ticks);
    GraphTest::Canvas canvas(width, height, RGB(0, 255, 0));
    OWL::TDC dc(canvas.dc());
    scale->DamageAll();
    scale->Paint(&dc, 0, width, ZEF::RecordOffset{0, 0}, 0, RECT{0, 0, width, height}, 0, &ticks, nullptr,
                 Layers(0, 8));
    // Read on the bottom row over a canvas filled green, so white can only come from the strip's
    // own background. It is expected even when there are no ticks.
    EXPECT_EQ(canvas.At(width / 2, height - 1), RGB(255, 255, 255));  // the strip's white background
    int tickColumns = 0;
    // Only row 0 is scanned: tick marks reach the top row, while label ink starts further down and
    // cannot be counted as a tick.
    for (int x = 0; x < width; ++x) tickColumns += canvas.At(x, 0) == RGB(0, 0, 0);
    if (!c.ticks) {
      EXPECT_EQ(tickColumns, 0);
      EXPECT_EQ(canvas.InkCount(OWL::TRect(0, 0, width, height)), width * height);  // white only
      continue;
    }
    // The drawer's own placement (with its text widths) gives the expected columns.
    const TimeTickRecord placed = Drawer()->OwnRecord();
    const double minor = ticks.minorSpacing;
    int expected = 0;
    // Tick number ticksBeforeFirstLabel falls on firstLabelX, and the others lie whole multiples
    // of the minor spacing to either side. The loop has no other limit than the right edge, so it
    // relies on a spacing above zero.
    for (int i = 0;; ++i) {
      const double xf = placed.firstLabelX + (i - placed.ticksBeforeFirstLabel) * minor;
      // Adding a half and rounding down picks the nearest column for negative positions too, where
      // a plain cast would round towards zero. -0.5 still gives column 0, so only positions below
      // that are skipped.
      const int x = static_cast<int>(std::floor(xf + 0.5));
      if (x >= width) break;
      if (xf < -0.5) continue;
      ++expected;
      EXPECT_EQ(canvas.At(x, 0), RGB(0, 0, 0)) << "tick at " << x;
    }
    // Together with the check at each column this rules out extra ticks as well as missing ones.
    // The next line makes sure the comparison was not between two nearly empty strips.
    EXPECT_EQ(tickColumns, expected);
    EXPECT_GT(expected, 5);
    const int labelTop = 7;
    EXPECT_GT(canvas.Count(OWL::TRect(0, labelTop, width, height), RGB(0, 0, 0)), 0);  // label ink
    // asked for the strip widened by half a label width
    EXPECT_EQ(record.calls.back(), "GetTimeDescription(40," + std::to_string(-(scale->LabelWidth() / 2)) + ")");
  }
}

}  // namespace
