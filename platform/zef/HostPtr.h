#pragma once
// A counted interface pointer of the stand-in's own code (the framework links no module
// code, so it does not use the module's COMPtr).
#include <utility>

#include "platform/zef/include/ZefSlots.h"

namespace ZefStandIn {

template <class I>
class HostPtr {
 public:
  HostPtr() = default;
  HostPtr(const HostPtr&) = delete;
  HostPtr& operator=(const HostPtr&) = delete;
  HostPtr(HostPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  HostPtr& operator=(HostPtr&& other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~HostPtr() {
    if (pointer_) pointer_->Release();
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
    if (pointer_) pointer_->Release();
    pointer_ = nullptr;
    return &pointer_;
  }
  I* get() const { return pointer_; }
  I* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  I* pointer_ = nullptr;
};

}  // namespace ZefStandIn
