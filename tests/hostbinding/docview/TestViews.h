#pragma once
// A view, its wrapper and its view class built on the module's view bases, as the module's
// own views will be, and the host (the stand-in's view manager with a main window) that opens
// them in real frames.
#include <string>
#include <vector>

#include "hostbinding/docview/DocWindowViewBase.h"
#include "hostbinding/docview/ViewBase.h"
#include "hostbinding/docview/ViewClassBase.h"
#include "platform/zef/ZefHost.h"

namespace TestViews {

// What the views did, in order ("setup", "cleanup").
std::vector<std::string>& Events();

class TestView : public ViewBase {
 public:
  TestView(OWL::TWindow* parent, OWL::TModule* module, IUnknown* frame, ZEF::IDocViewClass* viewClass);
  ~TestView() override;

  void GetCopyLabel(MVN::String& label) override { label = L"&Copy Test View"; }
  void GetPrintLabel(MVN::String& label) override { label = printLabel; }
  bool CanClose() override { return mayClose && ViewBase::CanClose(); }
  void SetupWindow() override;
  void CleanupWindow() override;

  static inline int live = 0;
  static inline MVN::String printLabel = L"&Print Test View";
  bool mayClose = true;
};

class TestViewWrapper : public DocWindowViewBase {
 public:
  TestViewWrapper(OWL::TModule* module, ZEF::IDocViewClass* viewClass, IUnknown* frame)
      : DocWindowViewBase(module, viewClass, frame) {}
  TestView* View() const { return view_; }
  // The next wrapper's CreateViewWindow gives no window.
  static inline bool refuseWindow = false;

 protected:
  OWL::TWindow* CreateViewWindow(OWL::TWindow* parent, OWL::TModule* module) override;

 private:
  TestView* view_ = nullptr;
};

class TestViewClass : public OwlDocViewClassBase {
 public:
  static constexpr ULONG kFrameworkId = 0x00050001;

  explicit TestViewClass(const MVN::String& typeName = MVN::String())
      : OwlDocViewClassBase(L"Test View", &ZEF::CATID_ViewClasses, 1, typeName) {}

  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE CreateView(ULONG reserved, IUnknown* frame, ZEF::IDocView2** out) override;
  HRESULT STDMETHODCALLTYPE EnumDocumentInterfaces(ZEF::IEnumInterface** out) override;
  void BindCommands(ZEF::IZEFCommandHandler* handler) override { boundHandler = handler; }

  ZEF::IZEFCommandHandler* boundHandler = nullptr;
  TestViewWrapper* lastWrapper = nullptr;
};

// The stand-in host with its main window, registered in this program.
ZefStandIn::ZefHost& Host();
// A view class held for one test.
TestViewClass* NewViewClass(const MVN::String& typeName = MVN::String());

}  // namespace TestViews
