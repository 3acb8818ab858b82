#pragma once
// The one reference count of the module's COM objects. Every object counts its references
// here, whether its interfaces come from the templates of foundation/ComObject.h or from
// several bases (documents, views, class objects) whose AddRef and Release forward here.
// The count starts at 0, the creator takes the first reference, and the count is
// interlocked (the host may hand a reference to another thread). On the last release the
// count is parked at a value that marks the object as being destroyed, and the object is
// deleted through its virtual destructor: references taken and given back while it is
// destroyed (a destructor that tells the host the object goes) never delete it again.
#include <windows.h>

class ComRefCount {
 public:
  static constexpr LONG kDestroying = static_cast<LONG>(0xC0000001);

  ULONG AddRef() { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
  // object is the object that holds this count.
  template <class Object>
  ULONG Release(Object* object) {
    LONG count = InterlockedDecrement(&count_);
    if (count == 0) {
      count_ = kDestroying;
      delete object;
    }
    return static_cast<ULONG>(count);
  }
  LONG Count() const { return count_; }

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
