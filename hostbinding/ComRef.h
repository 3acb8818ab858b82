#pragma once
// A counted interface pointer: holds one reference and releases it when it goes or is
// replaced. The module's binding uses it for the host objects it keeps and for the ones it
// receives through out-parameters.
#include <windows.h>

#include <utility>

template <class I>
class ComRef {
 public:
  ComRef() = default;
  // Adds a reference to object (which may be null).
  explicit ComRef(I* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  ComRef(const ComRef& other) : ComRef(other.object_) {}
  ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComRef() { Reset(); }

  // The interface of another object, or an empty reference when it has none.
  static ComRef Query(IUnknown* object) {
    ComRef result;
    if (object && FAILED(object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&result.object_))))
      result.object_ = nullptr;
    return result;
  }

  I* Get() const { return object_; }
  I* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // For an out-parameter: releases what is held and takes the reference the callee gives.
  I** Out() {
    Reset();
    return &object_;
  }
  void Reset() {
    if (I* object = std::exchange(object_, nullptr)) object->Release();
  }
  // Hands the held object out through an out-parameter with a reference added (null when
  // empty); E_POINTER for a null out-parameter.
  template <class Target>
  HRESULT CopyTo(Target** out) const {
    if (!out) return E_POINTER;
    *out = object_;
    if (object_) object_->AddRef();
    return S_OK;
  }

 private:
  I* object_ = nullptr;
};
