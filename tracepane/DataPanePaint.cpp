// The data pane's painting: the work pending before a paint, the walk over the record blocks
// in the damaged part of the data area (each block painted by the time scale and every
// channel pane with its own paint flags), the background where there is nothing to draw, the
// composition of the layers with the live marker, and the repaint of one layer.
#include "tracepane/DataPane.h"

#include <algorithm>

#include "hostbinding/framework/ComPtr.h"

namespace KymoDraw {

namespace {

// The bits are the layer indices from 0 up to kLayerCount - 1, the same numbering that RedrawLayer
// uses when it sets the single bit of its own layer.
MVN::Bitset AllLayers() {
  MVN::Bitset layers;
  layers.SetLowBits(kLayerCount);
  return layers;
}

// Only the width counts: a layer whose damaged rectangle has left < right is damaged, whatever its
// height. The empty rectangle that ClearDamage stores therefore reads as undamaged.
bool HasDamage(const ChildPaneBase& child) {
  for (int l = 0; l < kLayerCount; ++l)
    if (child.Layer(l).damaged.left < child.Layer(l).damaged.right) return true;
  return false;
}

// After a full paint nothing of the child is damaged any more.
void ClearDamage(ChildPaneBase& child) {
  for (int l = 0; l < kLayerCount; ++l) {
    child.Layer(l).damaged = {0, 0, 0, 0};
    child.Layer(l).flags &= ~kLayerRedraw;
  }
  // DrawData clears damage only where painted is set, so after this reset the child is passed over
  // there until painted is set again.
  child.painted = 0;
}

void Fill(HDC dc, const RECT& rect, HBRUSH brush) { ::FillRect(dc, &rect, brush); }

}  // namespace

// Joins the pane's own pending bits with the map's, acts on them and acknowledges them; false
// means no map or nothing pending. DataWin::EvPaint calls it before it fetches the update region,
// so that what is invalidated here can still belong to the paint that follows.
bool DataPane::UpdateBeforePaint() {
  if (!map_) return false;
  ULONG mapPending = 0;
  map_->GetPendingWork(0, &mapPending);
  const ULONG pending = pendingRedraw | mapPending;
  if (!pending) return false;
  // True when any of the bits 24 to 31 is set: 0x01000000 invalidates everything, 0x00FFFFFF does
  // not.
  if (pending > 0xFFFFFF) InvalidateAll(pending);
  // Both sets are indexed by pane position. Window(1) serves the left set and Window(2) the right
  // one; a pane without that window is skipped, and its request is still cleared below. Requests
  // wait here until some redraw is pending.
  if (leftAutoScale.AnySet() || rightAutoScale.AnySet()) {
    for (ULONG i = 0; i < panes_.Count(); ++i) {
      if (leftAutoScale.TestBit(static_cast<int>(i)))
        if (ZEF::IDragScaleWindow* scaleWindow = panes_.At(i)->Window(1)) scaleWindow->AutoScale();
      if (rightAutoScale.TestBit(static_cast<int>(i)))
        if (ZEF::IDragScaleWindow* scaleWindow = panes_.At(i)->Window(2)) scaleWindow->AutoScale();
    }
    leftAutoScale.ClearAll();
    rightAutoScale.ClearAll();
  }
  // Only the bits read at the start are acknowledged and removed, so a different bit raised in
  // pendingRedraw by the calls above stays for the next paint.
  map_->AcknowledgePending(0, 0, pending);
  pendingRedraw &= ~pending;
  return true;
}

// With layers, DrawData runs only when a child has damage, and PaintOverlay then brings the layers
// to dc on every call, damaged or not. Without layers DrawData draws straight to dc each time. The
// interactive objects hear of the begin and the end of a paint, but of neither when the early
// return is taken.
void DataPane::Paint(OWL::TDC& dc, const RECT& rect, HRGN region) {
  if (!visible || rect.left >= rect.right || rect.top >= rect.bottom) return;
  ForEachObject([&](IInteractiveObject& object) { object.PaintBegun(rect); });
  const bool layered = IsLayered();
  const ULONG childFlags = layered ? kPaintIntoPicture : 0;
  int left = 0, right = 0;
  bool first = true;
  bool damaged = false;
  ForEachChild([&](ChildPaneBase& child) {
    int l = 0, r = 0;
    child.GetDamagedExtent(region, childFlags, &l, &r);
    // The range grows to the union of the children's extents: 40..120 and 60..200 give 40..200.
    // The first child must set it, since the initial 0 would otherwise win each min.
    left = first ? l : std::min(left, l);
    right = first ? r : std::max(right, r);
    first = false;
    child.DrawBorder(dc, 0);
    damaged = damaged || HasDamage(child);
  });
  if (layered) {
    if (damaged) {
      if (!paintPending) paintPendingMark = -1;
      DrawData(dc, 0, DataArea(), left, right);
      paintPending = 0;
    }
    PaintOverlay(dc);
  } else {
    DrawData(dc, 0, rect, left, right);
  }
  ForEachObject([&](IInteractiveObject& object) { object.PaintEnded(dc, rect); });
}

// Turns a column of the whole record into an offset within its block: p = 1500 in a block that
// starts at 1200 gives offset 300. The caller must have checked source_ and map_. On false the
// locator is left as it was.
bool DataPane::DescribeSegment(LONG block, LONGLONG p, ZEF::RecordOffset* locator, ZEF::BlockTimeDescription* time) {
  ZEF::BlockDescription description = {};
  *time = {};
  source_->DescribeBlock(block, &description, time);
  LONGLONG blockFirst = 0, blockEnd = 0;
  if (FAILED(map_->GetRecordRange(block, &blockFirst, &blockEnd))) return false;
  *locator = {p - blockFirst, block};
  return true;
}

void DataPane::ComputeTicks(LONGLONG p, const ZEF::RecordOffset& locator, const ZEF::BlockTimeDescription& time) {
  // Without a usable spacing (a record without a sampling rate) the drawers get no ticks.
  ticks_.minorSpacing = 0;
  ticks_.labelInterval = 0;
  auto host = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(map_);
  ZEF::BlockTimeDescription description = {};
  double t0 = 0, secondsPerColumn = 0, pixelsPerMillimetre = 0;
  // Anything but S_OK, even another success code, leaves the spacings at 0.
  if (!host || host->GetTimeDescription(kTimeDescriptionFlags, p, &locator, &description, &t0, &secondsPerColumn) != S_OK)
    return;
  GetPixelsPerMillimetreX(&pixelsPerMillimetre);
  ticks_.formatFlags &= ~kFormatRaw;
  // The work is done on a copy, so a failure in either step cannot leave half-computed spacings in
  // ticks_.
  TimeTickRecord ticks = ticks_;
  if (ComputeTickSpacing(ticks, timeScale_->LabelWidth(), secondsPerColumn, pixelsPerMillimetre) &&
      PrepareTimeLabels(ticks, PlainTimeDescription(time), t0, secondsPerColumn, timeLocale, 0))
    ticks_ = ticks;
}

// Walks the blocks from the column at x0 to the one at x1. With x0 = 10, p0 = 100, p1 = 400 and
// blocks ending at 250 and 600, it paints 100..250 at x 10 and then 250..400 at x 160; p0 becomes
// 600 and the walk ends.
void DataPane::DrawData(OWL::TDC& dc, ULONG flags, const RECT& rect, int x0, int x1) {
  LONGLONG p0 = PixelOfX(x0);
  const LONGLONG p1 = PixelOfX(x1);
  // Columns before the record's start are skipped by moving x by the same amount: p0 = -30 at x0 =
  // 5 becomes p0 = 0 at x0 = 35.
  if (p0 < 0) {
    x0 = static_cast<int>(x0 - p0);
    p0 = 0;
  }
  LONG recording = -1;
  if (sampling && source_ && source_->GetRecordingBlock(&recording) != S_OK) recording = -1;
  const bool layered = IsLayered();
  LONG block = -1;
  LONGLONG blockEnd = 0;
  if (panes_.Count() && source_ && map_ && source_->FindFirstBlock(map_, p0, &block, &blockEnd) == S_OK) {
    const MVN::Bitset layers = AllLayers();
    do {
      const ULONG blockFlags = (block == recording ? kPaintRecordingBlock : kPaintOtherBlock) | paintOption |
                               kPaintBlock | (layered ? kPaintIntoPicture : 0) | flags;
      const LONGLONG segmentEnd = std::min(blockEnd, p1);
      const int segmentEndX = static_cast<int>(x0 + (segmentEnd - p0));
      ZEF::RecordOffset locator = {};
      ZEF::BlockTimeDescription time = {};
      if (DescribeSegment(block, p0, &locator, &time)) {
        ComputeTicks(p0, locator, time);
        ForEachChild([&](ChildPaneBase& child) {
          child.Paint(&dc, p0, segmentEnd, locator, x0, rect, blockFlags, &ticks_, &time, layers);
        });
      }
      // Position and x advance even when the segment could not be described, so a skipped block
      // leaves later ones in their proper place.
      x0 = segmentEndX;
      p0 = blockEnd;
    } while (p0 < p1 && source_->FindNextBlock(map_, &block, &blockEnd) == S_OK);
    // Damage is cleared only after the whole walk, because a child is painted once for each block
    // and the later blocks still need it.
    ForEachChild([&](ChildPaneBase& child) {
      if (!child.painted) return;
      ClearDamage(child);
      if (!sampling) child.ForwardReservedB(0);
    });
    return;
  }
  // Nothing to draw: the background of the strips.
  FillBackground(dc, *timeScale_, timeScale_->Rect(), layered);
  if (panes_.Count()) {
    for (ULONG i = 0; i < panes_.Count(); ++i) FillBackground(dc, *panes_.At(i), panes_.At(i)->Rect(), layered);
    return;
  }
  const RECT area = {GetMargin(), GetVerticalGap(), clientWidth - GetMargin(),
                     clientHeight - TimeScaleHeight() + GetVerticalGap()};
  HBRUSH brush = ::CreateSolidBrush(background);
  Fill(dc, area, brush);
  ::DeleteObject(brush);
  ChildPaneBase::DrawPaneBorder(this, dc, area, 0);
}

// Visibility is tested on dc in both modes. A layered child that has no picture yet is filled on
// dc itself. For the picture, a strip {20, 100, 300, 180} becomes {20, 0, 300, 80}.
void DataPane::FillBackground(OWL::TDC& dc, ChildPaneBase& child, const RECT& rect, bool layered) {
  if (!dc.RectVisible(rect)) return;
  HBRUSH brush = ::CreateSolidBrush(background);
  ScreenBitMapDC* picture = child.Layer(0).picture.get();
  if (layered && picture) {
    // The picture is pane-high, with window x (its viewport origin is at the pane's left).
    Fill(*picture, RECT{rect.left, 0, rect.right, rect.bottom - rect.top}, brush);
  } else {
    Fill(dc, rect, brush);
  }
  ::DeleteObject(brush);
}

void DataPane::PaintOverlay(OWL::TDC& dc) {
  const bool marker = liveMarker && IsLiveScrolling();
  ForEachChild([&](ChildPaneBase& child) { child.Composite(dc, liveX, marker); });
}

// Layer 0 stands for composition alone; other layers are painted anew. A paneIndex of -1 means all
// panes, and any other index outside the list changes nothing.
void DataPane::RedrawLayer(int layer, bool keepPicture, ULONG flags, OWL::TDC* dc, int paneIndex, bool markDamaged) {
  const LONGLONG left = std::max<LONGLONG>(0, rightEdge - DataWidth());
  const bool layered = IsLayered();
  if (!dc && layered) flags |= kPaintIntoPicture;
  if (!keepPicture) flags |= kPaintDropPicture;
  const bool valid = paneIndex >= 0 && static_cast<ULONG>(paneIndex) < panes_.Count();
  if (layer == 0) {
    // Composition needs both a target and the layers' pictures.
    if (!dc || !layered) return;
    if (paneIndex == -1)
      PaintOverlay(*dc);
    else if (valid)
      panes_.At(static_cast<ULONG>(paneIndex))->Composite(*dc, liveX, liveMarker && IsLiveScrolling());
    return;
  }
  LONG block = -1;
  LONGLONG blockEnd = 0;
  if (!source_ || !map_ || source_->FindFirstBlock(map_, left, &block, &blockEnd) != S_OK) return;
  const LONGLONG segmentEnd = std::min(blockEnd, rightEdge);
  ZEF::RecordOffset locator = {};
  ZEF::BlockTimeDescription time = {};
  if (!DescribeSegment(block, left, &locator, &time)) return;
  MVN::Bitset layers;
  layers.SetBit(layer);
  for (ULONG i = 0; i < panes_.Count(); ++i) {
    if (paneIndex != -1 && (!valid || i != static_cast<ULONG>(paneIndex))) continue;
    ChannelPane& pane = *panes_.At(i);
    // A layer number of kLayerCount or more has no PaneLayer to mark, yet its bit still goes to
    // Paint. The damaged rectangle is set in either case; markDamaged decides only about the
    // flags.
    if (layer < kLayerCount) {
      PaneLayer& chosen = pane.Layer(layer);
      chosen.damaged = pane.Rect();
      if (markDamaged) chosen.flags = (chosen.flags | kLayerRedraw) & ~kLayerDrawn;
    }
    int l = 0, r = 0;
    pane.GetDamagedExtent(nullptr, flags, &l, &r);
    pane.Paint(dc, left, segmentEnd, locator, static_cast<int>(XOfPixel(left)), pane.Rect(), flags, &ticks_, &time,
               layers);
  }
}

}  // namespace KymoDraw
