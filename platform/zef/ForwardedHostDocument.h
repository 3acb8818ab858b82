#pragma once
// The host document operations of a host object that answers IHostDocument as its own and
// passes every call on to another object's host document: ForwardedHostDocument<Base> adds
// them to a host object (Base, whose interface list names IHostDocument), and the object
// names the target (SetHostDocumentTarget). Without a target the calls give no object and
// the document is the top of the host's chain. The target is held counted.
#include <utility>

#include "foundation/ComEntry.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

template <class Base>
class ForwardedHostDocument : public Base {
 public:
  using Base::Base;

  HRESULT STDMETHODCALLTYPE GetSubInterface(ZEF::IHostPrintDocument** out) override {
    return PassOn(out, E_NOINTERFACE, [&](ZEF::IHostDocument& target) { return target.GetSubInterface(out); });
  }
  HRESULT STDMETHODCALLTYPE GetParent(ZEF::IHostDocument** out) override {
    return PassOn(out, S_FALSE, [&](ZEF::IHostDocument& target) { return target.GetParent(out); });
  }
  HRESULT STDMETHODCALLTYPE GetHostObject(IUnknown** out) override {
    return PassOn(out, E_NOINTERFACE, [&](ZEF::IHostDocument& target) { return target.GetHostObject(out); });
  }
  HRESULT STDMETHODCALLTYPE GetHostView(IUnknown** out) override {
    return PassOn(out, E_NOINTERFACE, [&](ZEF::IHostDocument& target) { return target.GetHostView(out); });
  }
  HRESULT STDMETHODCALLTYPE GetTimeFormat(ULONG* format) override {
    return PassOn(format, E_NOINTERFACE, [&](ZEF::IHostDocument& target) { return target.GetTimeFormat(format); });
  }
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override {
    return PassOn(out, E_NOINTERFACE, [&](ZEF::IHostDocument& target) { return target.GetDataObject(out); });
  }
  HRESULT STDMETHODCALLTYPE GetObjectById(ULONG id, IUnknown** out) override {
    return PassOn(out, E_NOINTERFACE, [&](ZEF::IHostDocument& target) { return target.GetObjectById(id, out); });
  }
  HRESULT STDMETHODCALLTYPE GetServices(IUnknown** out) override {
    return PassOn(out, E_NOINTERFACE, [&](ZEF::IHostDocument& target) { return target.GetServices(out); });
  }
  HRESULT STDMETHODCALLTYPE GetObject50(IUnknown** out) override {
    return PassOn(out, E_NOINTERFACE, [&](ZEF::IHostDocument& target) { return target.GetObject50(out); });
  }
  HRESULT STDMETHODCALLTYPE GetObject51(IUnknown** out) override {
    return PassOn(out, E_NOINTERFACE, [&](ZEF::IHostDocument& target) { return target.GetObject51(out); });
  }
  HRESULT STDMETHODCALLTYPE GetObject52(IUnknown** out) override {
    return PassOn(out, E_NOINTERFACE, [&](ZEF::IHostDocument& target) { return target.GetObject52(out); });
  }
  HRESULT STDMETHODCALLTYPE GetObject65(ULONG reserved, IUnknown** out) override {
    return PassOn(out, E_NOINTERFACE,
                  [&](ZEF::IHostDocument& target) { return target.GetObject65(reserved, out); });
  }

 protected:
  void SetHostDocumentTarget(HostPtr<ZEF::IHostDocument> target) { target_ = std::move(target); }
  const HostPtr<ZEF::IHostDocument>& HostDocumentTarget() const { return target_; }

 private:
  // The out value is cleared first; the target answers, or without one the call gives
  // withoutTarget. No exception leaves the call.
  template <class Out, class Call>
  HRESULT PassOn(Out* out, HRESULT withoutTarget, Call call) {
    return MVN::GuardedCall([&]() -> HRESULT {
      if (!out) return E_POINTER;
      *out = Out();
      return target_ ? call(*target_.get()) : withoutTarget;
    });
  }

  HostPtr<ZEF::IHostDocument> target_;
};

}  // namespace ZefStandIn
