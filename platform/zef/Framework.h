#pragma once
// The framework object: what a module reaches through the CLSID_ZEFFrameWork class object.
// One COM object answers the framework interface, the id registry, the subject service, the
// message-class registry, the message-factory service, the message router and the
// object-debug subject. The host program and Zef.dll both use this class.
#include <functional>
#include <vector>

#include "platform/zef/CallLog.h"
#include "platform/zef/GuidIdRegistry.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/SubjectRegistry.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class Framework
    : public HostObject<ZEF::IZEFFrameWork, ZEF::IGuidIdMap, ZEF::ISubjectService, ZEF::IMessageFactory,
                        ZEF::IMessageFactoryService, ZEF::IMessageRouter, ZEF::IObjectDebugSubject> {
 public:
  // Creates a framework object of one class: aggregated when outer is given (iid is then
  // IID_IUnknown and the inner IUnknown comes back), for a source object when one is given.
  using ObjectFactory = std::function<HRESULT(IUnknown* outer, IUnknown* source, REFIID iid, void** out)>;

  Framework();
  ~Framework() override;

  // IZEFFrameWork
  HRESULT STDMETHODCALLTYPE CreateAggregatedObject(IUnknown* outer, ULONG classId, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE GetService(ULONG id, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE RegisterClassObject(IUnknown* classObject) override;
  // IGuidIdMap
  HRESULT STDMETHODCALLTYPE GetClassId(const GUID* guid, USHORT* classId) override;
  HRESULT STDMETHODCALLTYPE GetGuid(USHORT classId, const GUID** guid) override;
  HRESULT STDMETHODCALLTYPE IdToText(ULONG reserved, ULONG id, BSTR* text) override;
  HRESULT STDMETHODCALLTYPE TextToId(ULONG reserved, MVN::IMVNString* text, ULONG* id) override;
  // ISubjectService
  HRESULT STDMETHODCALLTYPE Attach(ZEF::ISubject* subject, ZEF::IObserver* observer) override;
  HRESULT STDMETHODCALLTYPE Detach(ZEF::ISubject* subject, ZEF::IObserver* observer) override;
  HRESULT STDMETHODCALLTYPE Notify(ZEF::ISubject* subject, ULONG id, const void* parameters) override;
  HRESULT STDMETHODCALLTYPE RegisterObserver(ZEF::ISubject* subject, ZEF::IObserver* observer, ULONG id,
                                             ULONG* cookie) override;
  HRESULT STDMETHODCALLTYPE ForgetSubject(ZEF::ISubject* subject) override;
  HRESULT STDMETHODCALLTYPE ForgetObserver(ZEF::IObserver* observer) override;
  // IMessageFactory
  HRESULT STDMETHODCALLTYPE RegisterMessageClass(ULONG reserved, ZEF::IMsgIdMessageClassObject* messageClass) override;
  // IMessageFactoryService
  HRESULT STDMETHODCALLTYPE CreateMessage(ULONG id, ULONG flags, ULONG targetId, ULONG targetPresent, ULONG reserved,
                                          const ULONG* data, ZEF::IMessage** out) override;
  // IMessageRouter
  HRESULT STDMETHODCALLTYPE Route(ZEF::IMessage* message, ZEF::IMessageHandler* target) override;
  // IObjectDebugSubject
  HRESULT STDMETHODCALLTYPE Announce(ULONG event, ZEF::IObjInfo* object) override;

  // The host's side.
  CallLog& Log() { return log_; }
  GuidIdRegistry& Registry() { return registry_; }
  SubjectRegistry& Subjects() { return subjects_; }
  // The framework id of a host GUID's number (registering the GUID).
  ULONG FrameworkId(const GUID& idClass, USHORT number);
  // Services and class objects by id; the framework holds a reference until the end. A
  // service added for an id already served replaces the one before, and RemoveService stops
  // serving an id. Modules may keep a service without a reference, so a replaced or removed
  // service stays alive until the framework goes.
  void AddService(ULONG id, IUnknown* service);
  void AddService(const GUID& idClass, USHORT number, IUnknown* service);
  void RemoveService(ULONG id);
  void RemoveService(const GUID& idClass, USHORT number);
  // The stand-in's object behind a constant service id, as its class (null when it is not).
  template <class T>
  T* ServiceObject(ULONG id) const {
    for (const Service& service : services_)
      if (!service.byIdClass && service.id == id) return dynamic_cast<T*>(service.object);
    return nullptr;
  }
  // The classes of framework objects (framework op 3, the framework-object factory).
  void AddObjectClass(const GUID& idClass, USHORT number, ObjectFactory factory);
  // A framework object of a framework id: of a host class, else made by the module's
  // registered class object of that id (IPersistClassObject::CreateInstance);
  // CLASS_E_CLASSNOTAVAILABLE for an unknown class.
  HRESULT CreateObject(ULONG classId, IUnknown* outer, IUnknown* source, REFIID iid, void** out);
  // While result is a failure, the message factory makes no message and answers it (the
  // host out of memory or shutting down); S_OK makes messages again.
  void RefuseMessages(HRESULT result) { messageRefusal_ = result; }
  // Handlers that messages routed without a target are offered to, in order (not counted).
  void AddRouteTarget(ZEF::IMessageHandler* handler);
  void RemoveRouteTarget(ZEF::IMessageHandler* handler);
  const std::vector<IUnknown*>& ClassObjects() const { return classObjects_; }

  // The module documents registered as children of host documents, oldest first (not
  // counted: each leaves when its host document object goes). The host's command routing
  // offers a command to the active document (the newest, unless one was made active) before
  // the handler its class is bound to.
  void AddDocument(IUnknown* document);
  void RemoveDocument(IUnknown* document);
  void SetActiveDocument(IUnknown* document);
  IUnknown* ActiveDocument() const;
  // What the host does with a host message (ids 0x80000000 and up) that a module document
  // sends: true when it acted. Given the message, its id, the host document and the module
  // document.
  using MessageAction = std::function<bool(ZEF::IMessage*, ULONG, ZEF::IHostDocument*, IUnknown*)>;
  void SetMessageAction(MessageAction action) { messageAction_ = std::move(action); }
  bool ActOnMessage(ZEF::IMessage* message, ULONG id, ZEF::IHostDocument* hostDocument, IUnknown* document) const {
    return messageAction_ && messageAction_(message, id, hostDocument, document);
  }
  const std::vector<ZEF::IMsgIdMessageClassObject*>& MessageClasses() const { return messageClasses_; }
  // Releases every object of a module that the framework holds (class objects and message
  // classes). The host calls it before it unloads the modules.
  void ReleaseModuleObjects();

 private:
  struct Service {
    bool byIdClass;  // false: id is a constant
    GUID idClass;
    USHORT number;
    ULONG id;
    IUnknown* object;
  };
  struct ObjectClass {
    GUID idClass;
    USHORT number;
    ObjectFactory factory;
  };
  static std::wstring ClassObjectText(IUnknown* classObject);
  ULONG ServiceId(const Service& service) { return service.byIdClass ? FrameworkId(service.idClass, service.number) : service.id; }
  // Compares two services' ids without registering a GUID.
  bool SameId(const Service& a, const Service& b);
  void Serve(const Service& service);
  void Retire(const Service& key);

  CallLog log_;
  GuidIdRegistry registry_;
  SubjectRegistry subjects_;
  std::vector<Service> services_;
  std::vector<IUnknown*> retiredServices_;
  std::vector<ObjectClass> objectClasses_;
  std::vector<IUnknown*> classObjects_;
  std::vector<ZEF::IMsgIdMessageClassObject*> messageClasses_;
  std::vector<ZEF::IMessageHandler*> routeTargets_;
  std::vector<IUnknown*> documents_;
  IUnknown* activeDocument_ = nullptr;
  MessageAction messageAction_;
  HRESULT messageRefusal_ = S_OK;
};

}  // namespace ZefStandIn
