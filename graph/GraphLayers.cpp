/*
 * Stores a layer's extents, transforms and plot size, draws linked layers as a chain, and holds a
 * plotter's data. Pointers to transforms and data travel with an own flag that decides whether
 * replacing them deletes the old object. Setters store first and call their change hook last, so
 * an override reads the new state.
 */
#include "graph/GraphLayers.h"

#include <iterator>

#include "platform/owl/Window.h"

namespace MGraph1 {

void GraphBase::Repaint() const {
  if (owningWindow && owningWindow->GetHandle()) owningWindow->Invalidate(true);
}

GraphDrawer::~GraphDrawer() { FreeBuffers(); }

void GraphDrawer::FreeBuffers() {
  for (Held& held : transforms_) Free(held);
}

void GraphDrawer::Free(Held& held) {
  if (held.own) delete held.transform;
  // Borrowed transforms are cleared too, so XTransform and YTransform then return the identity.
  held = Held{};
}

void GraphDrawer::SetXExtent(double min, double max) {
  extents_[kX] = {min, max};
  OnXExtentChanged();
}

void GraphDrawer::SetZExtent(double min, double max) {
  extents_[kZ] = {min, max};
  OnZExtentChanged();
}

void GraphDrawer::SetYExtent(double min, double max) {
  extents_[kY] = {min, max};
  OnYExtentChanged();
}

void GraphDrawer::OnDraw(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  static const wchar_t kText[] = L"You forgot the OnDraw handler";
  // The alignment belongs to the device context, so it is put back for whatever draws next.
  const UINT previous = ::SetTextAlign(dc, TA_CENTER);
  ::TextOutW(dc, (area.left + area.right) / 2, (area.top + area.bottom) / 2, kText,
             static_cast<int>(std::size(kText) - 1));
  ::SetTextAlign(dc, previous);
}

void GraphDrawer::OnDrawOverlay(HDC, HDC, const OWL::TRect&, OWL::TRect&) {}

void GraphDrawer::DrawChain(HDC dc, HDC attributeDc, const OWL::TRect& area, const OWL::TRect& passed) {
  // Separate copies keep one layer's changes to the area or clip from reaching the next. For a
  // chain A, B, C the calls are OnDraw of A, B, C, then OnDrawOverlay of C, B, A. The visible flag
  // is not tested here, and the chain must end in null or the recursion does not stop.
  OWL::TRect a = area;
  OWL::TRect b = area;
  OnDraw(dc, attributeDc, a, b);
  if (next) next->DrawChain(dc, attributeDc, area, passed);
  OnDrawOverlay(dc, attributeDc, area, b);
}

void GraphDrawer::SetTransform(Axis axis, Transform* transform, bool own) {
  Held& held = transforms_[axis];
  // Passing the pointer already held deletes nothing and only changes the flag, though the hook
  // still runs.
  if (held.own && held.transform != transform) delete held.transform;
  held = {transform, own};
  switch (axis) {
    case kX: OnXTransformChanged(); break;
    case kZ: OnZTransformChanged(); break;
    case kY: OnYTransformChanged(); break;
  }
}

void GraphDrawer::SetSecondTransform(Axis axis, Transform* transform, bool own) {
  Held& held = secondTransforms_[axis];
  if (held.own && held.transform != transform) delete held.transform;
  held = {transform, own};
  switch (axis) {
    case kX: OnSecondXTransformChanged(); break;
    case kZ: OnSecondZTransformChanged(); break;
    case kY: OnSecondYTransformChanged(); break;
  }
}

void GraphDrawer::SetSize(int width, int height) {
  plotWidth_ = width;
  plotHeight_ = height;
  OnSizeChanged();
}

void GraphDrawer::CopyLayerFields(const GraphDrawer& other) {
  // Copying from itself would free the transforms first and then copy the emptied slots.
  if (&other == this) return;
  for (int i = 0; i < 3; ++i) {
    Free(transforms_[i]);
    // No reset is needed, as the slot is overwritten below. No change hooks run during the copy.
    if (secondTransforms_[i].own) delete secondTransforms_[i].transform;
    extents_[i] = other.extents_[i];
    transforms_[i] = other.transforms_[i];
    secondTransforms_[i] = other.secondTransforms_[i];
  }
  plotWidth_ = other.plotWidth_;
  plotHeight_ = other.plotHeight_;
  visible = other.visible;
  next = other.next;
}

Plotter::~Plotter() {
  if (ownsData_) delete data_;
}

// Replaces the base layer's reminder text, so a plain plotter draws nothing.
void Plotter::OnDraw(HDC, HDC, OWL::TRect&, OWL::TRect&) {}

void Plotter::OnDrawOverlay(HDC, HDC, const OWL::TRect&, OWL::TRect&) {}

int Plotter::SetPenStyle(int style) {
  const int previous = penStyle_;
  penStyle_ = style;
  return previous;
}

void Plotter::SetData(PlotData* data, int series, bool owns) {
  // Handing in the same data again keeps it alive and changes only the series and ownership.
  if (ownsData_ && data_ && data_ != data) delete data_;
  ownsData_ = owns;
  series_ = series;
  data_ = data;
  OnDataChanged();
}

bool Plotter::GetHint(HintRecord* hint) {
  if (!hint) return false;
  hint->text = L"Dummy hint";
  return true;
}

}  // namespace MGraph1
