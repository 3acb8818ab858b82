#pragma once
// OwlExtClientWindowBase: the IClientWindow part of the framework view wrapper. Attached to a
// host window, it makes the view window of the window layer as a child of the host window's
// object (an alias over the host's window unless the layer already has an object for it) and
// creates it; detached, it lets the view window go, deleting it when the window carries the
// delete-on-detach flag (which Attach sets on every view window it creates).
//
// The alias the binding makes lives while the binding needs it as the view's parent: it goes
// with the view window, or, for a view window that Detach leaves alive, when the binding is
// attached again or goes itself (a child object goes with its parent's).
#include <memory>

#include "hostbinding/framework/ComPtr.h"
#include "platform/owl/Window.h"
#include "platform/zef/include/Zef.h"

class OwlExtClientWindowBase : public ZEF::IClientWindow {
 public:
  // IClientWindow (IUnknown is the wrapper's)
  // E_FAIL without a change when a view window exists already, when the host window has no
  // window handle, or when CreateViewWindow gives no window; E_FAIL with the view window
  // kept (Detach lets it go) when its window cannot be created.
  HRESULT STDMETHODCALLTYPE Attach(ZEF::IHostWindow* host, ULONG* scratch, HWND* window) override;
  HRESULT STDMETHODCALLTYPE Detach() override;
  HRESULT STDMETHODCALLTYPE Slot5() override;
  HRESULT STDMETHODCALLTYPE GetParent(ZEF::IHostWindow** out) override;

  OWL::TWindow* ViewWindow() const { return viewWindow_; }
  ZEF::IHostWindow* HostWindow() const { return hostWindow_.get(); }
  OWL::TModule* Module() const { return module_; }
  bool IsClosing() const { return closing_; }

 protected:
  // module: the window layer's module of the view windows.
  explicit OwlExtClientWindowBase(OWL::TModule* module);
  virtual ~OwlExtClientWindowBase();

  // The view window, a child of parent (not yet created); null when there is none to show.
  virtual OWL::TWindow* CreateViewWindow(OWL::TWindow* parent, OWL::TModule* module) = 0;

  // Destroys and deletes the view window (its CleanupWindow runs while the whole object
  // lives) and the alias that was made for it.
  void DeleteViewWindow();
  void ForgetHostWindow() { hostWindow_.Release(); }
  void MarkClosing() { closing_ = true; }

 private:
  // Forgets the view window, and the alias when no child object needs it any more.
  void ReleaseViewWindow();

  OWL::TModule* module_;
  MVN::COMPtr<ZEF::IHostWindow> hostWindow_;
  OWL::TWindow* viewWindow_ = nullptr;
  bool closing_ = false;
  std::unique_ptr<OWL::TWindow> hostAlias_;  // the host window's object, when the binding made it
};
