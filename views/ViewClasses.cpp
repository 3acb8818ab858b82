/*
 * Carries a view from the host's request to a live window. The class object's CreateView answers
 * with a wrapper; the wrapper builds the window later, in CreateViewWindow, and keeps it in view_,
 * which then decides the name it reports. The class object also ties a command handler to the
 * view's GUID, looked up through the id that GetId gives.
 */
#include "views/ViewClasses.h"

#include "analysis/module/ModuleObject.h"
#include "foundation/ComEntry.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/FrameworkServices.h"
#include "hostbinding/framework/IterEnum.h"

#include <iterator>

namespace Vasora {

namespace {
// The class value of the view class objects.
constexpr ULONG kViewClassValue = 1;

// What the views ask their document for: the host's document interface and the module's.
const GUID* const kDocumentInterfaces[] = {&IID_IHostDocument, &IID_IDocInterface};
}  // namespace

template <class V>
HRESULT ZEFOwlDocView<V>::GetDocViewName(BSTR* name) {
  if (!name) return E_POINTER;
  MVN::String text = view_ && view_->GetHandle() ? view_->Name() : V::GetViewName();
  // The old string is freed first, so the caller must pass in null or a valid BSTR, not an
  // uninitialised pointer.
  SysFreeString(*name);
  *name = nullptr;
  if (text.IsEmpty()) return S_OK;
  *name = SysAllocString(text.c_str());
  return *name ? S_OK : E_OUTOFMEMORY;
}

template <class V>
OWL::TWindow* ZEFOwlDocView<V>::CreateViewWindow(OWL::TWindow* parent, OWL::TModule* module) {
  view_ = new V(parent, ViewClass(), this, Frame(), module);
  ViewWindowCreated(view_);
  view_->Attach(this);  // the host's commands, notifications and messages reach the window
  return view_;
}

template <class W>
ZEFOwlDocViewClass<W>::ZEFOwlDocViewClass()
    : OwlDocViewClassBase(View::GetViewName(), &ZEF::CATID_ViewClasses, kViewClassValue, View::GetViewName()) {
  Announce(ZEF::kObjectCreated);
}

template <class W>
ZEFOwlDocViewClass<W>::~ZEFOwlDocViewClass() {
  Announce(ZEF::kObjectDestroyed);
}

template <class W>
HRESULT STDMETHODCALLTYPE ZEFOwlDocViewClass<W>::GetId(ULONG* id) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!id) return E_POINTER;
    *id = MsgIdClass<ViewGuid, 1>::Id();
    return S_OK;
  });
}

template <class W>
HRESULT STDMETHODCALLTYPE ZEFOwlDocViewClass<W>::GetModuleInstance(HINSTANCE* instance) {
  if (!instance) return E_POINTER;
  // Without a module the call still succeeds with a null instance, so callers must test the handle
  // as well as the result.
  OWL::TModule* module = ModuleObject();
  *instance = module ? module->GetInstance() : nullptr;
  return S_OK;
}

template <class W>
HRESULT STDMETHODCALLTYPE ZEFOwlDocViewClass<W>::CreateView(ULONG, IUnknown* frame, ZEF::IDocView2** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The reference added below belongs to the caller, who must release it.
    auto* wrapper = new W(ModuleObject(), this, frame);
    *out = wrapper;
    (*out)->AddRef();
    return S_OK;
  });
}

template <class W>
HRESULT STDMETHODCALLTYPE ZEFOwlDocViewClass<W>::EnumDocumentInterfaces(ZEF::IEnumInterface** out) {
  return MVN::GuardedCall(
      [&] { return CreateInterfaceEnum(std::begin(kDocumentInterfaces), std::end(kDocumentInterfaces), out); });
}

template <class W>
void ZEFOwlDocViewClass<W>::BindCommands(ZEF::IZEFCommandHandler* handler) {
  const GUID* guid = ViewGuid;
  if (ZEF::IGuidIdMap* registry = GetGuidIdMap()) {
    ULONG id = 0;
    GetId(&id);
    const GUID* known = nullptr;
    // The shift drops the low word: an id of 0x00120001 looks up 0x12. Without a map or a match,
    // the compile-time GUID stays in use.
    if (SUCCEEDED(registry->GetGuid(static_cast<USHORT>(id >> 16), &known)) && known) guid = known;
  }
  binding_ = MVN::COMPtr<IUnknown>::Adopt(BindCommandHandler(guid, handler, static_cast<ZEF::IDocViewClass*>(this)));
}

// The template bodies live in this source file, so a further view needs both instantiations here
// and a ViewGuidOf specialisation.
template class ZEFOwlDocView<ClassifierView>;
template class ZEFOwlDocView<AnalysisView>;
template class ZEFOwlDocView<VSTableViewEx>;
template class ZEFOwlDocViewClass<ZEFOwlDocView<ClassifierView>>;
template class ZEFOwlDocViewClass<ZEFOwlDocView<AnalysisView>>;
template class ZEFOwlDocViewClass<ZEFOwlDocView<VSTableViewEx>>;

}  // namespace Vasora
