/*
 * Routes commands, observer events and messages to handlers found in an event map, and sends
 * messages out. Each entry point builds a trigger, looks it up with FindEntry and calls the
 * entry's thunk on the object found. ZEFEventHandlerT<1> takes the host's calls itself, while
 * ZEFCppEventHandler holds a proxy that forwards them as long as the two are attached. Message
 * handlers are linked as sources and listeners; a listener takes over its source's owner, which
 * serves as the sender of outgoing messages and as the test for turning back a handler's own.
 */
#include "hostbinding/messages/EventHandlers.h"

#include "foundation/ComEntry.h"

namespace {

// Tells the framework's subject service to forget an observer; a destructor must not throw.
void ForgetObserverEverywhere(ZEF::IObserver* observer) noexcept {
  try {
    if (ZEF::ISubjectService* subjects = GetFrameworkSubject()) subjects->ForgetObserver(observer);
  } catch (...) {
  }
}

// Holds the caller's reference to a message while it is sent.
class MessageReference {
 public:
  // Takes over a reference that already exists and adds none.
  explicit MessageReference(ZEF::IMessage* message) : message_(message) {}
  MessageReference(const MessageReference&) = delete;
  MessageReference& operator=(const MessageReference&) = delete;
  ~MessageReference() {
    if (message_) message_->Release();
  }
  ZEF::IMessage* get() const { return message_; }

 private:
  ZEF::IMessage* message_;
};

// Without kMessageNotToOwnSender the sender is not even asked, and the message may come back to
// whoever sent it.
bool SentByOwnSender(ZEF::IMessage* message, IUnknown* sender) {
  ULONG flags = 0;
  message->GetFlags(&flags);
  if (!(flags & ZEF::kMessageNotToOwnSender)) return false;
  VARIANT_BOOL sent = VARIANT_FALSE;
  message->IsSentBy(sender, &sent);
  return sent != VARIANT_FALSE;
}

// The command, observer and message parts of a handler that answers the three interfaces
// itself, with a reference added (through the object's one AddRef).
template <class Handler>
HRESULT QueryEventParts(Handler* handler, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IZEFCommandHandler))
    *out = static_cast<ZEF::IZEFCommandHandler*>(handler);
  else if (IsEqualIID(iid, IID_IObserver))
    *out = static_cast<ZEF::IObserver*>(handler);
  else if (IsEqualIID(iid, IID_IMessageHandler))
    *out = static_cast<ZEF::IMessageHandler*>(handler);
  // IUnknown is not answered here; ZEFProxyEventHandler::QueryInterface deals with it first.
  if (!*out) return E_NOINTERFACE;
  static_cast<ZEF::IZEFCommandHandler*>(handler)->AddRef();
  return S_OK;
}

}  // namespace

// ZEFEventHandlerBase

const ZEFEventMapEntry* ZEFEventHandlerBase::FindEntry(const EventTrigger&, void** object) {
  *object = nullptr;
  return nullptr;
}

void ZEFEventHandlerBase::ForEach(TableEntryAction&) {}

LONG STDMETHODCALLTYPE ZEFEventHandlerBase::HandleMessage(ZEF::IMessage* message) { return DispatchMessage(message); }

// The thunk's result is dropped: S_OK means an entry was found and called, S_FALSE that there is
// none.
HRESULT ZEFEventHandlerBase::ExecuteCommand(ULONG id) {
  void* object = nullptr;
  const ZEFEventMapEntry* entry = FindEntry(CommandTrigger(id, kZEFExecute), &object);
  if (!entry) return S_FALSE;
  entry->thunk(object, ZEFEventArguments{id});
  return S_OK;
}

// An enable entry decides alone. Without one, a command that has an execute entry is enabled; with
// neither, state stays untouched and the result is S_FALSE.
HRESULT ZEFEventHandlerBase::UpdateCommand(ULONG id, ZEF::IZEFCommandState* state) {
  if (!state) return E_POINTER;
  void* object = nullptr;
  if (const ZEFEventMapEntry* entry = FindEntry(CommandTrigger(id, kZEFEnable), &object)) {
    ZEFEventArguments arguments{id};
    arguments.state = state;
    entry->thunk(object, arguments);
    return S_OK;
  }
  if (FindEntry(CommandTrigger(id, kZEFExecute), &object)) {
    state->Enable(VARIANT_TRUE);
    return S_OK;
  }
  return S_FALSE;
}

HRESULT ZEFEventHandlerBase::DispatchCommandEvent(UCHAR kind, ULONG id, ULONG value1, ULONG value2) {
  void* object = nullptr;
  const ZEFEventMapEntry* entry = FindEntry(CommandTrigger(id, kind), &object);
  if (!entry) return S_FALSE;
  return entry->thunk(object, ZEFEventArguments{id, value1, value2});
}

void ZEFEventHandlerBase::NotifyEvent(ULONG id, const void* parameters) {
  void* object = nullptr;
  const ZEFEventMapEntry* entry = FindEntry(ObserverEventTrigger(id), &object);
  if (!entry) return;
  ZEFEventArguments arguments{id};
  arguments.parameters = parameters;
  entry->thunk(object, arguments);
}

LONG ZEFEventHandlerBase::DispatchMessage(ZEF::IMessage* message) {
  if (!message) return 0;
  ULONG id = 0;
  message->GetId(&id);
  message->GetFlags(&currentMessageFlags_);
  void* object = nullptr;
  const ZEFEventMapEntry* entry = FindEntry(MsgEventTrigger(id, currentMessageFlags_), &object);
  if (!entry) return 0;
  ZEFEventArguments arguments{id};
  arguments.message = message;
  // Handlers report success as 0, callers expect 1 for handled: S_OK (0) becomes 1, while S_FALSE
  // (1) becomes 0 and leaves the message open to listeners.
  return entry->thunk(object, arguments) == 0 ? 1 : 0;
}

// The observer is passed in because a proxy registers itself for the entries of its attached
// handler.
void ZEFEventHandlerBase::RegisterObserverEntries(ZEF::ISubject* subject, ZEF::IObserver* observer) {
  RegisterAction action(subject, observer);
  ForEach(action);
}

// ZEFMessageSender

ZEFMessageSender::~ZEFMessageSender() { ZEFMessageSender::Detach(); }

HRESULT ZEFMessageSender::Send(ZEF::IMessage* message, ZEF::IMessageHandler* target) {
  if (!enabled_ || !message) return E_FAIL;
  // Keeps the message alive through the routing; held gives this reference back on each way out.
  message->AddRef();
  MessageReference held(message);
  ZEF::IMessageRouter* router = GetMessageRouter();
  if (!router) return E_FAIL;
  // The sender is set only for the routing, during which Accept can compare it with a handler's
  // owner.
  message->SetSender(owner_);
  HRESULT result = router->Route(message, target);
  message->SetSender(nullptr);
  return result;
}

void ZEFMessageSender::Detach() { SetOwner(nullptr, false); }

// The new owner is counted before the old one is released, so setting the same owner again cannot
// destroy it. The release comes last because it may run a destructor, which must find the fields
// already updated.
void ZEFMessageSender::SetOwner(IUnknown* owner, bool counted) {
  if (counted && owner) owner->AddRef();
  IUnknown* previous = ownerCounted_ ? owner_ : nullptr;
  owner_ = owner;
  ownerCounted_ = counted && owner;
  if (previous) previous->Release();
}

// ZEFMessageHandler

ZEFMessageHandler::ZEFMessageHandler() { SetOwner(static_cast<ZEF::IMessageHandler*>(this), false); }

ZEFMessageHandler::~ZEFMessageHandler() { ZEFMessageHandler::Detach(); }

LONG STDMETHODCALLTYPE ZEFMessageHandler::HandleMessage(ZEF::IMessage* message) {
  return MVN::GuardedValue(0L, [&] { return OfferToListeners(message); });
}

// Listeners are asked in list order, and the first nonzero answer ends the search.
LONG ZEFMessageHandler::OfferToListeners(ZEF::IMessage* message) {
  for (ULONG i = 0; i < listeners_.Count(); ++i)
    if (ZEF::IMessageHandler* listener = listeners_.At(i))
      if (listener->HandleMessage(message) != 0) return 1;
  return 0;
}

HRESULT STDMETHODCALLTYPE ZEFMessageHandler::AddListener(ZEF::IMessageHandler* listener) {
  return MVN::GuardedCall([&] {
    if (!listener) return E_POINTER;
    listeners_.Add(listener);
    listener->SetSource(this);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ZEFMessageHandler::RemoveListener(ZEF::IMessageHandler* listener) {
  return MVN::GuardedCall([&] {
    if (!listener) return S_FALSE;
    LONG index = listeners_.IndexOf(listener);
    if (index < 0) return E_FAIL;
    // Makes the listener its own owner again before it leaves the list.
    listener->SetSource(nullptr);
    listeners_.RemoveAt(static_cast<ULONG>(index));
    return S_OK;
  });
}

// Without a source the handler is its own owner, uncounted, since a reference to itself would keep
// it alive for good. Otherwise it takes the source's owner. A source that owns itself returns its
// IMessageHandler pointer, which equals the one compared here, and is not counted, so a listener
// does not keep such a source alive through its owner.
HRESULT STDMETHODCALLTYPE ZEFMessageHandler::SetSource(ZEF::IMessageHandler* source) {
  return MVN::GuardedCall([&] {
    source_ = source;
    if (!source) {
      SetOwner(static_cast<ZEF::IMessageHandler*>(this), false);
      return S_OK;
    }
    IUnknown* owner = nullptr;
    source->GetOwner(&owner);
    SetOwner(owner, owner != static_cast<IUnknown*>(source));
    if (owner) owner->Release();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ZEFMessageHandler::GetOwner(IUnknown** owner) {
  if (!owner) return E_POINTER;
  *owner = Owner();
  if (*owner) (*owner)->AddRef();
  return S_OK;
}

BOOL STDMETHODCALLTYPE ZEFMessageHandler::Accept(ZEF::IMessage* message) {
  return MVN::GuardedValue(FALSE, [&] { return message && !SentByOwnSender(message, Owner()) ? TRUE : FALSE; });
}

// source_ is cleared first because RemoveListener calls back into SetSource(nullptr), which makes
// this handler its own owner again. The sender part is therefore detached last, to clear that
// owner too. Listeners lose their source before the list is emptied.
void ZEFMessageHandler::Detach() {
  if (ZEF::IMessageHandler* source = source_) {
    source_ = nullptr;
    source->RemoveListener(this);
  }
  for (ULONG i = 0; i < listeners_.Count(); ++i)
    if (ZEF::IMessageHandler* listener = listeners_.At(i)) listener->SetSource(nullptr);
  while (listeners_.Count() > 0) listeners_.RemoveAt(listeners_.Count() - 1);
  ZEFMessageSender::Detach();
}

// ZEFEventHandlerT<1>

ZEFEventHandlerT<1>::~ZEFEventHandlerT() { ForgetObserverEverywhere(this); }

HRESULT STDMETHODCALLTYPE ZEFEventHandlerT<1>::Execute(ULONG id) {
  return MVN::GuardedCall([&] { return ExecuteCommand(id); });
}

HRESULT STDMETHODCALLTYPE ZEFEventHandlerT<1>::QueryEnable(ULONG id, ZEF::IZEFCommandState* state) {
  return MVN::GuardedCall([&] { return UpdateCommand(id, state); });
}

HRESULT STDMETHODCALLTYPE ZEFEventHandlerT<1>::Invoke(ULONG id, ULONG kind, ULONG value1, ULONG value2) {
  // Only the low eight bits of kind count: 0x102 is looked up as 2.
  return MVN::GuardedCall([&] { return DispatchCommandEvent(static_cast<UCHAR>(kind), id, value1, value2); });
}

HRESULT STDMETHODCALLTYPE ZEFEventHandlerT<1>::AttachToSubject(ZEF::ISubject* subject) {
  return MVN::GuardedCall([&] {
    if (!subject) return E_POINTER;
    RegisterObserverEntries(subject, this);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ZEFEventHandlerT<1>::Notify(IUnknown*, ULONG id, LONG, const void* parameters) {
  MVN::GuardedCall([&] { NotifyEvent(id, parameters); });
  return S_OK;
}

// The handler's own map comes before its listeners; a message that Accept refuses reaches neither.
LONG STDMETHODCALLTYPE ZEFEventHandlerT<1>::HandleMessage(ZEF::IMessage* message) {
  return MVN::GuardedValue(0L, [&] {
    if (!Accept(message)) return 0L;
    if (DispatchMessage(message) == 1) return 1L;
    return OfferToListeners(message);
  });
}

HRESULT ZEFEventHandlerT<1>::QueryEventInterface(REFIID iid, void** out) { return QueryEventParts(this, iid, out); }

// ZEFProxyEventHandlerBase

ZEFProxyEventHandlerBase::~ZEFProxyEventHandlerBase() {
  // Breaks the handler's links to this object; otherwise its DetachProxy would later write to and
  // release a destroyed proxy.
  if (attached_) {
    attached_->proxy_ = nullptr;
    attached_->proxyObserver_ = nullptr;
    attached_ = nullptr;
  }
  ForgetObserverEverywhere(this);
}

HRESULT STDMETHODCALLTYPE ZEFProxyEventHandlerBase::Execute(ULONG id) {
  return MVN::GuardedCall([&] { return attached_ ? attached_->ExecuteCommand(id) : S_OK; });
}

HRESULT STDMETHODCALLTYPE ZEFProxyEventHandlerBase::QueryEnable(ULONG id, ZEF::IZEFCommandState* state) {
  // With no handler attached the result is S_OK and state is left as it was.
  return MVN::GuardedCall([&] { return attached_ ? attached_->UpdateCommand(id, state) : S_OK; });
}

HRESULT STDMETHODCALLTYPE ZEFProxyEventHandlerBase::Invoke(ULONG id, ULONG kind, ULONG value1, ULONG value2) {
  return MVN::GuardedCall([&] {
    return attached_ ? attached_->DispatchCommandEvent(static_cast<UCHAR>(kind), id, value1, value2) : S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ZEFProxyEventHandlerBase::AttachToSubject(ZEF::ISubject* subject) {
  return MVN::GuardedCall([&] {
    // Tested before subject, so a proxy without a handler answers S_FALSE even for null.
    if (!attached_) return S_FALSE;
    if (!subject) return E_POINTER;
    attached_->RegisterObserverEntries(subject, this);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ZEFProxyEventHandlerBase::Notify(IUnknown*, ULONG id, LONG, const void* parameters) {
  MVN::GuardedCall([&] {
    if (attached_) attached_->NotifyEvent(id, parameters);
  });
  return S_OK;
}

LONG STDMETHODCALLTYPE ZEFProxyEventHandlerBase::HandleMessage(ZEF::IMessage* message) {
  return MVN::GuardedValue(0L, [&] {
    if (!Accept(message)) return 0L;
    // Accept has tested the proxy's owner. The attached handler took its owner when it was
    // attached, and the two can differ once the proxy gets another source.
    if (SentByOwnSender(message, attached_ ? attached_->Owner() : nullptr)) return 0L;
    if (attached_ && attached_->HandleMessage(message) == 1) return 1L;
    return OfferToListeners(message);
  });
}

HRESULT ZEFProxyEventHandlerBase::QueryEventInterface(REFIID iid, void** out) {
  return QueryEventParts(this, iid, out);
}

// ZEFProxyEventHandler

HRESULT STDMETHODCALLTYPE ZEFProxyEventHandler::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // COM identifies an object by its IUnknown pointer, and this one has several such bases, so the
  // same base must be used each time.
  if (IsEqualIID(iid, IID_IUnknown)) {
    *out = static_cast<IUnknown*>(static_cast<ZEF::IZEFCommandHandler*>(this));
    AddRef();
    return S_OK;
  }
  return QueryEventInterface(iid, out);
}

ULONG STDMETHODCALLTYPE ZEFProxyEventHandler::AddRef() { return refCount_.AddRef(); }

ULONG STDMETHODCALLTYPE ZEFProxyEventHandler::Release() { return refCount_.Release(this); }

// ZEFCppEventHandler

ZEFCppEventHandler::ZEFCppEventHandler() { Attach(new ZEFProxyEventHandler); }

// Others may still hold the proxy after this; once detached it forwards nothing to the destroyed
// handler.
ZEFCppEventHandler::~ZEFCppEventHandler() { DetachProxy(); }

void ZEFCppEventHandler::Attach(ZEFProxyEventHandlerBase* proxy) {
  ZEF::IObserver* observer = proxy;
  observer->AddRef();  // held until detached
  // The reference above is taken first so that attaching the same proxy again does not destroy it
  // here. The call also clears that proxy's attached_, so the links are set only afterwards.
  DetachProxy();
  proxy_ = proxy;
  proxyObserver_ = observer;
  proxy->attached_ = this;
  IUnknown* owner = nullptr;
  proxy->GetOwner(&owner);
  // A proxy without a source is its own owner, so this handler then holds it a second time, and
  // DetachProxy alone does not drop that reference.
  SetOwner(owner, true);
  if (owner) owner->Release();
}

void ZEFCppEventHandler::DetachProxy() {
  if (!proxy_) return;
  proxy_->attached_ = nullptr;
  proxy_ = nullptr;
  // The links are cleared before the release, which may destroy the proxy; with attached_ null its
  // destructor leaves this handler alone.
  ZEF::IObserver* observer = proxyObserver_;
  proxyObserver_ = nullptr;
  if (observer) observer->Release();
}

// Sending

HRESULT SendMsgIdMessage(const ULONG* descriptor, ZEFMessageSender& sender, ZEF::IMessageHandler* target,
                         ULONG extraFlags) {
  ZEF::IMessageFactoryService* factory = GetMessageFactoryService();
  if (!factory) return E_FAIL;
  ZEF::IMessage* created = nullptr;
  // The descriptor is one array: two leading values, the second combined with extraFlags, and from
  // index 2 on the part passed by pointer.
  HRESULT made = factory->CreateMessage(descriptor[0], descriptor[1] | extraFlags, 0, 0, 0, descriptor + 2, &created);
  // A success code without a message must still reach the caller as a failure.
  if (!created) return FAILED(made) ? made : E_FAIL;
  MessageReference held(created);
  return sender.Send(created, target);
}
