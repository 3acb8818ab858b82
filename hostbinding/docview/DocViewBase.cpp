/*
 * Carries a view's identity, two host-set values and its links to the view class object and the
 * frame. Calls about closing and activation are passed on to the frame, which is queried anew for
 * IViewFrame each time, so they still work once Close has let the frame go. The event interfaces
 * are left to the proxy base.
 */
#include "hostbinding/docview/DocViewBase.h"

#include "foundation/ComEntry.h"

DocViewBase::DocViewBase(ZEF::IDocViewClass* viewClass, IUnknown* frame) : viewClass_(viewClass), frame_(frame) {
  // Paired with RemoveInstance in the destructor; viewClass_ is never reassigned in between, so
  // the class object's count stays balanced.
  if (viewClass_) viewClass_->AddInstance();
}

DocViewBase::~DocViewBase() {
  if (viewClass_) viewClass_->RemoveInstance();
}

HRESULT STDMETHODCALLTYPE DocViewBase::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDocView2)) {
    *out = static_cast<ZEF::IDocView2*>(this);
    AddRef();
    return S_OK;
  }
  // Reached with *out already null; the proxy base decides about its own interfaces and refuses
  // the rest.
  return QueryEventInterface(iid, out);
}

ULONG STDMETHODCALLTYPE DocViewBase::AddRef() { return references_.AddRef(); }

ULONG STDMETHODCALLTYPE DocViewBase::Release() { return references_.Release(this); }

HRESULT STDMETHODCALLTYPE DocViewBase::GetName(BSTR* name) {
  return MVN::GuardedCall([&] { return GetDocViewName(name); });
}

HRESULT DocViewBase::GetDocViewName(BSTR*) { return S_FALSE; }

HRESULT STDMETHODCALLTYPE DocViewBase::CanClose(VARIANT_BOOL* mayClose) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!mayClose) return E_POINTER;
    *mayClose = VARIANT_TRUE;
    // The frame may overwrite the preset VARIANT_TRUE; its HRESULT is ignored, and without a frame
    // the view may close.
    if (auto frame = ViewFrame()) frame->QueryViewClose(this, mayClose);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DocViewBase::Close() {
  return MVN::GuardedCall([&] {
    if (auto frame = ViewFrame()) frame->ViewClosed(this);
    // Released only after ViewClosed, because ViewFrame queries through frame_. A second Close
    // then finds no frame and tells nobody.
    frame_.Release();
  });
}

HRESULT STDMETHODCALLTYPE DocViewBase::SetValue1(ULONG value) {
  value1_ = value;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DocViewBase::GetValue1(ULONG* value) {
  if (!value) return E_POINTER;
  *value = value1_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DocViewBase::GetIdPair(ZEF::ViewIdPair* ids) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!ids) return E_POINTER;
    ids->classId = 0;
    if (viewClass_) viewClass_->GetId(&ids->classId);
    // With value 2 = 3 and value 1 = 0x12345 this gives 0x30000 | 0x2345 = 0x32345; the upper
    // halves of both values are lost.
    ids->viewValues = (value2_ << 16) | (value1_ & 0xFFFF);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DocViewBase::Activate() {
  return MVN::GuardedCall([&] {
    if (auto manager = MVN::COMPtr<ZEF::IViewManager>::Query(viewClass_.get())) manager->ViewActivated(this);
    if (auto frame = ViewFrame()) frame->ViewActivated(this);
  });
}

HRESULT STDMETHODCALLTYPE DocViewBase::GetViewClass(ZEF::IDocViewClass** out) {
  if (!out) return E_POINTER;
  viewClass_.CopyTo(out);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DocViewBase::GetFrame(IUnknown** out) {
  if (!out) return E_POINTER;
  frame_.CopyTo(out);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DocViewBase::GetObject12(IUnknown** out) {
  if (out) *out = nullptr;
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE DocViewBase::GetValue2(ULONG* value) {
  if (!value) return E_POINTER;
  *value = value2_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DocViewBase::SetValue2(ULONG value) {
  value2_ = value;
  return S_OK;
}
