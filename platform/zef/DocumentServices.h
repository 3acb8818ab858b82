#pragma once
// The framework's document services: the registration of a module's document as the child
// of a host document (kServiceDocumentRegistration), and the host document object that the
// registration gives the document.
#include "platform/zef/CallLog.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class Framework;

// The host document object of one registered document: it hears the document's messages
// and notifications after the document, answers the host document interface of the host
// document the document was created for, and is the document's registration interface.
// It handles the host's own messages (ids of the constant classes, 0x8000 and up) and
// never a module's message, so a module's message never comes back to its document.
class HostDocumentSite
    : public HostObject<ZEF::IMessageHandler, ZEF::IObserver, ZEF::IHostDocument, ZEF::IRegisteredDocument> {
 public:
  // creator's host document interface is used when it has one.
  HostDocumentSite(CallLog& log, IUnknown* creator);
  ~HostDocumentSite() override;

  // IMessageHandler
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;
  HRESULT STDMETHODCALLTYPE AddListener(ZEF::IMessageHandler*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveListener(ZEF::IMessageHandler*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSource(ZEF::IMessageHandler*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOwner(IUnknown** owner) override { return NoObject(owner); }
  BOOL STDMETHODCALLTYPE Accept(ZEF::IMessage* message) override { return message ? TRUE : FALSE; }
  // IObserver
  HRESULT STDMETHODCALLTYPE AttachToSubject(ZEF::ISubject* subject) override;
  HRESULT STDMETHODCALLTYPE Notify(IUnknown* source, ULONG id, LONG value, const void* parameters) override;
  // IHostDocument: the creator's.
  HRESULT STDMETHODCALLTYPE GetSubInterface(ZEF::IHostPrintDocument** out) override;
  HRESULT STDMETHODCALLTYPE GetHostObject(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetHostView(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetTimeFormat(ULONG* format) override;
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetObjectById(ULONG id, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetServices(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetObject50(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetObject51(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetObject52(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetObject65(ULONG reserved, IUnknown** out) override;

 private:
  template <class Operation, class... Arguments>
  HRESULT Forward(Operation operation, IUnknown** out, Arguments... arguments);

  CallLog& log_;
  ZEF::IHostDocument* creator_ = nullptr;  // counted
};

// kServiceDocumentRegistration.
class DocumentRegistration : public HostObject<ZEF::IDocumentRegistration> {
 public:
  explicit DocumentRegistration(CallLog& log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE RegisterDocument(IUnknown* creatorObject, IUnknown* creator,
                                             ZEF::ICustomDocument2* document, ULONG flag,
                                             IUnknown** hostDocumentObject) override;

 private:
  CallLog& log_;
};

// Adds the document services to a framework.
void AddDocumentServices(Framework& framework);

}  // namespace ZefStandIn
