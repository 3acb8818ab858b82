/*
 * Hosts an axis control in a child window and turns its notifications into graph messages.
 * CDragScale::Create has the factory make the control and adopts its window;
 * GraphDragScaleWindow::Create then registers itself as observer, so that the control's calls
 * arrive in ScalingChanged, AutoScale, BeginDrag and EndDrag, which build a message and send it.
 * The observer is not counted, so it has to be removed before the control is released.
 */
#include "graph/DragScaleWindows.h"

#include <new>

#include "foundation/String.h"
#include "tracepane/DragScaleFactory.h"

CDragScale::CDragScale(OWL::TWindow* parent, ULONG creationWord, ULONG childId, LONG a, LONG b)
    : TWindow(parent), creationWord_(creationWord), a_(a), b_(b), childId_(childId) {
  EnableAutoCreate();
}

CDragScale::~CDragScale() {
  // The alias never destroys the window it adopted; it is this object's to destroy.
  if (HWND window = GetHandle(); window && ::IsWindow(window)) ::DestroyWindow(window);
  control_.Release();
}

bool CDragScale::Create() {
  // A repeated call drops the earlier control first, and control_ is set again only after the
  // other steps have succeeded, so a failure leaves it null.
  control_.Release();
  ZEF::IDragScaleFactory* factory = KymoDraw::GetDragScaleFactory();
  HWND parent = GetParentO() ? GetParentO()->GetHandle() : nullptr;
  if (!factory || !parent) return false;
  MVN::COMPtr<ZEF::IDragScale> made;
  if (FAILED(factory->CreateScaleWindow(parent, a_, b_, creationWord_, childId_, made.Out())) || !made) return false;
  auto window = MVN::COMPtr<IOleWindow>::Query(made.get());
  HWND handle = nullptr;
  if (!window || FAILED(window->GetWindow(&handle)) || !handle || !AttachHandle(handle)) return false;
  SetFlag(OWL::wfAlias | OWL::wfFullyCreated);
  control_ = made;
  return true;
}

void CDragScale::SetUnitsText(const std::wstring& text) {
  if (!control_) return;
  MVN::String units(text.c_str());
  control_->SetUnits(nullptr, units.Interface());
}

namespace MGraph1 {

HRESULT STDMETHODCALLTYPE GraphDragScale::BeginDrag(ULONG id, ULONG) {
  MsgBeginDrag message(id);
  Send(&message);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GraphDragScale::EndDrag(ULONG id, ULONG) {
  MsgEndDrag message(id);
  Send(&message);
  return S_OK;
}

GraphDragScaleWindow::GraphDragScaleWindow(OWL::TWindow* parent, ULONG creationWord, ULONG childId, LONG a, LONG b)
    : CDragScale(parent, creationWord, childId, a, b) {
  Attr.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

GraphDragScaleWindow::~GraphDragScaleWindow() {
  // This body runs before ~CDragScale, while control_ is still held; without the removal the
  // control could go on calling a destroyed object.
  if (observerRegistered_ && control_) control_->RemoveObserver(this);
  observerRegistered_ = false;
}

bool GraphDragScaleWindow::Create() {
  if (!CDragScale::Create()) return false;
  control_->AddObserver(this);
  observerRegistered_ = true;
  return true;
}

HRESULT STDMETHODCALLTYPE GraphDragScaleWindow::ScalingChanged(ULONG id, ULONG, const ZEF::DragScaleTransform* transform) {
  // Scale 1 and offset 0 stand when there is no control to ask.
  ZEF::DragScaleTransform conversion{1.0, 0.0};
  if (control_) control_->GetUnits(&conversion, nullptr);
  MsgScalingChanged message(transform, &conversion, id);
  Send(&message);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GraphDragScaleWindow::AutoScale(ULONG id) {
  MsgAutoScale message(id);
  Send(&message);
  return S_OK;
}

GraphDragScale::Scale GraphDragScaleWindow::GetScale() {
  if (!control_) return {0.0, 1.0};
  // The maximum comes first, so this starts as 0 to 1, the same answer as without a control.
  ZEF::DragScaleInterval interval{1.0, 0.0};
  control_->GetVisibleInterval(&interval);
  return {interval.min, interval.max};
}

HRESULT STDMETHODCALLTYPE GraphDragScaleWindow::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // No AddRef is needed on the way out, since this object's count is fixed at 1.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDragScaleObserver)) {
    *out = static_cast<ZEF::IDragScaleObserver*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

void CreateGraphDragScaleWindow(GraphDragScaleWindow** out, OWL::TWindow* parent, ULONG creationWord, ULONG childId,
                                LONG a, LONG b) {
  *out = new (std::nothrow) GraphDragScaleWindow(parent, creationWord, childId, a, b);
}

}  // namespace MGraph1
