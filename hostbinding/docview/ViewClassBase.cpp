/*
 * Does the shared work of a view's class object. Construction registers the object if the
 * framework offers the service; the getters then return what the constructor stored. BindHost ties
 * the object to a host object, while AddInstance and RemoveInstance keep the count that
 * GetInstanceCount reports.
 */
#include "hostbinding/docview/ViewClassBase.h"

#include "foundation/ComEntry.h"
#include "hostbinding/framework/ClassObjectInfo.h"
#include "hostbinding/framework/FrameworkAccess.h"

OwlDocViewClassBase::OwlDocViewClassBase(const MVN::String& displayName, const GUID* category, ULONG classValue,
                                         const MVN::String& typeName)
    : displayName_(displayName),
      typeName_(typeName.IsEmpty() ? displayName : typeName),
      category_(category),
      classValue_(classValue) {
  ZEF::IZEFFrameWork* framework = GetZEFFrameWork();
  MVN::COMPtr<ZEF::IViewClassRegistration> service;
  if (framework) framework->GetService(ZEF::kServiceViewClassRegistration, IID_IViewClassRegistration,
                                       reinterpret_cast<void**>(service.Out()));
  // Without the service the object still works as a class object; only Registration() stays null.
  if (!service) return;
  // The registration may take and give back references to this half-built object. The hold keeps
  // the count from falling to zero, and the object from being deleted, before the constructor
  // ends.
  ComRefCount::Hold hold(References());
  service->RegisterViewClass(static_cast<ZEF::IDocViewClass*>(this), IID_IUnknown, registration_.Out());
}

OwlDocViewClassBase::~OwlDocViewClassBase() = default;

HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IZEFClassObject) && !IsEqualIID(iid, IID_IViewClass) &&
      !IsEqualIID(iid, IID_IDocViewClass))
    return E_NOINTERFACE;
  *out = static_cast<ZEF::IDocViewClass*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE OwlDocViewClassBase::AddRef() { return References().AddRef(); }

ULONG STDMETHODCALLTYPE OwlDocViewClassBase::Release() { return References().Release(this); }

// Hands out the stored pointer, not a copy, so the GUID given to the constructor must outlive the
// class object and its callers.
HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::GetCategory(const GUID** category) {
  if (!category) return E_POINTER;
  *category = category_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::GetName(BSTR* name) {
  return (typeName_.IsEmpty() ? displayName_ : typeName_).Interface()->GetBSTR(name);
}

HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::IsCategory(const GUID* category) {
  return MatchCategory(category, category_);
}

HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::GetDisplayName(BSTR* name) {
  return displayName_.Interface()->GetBSTR(name);
}

HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::GetModuleInstance(HINSTANCE* instance) {
  // Cleared so that a caller who overlooks E_NOTIMPL reads null and not an uninitialised handle.
  if (instance) *instance = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::GetClassValue(ULONG* value) {
  if (!value) return E_POINTER;
  *value = classValue_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::BindHost(IUnknown* hostObject) {
  return MVN::GuardedCall([&] {
    if (auto manager = MVN::COMPtr<ZEF::IViewManager>::Query(hostObject))
      manager->AddViewClass(static_cast<ZEF::IDocViewClass*>(this));
    // The handler is held only for the length of this call; a derived class that keeps it needs a
    // reference of its own.
    if (auto handler = MVN::COMPtr<ZEF::IZEFCommandHandler>::Query(hostObject)) BindCommands(handler.get());
  });
}

HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::AddInstance() {
  ++instanceCount_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::RemoveInstance() {
  // Each call must follow an AddInstance: the count is unsigned and would wrap from 0 to
  // 0xFFFFFFFF.
  --instanceCount_;
  return S_OK;
}

// The first argument is ignored; there is one count for the whole class object.
HRESULT STDMETHODCALLTYPE OwlDocViewClassBase::GetInstanceCount(ULONG, ULONG* count) {
  if (!count) return E_POINTER;
  *count = instanceCount_;
  return S_OK;
}
