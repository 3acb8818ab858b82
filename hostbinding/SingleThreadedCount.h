#pragma once
// The reference count of a COM object of the module that lives on the host's
// user-interface thread only: not interlocked, starting at 0 (the creator or the host takes
// the first reference).
#include <windows.h>

class SingleThreadedCount {
 public:
  ULONG AddRef() { return ++count_; }
  // The new count. At 0 the count is parked far from 0 before the owner is deleted, so that
  // calls the owner's destructor makes on itself never delete it again.
  template <class Owner>
  ULONG Release(Owner* owner) {
    ULONG remaining = --count_;
    if (remaining == 0) {
      count_ = kDestroying;
      delete owner;
    }
    return remaining;
  }
  ULONG Value() const { return count_; }

  // Holds one reference for its scope and never deletes: for the calls a constructor makes
  // that may take and give back references to the object being made.
  class ConstructionHold {
   public:
    explicit ConstructionHold(SingleThreadedCount& count) : count_(count) { ++count_.count_; }
    ConstructionHold(const ConstructionHold&) = delete;
    ConstructionHold& operator=(const ConstructionHold&) = delete;
    ~ConstructionHold() { --count_.count_; }

   private:
    SingleThreadedCount& count_;
  };

 private:
  static constexpr ULONG kDestroying = 0xC0000001;
  ULONG count_ = 0;
};
