/*
 * Forwards a subject's notifications and observer calls to the framework's subject service, with
 * the object itself as the first argument, through one helper that looks the service up anew for
 * each call.
 */
#include "hostbinding/messages/ZEFSubject.h"

#include "foundation/ComEntry.h"
#include "hostbinding/framework/FrameworkAccess.h"

namespace {

// The lookup runs inside GuardedCall together with the call itself, so the guard covers both.
template <class Call>
HRESULT WithSubjectService(Call&& call) {
  return MVN::GuardedCall([&]() -> HRESULT {
    ZEF::ISubjectService* service = GetFrameworkSubject();
    return service ? call(service) : E_FAIL;
  });
}

}  // namespace

HRESULT STDMETHODCALLTYPE ZEFSubject::Notify(ULONG id, const void* parameters) {
  return WithSubjectService([&](ZEF::ISubjectService* service) { return service->Notify(this, id, parameters); });
}

HRESULT STDMETHODCALLTYPE ZEFSubject::Attach(ZEF::IObserver* observer) {
  return WithSubjectService([&](ZEF::ISubjectService* service) { return service->Attach(this, observer); });
}

HRESULT STDMETHODCALLTYPE ZEFSubject::Detach(ZEF::IObserver* observer) {
  return WithSubjectService([&](ZEF::ISubjectService* service) { return service->Detach(this, observer); });
}

HRESULT STDMETHODCALLTYPE ZEFSubject::RegisterObserver(ZEF::IObserver* observer, ULONG id, ULONG* cookie) {
  return WithSubjectService(
      [&](ZEF::ISubjectService* service) { return service->RegisterObserver(this, observer, id, cookie); });
}

// The derived part is already destroyed here, and the result is dropped because a destructor
// cannot report it.
ZEFSubject::~ZEFSubject() {
  WithSubjectService([&](ZEF::ISubjectService* service) { return service->ForgetSubject(this); });
}
