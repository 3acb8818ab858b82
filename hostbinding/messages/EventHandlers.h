#pragma once
// The shapes of event handler that carry the host's command, observer and message
// interfaces to a class's event map:
// - ZEFEventHandlerT<1>: a mixin of a COM object of the module (document, document class);
//   it answers the three interfaces itself, with the object's identity.
// - ZEFCppEventHandler: a part of a plain object (a window); it owns a ZEFProxyEventHandler,
//   the small COM object the host sees, which forwards to it while attached.
// - ZEFProxyEventHandlerBase as a base class: an object that is its own proxy (the view
//   wrapper).
// ZEFMessageHandler keeps the listeners a message is offered to; ZEFMessageSender sends
// messages through the framework's router with its owner recorded as the sender.
#include "hostbinding/framework/Arrays.h"
#include "hostbinding/framework/ComRefCount.h"
#include "hostbinding/messages/EventMap.h"

// The part of every handler that knows its class's maps.
class ZEFEventHandlerBase {
 public:
  ZEFEventHandlerBase() = default;
  ZEFEventHandlerBase(const ZEFEventHandlerBase&) = delete;
  ZEFEventHandlerBase& operator=(const ZEFEventHandlerBase&) = delete;

  // The matching entry of the class's maps (own map first) and, in *object, the object of
  // the class that owns that map; null (and null) when none matches.
  virtual const ZEFEventMapEntry* FindEntry(const EventTrigger& trigger, void** object);
  // Applies the action to every entry of the class's maps.
  virtual void ForEach(TableEntryAction& action);
  // Dispatches a framework message (1 when handled).
  virtual LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message);

  // Execute: S_OK when an entry ran, S_FALSE when none matched.
  HRESULT ExecuteCommand(ULONG id);
  // QueryEnable: the enable entry, else "enabled" for a command with an execute entry.
  HRESULT UpdateCommand(ULONG id, ZEF::IZEFCommandState* state);
  // Invoke: the handler's result, S_FALSE when no entry of that kind matched.
  HRESULT DispatchCommandEvent(UCHAR kind, ULONG id, ULONG value1, ULONG value2);
  // Notify: runs the observer entry of the id, if any.
  void NotifyEvent(ULONG id, const void* parameters);
  // 1 when an entry consumed the message, 0 otherwise.
  LONG DispatchMessage(ZEF::IMessage* message);
  // Registers every observer entry of the maps with the subject.
  void RegisterObserverEntries(ZEF::ISubject* subject, ZEF::IObserver* observer);

  ULONG CurrentMessageFlags() const { return currentMessageFlags_; }

 protected:
  ~ZEFEventHandlerBase() = default;

 private:
  ULONG currentMessageFlags_ = 0;
};

// Sends messages through the framework's message router. The sender identity recorded on a
// message is the owner's IUnknown.
class ZEFMessageSender {
 public:
  ZEFMessageSender() = default;
  ZEFMessageSender(const ZEFMessageSender&) = delete;
  ZEFMessageSender& operator=(const ZEFMessageSender&) = delete;
  virtual ~ZEFMessageSender();

  // E_FAIL when disabled or when there is no router; otherwise the router's result.
  virtual HRESULT Send(ZEF::IMessage* message, ZEF::IMessageHandler* target);
  // Forgets the owner (releasing a counted one).
  virtual void Detach();

  IUnknown* Owner() const { return owner_; }
  // counted: the sender holds a reference to the owner.
  void SetOwner(IUnknown* owner, bool counted);
  void SetEnabled(bool enabled) { enabled_ = enabled; }

 private:
  IUnknown* owner_ = nullptr;
  bool ownerCounted_ = false;
  bool enabled_ = true;
};

// A message handler with listeners. IUnknown is the embedding object's.
class ZEFMessageHandler : public ZEF::IMessageHandler, public ZEFMessageSender {
 public:
  static constexpr ULONG kListenerCapacity = 8;

  ZEFMessageHandler();
  ~ZEFMessageHandler() override;

  // Offers the message to the listeners in order; the first nonzero answer ends with 1.
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;
  HRESULT STDMETHODCALLTYPE AddListener(ZEF::IMessageHandler* listener) override;
  HRESULT STDMETHODCALLTYPE RemoveListener(ZEF::IMessageHandler* listener) override;
  HRESULT STDMETHODCALLTYPE SetSource(ZEF::IMessageHandler* source) override;
  HRESULT STDMETHODCALLTYPE GetOwner(IUnknown** owner) override;
  // False for a message marked "not to its own sender" that this handler's sender sent.
  BOOL STDMETHODCALLTYPE Accept(ZEF::IMessage* message) override;
  // Leaves the source, lets every listener go and forgets the owner.
  void Detach() override;

  LONG OfferToListeners(ZEF::IMessage* message);
  ULONG ListenerCount() const { return listeners_.Count(); }

 private:
  InterfaceArray<ZEF::IMessageHandler> listeners_{kListenerCapacity};
  ZEF::IMessageHandler* source_ = nullptr;
};

template <int Embedding>
class ZEFEventHandlerT;

// The mixin of a COM object: the object's QueryInterface answers the three interfaces with
// these parts (QueryEventInterface), and their IUnknown is the object's.
template <>
class ZEFEventHandlerT<1> : public ZEF::IZEFCommandHandler,
                            public ZEF::IObserver,
                            public ZEFEventHandlerBase,
                            public ZEFMessageHandler {
 public:
  ZEFEventHandlerT() = default;
  // Tells the framework's subject service to forget this observer everywhere.
  ~ZEFEventHandlerT() override;

  HRESULT STDMETHODCALLTYPE Execute(ULONG id) override;
  HRESULT STDMETHODCALLTYPE QueryEnable(ULONG id, ZEF::IZEFCommandState* state) override;
  HRESULT STDMETHODCALLTYPE Invoke(ULONG id, ULONG kind, ULONG value1, ULONG value2) override;
  HRESULT STDMETHODCALLTYPE AttachToSubject(ZEF::ISubject* subject) override;
  HRESULT STDMETHODCALLTYPE Notify(IUnknown* source, ULONG id, LONG value, const void* parameters) override;
  // Accept, then the object's map, then the listeners.
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;

  // The parts that answer IZEFCommandHandler, IObserver and IMessageHandler (with AddRef);
  // E_NOINTERFACE (and null) for anything else.
  HRESULT QueryEventInterface(REFIID iid, void** out);
};

class ZEFCppEventHandler;

// The proxy's interfaces, forwarding to the attached handler. IUnknown is the derived
// object's (ZEFProxyEventHandler, or an object that is its own proxy).
class ZEFProxyEventHandlerBase : public ZEF::IZEFCommandHandler, public ZEF::IObserver, public ZEFMessageHandler {
 public:
  ZEFProxyEventHandlerBase() = default;
  // Clears the attached handler's link and tells the framework to forget this observer.
  ~ZEFProxyEventHandlerBase() override;

  HRESULT STDMETHODCALLTYPE Execute(ULONG id) override;
  HRESULT STDMETHODCALLTYPE QueryEnable(ULONG id, ZEF::IZEFCommandState* state) override;
  HRESULT STDMETHODCALLTYPE Invoke(ULONG id, ULONG kind, ULONG value1, ULONG value2) override;
  HRESULT STDMETHODCALLTYPE AttachToSubject(ZEF::ISubject* subject) override;
  HRESULT STDMETHODCALLTYPE Notify(IUnknown* source, ULONG id, LONG value, const void* parameters) override;
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;

  ZEFCppEventHandler* Attached() const { return attached_; }

  // The parts that answer IZEFCommandHandler, IObserver and IMessageHandler (with AddRef).
  HRESULT QueryEventInterface(REFIID iid, void** out);

 private:
  friend class ZEFCppEventHandler;
  ZEFCppEventHandler* attached_ = nullptr;
};

// The proxy as a COM object of its own: answers IUnknown and the three interfaces. The host
// may hand it on, so its count is the interlocked one of every such object.
class ZEFProxyEventHandler final : public ZEFProxyEventHandlerBase {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

 private:
  ComRefCount refCount_;
};

// The event-handler part of a plain object; the host reaches it through its proxy.
class ZEFCppEventHandler : public ZEFEventHandlerBase, public ZEFMessageSender {
 public:
  // Creates a ZEFProxyEventHandler and attaches to it.
  ZEFCppEventHandler();
  // Detaches and releases the proxy.
  ~ZEFCppEventHandler() override;

  // Attaches to another proxy (an object that is its own proxy), leaving the present one.
  void Attach(ZEFProxyEventHandlerBase* proxy);
  ZEFProxyEventHandlerBase* Proxy() const { return proxy_; }

 private:
  void DetachProxy();
  friend class ZEFProxyEventHandlerBase;
  ZEFProxyEventHandlerBase* proxy_ = nullptr;
  ZEF::IObserver* proxyObserver_ = nullptr;  // counted
};

// Creates the message of a descriptor {id, flags, data words} through the message-factory
// service and sends it through the sender; returns the sender's result (the factory's
// failure, or E_FAIL, when no message was made).
HRESULT SendMsgIdMessage(const ULONG* descriptor, ZEFMessageSender& sender, ZEF::IMessageHandler* target,
                         ULONG extraFlags);
