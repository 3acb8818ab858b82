#include "platform/zef/SubjectRegistry.h"

#include <algorithm>

namespace ZefStandIn {

void SubjectRegistry::Attach(ZEF::ISubject* subject, ZEF::IObserver* observer) {
  registrations_.push_back({subject, observer, true, 0, nextCookie_++});
}

void SubjectRegistry::Detach(ZEF::ISubject* subject, ZEF::IObserver* observer) {
  registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                      [&](const Registration& r) {
                                        return r.subject == subject && r.observer == observer;
                                      }),
                       registrations_.end());
}

ULONG SubjectRegistry::Register(ZEF::ISubject* subject, ZEF::IObserver* observer, ULONG id) {
  registrations_.push_back({subject, observer, false, id, nextCookie_});
  return nextCookie_++;
}

int SubjectRegistry::Notify(ZEF::ISubject* subject, ULONG id, const void* parameters) {
  std::vector<Registration> due;
  for (const Registration& r : registrations_)
    if (Hears(r, subject, id)) due.push_back(r);
  int notified = 0;
  for (const Registration& r : due) {
    bool stillThere = std::any_of(registrations_.begin(), registrations_.end(),
                                  [&](const Registration& now) { return now.cookie == r.cookie; });
    if (!stillThere) continue;
    r.observer->Notify(subject, id, 0, parameters);
    ++notified;
  }
  return notified;
}

void SubjectRegistry::ForgetSubject(ZEF::ISubject* subject) {
  registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                      [&](const Registration& r) { return r.subject == subject; }),
                       registrations_.end());
}

void SubjectRegistry::ForgetObserver(ZEF::IObserver* observer) {
  registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                      [&](const Registration& r) { return r.observer == observer; }),
                       registrations_.end());
}

bool SubjectRegistry::Knows(ZEF::IObserver* observer) const {
  return std::any_of(registrations_.begin(), registrations_.end(),
                     [&](const Registration& r) { return r.observer == observer; });
}

bool SubjectRegistry::Knows(ZEF::ISubject* subject) const {
  return std::any_of(registrations_.begin(), registrations_.end(),
                     [&](const Registration& r) { return r.subject == subject; });
}

}  // namespace ZefStandIn
