/*
 * Connects a module document to its host document. The constructor registers the document and
 * keeps the object it gets back; the Host methods look up interfaces on that object when they are
 * needed. Attachments and notifications go to the host document first and then to the document's
 * own event handling, whereas messages take the opposite way and reach the host only when nobody
 * here took them. The remaining operations store or return simple values, or answer E_NOTIMPL.
 */
#include "hostbinding/docview/ZEFDocument.h"

#include "foundation/ComEntry.h"

HRESULT STDMETHODCALLTYPE ZEFCustomDocument2::Detach() {
  return MVN::GuardedCall([&] { return DetachDocument(); });
}

ZEFDocument::ZEFDocument(IUnknown* creator, IUnknown* creatorObject, ULONG creationValue)
    : creationValue_(creationValue), creatorObject_(creatorObject) {
  LookUpInterface(creator, creatorDocument_);
  creatorSecondInterface_ = MVN::COMPtr<ZEF::IDocumentCreationObject>::Query(creatorObject);

  // The host may take and give back references while the document registers.
  ComRefCount::Hold hold(refCount_);
  if (ZEF::IZEFFrameWork* framework = GetZEFFrameWork()) {
    MVN::COMPtr<ZEF::IDocumentRegistration> registration;
    framework->GetService(ZEF::kServiceDocumentRegistration, IID_IDocumentRegistration, registration.OutVoid());
    if (registration) {
      // Picks out bit 30 alone: 0x40000001 gives 1, while 0x80000000 shifts to 2 and gives 0.
      ULONG flag = (creationValue >> kRegistrationFlagBit) & 1;
      // The derived constructor has not run yet, so a virtual call the host makes back during
      // registration reaches this class's version, not the derived one.
      registration->RegisterDocument(creatorObject, creator, this, flag, hostDocumentObject_.Out());
    }
  }
}

ZEFDocument::~ZEFDocument() = default;

HRESULT ZEFDocument::QueryDocumentInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICustomDocument) ||
      IsEqualIID(iid, IID_ICustomDocument2)) {
    *out = static_cast<ZEF::ICustomDocument2*>(this);
    AddRef();
    return S_OK;
  }
  return QueryEventInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE ZEFDocument::QueryInterface(REFIID iid, void** out) {
  return MVN::GuardedCall([&] { return QueryDocumentInterface(iid, out); });
}

ULONG STDMETHODCALLTYPE ZEFDocument::AddRef() { return refCount_.AddRef(); }

ULONG STDMETHODCALLTYPE ZEFDocument::Release() { return refCount_.Release(this); }

HRESULT STDMETHODCALLTYPE ZEFDocument::GetName(BSTR* name) {
  if (!name) return E_POINTER;
  return name_.Interface()->GetBSTR(name);
}

HRESULT STDMETHODCALLTYPE ZEFDocument::QueryFlag4(VARIANT_BOOL* answer) {
  if (!answer) return E_POINTER;
  *answer = VARIANT_TRUE;
  return S_OK;
}

HRESULT ZEFDocument::DetachDocument() {
  // The qualified name selects the message sender's Detach; the one from ZEFCustomDocument2 would
  // lead straight back into this method.
  ZEFMessageSender::Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ZEFDocument::GetObject6(IUnknown** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ZEFDocument::GetCreationValue(ULONG* value) {
  if (!value) return E_POINTER;
  *value = creationValue_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ZEFDocument::GetRegistrationInterface(IUnknown** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = LookUpInterface(hostDocumentObject_.get(), registrationInterface_);
    if (!*out) return E_NOINTERFACE;
    (*out)->AddRef();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ZEFDocument::GetInterface(ULONG, ULONG, IUnknown** out1, IUnknown** out2) {
  if (out1) *out1 = nullptr;
  if (out2) *out2 = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ZEFDocument::SetText(MVN::IMVNString* text) {
  return MVN::GuardedCall([&] { text_.AssignFrom(text); });
}

HRESULT STDMETHODCALLTYPE ZEFDocument::GetText(MVN::IMVNString** text) {
  if (!text) return E_POINTER;
  return text_.CopyTo(text);
}

HRESULT STDMETHODCALLTYPE ZEFDocument::GetValue(ULONG* value) {
  if (!value) return E_POINTER;
  *value = storedValue_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ZEFDocument::SetValue(ULONG value) {
  storedValue_ = value;
  return S_OK;
}

ZEF::IMessageHandler* ZEFDocument::HostMessageHandler() {
  return LookUpInterface(hostDocumentObject_.get(), hostMessageHandler_);
}

ZEF::IObserver* ZEFDocument::HostObserver() { return LookUpInterface(hostDocumentObject_.get(), hostObserver_); }

ZEF::IHostDocument* ZEFDocument::HostDocumentInterface() {
  return LookUpInterface(hostDocumentObject_.get(), hostDocumentInterface_);
}

ZEF::IHostPrintDocument* ZEFDocument::GetHostDocumentSubInterface() {
  // Only a found interface is kept: while the host document gives none, each call asks again. The
  // member owns the reference, so a caller that stores the pointer must add its own.
  if (!hostSubInterface_)
    if (ZEF::IHostDocument* document = HostDocumentInterface()) document->GetSubInterface(hostSubInterface_.Out());
  return hostSubInterface_.get();
}

HRESULT STDMETHODCALLTYPE ZEFDocument::AttachToSubject(ZEF::ISubject* subject) {
  return MVN::GuardedCall([&] {
    // A null subject is refused before the host document hears of it, so neither side is left
    // attached alone.
    if (!subject) return E_POINTER;
    if (ZEF::IObserver* host = HostObserver()) host->AttachToSubject(subject);
    RegisterObserverEntries(subject, this);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ZEFDocument::Notify(IUnknown* source, ULONG id, LONG value, const void* parameters) {
  MVN::GuardedCall([&] {
    if (ZEF::IObserver* host = HostObserver()) host->Notify(source, id, value, parameters);
    // The event map gets only the id and the parameters; source and value go to the host document
    // alone.
    NotifyEvent(id, parameters);
  });
  // The sender gets S_OK whatever the host document or the event map made of the notification.
  return S_OK;
}

LONG STDMETHODCALLTYPE ZEFDocument::HandleMessage(ZEF::IMessage* message) {
  return MVN::GuardedValue(0L, [&] {
    if (!message) return 0L;
    // A message that is not accepted skips both the map and the listeners and goes straight to the
    // host document. For an accepted one, exactly 1 from the map or any nonzero answer from the
    // listeners ends the route with 1. Otherwise the host document's answer is returned, or 0 when
    // there is no host handler.
    if (Accept(message)) {
      if (DispatchMessage(message) == 1) return 1L;
      if (OfferToListeners(message) != 0) return 1L;
    }
    ZEF::IMessageHandler* host = HostMessageHandler();
    return host ? host->HandleMessage(message) : 0L;
  });
}
