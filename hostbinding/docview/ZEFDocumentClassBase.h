#pragma once
// ZEFDocumentClassBase: the class object of a document. It registers with the framework's
// document-class registration when it is built, names the class, binds the class's menu
// when the host asks, and answers the class's commands: the registration object's own
// command handler first, then the class's event map. The derived class creates documents.
#include "foundation/String.h"
#include "hostbinding/framework/Arrays.h"
#include "hostbinding/framework/ClassObjectInfo.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/framework/ComRefCount.h"
#include "hostbinding/messages/EventHandlers.h"

class ZEFDocumentClassBase : public ZEF::ICustomDocClass, public ZEFEventHandlerT<1> {
 public:
  static constexpr ULONG kCommandCapacity = 8;

  // classGuid and category must live as long as the class object (static GUIDs).
  ZEFDocumentClassBase(const MVN::String& displayName, const GUID* classGuid, const GUID* category, ULONG frameworkId,
                       ULONG classValue, ULONG registrationFlag);
  virtual ~ZEFDocumentClassBase();

  // IUnknown of every part; the count starts at 0.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IZEFClassObject
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetCategory(const GUID** category) override;
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE IsCategory(const GUID* category) override;
  // ICustomDocClass (op 9, CreateDocument, is the derived class's)
  HRESULT STDMETHODCALLTYPE GetDisplayName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetClassValue(ULONG* value) override;
  HRESULT STDMETHODCALLTYPE Slot10() override { return E_NOTIMPL; }
  // Op 11: hands the class's own command handler and the host object to the class virtual
  // BindMenu below.
  HRESULT STDMETHODCALLTYPE BindMenu(IUnknown* hostObject) override;
  HRESULT STDMETHODCALLTYPE Slot12() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetClassGuid(const GUID** guid) override;

  // IZEFCommandHandler: the registration object's command handler, then the event map.
  HRESULT STDMETHODCALLTYPE Execute(ULONG id) override;
  HRESULT STDMETHODCALLTYPE QueryEnable(ULONG id, ZEF::IZEFCommandState* state) override;
  HRESULT STDMETHODCALLTYPE Invoke(ULONG id, ULONG kind, ULONG value1, ULONG value2) override;

  // The registration object and its document interface (null when registration gave none).
  IUnknown* RegistrationObject() const { return registration_.get(); }
  ZEF::IHostDocumentClass* RegistrationDocumentInterface() const { return registrationDocument_; }

 protected:
  // Builds the class's menu with the class's command handler for the host object.
  virtual void BindMenu(ZEF::IZEFCommandHandler* handler, IUnknown* hostObject) = 0;
  // An interface the derived class keeps for the class (its command binding), counted.
  MVN::COMPtr<IUnknown>& HeldInterface() { return held_; }
  InterfaceArray<ZEF::IZEFCommand>& Commands() { return commands_; }

 private:
  // The registration object's command handler answers first; S_OK ends there.
  template <class Ask, class Map>
  HRESULT HostFirst(Ask&& ask, Map&& map);

  ComRefCount refCount_;
  ZEF::IHostDocumentClass* registrationDocument_ = nullptr;
  MVN::COMPtr<IUnknown> registration_;
  MVN::COMPtr<IUnknown> held_;
  InterfaceArray<ZEF::IZEFCommand> commands_{kCommandCapacity};
  MVN::String displayName_;
  const GUID* classGuid_;
  const GUID* category_;
  ULONG frameworkId_;
  ULONG classValue_;
};
