/*
 * Registers a module's documents and document classes with the framework and gives each a
 * host-side object. AddDocumentServices installs two registration services, whose register calls
 * create a HostDocumentSite or a DocumentClassSite and hand it back with a reference. A document
 * site adds its document to the framework when built and removes it when destroyed. Both kinds of
 * site split ids at one threshold, claiming the host's and leaving the module's, and write their
 * decisions to the call log.
 */
#include "platform/zef/DocumentServices.h"

#include "foundation/ComEntry.h"
#include "platform/zef/Framework.h"

namespace ZefStandIn {

namespace {

// Messages of the host's constant classes (class ids 0x8000 and up) are the host's own.
constexpr ULONG kHostMessageClasses = 0x80000000;

ULONG MessageId(ZEF::IMessage* message) {
  ULONG id = 0;
  if (message) message->GetId(&id);
  return id;
}

}  // namespace

HostDocumentSite::HostDocumentSite(Framework& framework, IUnknown* creator, IUnknown* document)
    : framework_(framework),
      log_(framework.Log()),
      creatorName_(HostPtr<ZEF::IHostDocumentName>::Query(creator)),
      creatorOwner_(HostPtr<ZEF::IHostPrintoutOwner>::Query(creator)),
      document_(document) {
  SetHostDocumentTarget(HostPtr<ZEF::IHostDocument>::Query(creator));
  framework_.AddDocument(document_);
}

// Undoes the constructor's AddDocument with the same pointer. document_ holds no reference, so a
// framework entry that outlived this object could dangle.
HostDocumentSite::~HostDocumentSite() { framework_.RemoveDocument(document_); }

HRESULT STDMETHODCALLTYPE HostDocumentSite::QueryInterface(REFIID iid, void** out) {
  // The class inherits the name and printout owner interfaces whatever the creator offers, so the
  // creator's gaps are checked before the base lookup, which could otherwise answer for them.
  if (out && LacksTarget(iid, creatorName_, creatorOwner_)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return SimpleUnknownImpl::QueryInterface(iid, out);
}

LONG STDMETHODCALLTYPE HostDocumentSite::HandleMessage(ZEF::IMessage* message) {
  return MVN::GuardedValue(0L, [&] {
    ULONG id = MessageId(message);
    // Compares the whole id with the threshold: 0x80000001 is handled, 0x7FFFFFFF is not. The
    // return value follows this test alone, so a host message on which ActOnMessage reports no
    // action still returns 1, without an acted entry in the log.
    bool handled = message && id >= kHostMessageClasses;
    log_.Add(L"hostdocument.message", HexText(id) + (handled ? L" handled" : L" unhandled"));
    if (handled && framework_.ActOnMessage(message, id, HostDocumentTarget().get(), document_))
      log_.Add(L"hostdocument.acted", HexText(id));
    return handled ? 1L : 0L;
  });
}

HRESULT STDMETHODCALLTYPE HostDocumentSite::AttachToSubject(ZEF::ISubject* subject) {
  return MVN::GuardedCall([&] {
    if (!subject) return E_POINTER;
    log_.Add(L"hostdocument.attach");
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE HostDocumentSite::Notify(IUnknown*, ULONG id, LONG value, const void*) {
  // The guarded call's result is dropped: a notification is answered with S_OK even when logging
  // it fails.
  MVN::GuardedCall([&] { log_.Add(L"hostdocument.notify", HexText(id) + L" " + std::to_wstring(value)); });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostDocumentSite::GetTitle(BSTR* title) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!title) return E_POINTER;
    *title = nullptr;
    // title is already null here, so a creator without a name gives the caller a null string along
    // with E_NOINTERFACE.
    return creatorName_ ? creatorName_->GetTitle(title) : E_NOINTERFACE;
  });
}

DocumentRegistration::DocumentRegistration(Framework& framework) : framework_(framework), log_(framework.Log()) {}

HRESULT STDMETHODCALLTYPE DocumentRegistration::RegisterDocument(IUnknown*, IUnknown* creator,
                                                                 ZEF::ICustomDocument2* document, ULONG flag,
                                                                 IUnknown** hostDocumentObject) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!hostDocumentObject) return E_POINTER;
    *hostDocumentObject = nullptr;
    // A document is always the child of a host document.
    if (!document || !creator) return E_INVALIDARG;
    auto* site = new HostDocumentSite(framework_, creator, document);
    *hostDocumentObject = static_cast<ZEF::IMessageHandler*>(site);
    // This reference belongs to the caller. The cast above picks one base because the site has
    // several interfaces, each with its own IUnknown.
    site->AddRef();
    log_.Add(L"document.register", L"flag " + std::to_wstring(flag));
    return S_OK;
  });
}

bool DocumentClassSite::Takes(ULONG id, const wchar_t* what) {
  bool taken = id >= kHostMessageClasses;
  log_.Add(std::wstring(L"documentclass.") + what, HexText(id) + (taken ? L" taken" : L" left"));
  return taken;
}

HRESULT STDMETHODCALLTYPE DocumentClassSite::Execute(ULONG id) {
  return MVN::GuardedCall([&] { return Takes(id, L"execute") ? S_OK : S_FALSE; });
}

HRESULT STDMETHODCALLTYPE DocumentClassSite::QueryEnable(ULONG id, ZEF::IZEFCommandState* state) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!state) return E_POINTER;
    // An id below the host range returns S_FALSE and leaves state untouched.
    if (!Takes(id, L"enable")) return S_FALSE;
    state->Enable(VARIANT_TRUE);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DocumentClassSite::Invoke(ULONG id, ULONG, ULONG, ULONG) {
  return MVN::GuardedCall([&] { return Takes(id, L"invoke") ? S_OK : S_FALSE; });
}

HRESULT STDMETHODCALLTYPE DocumentClassRegistration::RegisterDocumentClass(IUnknown** registration,
                                                                           ZEF::ICustomDocClass* classObject,
                                                                           ULONG flag) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!registration) return E_POINTER;
    *registration = nullptr;
    if (!classObject) return E_INVALIDARG;
    auto* site = new DocumentClassSite(log_, classObject);
    *registration = static_cast<ZEF::IHostDocumentClass*>(site);
    site->AddRef();
    BSTR name = nullptr;
    // The result is not checked: if GetName writes nothing, name stays null and is logged as
    // empty. SysFreeString accepts null.
    classObject->GetName(&name);
    log_.Add(L"documentclass.register",
             (name ? std::wstring(name, SysStringLen(name)) : std::wstring()) + L" flag " + std::to_wstring(flag));
    SysFreeString(name);
    return S_OK;
  });
}

void AddDocumentServices(Framework& framework) {
  framework.AddService(ZEF::kServiceDocumentRegistration,
                       static_cast<ZEF::IDocumentRegistration*>(new DocumentRegistration(framework)));
  framework.AddService(ZEF::kServiceDocumentClassRegistration,
                       static_cast<ZEF::IDocumentClassRegistration*>(new DocumentClassRegistration(framework.Log())));
}

}  // namespace ZefStandIn
