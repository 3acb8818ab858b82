#pragma once
// ZEFSubject: the ISubject part of a module object (a window, a data pane, a grid). It keeps
// no state: every operation goes to the framework's subject service with the subject itself
// as the subject, and the destructor has the service forget it. The embedding object
// supplies IUnknown.
#include "platform/zef/include/Zef.h"

class ZEFSubject : public ZEF::ISubject {
 public:
  ZEFSubject() = default;
  ZEFSubject(const ZEFSubject&) = delete;
  ZEFSubject& operator=(const ZEFSubject&) = delete;

  // Each answers the service's result; E_FAIL when there is no subject service.
  HRESULT STDMETHODCALLTYPE Notify(ULONG id, const void* parameters) override;
  HRESULT STDMETHODCALLTYPE Attach(ZEF::IObserver* observer) override;
  HRESULT STDMETHODCALLTYPE Detach(ZEF::IObserver* observer) override;
  HRESULT STDMETHODCALLTYPE RegisterObserver(ZEF::IObserver* observer, ULONG id, ULONG* cookie) override;

 protected:
  ~ZEFSubject();
};
