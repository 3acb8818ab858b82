/*
 * Builds the views that tests open and the host they open in. CreateView makes a wrapper and hands
 * it out with one reference; the wrapper's CreateViewWindow makes the window and attaches itself
 * to it, or returns null when told to refuse. Setup and cleanup append to one list shared by the
 * whole program, so entries stay until a caller clears them.
 */
#include "tests/hostbinding/docview/TestViews.h"

#include "platform/owl/Application.h"
#include "platform/zef/HostWindows.h"
#include "tests/support/HostFixture.h"

namespace TestViews {

std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

TestView::TestView(OWL::TWindow* parent, OWL::TModule* module, IUnknown* frame, ZEF::IDocViewClass* viewClass)
    : ViewBase(parent, module, frame, viewClass, 0, L"Test view") {
  ++live;
}

TestView::~TestView() { --live; }

void TestView::SetupWindow() {
  ViewBase::SetupWindow();
  Events().push_back("setup");
}

void TestView::CleanupWindow() {
  // Recorded before the base cleans up, whereas setup is recorded after the base has finished.
  Events().push_back("cleanup");
  ViewBase::CleanupWindow();
}

OWL::TWindow* TestViewWrapper::CreateViewWindow(OWL::TWindow* parent, OWL::TModule* module) {
  if (refuseWindow) return nullptr;
  view_ = new TestView(parent, module, Frame(), ViewClass());
  view_->Attach(this);  // the host's commands and messages for the view reach the window
  return view_;
}

HRESULT STDMETHODCALLTYPE TestViewClass::GetId(ULONG* id) {
  *id = kFrameworkId;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TestViewClass::CreateView(ULONG, IUnknown* frame, ZEF::IDocView2** out) {
  // lastWrapper holds no reference, so it is good only while someone else keeps the wrapper.
  lastWrapper = new TestViewWrapper(OWL::GetApplicationObject(), this, frame);
  *out = lastWrapper;
  (*out)->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TestViewClass::EnumDocumentInterfaces(ZEF::IEnumInterface** out) {
  *out = nullptr;
  return E_NOTIMPL;
}

ZefStandIn::ZefHost& Host() {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  static ZefStandIn::HostMainWindow mainWindow;
  host.application().SetMainWindow(mainWindow.Handle());
  return host;
}

TestViewClass* NewViewClass(const MVN::String& typeName) {
  Host();
  auto* viewClass = new TestViewClass(typeName);
  viewClass->AddRef();
  return viewClass;
}

}  // namespace TestViews
