#include "platform/zef/ChannelReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/ComEntry.h"
#include "platform/zef/HostRecording.h"

namespace ZefStandIn {

ChannelReader::ChannelReader(HostRecording* recording, LONG record, LONG channel, LONG first, LONG end, LONG origin)
    : recording_(recording), record_(record), channel_(channel), first_(first), end_(end), origin_(origin),
      sample_(first) {
  static_cast<ZEF::IHostDataObject*>(recording_)->AddRef();
}

ChannelReader::~ChannelReader() { static_cast<ZEF::IHostDataObject*>(recording_)->Release(); }

LONG ChannelReader::AvailableEnd() const {
  const std::vector<float>* samples = recording_->Samples(record_, channel_);
  LONG length = samples ? static_cast<LONG>(samples->size()) : 0;
  return std::min(end_, length);
}

bool ChannelReader::Open() const {
  return recording_->IsOpen(record_) && AvailableEnd() < end_;
}

HRESULT STDMETHODCALLTYPE ChannelReader::Skip(LONG count, LONG* skipped) {
  LONG target = static_cast<LONG>(std::clamp<LONGLONG>(LONGLONG(sample_) + count, first_, std::max(first_, AvailableEnd())));
  LONG moved = target - sample_;
  sample_ = target;
  if (skipped) *skipped = moved;
  return moved == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE ChannelReader::Reset() {
  sample_ = first_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelReader::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  *position = sample_ - origin_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelReader::MoreAvailable(VARIANT_BOOL* more) {
  if (!more) return E_POINTER;
  *more = sample_ < AvailableEnd() || Open() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelReader::GetTimebase(ZEF::Timebase* timebase) {
  if (!timebase) return E_POINTER;
  *timebase = {1, 1, 0.0};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelReader::Next(ULONG count, float* values, ULONG* written) {
  if (!written) return E_POINTER;
  *written = 0;
  if (count && !values) return E_POINTER;
  LONG available = std::max<LONG>(0, AvailableEnd() - sample_);
  ULONG n = std::min<ULONG>(count, static_cast<ULONG>(available));
  if (n) std::memcpy(values, recording_->Samples(record_, channel_)->data() + sample_, n * sizeof(float));
  sample_ += static_cast<LONG>(n);
  *written = n;
  return n == count || Open() ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE ChannelReader::Clone(ZEF::IEnumFloatEx** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    auto* copy = new ChannelReader(recording_, record_, channel_, first_, end_, origin_);
    copy->sample_ = sample_;
    copy->AddRef();
    *out = copy;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ChannelReader::Read(ULONG count, float* values) {
  if (count && !values) return E_POINTER;
  ULONG written = 0;
  Next(count, values, &written);
  std::fill(values + written, values + count, std::numeric_limits<float>::quiet_NaN());
  return written == count ? S_OK : S_FALSE;
}

}  // namespace ZefStandIn
