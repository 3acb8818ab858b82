#include "platform/zef/ViewFrame.h"

#include "foundation/ComEntry.h"
#include "platform/zef/HostWindows.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE HostWindow::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostWindow::QueryClose() {
  return MVN::GuardedCall([&] {
    log_.Add(L"hostwindow.query-close", HexText(static_cast<ULONG>(closeAnswer_)));
    return closeAnswer_;
  });
}

ViewFrame::ViewFrame(HWND parent, IUnknown* documentView, CallLog& log)
    : frame_(CreateFrameWindow(parent, L"View")),
      hostWindow_(new HostWindow(CreateHostWindow(frame_), log)),
      documentView_(documentView),
      log_(log) {
  hostWindow_->AddRef();
  if (documentView_) documentView_->AddRef();
}

ViewFrame::~ViewFrame() {
  DestroyWindows();
  if (documentView_) documentView_->Release();
  hostWindow_->Release();
  log_.Add(L"frame.released");
}

void ViewFrame::DestroyWindows() {
  if (::IsWindow(frame_)) ::DestroyWindow(frame_);
}

HRESULT STDMETHODCALLTYPE ViewFrame::GetDocumentView(IUnknown** out) {
  if (!documentView_) return NoObject(out);
  if (!out) return E_POINTER;
  *out = documentView_;
  documentView_->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ViewFrame::GetViewInterface(IUnknown** out) { return QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out)); }

HRESULT STDMETHODCALLTYPE ViewFrame::QueryViewClose(ZEF::IDocView2*, VARIANT_BOOL* mayClose) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!mayClose) return E_POINTER;
    *mayClose = mayClose_ ? VARIANT_TRUE : VARIANT_FALSE;
    log_.Add(L"frame.query-close", mayClose_ ? L"yes" : L"no");
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ViewFrame::ViewClosed(ZEF::IDocView2*) {
  return MVN::GuardedCall([&] { log_.Add(L"frame.view-closed"); });
}

HRESULT STDMETHODCALLTYPE ViewFrame::ViewActivated(ZEF::IDocView2*) {
  return MVN::GuardedCall([&] { log_.Add(L"frame.view-activated"); });
}

}  // namespace ZefStandIn
