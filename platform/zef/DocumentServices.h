#pragma once
// The framework's document services: the registration of a module's document as the child
// of a host document (kServiceDocumentRegistration) with the host document object that the
// registration gives the document, and the registration of a document class
// (kServiceDocumentClassRegistration) with the registration object it gives the class.
#include "platform/zef/CallLog.h"
#include "platform/zef/ForwardedHostDocument.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/MessageHandlerOf.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class Framework;

// The host document object of one registered document: it hears the document's messages
// and notifications after the document, answers the host document interface of the host
// document the document was created for (the creator), names the document and owns its
// printouts as the creator does, and is the document's registration interface. Every
// interface it answers is its own: the creator's calls are passed on, and what the creator
// lacks (its name, its printout owner) it does not answer.
// It handles the host's own messages (ids of the constant classes, 0x8000 and up) and
// never a module's message, so a module's message never comes back to its document.
class HostDocumentSite
    : public ForwardedHostDocument<MessageHandlerOf<
          HostObject<ZEF::IMessageHandler, ZEF::IObserver, ZEF::IHostDocument, ZEF::IRegisteredDocument,
                     ZEF::IHostDocumentName, ZEF::IHostPrintoutOwner>>> {
 public:
  // creator's host document interface is used when it has one; document is the module's
  // document (not counted: it holds this object), known to the framework while this lives.
  HostDocumentSite(Framework& framework, IUnknown* creator, IUnknown* document);
  ~HostDocumentSite() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;

  // IMessageHandler
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;
  // IObserver
  HRESULT STDMETHODCALLTYPE AttachToSubject(ZEF::ISubject* subject) override;
  HRESULT STDMETHODCALLTYPE Notify(IUnknown* source, ULONG id, LONG value, const void* parameters) override;
  // IHostDocumentName: the creator's name.
  HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) override;

 private:
  Framework& framework_;
  CallLog& log_;
  HostPtr<ZEF::IHostDocumentName> creatorName_;
  HostPtr<ZEF::IHostPrintoutOwner> creatorOwner_;  // only whether the creator has one
  IUnknown* document_;
};

// kServiceDocumentRegistration.
class DocumentRegistration : public HostObject<ZEF::IDocumentRegistration> {
 public:
  explicit DocumentRegistration(Framework& framework);
  HRESULT STDMETHODCALLTYPE RegisterDocument(IUnknown* creatorObject, IUnknown* creator,
                                             ZEF::ICustomDocument2* document, ULONG flag,
                                             IUnknown** hostDocumentObject) override;

 private:
  Framework& framework_;
  CallLog& log_;
};

// The registration object of a document class: the host's view of the class (its document
// interface) and the host's own handler of the class's commands, which takes the host's
// constant commands (0x80000000 and up) and leaves the module's to the class. It keeps the
// class object without a reference: the class object holds it.
class DocumentClassSite : public HostObject<ZEF::IHostDocumentClass, ZEF::IZEFCommandHandler> {
 public:
  DocumentClassSite(CallLog& log, ZEF::ICustomDocClass* classObject) : log_(log), classObject_(classObject) {}

  HRESULT STDMETHODCALLTYPE Execute(ULONG id) override;
  HRESULT STDMETHODCALLTYPE QueryEnable(ULONG id, ZEF::IZEFCommandState* state) override;
  HRESULT STDMETHODCALLTYPE Invoke(ULONG id, ULONG kind, ULONG value1, ULONG value2) override;

  ZEF::ICustomDocClass* ClassObject() const { return classObject_; }

 private:
  bool Takes(ULONG id, const wchar_t* what);
  CallLog& log_;
  ZEF::ICustomDocClass* classObject_;
};

// kServiceDocumentClassRegistration.
class DocumentClassRegistration : public HostObject<ZEF::IDocumentClassRegistration> {
 public:
  explicit DocumentClassRegistration(CallLog& log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE RegisterDocumentClass(IUnknown** registration, ZEF::ICustomDocClass* classObject,
                                                  ULONG flag) override;

 private:
  CallLog& log_;
};

// Adds the document services to a framework.
void AddDocumentServices(Framework& framework);

}  // namespace ZefStandIn
