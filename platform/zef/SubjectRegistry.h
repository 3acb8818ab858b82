#pragma once
// The registrations behind the framework's subject service: which observer hears which
// subject, for every id (Attach) or for one id (RegisterObserver). No references are held;
// subjects and observers ask to be forgotten when they go.
#include <vector>

#include "platform/zef/include/ZefFramework.h"

namespace ZefStandIn {

class SubjectRegistry {
 public:
  void Attach(ZEF::ISubject* subject, ZEF::IObserver* observer);
  void Detach(ZEF::ISubject* subject, ZEF::IObserver* observer);
  // Returns the cookie of the registration.
  ULONG Register(ZEF::ISubject* subject, ZEF::IObserver* observer, ULONG id);
  // Synchronous delivery to the observers registered when the call began and still
  // registered when their turn comes. Returns how many observers were notified.
  int Notify(ZEF::ISubject* subject, ULONG id, const void* parameters);
  // A host-wide event: delivered once to every observer that hears the id from any subject
  // (that subject its source). Returns how many observers were notified; notified (when
  // given) receives them in the order they heard it.
  int NotifyEveryObserver(ULONG id, const void* parameters, std::vector<ZEF::IObserver*>* notified = nullptr);
  // The subjects an observer hears, each once, in the order it came to hear them.
  std::vector<ZEF::ISubject*> SubjectsHeardBy(ZEF::IObserver* observer) const;
  void ForgetSubject(ZEF::ISubject* subject);
  void ForgetObserver(ZEF::IObserver* observer);
  bool Knows(ZEF::IObserver* observer) const;
  bool Knows(ZEF::ISubject* subject) const;

 private:
  struct Registration {
    ZEF::ISubject* subject;
    ZEF::IObserver* observer;
    bool everyId;
    ULONG id;
    ULONG cookie;
  };
  bool Hears(const Registration& r, ZEF::ISubject* subject, ULONG id) const {
    return r.subject == subject && (r.everyId || r.id == id);
  }
  // Notifies the registrations still there when their turn comes.
  int Deliver(const std::vector<Registration>& due, ULONG id, const void* parameters,
              std::vector<ZEF::IObserver*>* notified = nullptr);
  std::vector<Registration> registrations_;
  ULONG nextCookie_ = 1;
};

}  // namespace ZefStandIn
