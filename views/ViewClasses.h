#pragma once
// The class objects through which the host creates the module's three views, and the view
// wrapper each view class makes.
#include "hostbinding/docview/ComDebugClass.h"
#include "hostbinding/docview/DocWindowViewBase.h"
#include "hostbinding/docview/ViewClassBase.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "views/AnalysisView.h"
#include "views/ClassifierView.h"
#include "views/TableView.h"

namespace Vasora {

// The GUID each view window is known by.
template <class V>
struct ViewGuidOf;
template <>
struct ViewGuidOf<ClassifierView> {
  static constexpr const GUID* kGuid = &GUID_VSClassifierView;
};
template <>
struct ViewGuidOf<AnalysisView> {
  static constexpr const GUID* kGuid = &GUID_VSAnalysisView;
};
template <>
struct ViewGuidOf<VSTableViewEx> {
  static constexpr const GUID* kGuid = &GUID_VSTableViewEx;
};

// The view wrapper of view window V: it makes the view window when the host attaches it.
template <class V>
class ZEFOwlDocView : public DocWindowViewBase {
 public:
  using View = V;

  ZEFOwlDocView(OWL::TModule* module, ZEF::IDocViewClass* viewClass, IUnknown* frame)
      : DocWindowViewBase(module, viewClass, frame) {}

  // The window's name while it exists, the view's display name before; null for an empty name.
  HRESULT GetDocViewName(BSTR* name) override;

 protected:
  OWL::TWindow* CreateViewWindow(OWL::TWindow* parent, OWL::TModule* module) override;
  // The new window, before its event handler is attached; these views need nothing here.
  virtual void ViewWindowCreated(V*) {}

 private:
  V* view_ = nullptr;
};

// The class object of the views a wrapper W makes, with its view's GUID (framework id
// (GUID << 16) | 1).
template <class W>
class ZEFOwlDocViewClass : public OwlDocViewClassBase, public COMDebugClass {
 public:
  using View = typename W::View;
  static constexpr const GUID* ViewGuid = ViewGuidOf<View>::kGuid;

  ZEFOwlDocViewClass();
  ~ZEFOwlDocViewClass() override;

  // One IUnknown for both parts: the class object's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return OwlDocViewClassBase::QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return OwlDocViewClassBase::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return OwlDocViewClassBase::Release(); }
  using OwlDocViewClassBase::GetName;
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetModuleInstance(HINSTANCE* instance) override;
  HRESULT STDMETHODCALLTYPE CreateView(ULONG reserved, IUnknown* frame, ZEF::IDocView2** out) override;
  HRESULT STDMETHODCALLTYPE EnumDocumentInterfaces(ZEF::IEnumInterface** out) override;
  void BindCommands(ZEF::IZEFCommandHandler* handler) override;
  const char* STDMETHODCALLTYPE GetObjectName() override { return "ZEFOwlDocViewClass"; }

  IUnknown* CommandBinding() const { return binding_.get(); }

 private:
  MVN::COMPtr<IUnknown> binding_;
};

using ClassifierViewClass = ZEFOwlDocViewClass<ZEFOwlDocView<ClassifierView>>;
using AnalysisViewClass = ZEFOwlDocViewClass<ZEFOwlDocView<AnalysisView>>;
using TableViewClass = ZEFOwlDocViewClass<ZEFOwlDocView<VSTableViewEx>>;

}  // namespace Vasora
