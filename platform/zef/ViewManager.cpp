#include "platform/zef/ViewManager.h"

#include "foundation/ComEntry.h"
#include "platform/zef/HostWindows.h"
#include "platform/zef/Message.h"

namespace ZefStandIn {

namespace {

std::wstring NameOf(IUnknown* object) {
  HostPtr<ZEF::IZEFClassObject> info;
  if (!object || FAILED(object->QueryInterface(IID_IZEFClassObject, info.OutVoid())) || !info) return L"?";
  BSTR name = nullptr;
  info->GetName(&name);
  std::wstring text = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
  SysFreeString(name);
  return text;
}

}  // namespace

OpenedView::~OpenedView() { Release(); }

LONG OpenedView::SendHostMessage(ULONG id) const {
  auto handler = HostPtr<ZEF::IMessageHandler>::Query(view_.get());
  if (!handler) return 0;
  const ULONG noData = 0;
  HostPtr<Message> message(new Message(id, 0, false, 0, &noData));
  return handler->HandleMessage(message.get());
}

// The wrapper and the view go first, then the frame with its windows.
void OpenedView::Release() {
  client_.Release();
  view_.Release();
  if (frame_) frame_->DestroyWindows();
  frame_.Release();
  window_ = nullptr;
}

ViewManager::~ViewManager() { ReleaseModuleObjects(); }

HRESULT STDMETHODCALLTYPE ViewManager::ViewActivated(ZEF::IDocView2*) {
  return MVN::GuardedCall([&] { log_.Add(L"views.activated"); });
}

HRESULT STDMETHODCALLTYPE ViewManager::AddViewClass(IUnknown* viewClass) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!viewClass) return E_POINTER;
    viewClasses_.emplace_back(viewClass);
    log_.Add(L"views.add-class", NameOf(viewClass));
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ViewManager::Execute(ULONG) { return S_FALSE; }

HRESULT STDMETHODCALLTYPE ViewManager::QueryEnable(ULONG, ZEF::IZEFCommandState*) { return S_FALSE; }

HRESULT STDMETHODCALLTYPE ViewManager::Invoke(ULONG, ULONG, ULONG, ULONG) { return S_FALSE; }

HRESULT STDMETHODCALLTYPE ViewManager::RegisterViewClass(IUnknown* classObject, REFIID, IUnknown** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = static_cast<ZEF::IViewManager*>(this);
    AddRef();
    log_.Add(L"views.register-class", NameOf(classObject));
    return S_OK;
  });
}

HRESULT ViewManager::BindViewClass(ZEF::IDocViewClass* viewClass) {
  return viewClass ? viewClass->BindHost(static_cast<ZEF::IViewManager*>(this)) : E_POINTER;
}

std::unique_ptr<OpenedView> ViewManager::OpenView(ZEF::IDocViewClass* viewClass, HRESULT* result) {
  HRESULT ignored;
  HRESULT& outcome = result ? *result : ignored;
  outcome = E_POINTER;
  if (!viewClass) return nullptr;
  HWND parent = frameParent_;
  if (!parent) application_.GetMainWindow(&parent);

  std::unique_ptr<OpenedView> opened(new OpenedView);
  opened->frame_ = HostPtr<ViewFrame>(new ViewFrame(parent, documentView_.get(), log_));
  outcome = viewClass->CreateView(0, static_cast<ZEF::IViewFrame*>(opened->frame_.get()), opened->view_.Out());
  if (FAILED(outcome) || !opened->view_) return nullptr;
  outcome = opened->view_->QueryInterface(IID_IClientWindow, opened->client_.OutVoid());
  if (FAILED(outcome)) return nullptr;
  ULONG scratch = 0;
  outcome = opened->client_->Attach(&opened->frame_->Host(), &scratch, &opened->window_);
  if (FAILED(outcome)) {
    opened->client_->Detach();
    return nullptr;
  }
  RECT area;
  ::GetClientRect(opened->frame_->Host().Handle(), &area);
  ::MoveWindow(opened->window_, 0, 0, area.right, area.bottom, TRUE);
  outcome = opened->view_->Activate();
  ActivateFrame(opened->frame_->FrameHandle());
  log_.Add(L"views.opened", NameOf(viewClass));
  return opened;
}

bool ViewManager::CloseView(OpenedView& opened) {
  if (!opened.IsOpen()) return true;
  VARIANT_BOOL mayClose = VARIANT_FALSE;
  opened.view_->CanClose(&mayClose);
  if (mayClose == VARIANT_FALSE) {
    log_.Add(L"views.close-refused");
    return false;
  }
  HRESULT closed = opened.view_->Close();
  if (closed != S_OK) {
    log_.Add(L"views.close-refused", HexText(static_cast<ULONG>(closed)));
    return false;
  }
  if (opened.client_) opened.client_->Detach();
  opened.Release();
  log_.Add(L"views.closed");
  return true;
}

void ViewManager::SetDocumentView(IUnknown* documentView) {
  documentView_ = HostPtr<IUnknown>(documentView);
}

void ViewManager::ReleaseModuleObjects() {
  std::vector<HostPtr<IUnknown>> classes;
  classes.swap(viewClasses_);
}

}  // namespace ZefStandIn
