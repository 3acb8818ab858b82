/*
 * Puts an OWL view window inside a window of the host. Attach finds or makes an OWL parent for the
 * host's handle, creates the view under it and refuses another call while a view is set. Detach
 * deletes the view or merely forgets it, depending on wfDeleteOnDetach, and lets the host go.
 */
#include "hostbinding/docview/ClientWindowBase.h"

#include <utility>

#include "foundation/ComEntry.h"

OwlExtClientWindowBase::OwlExtClientWindowBase(OWL::TModule* module) : module_(module) {}

OwlExtClientWindowBase::~OwlExtClientWindowBase() = default;

HRESULT STDMETHODCALLTYPE OwlExtClientWindowBase::Attach(ZEF::IHostWindow* host, ULONG*, HWND* window) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (viewWindow_) return E_FAIL;
    if (!host) return E_POINTER;
    HWND handle = nullptr;
    host->GetWindow(&handle);
    if (!handle || !::IsWindow(handle)) return E_FAIL;

    std::unique_ptr<OWL::TWindow> alias;
    OWL::TWindow* parent = OWL::GetWindowPtr(handle);
    if (!parent) {
      // A handle OWL does not know gets an alias object, as the view needs an OWL parent.
      alias = std::make_unique<OWL::TWindow>(handle, module_);
      parent = alias.get();
    }
    OWL::TWindow* view = CreateViewWindow(parent, module_);
    if (!view) return E_FAIL;

    hostWindow_ = MVN::COMPtr<ZEF::IHostWindow>(host);
    // An alias kept from before, because it still had children, is replaced only by a new one.
    if (alias) hostAlias_ = std::move(alias);
    // Set before Create, so that Detach can still clean up a view whose creation failed.
    viewWindow_ = view;
    view->SetFlag(OWL::wfDeleteOnDetach);
    if (!view->Create()) return E_FAIL;
    if (window) *window = view->GetHandle();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE OwlExtClientWindowBase::Detach() {
  return MVN::GuardedCall([&] {
    if (viewWindow_ && viewWindow_->IsFlagSet(OWL::wfDeleteOnDetach))
      DeleteViewWindow();
    else
      ReleaseViewWindow();
    hostWindow_.Release();
  });
}

HRESULT STDMETHODCALLTYPE OwlExtClientWindowBase::Slot5() { return S_OK; }

HRESULT STDMETHODCALLTYPE OwlExtClientWindowBase::GetParent(ZEF::IHostWindow** out) {
  if (!out) return E_POINTER;
  hostWindow_.CopyTo(out);
  return S_OK;
}

void OwlExtClientWindowBase::DeleteViewWindow() {
  // The member is cleared first, so a nested call during Destroy finds no view to delete twice.
  if (OWL::TWindow* view = std::exchange(viewWindow_, nullptr)) {
    view->Destroy();
    delete view;
  }
  ReleaseViewWindow();
}

void OwlExtClientWindowBase::ReleaseViewWindow() {
  viewWindow_ = nullptr;
  // A view that was only released may still have the alias as its parent, so the alias stays until
  // it has no children.
  if (hostAlias_ && hostAlias_->GetChildren().empty()) hostAlias_.reset();
}
