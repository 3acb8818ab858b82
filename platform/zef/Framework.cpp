/*
 * Keeps the host's tables of services, object classes, module class objects, message classes,
 * route targets and documents, and answers module calls from them. Ids tie it together: a class
 * part from the GUID registry sits above a 16-bit number, and GetService and CreateObject compare
 * such ids with the one asked for. Services, class objects and message classes are held counted;
 * route targets and documents are bare pointers that must be taken out before they die. The
 * interface methods run inside MVN::GuardedCall so that no exception crosses into a module.
 */
#include "platform/zef/Framework.h"

#include <algorithm>

#include "foundation/ComEntry.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/CommandServices.h"
#include "platform/zef/DocumentServices.h"
#include "platform/zef/Message.h"
#include "platform/zef/UnitsService.h"
#include "platform/zef/dragscale/DragScaleControl.h"

namespace ZefStandIn {

Framework::Framework() {
  // Adding a service under a GUID does not register that GUID. It gets its class id when an id is
  // first worked out for it, so the order of these calls alone fixes no ids.
  AddService(ZEF::GUID_HostUnitsClass, ZEF::kHostUnitsService, static_cast<ZEF::IUnitsService*>(new UnitsService));
  AddDocumentServices(*this);
  AddCommandServices(*this);
  AddChannelCalculationServices(*this);
  AddService(ZEF::GUID_HostObjectClass, ZEF::kHostObjectDragScaleFactory,
             static_cast<ZEF::IDragScaleFactory*>(new DragScaleFactory));
}

// Module objects go first because they may still use services they hold no reference to. Replaced
// and removed services are released here too, each with the reference Serve took.
Framework::~Framework() {
  ReleaseModuleObjects();
  for (Service& service : services_) service.object->Release();
  for (IUnknown* service : retiredServices_) service->Release();
}

HRESULT STDMETHODCALLTYPE Framework::CreateAggregatedObject(IUnknown* outer, ULONG classId, REFIID iid,
                                                            void** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    // COM lets an aggregating outer object ask only for IUnknown at creation, since it needs the
    // inner object's own IUnknown to control its lifetime.
    if (outer && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    return CreateObject(classId, outer, nullptr, iid, out);
  });
}

// Writes to out unchecked, so callers must pass a valid pointer. Host classes are tried before
// module class objects, and only a host factory receives source.
HRESULT Framework::CreateObject(ULONG classId, IUnknown* outer, IUnknown* source, REFIID iid, void** out) {
  *out = nullptr;
  for (const ObjectClass& c : objectClasses_)
    if (FrameworkId(c.idClass, c.number) == classId) return c.factory(outer, source, iid, out);
  // A module's object: made by the registered class object of that id.
  for (IUnknown* classObject : classObjects_) {
    ZEF::IPersistClassObject* maker = nullptr;
    if (FAILED(classObject->QueryInterface(IID_IPersistClassObject, reinterpret_cast<void**>(&maker))) || !maker)
      continue;
    ULONG id = 0;
    HRESULT result = SUCCEEDED(maker->GetId(&id)) && id == classId ? maker->CreateInstance(outer, iid, out)
                                                                    : CLASS_E_CLASSNOTAVAILABLE;
    maker->Release();
    // The first class object with the wanted id decides, even when its CreateInstance failed;
    // later ones are not tried.
    if (id == classId) return result;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE Framework::GetService(ULONG id, REFIID iid, void** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The services the framework object answers itself.
    if (id == ZEF::kServiceMessageFactory) return QueryInterface(iid, out);
    // Comparing a GUID service works out its framework id, which registers the GUID if it is new.
    // A lookup can therefore hand out class ids to the services it passes. Once an id matches, a
    // failed QueryInterface is the final answer.
    for (const Service& service : services_)
      if (ServiceId(service) == id) return service.object->QueryInterface(iid, out);
    return E_NOINTERFACE;
  });
}

// The reference taken here lasts until ReleaseModuleObjects. Registering the same object twice
// stores it twice, with one reference for each entry.
HRESULT STDMETHODCALLTYPE Framework::RegisterClassObject(IUnknown* classObject) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!classObject) return E_POINTER;
    classObject->AddRef();
    classObjects_.push_back(classObject);
    log_.Add(L"framework.register", ClassObjectText(classObject));
    return S_OK;
  });
}

std::wstring Framework::ClassObjectText(IUnknown* classObject) {
  ZEF::IZEFClassObject* info = nullptr;
  if (FAILED(classObject->QueryInterface(IID_IZEFClassObject, reinterpret_cast<void**>(&info))) || !info)
    return L"?";
  ULONG id = 0;
  BSTR name = nullptr;
  info->GetId(&id);
  info->GetName(&name);
  // The length comes from the BSTR itself, so embedded nulls are kept. GetName may leave name
  // null, which gives empty text and is harmless to SysFreeString.
  std::wstring text = HexText(id) + L" " + (name ? std::wstring(name, SysStringLen(name)) : std::wstring());
  SysFreeString(name);
  info->Release();
  return text;
}

HRESULT STDMETHODCALLTYPE Framework::GetClassId(const GUID* guid, USHORT* classId) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!guid || !classId) return E_POINTER;
    *classId = registry_.ClassIdOf(*guid);
    log_.Add(L"registry.classid", GuidText(*guid) + L" " + std::to_wstring(*classId));
    // Class id 0 means that the registry is full and the GUID was not registered.
    return *classId ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT STDMETHODCALLTYPE Framework::GetGuid(USHORT classId, const GUID** guid) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!guid) return E_POINTER;
    *guid = registry_.GuidOf(classId);
    return *guid ? S_OK : E_INVALIDARG;
  });
}

HRESULT STDMETHODCALLTYPE Framework::IdToText(ULONG, ULONG id, BSTR* text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!text) return E_POINTER;
    ReplaceBstr(text, registry_.IdToText(id));
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Framework::TextToId(ULONG, MVN::IMVNString* text, ULONG* id) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!id) return E_POINTER;
    *id = 0;
    if (!text) return E_POINTER;
    std::optional<ULONG> found = registry_.TextToId(TextOf(text));
    // Logged before the result is checked, so text that cannot be read shows up in the log as
    // well.
    log_.Add(L"registry.textid", TextOf(text));
    if (!found) return E_INVALIDARG;
    *id = *found;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Framework::Attach(ZEF::ISubject* subject, ZEF::IObserver* observer) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!subject || !observer) return E_POINTER;
    subjects_.Attach(subject, observer);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Framework::Detach(ZEF::ISubject* subject, ZEF::IObserver* observer) {
  return MVN::GuardedCall([&]() -> HRESULT {
    subjects_.Detach(subject, observer);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Framework::Notify(ZEF::ISubject* subject, ULONG id, const void* parameters) {
  return MVN::GuardedCall([&]() -> HRESULT {
    // S_FALSE tells the caller that the registry's count for this notification was not positive;
    // it is not an error.
    return subjects_.Notify(subject, id, parameters) > 0 ? S_OK : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE Framework::RegisterObserver(ZEF::ISubject* subject, ZEF::IObserver* observer, ULONG id,
                                                      ULONG* cookie) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!subject || !observer) return E_POINTER;
    ULONG made = subjects_.Register(subject, observer, id);
    // The cookie is optional: the registration is already made and stands without it.
    if (cookie) *cookie = made;
    log_.Add(L"subject.register", HexText(id));
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Framework::ForgetSubject(ZEF::ISubject* subject) {
  return MVN::GuardedCall([&]() -> HRESULT {
    subjects_.ForgetSubject(subject);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Framework::ForgetObserver(ZEF::IObserver* observer) {
  return MVN::GuardedCall([&]() -> HRESULT {
    subjects_.ForgetObserver(observer);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Framework::RegisterMessageClass(ULONG, ZEF::IMsgIdMessageClassObject* messageClass) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!messageClass) return E_POINTER;
    messageClass->AddRef();
    messageClasses_.push_back(messageClass);
    ULONG id = 0;
    BSTR name = nullptr;
    messageClass->GetId(0, &id);
    messageClass->GetName(0, &name);
    log_.Add(L"messagefactory.register",
             HexText(id) + L" " + (name ? std::wstring(name, SysStringLen(name)) : std::wstring()));
    SysFreeString(name);
    return S_OK;
  });
}

// The new message is returned with a reference that belongs to the caller. targetPresent, not the
// value of targetId, says whether there is a target, so a target id of 0 can be a real one.
HRESULT STDMETHODCALLTYPE Framework::CreateMessage(ULONG id, ULONG flags, ULONG targetId, ULONG targetPresent,
                                                   ULONG, const ULONG* data, ZEF::IMessage** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (FAILED(messageRefusal_)) return messageRefusal_;
    // The first element of data is checked against the size limit before a Message is built from
    // it; null data is allowed.
    if (data && data[0] > Message::kMaxDataBytes) return E_INVALIDARG;
    auto* message = new Message(id, flags, targetPresent != 0, targetId, data);
    message->AddRef();
    *out = message;
    log_.Add(L"message.create", HexText(id) + L" " + HexText(flags) +
                                    (targetPresent ? L" target " + HexText(targetId) : std::wstring()));
    return S_OK;
  });
}

// A given target is the only handler asked. Without one, the route targets are asked in the order
// they were added until one answers nonzero, and S_FALSE means that nobody handled the message.
HRESULT STDMETHODCALLTYPE Framework::Route(ZEF::IMessage* message, ZEF::IMessageHandler* target) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!message) return E_POINTER;
    ULONG id = 0;
    message->GetId(&id);
    LONG handled = 0;
    if (target) {
      handled = target->HandleMessage(message);
    } else {
      // A copy is walked because a handler may add or remove route targets during its call, which
      // would invalidate iterators into the member.
      std::vector<ZEF::IMessageHandler*> handlers = routeTargets_;
      for (ZEF::IMessageHandler* handler : handlers)
        if ((handled = handler->HandleMessage(message)) != 0) break;
    }
    log_.Add(L"router.route", HexText(id) + (handled ? L" handled" : L" unhandled"));
    return handled ? S_OK : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE Framework::Announce(ULONG event, ZEF::IObjInfo* object) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!object) return E_POINTER;
    const char* name = object->GetObjectName();
    std::wstring wide;
    // The cast through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not
    // 0xFFE9. A null name gives empty text.
    for (const char* c = name; c && *c; ++c) wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    log_.Add(L"debug.announce", HexText(event) + L" " + wide);
    return S_OK;
  });
}

// For example, a GUID with class id 3 and number 12 give 0x0003000C.
ULONG Framework::FrameworkId(const GUID& idClass, USHORT number) {
  return (static_cast<ULONG>(registry_.ClassIdOf(idClass)) << 16) | number;
}

bool Framework::SameId(const Service& a, const Service& b) {
  if (a.byIdClass && b.byIdClass) return IsEqualGUID(a.idClass, b.idClass) && a.number == b.number;
  if (!a.byIdClass && !b.byIdClass) return a.id == b.id;
  // A constant id names a class service when its class part is that GUID's registered id.
  const Service& constant = a.byIdClass ? b : a;
  const Service& byClass = a.byIdClass ? a : b;
  // GuidOf only looks up, so comparing registers nothing. If class id 2 belongs to the GUID,
  // constant 0x00020007 matches its service number 7; a GUID not registered yet matches no
  // constant.
  const GUID* guid = registry_.GuidOf(static_cast<USHORT>(constant.id >> 16));
  return guid && IsEqualGUID(*guid, byClass.idClass) && (constant.id & 0xFFFF) == byClass.number;
}

// The old entry must be retired before the new one is appended, or Retire could find and remove
// the new entry itself. Taking a reference per entry keeps the count right even when the same
// object is served again.
void Framework::Serve(const Service& service) {
  service.object->AddRef();
  Retire(service);
  services_.push_back(service);
}

// Moves the entry's reference to the retired list instead of releasing it. Only the id fields of
// key are read, so RemoveService can pass a null object, and an id that is not served changes
// nothing.
void Framework::Retire(const Service& key) {
  for (auto it = services_.begin(); it != services_.end(); ++it) {
    if (!SameId(*it, key)) continue;
    retiredServices_.push_back(it->object);
    services_.erase(it);
    // The erase has invalidated the iterator, so the loop must not go on.
    return;
  }
}

void Framework::AddService(ULONG id, IUnknown* service) { Serve({false, GUID_NULL, 0, id, service}); }

void Framework::AddService(const GUID& idClass, USHORT number, IUnknown* service) {
  Serve({true, idClass, number, 0, service});
}

void Framework::RemoveService(ULONG id) { Retire({false, GUID_NULL, 0, id, nullptr}); }

void Framework::RemoveService(const GUID& idClass, USHORT number) { Retire({true, idClass, number, 0, nullptr}); }

// Nothing is replaced here, unlike with services: CreateObject takes the first match, so the class
// added earlier wins for a repeated id.
void Framework::AddObjectClass(const GUID& idClass, USHORT number, ObjectFactory factory) {
  objectClasses_.push_back({idClass, number, factory});
}

void Framework::AddRouteTarget(ZEF::IMessageHandler* handler) { routeTargets_.push_back(handler); }

// Removes all entries of the handler, including repeated ones. It must be called before the
// handler is destroyed, since Route would otherwise call through a dead pointer.
void Framework::RemoveRouteTarget(ZEF::IMessageHandler* handler) {
  routeTargets_.erase(std::remove(routeTargets_.begin(), routeTargets_.end(), handler), routeTargets_.end());
}

void Framework::AddDocument(IUnknown* document) { documents_.push_back(document); }

void Framework::RemoveDocument(IUnknown* document) {
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
  // Clearing the active document avoids a dangling pointer and brings back the default. With A, B
  // and C added and B active, removing B makes C the active one.
  if (activeDocument_ == document) activeDocument_ = nullptr;
}

// Null is allowed and returns the choice to the newest document.
void Framework::SetActiveDocument(IUnknown* document) { activeDocument_ = document; }

IUnknown* Framework::ActiveDocument() const {
  if (activeDocument_) return activeDocument_;
  return documents_.empty() ? nullptr : documents_.back();
}

// Each list is swapped out before its objects are released, so a Release that calls back into the
// framework does not find objects already on their way out. A second call, such as the
// destructor's after the host's own, finds empty lists.
void Framework::ReleaseModuleObjects() {
  std::vector<IUnknown*> classObjects;
  classObjects.swap(classObjects_);
  for (IUnknown* object : classObjects) object->Release();
  std::vector<ZEF::IMsgIdMessageClassObject*> messageClasses;
  messageClasses.swap(messageClasses_);
  for (ZEF::IMsgIdMessageClassObject* object : messageClasses) object->Release();
}

}  // namespace ZefStandIn
