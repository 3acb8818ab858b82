#pragma once
// MVNCOM::IterEnum: an enumerator over a static array [first, last) that it does not own.
// An owner object may be kept alive while the enumerator lives. Each enumerator holds the
// module lock count while it exists, so the binary stays loaded under it.
#include <cstring>

#include "foundation/ComEntry.h"
#include "foundation/ComObject.h"
#include "platform/atl/ComModule.h"  // the module lock count they hold, installed when made
#include "platform/zef/include/Zef.h"

namespace MVNCOM {

// Copies enumerated elements byte for byte (plain pointers and values).
template <class T>
struct MemCopy {
  static void Copy(T* to, const T* from, ULONG count) { std::memcpy(to, from, count * sizeof(T)); }
};

// The enumeration ends at the element one past the last.
template <class T>
struct TestAgainstLast {
  static bool AtEnd(const T* current, const T* last) { return current >= last; }
};

// Enum is the enumerator interface: Next(ULONG, T*, ULONG*), Skip(ULONG), Reset(),
// Clone(Enum**).
template <class Enum, class T, class CopyPolicy = MemCopy<T>, class EndTest = TestAgainstLast<T>>
class IterEnum : public MVN::SimpleUnknownImp1<Enum, 1> {
 public:
  IterEnum(const T* first, const T* last, IUnknown* owner, const T* current = nullptr)
      : current_(current ? current : first), owner_(owner), first_(first), last_(last) {
    if (owner_) owner_->AddRef();
  }
  ~IterEnum() override {
    if (owner_) owner_->Release();
  }

  // Up to count elements from the current one; fetched may be null only when count is 1.
  // S_OK when count came, S_FALSE when fewer.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, T* elements, ULONG* fetched) override {
    if (!elements || (!fetched && count != 1)) return E_POINTER;
    ULONG copied = 0;
    while (copied < count && !EndTest::AtEnd(current_, last_)) {
      CopyPolicy::Copy(elements + copied, current_, 1);
      ++current_;
      ++copied;
    }
    if (fetched) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    ULONG skipped = 0;
    while (skipped < count && !EndTest::AtEnd(current_, last_)) {
      ++current_;
      ++skipped;
    }
    return skipped == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    current_ = first_;
    return S_OK;
  }
  // The same array, owner and position.
  HRESULT STDMETHODCALLTYPE Clone(Enum** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return MVN::GuardedCall([&] {
      auto* copy = new IterEnum(first_, last_, owner_, current_);
      copy->AddRef();
      *out = copy;
    });
  }

 private:
  const T* current_;
  IUnknown* owner_;  // counted, or null
  const T* first_;
  const T* last_;
};

using InterfaceIdEnum = IterEnum<ZEF::IEnumInterface, const GUID*>;

}  // namespace MVNCOM

// A new enumerator of the interface ids [first, last), with no owner, with one reference.
HRESULT CreateInterfaceEnum(const GUID* const* first, const GUID* const* last, ZEF::IEnumInterface** out);
