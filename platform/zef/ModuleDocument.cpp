/*
 * Drives one document of a module from creation to release. The constructor has the class object
 * make the document, attaches it to a subject owned here and makes it the framework's active
 * document. Commands then go through the framework's command binding service, notifications
 * through the subject and named messages through the framework's router. Close undoes this in
 * order, and the destructor calls it too.
 */
#include "platform/zef/ModuleDocument.h"

#include "foundation/ComEntry.h"
#include "platform/zef/CommandServices.h"

namespace ZefStandIn {

namespace {
// The document notification's two words: equal, the document is ready (different words tell
// it nothing).
constexpr ULONG kReadyWord = 0;
}  // namespace

HostPtr<ZEF::ICustomDocClass> ModuleDocument::FirstDocumentClass(Framework& framework) {
  for (IUnknown* classObject : framework.ClassObjects())
    if (auto documentClass = HostPtr<ZEF::ICustomDocClass>::Query(classObject)) return documentClass;
  return {};
}

ModuleDocument::ModuleDocument(ZefHost& host, ZEF::ICustomDocClass* documentClass, IUnknown* hostDocument)
    : host_(host), subject_(HostPtr<HostSubject>::Adopt(new HostSubject(host.framework()))) {
  // The subject is made even without a document class, so Notify has one to call. In that case
  // created_ keeps its initial E_FAIL.
  subject_->AddRef();
  if (!documentClass) return;
  created_ = documentClass->CreateDocument(hostDocument, nullptr, 0, document_.Out(), 0);
  host_.log().Add(L"host.create-document", HexText(static_cast<ULONG>(created_)));
  if (auto observer = HostPtr<ZEF::IObserver>::Query(document_.get())) observer->AttachToSubject(subject_.get());
  host_.framework().SetActiveDocument(document_.get());
}

// Members are destroyed in reverse order of declaration, so subject_ would go before document_.
// Closing here lets the document go while the subject it observes still exists.
ModuleDocument::~ModuleDocument() { Close(); }

HRESULT ModuleDocument::Execute(ULONG commandId) {
  auto* service = host_.framework().ServiceObject<CommandBindingService>(ZEF::kServiceCommandBinding);
  return service ? service->Execute(commandId) : E_NOINTERFACE;
}

HRESULT ModuleDocument::QueryEnable(ULONG commandId, CommandState& state) {
  auto* service = host_.framework().ServiceObject<CommandBindingService>(ZEF::kServiceCommandBinding);
  return service ? service->QueryEnable(commandId, &state) : E_NOINTERFACE;
}

HRESULT ModuleDocument::Notify(ULONG id, const std::vector<ULONG>& words) {
  // The observers get a bare pointer without a length, null for no words. It points into the
  // caller's vector, which for NotifyReady is a temporary that ends with the call.
  return subject_->Notify(id, words.empty() ? nullptr : words.data());
}

HRESULT ModuleDocument::NotifyReady() { return Notify(ZEF::kNotifyDocument, {kReadyWord, kReadyWord}); }

HRESULT ModuleDocument::SendAutomationMessage(const std::wstring& name) {
  return MVN::GuardedCall([&]() -> HRESULT {
    auto target = HostPtr<ZEF::IMessageHandler>::Query(document_.get());
    if (!target) return E_UNEXPECTED;
    for (ZEF::IMsgIdMessageClassObject* messageClass : host_.framework().MessageClasses()) {
      BSTR known = nullptr;
      messageClass->GetName(0, &known);
      // The name is compared by its BSTR length, case-sensitively, and copied before the string is
      // freed. A class that gives no name never matches.
      bool match = known && name == std::wstring(known, SysStringLen(known));
      SysFreeString(known);
      if (!match) continue;
      DISPPARAMS none = {};
      HostPtr<ZEF::IMessage> message;
      HRESULT made = messageClass->CreateMessage(0, &none, message.Out());
      // The pointer decides, not the code: a success code without a message still becomes E_FAIL.
      // The first class with the name settles the result, and later ones are not tried.
      if (!message) return FAILED(made) ? made : E_FAIL;
      HRESULT routed = host_.framework().Route(message.get(), target.get());
      host_.log().Add(L"host.automation", name + L" " + HexText(static_cast<ULONG>(routed)));
      return routed;
    }
    return E_INVALIDARG;
  });
}

void ModuleDocument::Close() {
  if (!document_) return;
  // The views go first, while the document they show is still attached and alive.
  host_.CloseViewsOf(document_.get());
  if (auto full = HostPtr<ZEF::ICustomDocument2>::Query(document_.get())) {
    HRESULT detached = full->Detach();
    host_.log().Add(L"host.detach-document", HexText(static_cast<ULONG>(detached)));
  }
  // The queried pointer is a temporary that lives until the end of this statement, so it is still
  // held while the framework looks for it.
  host_.framework().ForgetObserver(HostPtr<ZEF::IObserver>::Query(document_.get()).get());
  // Another document may have become active since this one was opened, and it must stay so.
  if (host_.framework().ActiveDocument() == document_.get()) host_.framework().SetActiveDocument(nullptr);
  document_.Release();
}

}  // namespace ZefStandIn
