#pragma once
// A counted interface pointer of the stand-in's own code: HostPtr<I> owns one reference. The
// framework and the host program link no module code, so they do not use the module's
// COMPtr; host and module meet only at the SDK headers.
#include <utility>

#include "platform/zef/include/ZefSlots.h"

namespace ZefStandIn {

template <class I>
class HostPtr {
 public:
  HostPtr() = default;
  // Takes a reference of its own.
  explicit HostPtr(I* pointer) : pointer_(pointer) {
    if (pointer_) pointer_->AddRef();
  }
  HostPtr(const HostPtr& other) : HostPtr(other.pointer_) {}
  HostPtr(HostPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  HostPtr& operator=(HostPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~HostPtr() { Release(); }

  // Takes over the caller's reference.
  static HostPtr Adopt(I* pointer) {
    HostPtr result;
    result.pointer_ = pointer;
    return result;
  }
  // The interface of an object, or empty.
  static HostPtr Query(IUnknown* object) {
    HostPtr result;
    if (object && FAILED(object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&result.pointer_))))
      result.pointer_ = nullptr;
    return result;
  }
  // Where an out parameter writes (the pointer held before is released).
  I** Out() {
    Release();
    return &pointer_;
  }
  // The same for calls that write through a void** (QueryInterface and its kind).
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  void Release() {
    if (I* held = std::exchange(pointer_, nullptr)) held->Release();
  }

  I* get() const { return pointer_; }
  I* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  I* pointer_ = nullptr;
};

}  // namespace ZefStandIn
