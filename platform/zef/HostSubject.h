#pragma once
// A subject of the host (a host document, a channel): observers register with it through
// the framework's subject service, which delivers its notifications.
#include "platform/zef/Framework.h"

namespace ZefStandIn {

class HostSubject : public HostObject<ZEF::ISubject> {
 public:
  explicit HostSubject(Framework& framework) : framework_(framework) {}
  ~HostSubject() override { framework_.ForgetSubject(this); }

  HRESULT STDMETHODCALLTYPE Notify(ULONG id, const void* parameters) override {
    return framework_.Notify(this, id, parameters);
  }
  HRESULT STDMETHODCALLTYPE Attach(ZEF::IObserver* observer) override { return framework_.Attach(this, observer); }
  HRESULT STDMETHODCALLTYPE Detach(ZEF::IObserver* observer) override { return framework_.Detach(this, observer); }
  HRESULT STDMETHODCALLTYPE RegisterObserver(ZEF::IObserver* observer, ULONG id, ULONG* cookie) override {
    return framework_.RegisterObserver(this, observer, id, cookie);  // a null cookie is fine
  }

 private:
  Framework& framework_;
};

}  // namespace ZefStandIn
