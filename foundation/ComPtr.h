#pragma once
// MVN::COMPtr<I>: a holder of one counted reference to an interface, the one the module's code
// (through hostbinding/framework/ComPtr.h) and the host stand-in's (as ZefStandIn::HostPtr)
// both hold interfaces with.
#include <windows.h>

#include <utility>

namespace MVN {

template <class I>
class COMPtr {
 public:
  COMPtr() = default;
  // Takes a reference of its own.
  explicit COMPtr(I* pointer) : pointer_(pointer) {
    if (pointer_) pointer_->AddRef();
  }
  COMPtr(const COMPtr& other) : COMPtr(other.pointer_) {}
  COMPtr(COMPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  COMPtr& operator=(COMPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~COMPtr() { Release(); }

  // Takes over the caller's reference.
  static COMPtr Adopt(I* pointer) {
    COMPtr result;
    result.pointer_ = pointer;
    return result;
  }
  // The interface iid of object (null when object is null or does not answer it).
  static COMPtr Query(IUnknown* object) {
    COMPtr result;
    if (object && FAILED(object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(result.Out()))))
      result.pointer_ = nullptr;
    return result;
  }

  // Releases what is held and gives the address for a call that returns a new reference.
  I** Out() {
    Release();
    return &pointer_;
  }
  // The same for calls that write through a void** (QueryInterface and its kind).
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  void Release() {
    if (I* held = std::exchange(pointer_, nullptr)) held->Release();
  }
  // Hands the reference to the caller.
  I* Detach() { return std::exchange(pointer_, nullptr); }
  // Gives a reference to an out-parameter (null stays null).
  void CopyTo(I** out) const {
    *out = pointer_;
    if (pointer_) pointer_->AddRef();
  }

  I* get() const { return pointer_; }
  I* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  I* pointer_ = nullptr;
};

}  // namespace MVN
