#pragma once
// A module document as the host keeps it open over a host document: created by the
// module's document class object (ICustomDocClass op 9), made an observer of the host
// document's subject, and reached the way the host reaches it: commands through the host's
// command routing, notifications through the subject, automation messages by name through
// the message router. Closing it closes the views the host opened for it, then detaches it
// and lets it go.
//
// This is also the host program's way to drive a document from the command line:
//   ModuleDocument document(host, classObject, hostDocument);
//   document.SendAutomationMessage(L"VS_Analyze");   // or Execute(command id)
#include <string>
#include <vector>

#include "platform/zef/CommandState.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostSubject.h"
#include "platform/zef/ZefHost.h"

namespace ZefStandIn {

class ModuleDocument {
 public:
  // A document of the class over hostDocument (which answers IHostDocument).
  ModuleDocument(ZefHost& host, ZEF::ICustomDocClass* documentClass, IUnknown* hostDocument);
  ~ModuleDocument();
  ModuleDocument(const ModuleDocument&) = delete;
  ModuleDocument& operator=(const ModuleDocument&) = delete;

  // The first document class the framework has registered (null when none).
  static HostPtr<ZEF::ICustomDocClass> FirstDocumentClass(Framework& framework);

  // The class object's answer to CreateDocument.
  HRESULT Created() const { return created_; }
  ZEF::ICustomDocument* Document() const { return document_.get(); }
  // A command through the host's routing (the active document first, then the class's
  // binding); the command's state as the host's menu asks it.
  HRESULT Execute(ULONG commandId);
  HRESULT QueryEnable(ULONG commandId, CommandState& state);
  // A host notification with its parameter words; S_FALSE when no observer heard it.
  HRESULT Notify(ULONG id, const std::vector<ULONG>& words = {});
  // Tells the document it is ready: made, and loaded when it has a stored stream (the host's
  // document notification, its two words equal). The module registers the document with the
  // host document's analysis manager, and a document that loaded an analysis runs its stored
  // range again. Told once, after its stream was read and the channels it reads were restored:
  // a document told before it loaded never runs its stored range.
  HRESULT NotifyReady();
  // The module's message class of that automation name makes the message (without
  // arguments), and the router takes it to the document. E_INVALIDARG for an unknown name.
  HRESULT SendAutomationMessage(const std::wstring& name);
  // Closes the views opened for the document, then Detach and the last release.
  void Close();

 private:
  ZefHost& host_;
  HRESULT created_ = E_FAIL;
  HostPtr<ZEF::ICustomDocument> document_;
  HostPtr<HostSubject> subject_;
};

}  // namespace ZefStandIn
