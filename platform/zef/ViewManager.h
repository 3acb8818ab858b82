#pragma once
// The host's view manager: the host object that view classes are bound to (it answers
// IViewManager and the host's IZEFCommandHandler), the framework's view-class registration
// service, and the host's side of opening and closing views in frames of the main window.
//
// Opening a view, as the host does it: a frame (with its host window) in the application's
// main window, the view class's CreateView with the frame, the wrapper's IClientWindow
// Attach to the host window, the view window fitted into the host window, Activate, and the
// frame activated (the keyboard focus goes to the view).
// Closing: CanClose, Close, Detach, then the frame window goes and the host lets the wrapper
// and the frame go.
#include <memory>
#include <vector>

#include "platform/zef/CallLog.h"
#include "platform/zef/HostApplication.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/ViewFrame.h"

namespace ZefStandIn {

// A view the host opened. Letting it go releases what the host holds of it.
class OpenedView {
 public:
  OpenedView(const OpenedView&) = delete;
  OpenedView& operator=(const OpenedView&) = delete;
  ~OpenedView();

  ZEF::IDocView2* View() const { return view_.get(); }
  ZEF::IClientWindow* Client() const { return client_.get(); }
  ViewFrame& Frame() const { return *frame_.get(); }
  // The view window that Attach gave.
  HWND Window() const { return window_; }
  bool IsOpen() const { return static_cast<bool>(view_); }
  // A host message without data to the view (its IMessageHandler), as the host sends its
  // Copy and print messages: the handler's answer (1: handled), 0 when the view takes none.
  LONG SendHostMessage(ULONG id) const;

 private:
  friend class ViewManager;
  OpenedView() = default;
  void Release();

  HostPtr<ViewFrame> frame_;
  HostPtr<ZEF::IDocView2> view_;
  HostPtr<ZEF::IClientWindow> client_;
  HWND window_ = nullptr;
};

class ViewManager
    : public HostObject<ZEF::IViewManager, ZEF::IZEFCommandHandler, ZEF::IViewClassRegistration> {
 public:
  ViewManager(CallLog& log, HostApplication& application) : log_(log), application_(application) {}
  ~ViewManager() override;

  // IViewManager
  HRESULT STDMETHODCALLTYPE ViewActivated(ZEF::IDocView2* view) override;
  HRESULT STDMETHODCALLTYPE AddViewClass(IUnknown* viewClass) override;
  // IZEFCommandHandler: the host's own commands of a view class (none here).
  HRESULT STDMETHODCALLTYPE Execute(ULONG id) override;
  HRESULT STDMETHODCALLTYPE QueryEnable(ULONG id, ZEF::IZEFCommandState* state) override;
  HRESULT STDMETHODCALLTYPE Invoke(ULONG id, ULONG kind, ULONG value1, ULONG value2) override;
  // IViewClassRegistration: the registration object is the manager.
  HRESULT STDMETHODCALLTYPE RegisterViewClass(IUnknown* classObject, REFIID iid, IUnknown** out) override;

  // The host's side.
  // Binds a view class to the manager (IDocViewClass op 10).
  HRESULT BindViewClass(ZEF::IDocViewClass* viewClass);
  // Opens a view of the class in a new frame; null when a step failed (its result in *result).
  std::unique_ptr<OpenedView> OpenView(ZEF::IDocViewClass* viewClass, HRESULT* result = nullptr);
  // Closes the view when the view and its frame agree; false (the view stays open) when not.
  bool CloseView(OpenedView& view);
  // The document view new frames give their views (may be null: views of a frame without
  // one cannot print).
  void SetDocumentView(IUnknown* documentView);
  // The window new frames go into: the main window's workspace of a host program that has
  // one; null (the default): the application's main window.
  void SetFrameParent(HWND parent) { frameParent_ = parent; }
  // The view classes added to the manager, in order.
  const std::vector<HostPtr<IUnknown>>& ViewClasses() const { return viewClasses_; }
  // Lets every view class go (the host does it before it unloads modules).
  void ReleaseModuleObjects();

 private:
  CallLog& log_;
  HostApplication& application_;
  std::vector<HostPtr<IUnknown>> viewClasses_;
  HostPtr<IUnknown> documentView_;
  HWND frameParent_ = nullptr;
};

}  // namespace ZefStandIn
