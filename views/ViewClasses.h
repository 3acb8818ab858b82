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

// The view wrapper of view class V: it makes the view window when the host attaches it.
template <class V>
class VasoraViewWrapper : public DocWindowViewBase {
 public:
  VasoraViewWrapper(OWL::TModule* module, ZEF::IDocViewClass* viewClass, IUnknown* frame)
      : DocWindowViewBase(module, viewClass, frame) {}

  // The window's name while it exists, the view's display name before; null for an empty name.
  HRESULT GetDocViewName(BSTR* name) override;

 protected:
  OWL::TWindow* CreateViewWindow(OWL::TWindow* parent, OWL::TModule* module) override;

 private:
  V* view_ = nullptr;
};

// The class object of view V, with the view's GUID (framework id (GUID << 16) | 1).
template <class V, const GUID* ViewGuid>
class VasoraViewClass : public OwlDocViewClassBase, public COMDebugClass {
 public:
  VasoraViewClass();
  ~VasoraViewClass() override;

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
  const char* STDMETHODCALLTYPE GetObjectName() override { return "VasoraViewClass"; }

  IUnknown* CommandBinding() const { return binding_.get(); }

 private:
  MVN::COMPtr<IUnknown> binding_;
};

using ClassifierViewClass = VasoraViewClass<ClassifierView, &GUID_VSClassifierView>;
using AnalysisViewClass = VasoraViewClass<AnalysisView, &GUID_VSAnalysisView>;
using TableViewClass = VasoraViewClass<VSTableViewEx, &GUID_VSTableViewEx>;

}  // namespace Vasora
