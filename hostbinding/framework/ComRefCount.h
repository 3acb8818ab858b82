#pragma once
// The reference count of a COM object whose interfaces come from several bases (documents,
// class objects): its AddRef and Release forward here. The count starts at 0, the creator
// takes the first reference; on the last release the count is parked at a value that marks
// the object as being destroyed, and the object deletes itself.
#include <windows.h>

class ComRefCount {
 public:
  static constexpr LONG kDestroying = static_cast<LONG>(0xC0000001);

  ULONG AddRef() { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
  template <class Object>
  ULONG Release(Object* object) {
    LONG count = InterlockedDecrement(&count_);
    if (count == 0) {
      count_ = kDestroying;
      delete object;
    }
    return static_cast<ULONG>(count);
  }

  // One reference held for a scope in which the host may take and give back references
  // (registration during construction), so that the object does not delete itself.
  class Hold {
   public:
    explicit Hold(ComRefCount& count) : count_(count) { InterlockedIncrement(&count_.count_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { InterlockedDecrement(&count_.count_); }

   private:
    ComRefCount& count_;
  };

 private:
  LONG count_ = 0;
};
