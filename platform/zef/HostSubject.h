#pragma once
// Subjects of the host (a host document, a channel): observers register with them through
// the framework's subject service, which delivers their notifications.
#include "platform/zef/Framework.h"

namespace ZefStandIn {

// A host object of the given interfaces that is also a subject. Without a framework it is no
// subject: it does not answer ISubject.
template <class... Interfaces>
class HostSubjectObject : public HostObject<Interfaces..., ZEF::ISubject> {
  using Base = HostObject<Interfaces..., ZEF::ISubject>;

 public:
  explicit HostSubjectObject(Framework* framework) : framework_(framework) {}
  ~HostSubjectObject() override {
    if (framework_) framework_->ForgetSubject(this);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!framework_ && IsEqualIID(iid, __uuidof(ZEF::ISubject))) {
      if (out) *out = nullptr;
      return out ? E_NOINTERFACE : E_POINTER;
    }
    return Base::QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE Notify(ULONG id, const void* parameters) override {
    return framework_ ? framework_->Notify(this, id, parameters) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Attach(ZEF::IObserver* observer) override {
    return framework_ ? framework_->Attach(this, observer) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE Detach(ZEF::IObserver* observer) override {
    return framework_ ? framework_->Detach(this, observer) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE RegisterObserver(ZEF::IObserver* observer, ULONG id, ULONG* cookie) override {
    // A null cookie is fine.
    return framework_ ? framework_->RegisterObserver(this, observer, id, cookie) : E_UNEXPECTED;
  }

 private:
  Framework* framework_;
};

class HostSubject : public HostSubjectObject<> {
 public:
  explicit HostSubject(Framework& framework) : HostSubjectObject<>(&framework) {}
};

}  // namespace ZefStandIn
