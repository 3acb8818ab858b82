#pragma once
// ZEFDocument: the base of every document the module gives the host. It registers itself
// with the framework as the child of a host document at construction, answers the
// operations every document shares, routes commands, notifications and messages to the
// derived class's event map, and passes on to its host document what it does not handle.
//
// The host document object is what the registration returned (null when it gave nothing:
// forwarding then does nothing). The interfaces looked up on it, or on the creator, are
// kept without a reference: the document holds both objects, which keep them alive.
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/framework/ComRefCount.h"
#include "hostbinding/messages/EventHandlers.h"

// ICustomDocument2 with its Detach (op 5) under a name of its own: the message sender's
// Detach has the same signature and another meaning.
class ZEFCustomDocument2 : public ZEF::ICustomDocument2 {
 public:
  HRESULT STDMETHODCALLTYPE Detach() final;

 protected:
  ~ZEFCustomDocument2() = default;
  // Op 5: leaves the host document.
  virtual HRESULT DetachDocument() = 0;
};

class ZEFDocument : public ZEFCustomDocument2, public ZEFEventHandlerT<1> {
 public:
  // Bit of the creation value that the registration is told as its flag.
  static constexpr ULONG kRegistrationFlagBit = 30;

  // creator answers the host document interface; creatorObject is the host's creation
  // object. Either may be null.
  ZEFDocument(IUnknown* creator, IUnknown* creatorObject, ULONG creationValue);
  virtual ~ZEFDocument();

  // IUnknown of every part. The count starts at 0; the creator takes the first reference.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // ICustomDocument2
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE QueryFlag4(VARIANT_BOOL* answer) override;
  HRESULT STDMETHODCALLTYPE GetObject6(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetCreationValue(ULONG* value) override;
  HRESULT STDMETHODCALLTYPE GetRegistrationInterface(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetInterface(ULONG kind, ULONG id, IUnknown** out1, IUnknown** out2) override;
  HRESULT STDMETHODCALLTYPE SetText(MVN::IMVNString* text) override;
  HRESULT STDMETHODCALLTYPE GetText(MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE GetValue(ULONG* value) override;
  HRESULT STDMETHODCALLTYPE SetValue(ULONG value) override;
  HRESULT STDMETHODCALLTYPE Slot14(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Slot15(ULONG, ULONG, ULONG, ULONG, ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Slot16(ULONG, ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Slot17(ULONG, ULONG) override { return S_OK; }

  // IObserver: the host document hears every attachment and notification first.
  HRESULT STDMETHODCALLTYPE AttachToSubject(ZEF::ISubject* subject) override;
  HRESULT STDMETHODCALLTYPE Notify(IUnknown* source, ULONG id, LONG value, const void* parameters) override;
  // IMessageHandler: the map, then the listeners; what nobody took goes to the host document.
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;

  // The host document's print interface (host document interface op 5), fetched once and
  // kept; null when the host document has none. No reference is added.
  ZEF::IHostPrintDocument* GetHostDocumentSubInterface();

  // What the registration returned (null when nothing); no reference added.
  IUnknown* HostDocumentObject() const { return hostDocumentObject_.get(); }
  // The host document interface of the host document object, looked up on first need.
  ZEF::IHostDocument* HostDocumentInterface();
  // The host document interface of the creator (null when it has none).
  ZEF::IHostDocument* CreatorDocument() const { return creatorDocument_; }
  ULONG CreationValue() const { return creationValue_; }

 protected:
  // The interfaces of the document base: IUnknown, ICustomDocument, ICustomDocument2 and the
  // event handler's three. A derived class that answers more asks this for the rest.
  HRESULT QueryDocumentInterface(REFIID iid, void** out);
  // Op 5 of the base: the message sender forgets its owner.
  HRESULT DetachDocument() override;
  void SetName(const MVN::String& name) { name_ = name; }

 private:
  ZEF::IMessageHandler* HostMessageHandler();
  ZEF::IObserver* HostObserver();

  ComRefCount refCount_;
  MVN::COMPtr<IUnknown> hostDocumentObject_;
  ULONG creationValue_;
  ULONG storedValue_ = 0;
  MVN::String text_;
  MVN::String name_;
  ZEF::IMessageHandler* hostMessageHandler_ = nullptr;
  ZEF::IObserver* hostObserver_ = nullptr;
  ZEF::IHostDocument* hostDocumentInterface_ = nullptr;
  MVN::COMPtr<ZEF::IHostPrintDocument> hostSubInterface_;
  ZEF::IRegisteredDocument* registrationInterface_ = nullptr;
  ZEF::IHostDocument* creatorDocument_ = nullptr;
  MVN::COMPtr<IUnknown> creatorObject_;
  MVN::COMPtr<ZEF::IDocumentCreationObject> creatorSecondInterface_;
};
