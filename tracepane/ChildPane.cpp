/*
 * Keeps a pane's drawers sorted by order and tracks, for each of eight layers, the x-range that
 * must be drawn again. Layout, new data, scrolling and update regions widen those ranges and set
 * the redraw flag; Paint then calls the drawers for the affected columns, either straight on the
 * context or into off-screen pictures. Higher layers are copied into layer 0's picture, which
 * Composite puts on the screen. The layer index ranges depend on the sorted array, so they are
 * rebuilt after each insertion or removal. One pixel column stands for one data position
 * throughout.
 */
#include "tracepane/ChildPane.h"

#include <algorithm>
#include <climits>

#include "foundation/ComEntry.h"
#include "hostbinding/util/SystemColors.h"

namespace KymoDraw {

namespace {

// RemoveDrawers reads this pair together as "any identity"; one of them alone is compared like an
// ordinary identity.
constexpr ULONG kNoIdentity1 = kIdentityOfChannel1;
constexpr ULONG kNoIdentity2 = kIdentityOfChannel2;

// Only the width counts, because damage is tracked as an x-range. The all-zero rectangle that
// Paint stores for a finished layer is therefore empty.
bool EmptyX(const RECT& r) { return r.left >= r.right; }

// Half the int range leaves headroom, so adding a margin or an offset to the clamped value cannot
// overflow.
int ClampToInt(LONGLONG v) {
  return static_cast<int>(std::max<LONGLONG>(INT_MIN / 2, std::min<LONGLONG>(INT_MAX / 2, v)));
}

struct DrawerKind {
  ULONG kind = 0;
  LONG left = 0;
  LONG right = 0;
};

// Any result other than S_OK yields all zeros: such a drawer matches no kind mask and adds no
// margins.
DrawerKind KindOf(IKymoRecordDrawer* drawer) {
  DrawerKind k;
  if (drawer->GetKind(0, &k.kind, &k.left, &k.right) != S_OK) k = DrawerKind{};
  return k;
}

LONG OrderOf(IKymoRecordDrawer* drawer) {
  LONG order = 0;
  drawer->GetOrder(&order);
  return order;
}

}  // namespace

// paneId belongs to the ChildPaneBaseInit base, so it is assigned in the body and not in the
// initializer list. The owner is a plain pointer that is not owned here and must outlive the pane;
// most methods use it without a null check.
ChildPaneBase::ChildPaneBase(ChildPaneOwner* owner, LONG id) : owner_(owner) { paneId = id; }

ChildPaneBase::~ChildPaneBase() = default;  // the layers and the drawer array let go

HRESULT STDMETHODCALLTYPE ChildPaneBase::BeginDrag(ULONG, ULONG) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE ChildPaneBase::EndDrag(ULONG, ULONG) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE ChildPaneBase::ScalingChanged(ULONG, ULONG, const ZEF::DragScaleTransform*) {
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE ChildPaneBase::AutoScale(ULONG) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE ChildPaneBase::GetDataRange(ULONG, ZEF::DragScaleInterval*, VARIANT_BOOL*) {
  return E_NOTIMPL;
}

void ChildPaneBase::DrawBorder(const OWL::TDC& dc, ULONG) { DrawPaneBorder(owner_, dc, rect, paneId); }

// Static, and tolerant of a null owner, which gets the sunken border. With the no-layers option, a
// pane with a non-negative id and some height gets just a left and a bottom line, drawn with
// whatever pen the caller has selected.
void ChildPaneBase::DrawPaneBorder(ChildPaneOwner* owner, const OWL::TDC& dc, const RECT& paneRect, LONG id) {
  RECT r = paneRect;
  const int margin = owner ? owner->InnerMargin() : 2;
  if (owner && owner->NoLayersOption() && id >= 0 && paneRect.bottom > paneRect.top) {
    ::InflateRect(&r, margin, margin);
    if (!dc.RectVisible(r)) return;
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.left, r.bottom);
    dc.MoveTo(r.left, r.bottom - 1);
    // LineTo leaves out its end point, so the vertical line ends on row bottom - 1, which is where
    // this one starts.
    dc.LineTo(r.right, r.bottom - 1);
    return;
  }
  ::InflateRect(&r, 2, 2);
  if (!dc.RectVisible(r)) return;
  Draw3dRect(dc, r, SystemColors[kColorButtonShadow], SystemColors[kColorButtonHighlight]);
  ::InflateRect(&r, -1, -1);
  // The two frames are nested at 2 and 1 pixels outside the pane, so the border takes no room from
  // the pane's own rectangle.
  Draw3dRect(dc, r, SystemColors[kColorButtonText], SystemColors[kColorButtonFace]);
}

HRESULT ChildPaneBase::SetRect(LONG tag, POINT newAnchor, const RECT& r, int, int, int) {
  paneTag = tag;
  anchor = newAnchor;
  // Without this flag Paint does not clear layer 0's picture to white before drawing.
  layers_[0].flags &= ~kLayerOnWhite;
  if (owner_->IsLayered())
    layers_[0].flags = (layers_[0].flags | kLayerKeepsPicture | kLayerRedraw) & ~kLayerDrawn;
  else
    layers_[0].flags &= ~kLayerKeepsPicture;
  rect = r;
  const int width = r.right - r.left, height = r.bottom - r.top;
  for (PaneLayer& layer : layers_) {
    layer.damaged = r;
    if (layer.flags & kLayerKeepsPicture) {
      // A picture of the right size is reused. Its old pixels do no harm, since InvalidatePane
      // below damages every layer in full.
      if (!layer.picture || layer.picture->Width() != width || layer.picture->Height() != height)
        layer.picture = std::make_shared<ScreenBitMapDC>(width, height);  // may throw: the pane is left as it was
      // Lets drawers use data-window x on the picture: with r.left = 40, x = 45 lands in column 5.
      // There is no vertical shift here because Paint passes pane-relative y.
      layer.picture->SetViewportOrg(OWL::TPoint(-r.left, 0));
    } else {
      layer.picture.reset();
    }
  }
  // Must be set before InvalidatePane, because DamageAll copies this area into every layer.
  layerArea_ = r;
  InvalidatePane();
  return S_OK;
}

// The drawers' results are dropped, so one failing drawer does not keep the others from being
// told. The notification methods below work the same way.
HRESULT ChildPaneBase::ApplySettings(IUnknown* settings, LONG word, LONG channel) {
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->ApplySettings(settings, word, channel);
  return S_OK;
}

// Relies on the array being sorted by order, which makes each layer one contiguous run [first,
// end). Orders 10, 300, 520, 600 give layer 0 = [0, 1), layer 1 = [1, 2) and layer 2 = [2, 4). A
// layer without drawers keeps -1, which Paint and ScrollLayers test for.
void ChildPaneBase::RecomputeLayerIndices() {
  for (PaneLayer& layer : layers_) layer.first = layer.end = -1;
  for (ULONG i = 0; i < drawers_.Count(); ++i) {
    const int l = LayerOfOrder(OrderOf(drawers_.At(i)));
    if (l < 0 || l >= kLayerCount) continue;
    if (layers_[l].first < 0) layers_[l].first = static_cast<int>(i);
    layers_[l].end = static_cast<int>(i) + 1;
  }
}

// Inserts the drawer behind those of equal order, so equal orders draw in the sequence they were
// added: 256 added to 0, 256, 512 goes to index 2. Bit 31 of flags asks for a picture for the
// drawer's layer.
HRESULT ChildPaneBase::AddDrawer(ULONG flags, IKymoRecordDrawer* drawer, int alpha) {
  if (!drawer) return E_POINTER;
  drawer->SetDataPane(owner_->DrawerDataPane());
  drawer->SetPaneId(0, paneId);
  drawer->SetPaneRect(paneTag, &rect);
  const LONG order = OrderOf(drawer);
  ULONG at = drawers_.Count();
  while (at > 0 && OrderOf(drawers_.At(at - 1)) > order) --at;  // after every equal order
  drawers_.InsertAt(at, drawer);
  const int l = LayerOfOrder(order);
  if ((flags & 0x80000000u) && owner_->IsLayered() && l >= 0 && l < kLayerCount) {
    // Replaces the layer's flags as a whole with the caller's, so kLayerOnWhite survives only if
    // it was passed in. No picture is made here; that happens in SetRect, and until then Paint
    // treats the layer as having none.
    layers_[l].flags = (flags & ~kLayerDrawn) | kLayerKeepsPicture | kLayerRedraw;
    layers_[l].alpha = alpha;
  }
  RecomputeLayerIndices();
  marginsStale = 1;
  return S_OK;
}

// Removes the drawers that match both the kind mask and the identity. A zero mask matches every
// kind, and zero with "any identity" empties the array.
HRESULT ChildPaneBase::RemoveDrawers(ULONG kindMask, ULONG id1, ULONG id2) {
  const bool anyIdentity = id1 == kNoIdentity1 && id2 == kNoIdentity2;
  if (kindMask == 0 && anyIdentity) {
    while (drawers_.Count()) drawers_.RemoveAt(drawers_.Count() - 1);
  } else {
    // Runs backwards, so a removal shifts only entries that have already been checked.
    for (ULONG i = drawers_.Count(); i-- > 0;) {
      IKymoRecordDrawer* drawer = drawers_.At(i);
      const bool kindMatches = kindMask == 0 || (KindOf(drawer).kind & kindMask) != 0;
      ZEF::TraceChannel identity = {};
      drawer->GetIdentity(&identity);
      const bool identityMatches = anyIdentity || (identity.index == id1 && identity.selector == id2);
      if (kindMatches && identityMatches) drawers_.RemoveAt(i);
    }
  }
  RecomputeLayerIndices();
  marginsStale = 1;
  return S_OK;
}

HRESULT ChildPaneBase::Refresh(ULONG word) {
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->Refresh(word);
  return S_OK;
}

// The pane is damaged before the drawers hear of the start, and only if the owner reports that it
// is sampling.
HRESULT ChildPaneBase::OnSamplingStarted(LONG word) {
  if (owner_->IsSampling()) InvalidatePane();
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->OnSamplingStarted(word);
  return S_OK;
}

HRESULT ChildPaneBase::OnBlockStarted(LONG block, SHORT flag) {
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->OnBlockStarted(block, flag);
  return S_OK;
}

HRESULT ChildPaneBase::OnBlockEnded(LONG block, LONG word) {
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->OnBlockEnded(block, word);
  return S_OK;
}

HRESULT ChildPaneBase::OnSamplingStopped(SHORT flag) {
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->OnSamplingStopped(flag);
  return S_OK;
}

HRESULT ChildPaneBase::OnOnlineNotice(LONG a, LONG b) {
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->OnOnlineNotice(a, b);
  return S_OK;
}

HRESULT ChildPaneBase::ForwardReservedB(LONG word) {
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->ReservedB(word);
  return S_OK;
}

// The base pane has no scale: the out pointer is cleared and S_FALSE returned, so callers must
// test for more than a failure code. GetRightScale does the same.
HRESULT ChildPaneBase::GetLeftScale(ULONG, ZEF::IDragScale** out) {
  if (out) *out = nullptr;
  return S_FALSE;
}

HRESULT ChildPaneBase::GetRightScale(ULONG, ZEF::IDragScale** out) {
  if (out) *out = nullptr;
  return S_FALSE;
}

void ChildPaneBase::DamageAll() {
  for (PaneLayer& layer : layers_) {
    layer.damaged = layerArea_;
    layer.flags = (layer.flags & ~kLayerDrawn) | kLayerRedraw;
  }
}

// Records the damage, lets the owner flush its cached state, and only then asks for a repaint.
void ChildPaneBase::InvalidatePane() {
  DamageAll();
  owner_->FlushDirtyState();
  owner_->InvalidateRect(rect);
}

namespace {
// Keeps a single interval per layer, so a gap between two ranges is damaged as well: [10, 20)
// grown by [80, 90) becomes [10, 90). An empty range is replaced and not extended, otherwise its
// stale coordinates would be pulled in.
void Grow(RECT& damaged, int x0, int x1, const RECT& area) {
  if (EmptyX(damaged)) {
    damaged = {x0, area.top, x1, area.bottom};
  } else {
    damaged.left = std::min<LONG>(damaged.left, x0);
    damaged.right = std::max<LONG>(damaged.right, x1);
  }
}
void MarkRedraw(PaneLayer& layer) { layer.flags = (layer.flags | kLayerRedraw) & ~kLayerDrawn; }
}  // namespace

// Ranges grow in every layer from the start layer upwards, but only layers in [a, b) must be drawn
// again. With a = 2 and b = 4, layers 2 to 7 grow and just 2 and 3 are marked; a higher layer with
// a valid picture can then be copied again without calling its drawers. Forcing layer 0, or an a
// outside the layers, damages and marks layer 0 and goes on from layer 1.
void ChildPaneBase::DamageRange(int x0, int x1, int a, int b, bool forceLayer0) {
  int start = a;
  if (forceLayer0 || a < 0 || a >= kLayerCount) {
    Grow(layers_[0].damaged, x0, x1, layerArea_);
    MarkRedraw(layers_[0]);
    start = 1;
  }
  for (int l = std::max(start, 0); l < kLayerCount; ++l) {
    // An empty range must not reach Grow, which would stretch existing damage to x0.
    if (x0 != x1) Grow(layers_[l].damaged, x0, x1, layerArea_);
    if (a <= l && l < b) MarkRedraw(layers_[l]);
  }
}

// Takes the widest left and right reach of the drawers. It runs lazily, after AddDrawer or
// RemoveDrawers has set marginsStale.
void ChildPaneBase::RecomputeMarginsIfStale() {
  if (!marginsStale) return;
  leftMargin = rightMargin = 0;
  for (ULONG i = 0; i < drawers_.Count(); ++i) {
    IKymoRecordDrawer* drawer = drawers_.At(i);
    const LONG order = OrderOf(drawer);
    // Orders 0 to 2047 are the eight layers of 256 orders each; drawers outside them do not widen
    // the margins.
    if (order < 0 || order >= 2048) continue;
    const DrawerKind k = KindOf(drawer);
    leftMargin = std::max(leftMargin, k.left);
    rightMargin = std::max(rightMargin, k.right);
  }
  marginsStale = 0;
}

// Not a pure query: with neither flag set it also damages all layers over the part of the pane
// inside the update region, or over the whole pane when the region is null. The margins are added
// even to an empty extent.
void ChildPaneBase::GetDamagedExtent(HRGN update, ULONG flags, int* left, int* right) {
  int l = rect.left, r = rect.right;
  if (flags & kExtentPaneOnly) {
  } else if (flags & kExtentDamaged) {
    bool any = false;
    for (const PaneLayer& layer : layers_) {
      if (EmptyX(layer.damaged)) continue;
      l = any ? std::min<int>(l, layer.damaged.left) : layer.damaged.left;
      r = any ? std::max<int>(r, layer.damaged.right) : layer.damaged.right;
      any = true;
    }
    // No damage at all gives an empty extent at the pane's left edge.
    if (!any) r = l;
  } else {
    if (update) {
      HRGN pane = ::CreateRectRgnIndirect(&rect);
      HRGN both = ::CreateRectRgn(0, 0, 0, 0);
      RECT box = {};
      if (::CombineRgn(both, update, pane, RGN_AND) != NULLREGION && ::GetRgnBox(both, &box) != NULLREGION) {
        l = box.left;
        r = box.right;
      } else {
        r = l;
      }
      ::DeleteObject(both);
      ::DeleteObject(pane);
    }
    DamageRange(l, r, 0, kLayerCount, false);
  }
  RecomputeMarginsIfStale();
  *left = l - leftMargin;
  *right = r + rightMargin;
}

// Moves what is already drawn by dx64 columns and damages the uncovered strip. For a width of 500
// and dx = -20, columns 20 to 499 move to 0 to 479 and the last 20 are damaged. Without
// shiftPictures only the screen is scrolled, and the layers stay untouched.
void ChildPaneBase::ScrollLayers(LONGLONG dx64, bool shiftPictures, bool scrollScreen) {
  if (dx64 == 0) return;
  if (!shiftPictures) {
    owner_->ScrollRect(rect, dx64);
    return;
  }
  const bool copyAllowed = !(owner_->IsSweeping() && owner_->IsRotated());
  const int W = layerArea_.right - layerArea_.left;
  const int H = layerArea_.bottom - layerArea_.top;
  // Limiting the shift to one column more than the width keeps it inside int. A shift that large
  // fails the copy test below and damages the whole area instead.
  const int dx = static_cast<int>(std::max<LONGLONG>(-W - 1, std::min<LONGLONG>(W + 1, dx64)));
  for (PaneLayer& layer : layers_) {
    if (layer.first < 0) continue;
    const bool keeps = (layer.flags & kLayerKeepsPicture) != 0;
    if (copyAllowed && layer.alpha == 255 && layer.picture && std::abs(dx) < W) {
      // The origin is reset so that the copies can count in picture columns; it is put back
      // afterwards because the drawers rely on it.
      const OWL::TPoint origin = layer.picture->SetViewportOrg(OWL::TPoint(0, 0));
      if (dx > 0)
        ::BitBlt(*layer.picture, dx, 0, W - dx, H, *layer.picture, 0, 0, SRCCOPY);
      else
        ::BitBlt(*layer.picture, 0, 0, W + dx, H, *layer.picture, -dx, 0, SRCCOPY);
      layer.picture->SetViewportOrg(origin);
    }
    // Damage not yet painted has to travel with the pixels it describes. A range pushed out of the
    // area collapses to empty at the edge, and Grow then replaces it.
    auto shift = [&](RECT& r) {
      if (EmptyX(r)) return;
      if (dx > 0) {
        r.left = std::min<LONG>(r.left + dx, layerArea_.right);
        r.right = std::min<LONG>(r.right + dx, layerArea_.right);
      } else {
        r.left = std::max<LONG>(r.left + dx, layerArea_.left);
        r.right = std::max<LONG>(r.right + dx, layerArea_.left);
      }
    };
    shift(layer.damaged);
    if (layer.alpha < 255 && layer.translucentArea) shift(*layer.translucentArea);
    if (dx > 0)
      Grow(layer.damaged, layerArea_.left, std::min<LONG>(layerArea_.left + dx, layerArea_.right), layerArea_);
    else
      Grow(layer.damaged, std::max<LONG>(layerArea_.right + dx, layerArea_.left), layerArea_.right, layerArea_);
    if (keeps) MarkRedraw(layer);
  }
  owner_->FlushDirtyState();
  if (scrollScreen)
    owner_->ScrollRect(rect, dx64);
  else
    owner_->InvalidateRect(rect);
}

// Asks each drawer from which position its picture changes and damages from the earliest one to
// the right edge. furthest is read as well as written, so the caller must initialize it. Drawers
// that do not return S_OK count for neither value.
HRESULT ChildPaneBase::OnDataAppended(LONGLONG newEnd, LONGLONG change, LONGLONG* furthest, ULONG flags) {
  LONGLONG earliest = newEnd + change;
  for (ULONG i = 0; i < drawers_.Count(); ++i) {
    LONGLONG p = 0;
    if (drawers_.At(i)->OnDataAppended(newEnd, change, &p) == S_OK) {
      if (furthest) *furthest = std::max(*furthest, p);
      earliest = std::min(earliest, p);
    }
  }
  // Turns a position into an x by its distance from the end position. With the end at 1000, the
  // right edge at 502 and a margin of 2, position 900 gives x = 400.
  const int x = ClampToInt(earliest - owner_->EndPosition() + (owner_->RightDataEdge() - owner_->InnerMargin()));
  // Layers 2 and 3 are marked for redrawing; bit 31 of flags adds layer 0.
  if (x < rect.right) DamageRange(x, rect.right, 2, 4, (flags & 0x80000000u) != 0);
  const bool sweeping = owner_->IsSweeping();
  const bool layered = owner_->IsLayered();
  auto screenUpdate = [&] {
    if (layered) {
      // When the change reaches the left edge, nothing drawn is worth keeping, so the pane is
      // repainted and not scrolled.
      if (x <= rect.left) {
        InvalidatePane();
      } else {
        ScrollLayers(change, true, false);
        owner_->InvalidateRect(rect);
      }
    } else if (x <= rect.left) {
      owner_->InvalidateRect(rect);
    } else {
      if (change != 0) owner_->ScrollRect(rect, change);
      owner_->InvalidateRect(RECT{x, rect.top, rect.right, rect.bottom});
    }
  };
  // Scrolling is needed only when a sweep has moved. A layered pane otherwise just repaints from
  // its pictures. A pane that neither sweeps nor is layered records the damage but requests no
  // repaint here.
  if (sweeping && change != 0)
    screenUpdate();
  else if (layered)
    owner_->InvalidateRect(rect);
  else if (sweeping)
    screenUpdate();
  return S_OK;
}

// Calls the drawers of one layer for the columns of R, each widened by its own margins. x0 is the
// x of position P: with P = 1000, x0 = 50, R.left = 100 and a left margin of 3, drawing starts at
// x = 97, position 1047, and the locator's offset moves by the same 47.
void ChildPaneBase::DrawLayerDrawers(OWL::TDC& dc, const PaneLayer& layer, const RECT& R, LONGLONG P, LONGLONG Q,
                                     const ZEF::RecordOffset& S, int x0, ULONG flags, TimeTickRecord* ticks,
                                     const ZEF::BlockTimeDescription* context) {
  if (flags & kPaintClearWhite) {
    // The white area ends at the x of Q, and with a record it does not start before x0, so columns
    // outside this block's span are left alone.
    const LONG from = std::max<LONG>(R.left, S.record ? x0 : R.left);
    const LONG to = static_cast<LONG>(std::min<LONGLONG>(R.right, x0 + (Q - P)));
    if (from < to) {
      const RECT white = {from, 0, to, rect.bottom - rect.top};
      ::FillRect(dc, &white, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
  }
  for (int i = layer.first; i >= 0 && i < layer.end; ++i) {
    IKymoRecordDrawer* drawer = drawers_.At(static_cast<ULONG>(i));
    const DrawerKind k = KindOf(drawer);
    if ((flags & kPaintSkipTraces) && (k.kind & kKindTrace)) continue;
    // Other drawers still run for an empty R if their margins give them some width, because their
    // marks can reach into neighbouring columns.
    if ((k.kind & kKindNeedsDamage) && EmptyX(R)) continue;
    const int xa = R.left - k.left;
    const int xb = R.right + k.right;
    if (xa >= xb) continue;
    const ZEF::RecordOffset locator = {S.offset + (xa - x0), S.record};
    drawer->Draw(dc, P + (xa - x0), P + (xb - x0), locator, xa, R, flags, ticks, context);
  }
}

// Goes through the requested layers from the bottom up, so that higher layers are copied over
// lower ones. A layer whose picture is kept and not marked for redraw skips its drawers and goes
// straight to the copying step. Without a dc, drawing can go only to pictures.
HRESULT ChildPaneBase::Paint(OWL::TDC* dc, LONGLONG P, LONGLONG Q, const ZEF::RecordOffset& S, int x0,
                             const RECT& update, ULONG F, TimeTickRecord* ticks,
                             const ZEF::BlockTimeDescription* context, const MVN::Bitset& set) {
  if (rect.bottom <= rect.top) return S_OK;
  if (dc && !dc->RectVisible(rect)) return S_OK;
  OWL::TDC* target = (layers_[0].flags & kLayerKeepsPicture) && layers_[0].picture && (F & kPaintIntoPicture)
                         ? layers_[0].picture.get()
                         : dc;
  const int firstMember = set.FindFirstSet();
  if (firstMember < 0) return S_OK;
  const int lastEnd = set.FindLastSetEnd();
  // A negative end is taken as no upper bound, so the loop runs through the last layer.
  const int endLayer = lastEnd < 0 ? kLayerCount : std::min(lastEnd, kLayerCount);
  bool reached[kLayerCount] = {};
  for (int l = std::max(firstMember, 0); l < endLayer; ++l) {
    if (!set.TestBit(l)) continue;
    PaneLayer& layer = layers_[l];
    const bool keeps = (layer.flags & kLayerKeepsPicture) && layer.picture;
    if (layer.first < 0 || EmptyX(layer.damaged)) {
      layer.damaged = {0, 0, 0, 0};
      layer.flags &= ~kLayerRedraw;
      reached[l] = true;
      continue;
    }
    if (!(keeps && !(layer.flags & kLayerRedraw))) {
      OWL::TDC* drawOn = keeps ? layer.picture.get() : target;
      ULONG flags = F & ~kPaintClearWhite;
      if (!(F & kPaintNoWhite) && keeps && (layer.flags & kLayerOnWhite) && layer.alpha == 255)
        flags |= kPaintClearWhite;
      RECT R;
      if (!::IntersectRect(&R, &layer.damaged, &update)) {
        // Without an overlap, R becomes a zero-width range at an edge of the damage. Drawers with
        // margins are then still called and can draw the part that reaches over that edge.
        const LONG edge = update.left >= layer.damaged.right ? layer.damaged.right : layer.damaged.left;
        R = {edge, layer.damaged.top, edge, layer.damaged.bottom};
      }
      // Drawers work with y relative to the pane's top but with data-window x, both on a picture
      // and on the screen.
      R.top -= rect.top;
      R.bottom -= rect.top;
      RECT clip = layer.damaged;
      clip.top -= rect.top;
      clip.bottom -= rect.top;
      if (drawOn && drawOn == dc && !keeps) {
        const int saved = dc->SaveDC();
        // Puts y = 0 at the pane's top. It must come before the clip, whose coordinates are
        // already pane-relative; RestoreDC undoes both.
        dc->OffsetWindowOrg(OWL::TPoint(0, -rect.top));
        dc->IntersectClipRect(clip);
        DrawLayerDrawers(*dc, layer, R, P, Q, S, x0, flags, ticks, context);
        dc->RestoreDC(saved);
      } else if (drawOn) {
        // The picture of this layer (or layer 0's as the target). Rotated mode is never on
        // (ChildPaneOwner::IsRotated), so s = 0 here.
        ClipScope scope(*drawOn, true);
        scope.Intersect(clip);
        DrawLayerDrawers(*drawOn, layer, R, P, Q, S, x0, flags, ticks, context);
        scope.End();
        if (keeps) layer.flags |= kLayerDrawn;
      }
      painted = -1;
    }
    // Composition into layer 0's picture (s = 0).
    if (l != 0 && keeps && !(F & kPaintNoCopy) && !(layer.flags & kLayerRedraw) && layers_[0].picture) {
      // Layer 0's damage bounds the copy, so it must still be intact when the higher layers are
      // reached.
      const RECT& d0 = layers_[0].damaged;
      if (!EmptyX(d0)) {
        const int w = d0.right - d0.left, h = rect.bottom - rect.top;
        HDC to = *layers_[0].picture, from = *layer.picture;
        // White counts as transparent here, which is why such pictures are cleared to white before
        // drawing. Anything a drawer paints in pure white vanishes in this copy too.
        if (layer.flags & kLayerOnWhite)
          ::TransparentBlt(to, d0.left, 0, w, h, from, d0.left, 0, w, h, RGB(255, 255, 255));  // failure ignored
        else
          ::BitBlt(to, d0.left, 0, w, h, from, d0.left, 0, SRCCOPY);
      }
      layer.damaged = {0, 0, 0, 0};
      reached[l] = true;
    }
  }
  for (int l = 0; l < kLayerCount; ++l)
    if (reached[l]) layers_[l].flags &= ~kLayerRedraw;
  return S_OK;
}

// Copies layer 0's picture to the screen, with layer 7 blended over it if that layer is
// translucent. The blending happens on a temporary bitmap, so that layer 0's picture stays
// unblended and repeated calls do not add up.
void ChildPaneBase::Composite(const OWL::TDC& dc, int x, bool drawLine) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0 || !dc.RectVisible(rect)) return;
  ScreenBitMapDC* picture = layers_[0].picture.get();
  if (!picture) return;  // drawn direct: already on the screen
  bool translucent = false;
  for (const PaneLayer& layer : layers_) translucent = translucent || layer.alpha < 255;
  HDC temporary = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ original = nullptr;
  if (translucent) {
    // Made from dc and not from the new memory DC, which starts out monochrome and would give a
    // monochrome bitmap.
    bitmap = ::CreateCompatibleBitmap(dc, w, h);
    temporary = ::CreateCompatibleDC(dc);
    if (bitmap && temporary) original = ::SelectObject(temporary, bitmap);
  }
  const OWL::TPoint origin = picture->SetViewportOrg(OWL::TPoint(0, 0));
  // The line goes into layer 0's picture itself, so it stays there until those columns are drawn
  // again.
  if (drawLine) {
    COLORREF colour = RGB(0, 0, 0);
    if (IDrawerDataPane* pane = owner_->DrawerDataPane()) pane->GetContrastColour(RGB(0, 0, 0), &colour);
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = ::SelectObject(*picture, pen);
    ::MoveToEx(*picture, x - rect.left, 0, nullptr);
    ::LineTo(*picture, x - rect.left, h);
    ::SelectObject(*picture, old);
    ::DeleteObject(pen);
  }
  HDC source = *picture;
  // If the bitmap or its DC could not be made, original is null and the picture is copied without
  // layer 7.
  if (temporary && original) {
    ::BitBlt(temporary, 0, 0, w, h, *picture, 0, 0, SRCCOPY);
    // Shifting the window origin lets the blend use data-window x on both sides, since layer 7's
    // picture has the matching viewport. It is restored before the final copy, which reads from
    // column 0.
    POINT previous;
    ::OffsetWindowOrgEx(temporary, rect.left, 0, &previous);
    PaneLayer& top = layers_[7];
    if (top.translucentArea && top.picture && top.alpha < 255) {
      RECT area;
      if (::IntersectRect(&area, top.translucentArea.get(), &rect)) {
        // One constant alpha applies to the whole area. The test above keeps it below 255 and the
        // maximum keeps it from going negative, so it fits the byte.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(std::max(0, top.alpha)), 0};
        const int aw = area.right - area.left, ah = area.bottom - area.top;
        ::AlphaBlend(temporary, area.left, area.top - rect.top, aw, ah, *top.picture, area.left, area.top - rect.top,
                     aw, ah, blend);
      }
    }
    ::SetWindowOrgEx(temporary, previous.x, previous.y, nullptr);
    source = temporary;
  }
  ::BitBlt(dc, rect.left, rect.top, w, h, source, 0, 0, SRCCOPY);
  picture->SetViewportOrg(origin);
  if (temporary) {
    // GDI does not delete a bitmap that is still selected into a DC, so the original goes back
    // first.
    if (original) ::SelectObject(temporary, original);
    ::DeleteDC(temporary);
  }
  if (bitmap) ::DeleteObject(bitmap);
}

bool ChildPaneBase::HitTest(POINT p) const {
  return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

}  // namespace KymoDraw
