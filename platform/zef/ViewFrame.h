#pragma once
// The host's frame of a view (IViewFrame) and the host window in it (IHostWindow) that the
// view wrapper attaches to, over real windows. The frame gives the view its document view
// (the way to the host document's print interface) and is told when the view is activated
// and closed; both ask whether the view may close, with answers a test sets.
#include "platform/zef/CallLog.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class HostWindow : public HostObject<ZEF::IHostWindow> {
 public:
  HostWindow(HWND window, CallLog& log) : window_(window), log_(log) {}

  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  // The answer set with SetCloseAnswer (S_OK: the window may close).
  HRESULT STDMETHODCALLTYPE QueryClose() override;

  void SetCloseAnswer(HRESULT answer) { closeAnswer_ = answer; }
  HWND Handle() const { return window_; }

 private:
  HWND window_;
  CallLog& log_;
  HRESULT closeAnswer_ = S_OK;
};

class ViewFrame : public HostObject<ZEF::IViewFrame> {
 public:
  // The frame window in parent (the host's main window; top-level when null) with its host
  // window; documentView (may be null) is what GetDocumentView gives.
  ViewFrame(HWND parent, IUnknown* documentView, CallLog& log);
  ~ViewFrame() override;

  // The document view, or null and E_NOINTERFACE without one.
  HRESULT STDMETHODCALLTYPE GetDocumentView(IUnknown** out) override;
  // The frame itself.
  HRESULT STDMETHODCALLTYPE GetViewInterface(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE QueryViewClose(ZEF::IDocView2* view, VARIANT_BOOL* mayClose) override;
  HRESULT STDMETHODCALLTYPE ViewClosed(ZEF::IDocView2* view) override;
  HRESULT STDMETHODCALLTYPE ViewActivated(ZEF::IDocView2* view) override;

  HostWindow& Host() { return *hostWindow_; }
  HWND FrameHandle() const { return frame_; }
  void SetMayClose(bool mayClose) { mayClose_ = mayClose; }
  // Destroys the frame window and with it the host window (the host closing the frame).
  void DestroyWindows();

 private:
  HWND frame_;
  HostWindow* hostWindow_;  // counted
  IUnknown* documentView_;  // counted, may be null
  CallLog& log_;
  bool mayClose_ = true;
};

}  // namespace ZefStandIn
