/*
 * Does the shared work of a document's class object. The constructor registers it and keeps the
 * registration object, which later gets the first chance at each command; what it does not answer
 * with S_OK goes to the class's own event map. The getters return the constructor's values, and
 * BindMenu passes the host's request on to the derived class together with this object's command
 * handler.
 */
#include "hostbinding/docview/ZEFDocumentClassBase.h"

#include "foundation/ComEntry.h"

ZEFDocumentClassBase::ZEFDocumentClassBase(const MVN::String& displayName, const GUID* classGuid,
                                           const GUID* category, ULONG frameworkId, ULONG classValue,
                                           ULONG registrationFlag)
    : displayName_(displayName),
      classGuid_(classGuid),
      category_(category),
      frameworkId_(frameworkId),
      classValue_(classValue) {
  // The host may take and give back references while the class registers.
  ComRefCount::Hold hold(refCount_);
  if (ZEF::IZEFFrameWork* framework = GetZEFFrameWork()) {
    MVN::COMPtr<ZEF::IDocumentClassRegistration> service;
    framework->GetService(ZEF::kServiceDocumentClassRegistration, IID_IDocumentClassRegistration, service.OutVoid());
    // The derived part is not built yet, so the host must not ask for CreateDocument or BindMenu
    // from inside this call: both are left to the derived class.
    if (service) service->RegisterDocumentClass(registration_.Out(), this, registrationFlag);
  }
  // A borrowed pointer: registration_ holds the object behind it and must not be replaced while
  // this one is in use.
  LookUpInterface(registration_.get(), registrationDocument_);
}

ZEFDocumentClassBase::~ZEFDocumentClassBase() = default;

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZEFClassObject) || IsEqualIID(iid, IID_ICustomDocClass)) {
    *out = static_cast<ZEF::ICustomDocClass*>(this);
    AddRef();
    return S_OK;
  }
  // The command handler interface is answered here, not above; the one-argument BindMenu relies on
  // that.
  return QueryEventInterface(iid, out);
}

ULONG STDMETHODCALLTYPE ZEFDocumentClassBase::AddRef() { return refCount_.AddRef(); }

ULONG STDMETHODCALLTYPE ZEFDocumentClassBase::Release() { return refCount_.Release(this); }

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::GetId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = frameworkId_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::GetCategory(const GUID** category) {
  if (!category) return E_POINTER;
  *category = category_;
  return S_OK;
}

// A document class has no separate type name, unlike a view class, so both names are the display
// name.
HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::GetName(BSTR* name) { return GetDisplayName(name); }

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::IsCategory(const GUID* category) {
  return MatchCategory(category, category_);
}

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::GetDisplayName(BSTR* name) {
  if (!name) return E_POINTER;
  return displayName_.Interface()->GetBSTR(name);
}

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::GetClassValue(ULONG* value) {
  if (!value) return E_POINTER;
  *value = classValue_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::BindMenu(IUnknown* hostObject) {
  return MVN::GuardedCall([&] {
    MVN::COMPtr<ZEF::IZEFCommandHandler> handler;
    // Asking through the virtual QueryInterface respects a derived override and yields a counted
    // pointer. That reference ends with this call, so a menu that keeps the handler must take its
    // own.
    QueryInterface(IID_IZEFCommandHandler, handler.OutVoid());
    BindMenu(handler.get(), hostObject);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::GetClassGuid(const GUID** guid) {
  if (!guid) return E_POINTER;
  *guid = classGuid_;
  return S_OK;
}

template <class Ask, class Map>
HRESULT ZEFDocumentClassBase::HostFirst(Ask&& ask, Map&& map) {
  return MVN::GuardedCall([&] {
    auto host = MVN::COMPtr<ZEF::IZEFCommandHandler>::Query(registration_.get());
    // Only S_OK from the host ends the search. S_FALSE or a failure such as E_NOTIMPL is dropped
    // and the event map's result is returned instead; without a registration object the map is
    // asked at once.
    if (host && ask(host.get()) == S_OK) return S_OK;
    return map();
  });
}

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::Execute(ULONG id) {
  return HostFirst([&](ZEF::IZEFCommandHandler* host) { return host->Execute(id); },
                   [&] { return ExecuteCommand(id); });
}

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::QueryEnable(ULONG id, ZEF::IZEFCommandState* state) {
  // Both sides get the same state object, so what the host handler wrote before declining is still
  // there when the event map updates it.
  return HostFirst([&](ZEF::IZEFCommandHandler* host) { return host->QueryEnable(id, state); },
                   [&] { return UpdateCommand(id, state); });
}

HRESULT STDMETHODCALLTYPE ZEFDocumentClassBase::Invoke(ULONG id, ULONG kind, ULONG value1, ULONG value2) {
  return HostFirst([&](ZEF::IZEFCommandHandler* host) { return host->Invoke(id, kind, value1, value2); },
                   [&] { return DispatchCommandEvent(static_cast<UCHAR>(kind), id, value1, value2); });
}
