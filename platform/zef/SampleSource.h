#pragma once
// Scripted sample values behind IEnumFloatEx, read from a position: what a channel reader or
// a calculation of the engine hands out. Skip moves back for a negative count and stops at
// both ends of the data (it skips fewer than asked there). Every call is recorded, so tests
// see how a reader used its source.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/ComEntry.h"
#include "platform/zef/ClampedSkip.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class SampleSource;

// The IEnumFloatEx part of an object whose HostObject base is Base.
template <class Base>
class SampleOutput : public Base {
 public:
  explicit SampleOutput(std::vector<float> values = {}, LONG position = 0)
      : values_(std::move(values)), position_(position) {}

  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override {
    LONG moved = ClampedSkip(position_, count, Size());
    if (skipped) *skipped = moved;
    Record(L"skip " + std::to_wstring(count) + L" " + std::to_wstring(moved));
    return moved == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position_ = 0;
    Record(L"reset");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override {
    if (!position) return E_POINTER;
    *position = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoreAvailable(VARIANT_BOOL* more) override {
    if (!more) return E_POINTER;
    *more = position_ < Size() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase* timebase) override {
    if (!timebase) return E_POINTER;
    *timebase = {1, 1, 0.0};
    return S_OK;
  }
  // S_FALSE when fewer than count were left.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, float* values, ULONG* written) override {
    if (!values || !written) return E_POINTER;
    ULONG left = static_cast<ULONG>(Size() - position_);
    ULONG n = std::min(count, left);
    std::copy_n(values_.begin() + position_, n, values);
    position_ += static_cast<LONG>(n);
    *written = n;
    Record(L"next " + std::to_wstring(count) + L" " + std::to_wstring(n));
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumFloatEx** out) override;

  // Restarts the output at a position (a calculation's Start).
  void StartAt(LONG position) {
    position_ = std::clamp<LONG>(position, 0, Size());
    Record(L"start " + std::to_wstring(position));
  }
  const std::vector<std::wstring>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 protected:
  LONG Size() const { return static_cast<LONG>(values_.size()); }
  void Record(std::wstring call) { calls_.push_back(std::move(call)); }

  std::vector<float> values_;
  LONG position_;
  std::vector<std::wstring> calls_;
};

// A reader of the values of one channel.
class SampleSource : public SampleOutput<HostObject<ZEF::IEnumFloatEx>> {
 public:
  using SampleOutput::SampleOutput;
};

template <class Base>
HRESULT STDMETHODCALLTYPE SampleOutput<Base>::Clone(ZEF::IEnumFloatEx** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    auto* copy = new SampleSource(values_, position_);
    copy->AddRef();
    *out = copy;
    Record(L"clone");
    return S_OK;
  });
}

}  // namespace ZefStandIn
