#pragma once
// The static lists of class objects that link themselves in while the static initialisers
// run, and the registrar of the first list (calculation class objects) that hands them to
// the framework. The second list, of message classes, is in MessageClass.h.
//
// Each entry pushes itself onto the head when it is constructed, so a list runs in the
// reverse order of construction. C++ orders construction only within one translation unit:
// the module defines all its listed class objects in one file, in the reverse of the order
// in which they must be registered.
#include <windows.h>

// An entry of the static list named by List; I is the interface the entry's class object
// is handed out as.
template <class I, class List>
class LinkedEntry {
 public:
  LinkedEntry() : next_(head_) { head_ = this; }
  LinkedEntry(const LinkedEntry&) = delete;
  LinkedEntry& operator=(const LinkedEntry&) = delete;

  // The class object this entry stands for.
  virtual I* GetClassObject() = 0;

  LinkedEntry* Next() const { return next_; }
  static LinkedEntry* Head() { return head_; }

 protected:
  // Leaves the list (an entry of an object made on the heap may go before the list does).
  ~LinkedEntry() {
    for (LinkedEntry** link = &head_; *link; link = &(*link)->next_)
      if (*link == this) {
        *link = next_;
        break;
      }
  }

 private:
  LinkedEntry* next_;
  static inline LinkedEntry* head_ = nullptr;
};

// An entry of the first list: the calculation class objects.
class ZEFClassObject : public LinkedEntry<IUnknown, ZEFClassObject> {
 protected:
  ~ZEFClassObject() = default;
};

// Registers every listed class object with the framework (its op 6), head first; the
// results are not looked at. Does nothing when there is no framework.
void RegisterLinkedClassObjects();
