/*
 * Keeps a list of which observer listens to which subject and delivers notifications from it.
 * Attach and Register add entries, each with a cookie of its own. Both notify methods first copy
 * the entries that are due, then Deliver calls them one by one, so observers may change the list
 * while they are being told.
 */
#include "platform/zef/SubjectRegistry.h"

#include <algorithm>

namespace ZefStandIn {

void SubjectRegistry::Attach(ZEF::ISubject* subject, ZEF::IObserver* observer) {
  registrations_.push_back({subject, observer, true, 0, nextCookie_++});
}

void SubjectRegistry::Detach(ZEF::ISubject* subject, ZEF::IObserver* observer) {
  // Removes every entry of the pair, those made by Register included, since neither the kind nor
  // the id is looked at.
  registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                      [&](const Registration& r) {
                                        return r.subject == subject && r.observer == observer;
                                      }),
                       registrations_.end());
}

ULONG SubjectRegistry::Register(ZEF::ISubject* subject, ZEF::IObserver* observer, ULONG id) {
  registrations_.push_back({subject, observer, false, id, nextCookie_});
  // Returns the cookie just stored and moves on: with nextCookie_ at 5 the entry and the caller
  // get 5, and the next entry gets 6.
  return nextCookie_++;
}

int SubjectRegistry::Notify(ZEF::ISubject* subject, ULONG id, const void* parameters) {
  // An observer with two entries that hear this id is told twice, unlike in NotifyEveryObserver.
  std::vector<Registration> due;
  for (const Registration& r : registrations_)
    if (Hears(r, subject, id)) due.push_back(r);
  return Deliver(due, id, parameters);
}

int SubjectRegistry::NotifyEveryObserver(ULONG id, const void* parameters, std::vector<ZEF::IObserver*>* notified) {
  std::vector<Registration> due;
  for (const Registration& r : registrations_) {
    // Each observer is told once, through its first entry that hears the id and with that entry's
    // subject. With A on S1, A on S2 and B on S2, all hearing it, A is called for S1 and B for S2.
    bool heard = std::any_of(due.begin(), due.end(), [&](const Registration& d) { return d.observer == r.observer; });
    if (!heard && Hears(r, r.subject, id)) due.push_back(r);
  }
  return Deliver(due, id, parameters, notified);
}

int SubjectRegistry::Deliver(const std::vector<Registration>& due, ULONG id, const void* parameters,
                             std::vector<ZEF::IObserver*>* notified) {
  int count = 0;
  for (const Registration& r : due) {
    // An earlier observer in this round may have removed this entry, and its observer may be gone.
    // The cookie is compared rather than the pair, so a pair removed and added again during the
    // round counts as new and waits for the next notification.
    bool stillThere = std::any_of(registrations_.begin(), registrations_.end(),
                                  [&](const Registration& now) { return now.cookie == r.cookie; });
    if (!stillThere) continue;
    if (notified) notified->push_back(r.observer);
    r.observer->Notify(r.subject, id, 0, parameters);
    ++count;
  }
  // Counts the calls made, not the entries that were due. The observers' own results are not
  // looked at.
  return count;
}

// Each subject appears once, in the order of the observer's first entry for it, whatever ids the
// entries are for.
std::vector<ZEF::ISubject*> SubjectRegistry::SubjectsHeardBy(ZEF::IObserver* observer) const {
  std::vector<ZEF::ISubject*> subjects;
  for (const Registration& r : registrations_)
    if (r.observer == observer && std::find(subjects.begin(), subjects.end(), r.subject) == subjects.end())
      subjects.push_back(r.subject);
  return subjects;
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

// Interfaces are compared by pointer, so the caller must pass the same interface pointer that was
// registered.
bool SubjectRegistry::Knows(ZEF::IObserver* observer) const {
  return std::any_of(registrations_.begin(), registrations_.end(),
                     [&](const Registration& r) { return r.observer == observer; });
}

bool SubjectRegistry::Knows(ZEF::ISubject* subject) const {
  return std::any_of(registrations_.begin(), registrations_.end(),
                     [&](const Registration& r) { return r.subject == subject; });
}

}  // namespace ZefStandIn
