/*
 * Joins the window binding, the view interface and the debug naming into one COM object with a
 * single reference count. Closing runs from the host window's veto through deletion of the view
 * window to the frame's notice, and the closing mark lets that happen once.
 */
#include "hostbinding/docview/DocWindowViewBase.h"

#include "foundation/ComEntry.h"

DocWindowViewBase::DocWindowViewBase(OWL::TModule* module, ZEF::IDocViewClass* viewClass, IUnknown* frame)
    : OwlExtClientWindowBase(module), DocViewBase(viewClass, frame) {
  // Announce hands this object to the subject; the hold keeps a balanced AddRef and Release there
  // from bringing the count to 0 during construction.
  ComRefCount::Hold hold(References());
  Announce(ZEF::kObjectCreated);
}

DocWindowViewBase::~DocWindowViewBase() { Announce(ZEF::kObjectDestroyed); }

HRESULT STDMETHODCALLTYPE DocWindowViewBase::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IClientWindow))
    *out = static_cast<ZEF::IClientWindow*>(this);
  else if (IsEqualIID(iid, IID_IObjInfo))
    *out = static_cast<ZEF::IObjInfo*>(this);
  else
    return DocViewBase::QueryInterface(iid, out);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE DocWindowViewBase::AddRef() { return DocViewBase::AddRef(); }

ULONG STDMETHODCALLTYPE DocWindowViewBase::Release() { return DocViewBase::Release(); }

HRESULT STDMETHODCALLTYPE DocWindowViewBase::CanClose(VARIANT_BOOL* mayClose) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!mayClose) return E_POINTER;
    VARIANT_BOOL answer = !ViewWindow() || ViewWindow()->CanClose() ? VARIANT_TRUE : VARIANT_FALSE;
    // The frame is asked only after the window agrees, so it cannot overturn the window's refusal.
    if (answer != VARIANT_FALSE)
      if (auto frame = ViewFrame()) frame->QueryViewClose(this, &answer);
    *mayClose = answer != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
    return *mayClose ? S_OK : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE DocWindowViewBase::Close() {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (IsClosing()) return S_OK;
    if (ZEF::IHostWindow* host = HostWindow()) {
      HRESULT answer = host->QueryClose();
      if (answer != S_OK) return answer;
    }
    // Set before the teardown, so that a Close re-entered from it returns at once; a veto above
    // leaves the mark clear and Close can be tried again.
    MarkClosing();
    ForgetHostWindow();
    DeleteViewWindow();
    return DocViewBase::Close();
  });
}
