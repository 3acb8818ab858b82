#include "analysis/document/DocumentClasses.h"

#include "analysis/document/Doc.h"
#include "analysis/module/ModuleObject.h"
#include "foundation/ComEntry.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/FrameworkServices.h"
#include "hostbinding/framework/IterEnum.h"

#include <iterator>

namespace Vasora {

namespace {
// The values the document class object hands its base: the class value and the
// registration flag.
constexpr ULONG kDocumentClassValue = 1;
constexpr ULONG kDocumentRegistrationFlag = 0;
// The class value of the view class objects.
constexpr ULONG kViewClassValue = 1;

// What the views ask their document for: the host's document interface and the module's.
const GUID* const kDocumentInterfaces[] = {&IID_IHostDocument, &IID_IDocInterface};
}  // namespace

VasoraDocumentClass::VasoraDocumentClass()
    : ZEFDocumentClassBase(L"Vasora Document", &CVPDocGUID, &ZEF::CATID_DocumentClasses,
                           MsgIdClass<&CVPDocGUID, 0>::Id(), kDocumentClassValue, kDocumentRegistrationFlag) {}

HRESULT STDMETHODCALLTYPE VasoraDocumentClass::CreateDocument(IUnknown* creator, IUnknown* creatorObject,
                                                              ULONG creationValue, ZEF::ICustomDocument** out,
                                                              ULONG) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    Doc* document = new Doc(creator, creatorObject, creationValue);
    *out = document->CustomDocument();
    (*out)->AddRef();
    return S_OK;
  });
}

void VasoraDocumentClass::BindMenuCommands(ZEF::IZEFCommandHandler* handler, IUnknown* hostObject) {
  ZEF::ICommandBinding* binding = BindCommandHandler(&CVPDocGUID, handler, hostObject);
  HeldInterface() = MVN::COMPtr<IUnknown>::Adopt(binding);
  Doc::BuildMenus(binding);
}

template <class V>
HRESULT VasoraViewWrapper<V>::GetDocViewName(BSTR* name) {
  if (!name) return E_POINTER;
  MVN::String text = view_ && view_->GetHandle() ? view_->Name() : V::GetViewName();
  SysFreeString(*name);
  *name = nullptr;
  if (text.IsEmpty()) return S_OK;
  *name = SysAllocString(text.c_str());
  return *name ? S_OK : E_OUTOFMEMORY;
}

template <class V>
OWL::TWindow* VasoraViewWrapper<V>::CreateViewWindow(OWL::TWindow* parent, OWL::TModule* module) {
  view_ = new V(parent, ViewClass(), this, Frame(), module);
  view_->Attach(this);  // the host's commands, notifications and messages reach the window
  return view_;
}

template <class V, const GUID* ViewGuid>
VasoraViewClass<V, ViewGuid>::VasoraViewClass()
    : OwlDocViewClassBase(V::GetViewName(), &ZEF::CATID_ViewClasses, kViewClassValue, V::GetViewName()) {
  Announce(ZEF::kObjectCreated);
}

template <class V, const GUID* ViewGuid>
VasoraViewClass<V, ViewGuid>::~VasoraViewClass() {
  Announce(ZEF::kObjectDestroyed);
}

template <class V, const GUID* ViewGuid>
HRESULT STDMETHODCALLTYPE VasoraViewClass<V, ViewGuid>::GetId(ULONG* id) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!id) return E_POINTER;
    *id = MsgIdClass<ViewGuid, 1>::Id();
    return S_OK;
  });
}

template <class V, const GUID* ViewGuid>
HRESULT STDMETHODCALLTYPE VasoraViewClass<V, ViewGuid>::GetModuleInstance(HINSTANCE* instance) {
  if (!instance) return E_POINTER;
  OWL::TModule* module = ModuleObject();
  *instance = module ? module->GetInstance() : nullptr;
  return S_OK;
}

template <class V, const GUID* ViewGuid>
HRESULT STDMETHODCALLTYPE VasoraViewClass<V, ViewGuid>::CreateView(ULONG, IUnknown* frame, ZEF::IDocView2** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* wrapper = new VasoraViewWrapper<V>(ModuleObject(), this, frame);
    *out = wrapper;
    (*out)->AddRef();
    return S_OK;
  });
}

template <class V, const GUID* ViewGuid>
HRESULT STDMETHODCALLTYPE VasoraViewClass<V, ViewGuid>::EnumDocumentInterfaces(ZEF::IEnumInterface** out) {
  return MVN::GuardedCall(
      [&] { return CreateInterfaceEnum(std::begin(kDocumentInterfaces), std::end(kDocumentInterfaces), out); });
}

template <class V, const GUID* ViewGuid>
void VasoraViewClass<V, ViewGuid>::BindCommands(ZEF::IZEFCommandHandler* handler) {
  const GUID* guid = ViewGuid;
  if (ZEF::IGuidIdMap* registry = GetGuidIdMap()) {
    ULONG id = 0;
    GetId(&id);
    const GUID* known = nullptr;
    if (SUCCEEDED(registry->GetGuid(static_cast<USHORT>(id >> 16), &known)) && known) guid = known;
  }
  binding_ = MVN::COMPtr<IUnknown>::Adopt(BindCommandHandler(guid, handler, static_cast<ZEF::IDocViewClass*>(this)));
}

template class VasoraViewWrapper<ClassifierView>;
template class VasoraViewWrapper<AnalysisView>;
template class VasoraViewWrapper<VSTableViewEx>;
template class VasoraViewClass<ClassifierView, &GUID_VSClassifierView>;
template class VasoraViewClass<AnalysisView, &GUID_VSAnalysisView>;
template class VasoraViewClass<VSTableViewEx, &GUID_VSTableViewEx>;

}  // namespace Vasora
