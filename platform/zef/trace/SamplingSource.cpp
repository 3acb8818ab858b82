#include "platform/zef/trace/SamplingSource.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/ComEntry.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/HostRecording.h"

namespace ZefStandIn {

namespace {

// The sources whose timers run, by timer id (the timer procedure has only the id).
std::map<UINT_PTR, TimedSamplingSource*>& Running() {
  static std::map<UINT_PTR, TimedSamplingSource*> running;
  return running;
}

template <class I>
HostPtr<I> SinkAs(IUnknown* sink) {
  return HostPtr<I>::Query(sink);
}

}  // namespace

TimedSamplingSource::TimedSamplingSource(HostRecording* played, LONG samplesPerTick)
    : held_(played ? static_cast<ZEF::IHostDataObject*>(played) : nullptr), played_(played),
      samplesPerTick_(samplesPerTick) {
  if (samplesPerTick_ <= 0) {
    const double interval = played && played->RecordCount() ? played->Data().records[0].sampleInterval : 0;
    samplesPerTick_ = interval > 0 ? std::max<LONG>(1, std::lround(kTickMilliseconds / 1000.0 / interval)) : 1;
  }
}

TimedSamplingSource::~TimedSamplingSource() {
  if (timer_) {
    ::KillTimer(nullptr, timer_);
    Running().erase(timer_);
  }
}

HRESULT STDMETHODCALLTYPE TimedSamplingSource::IsSampling(ULONG, VARIANT_BOOL* sampling) {
  if (!sampling) return E_POINTER;
  *sampling = Sampling() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TimedSamplingSource::GetReady(ULONG, ULONG flags, ULONG count) {
  return MVN::GuardedCall([&] { calls_.push_back(L"ready 0 " + HexText(flags) + L" " + std::to_wstring(count)); });
}

HRESULT STDMETHODCALLTYPE TimedSamplingSource::Start(ULONG, VARIANT_BOOL* secondStep, BSTR* text) {
  if (!secondStep) return E_POINTER;
  *secondStep = VARIANT_FALSE;
  return MVN::GuardedCall([&]() -> HRESULT {
    calls_.push_back(L"start");
    if (Sampling()) return S_OK;
    switch (startAnswer_) {
      case StartAnswer::RefuseWithText:
        if (text) ReplaceBstr(text, refusalText_);
        return E_FAIL;
      case StartAnswer::RefuseSilently:
        return kSilentRefusal;
      case StartAnswer::SecondStep:
        secondStepPending_ = true;
        *secondStep = VARIANT_TRUE;
        return S_OK;
      case StartAnswer::Start:
        break;
    }
    return BeginSampling();
  });
}

HRESULT STDMETHODCALLTYPE TimedSamplingSource::ContinueStart(ULONG, double, BSTR*) {
  return MVN::GuardedCall([&]() -> HRESULT {
    calls_.push_back(L"second step");
    if (!secondStepPending_) return E_UNEXPECTED;
    secondStepPending_ = false;
    return BeginSampling();
  });
}

HRESULT TimedSamplingSource::BeginSampling() {
  if (!played_ || played_->RecordCount() == 0 || played_->ChannelCount() == 0) return E_FAIL;
  timer_ = ::SetTimer(nullptr, 0, kTickMilliseconds, &TimerProc);
  if (!timer_) return HRESULT_FROM_WIN32(::GetLastError());
  Running()[timer_] = this;
  const double interval = played_->Data().records[static_cast<size_t>(record_)].sampleInterval;
  for (IUnknown* sink : std::vector<IUnknown*>(sinks_)) {
    if (auto target = SinkAs<ISampledDataTarget>(sink)) target->BeginBlock(interval);
    if (auto data = SinkAs<ZEF::ITraceDataSink>(sink)) data->SamplingStarted(0);
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TimedSamplingSource::Stop(ULONG) {
  return MVN::GuardedCall([&] {
    calls_.push_back(L"stop");
    secondStepPending_ = false;
    if (!timer_) return;
    ::KillTimer(nullptr, timer_);
    Running().erase(timer_);
    timer_ = 0;
    for (IUnknown* sink : std::vector<IUnknown*>(sinks_))
      if (auto data = SinkAs<ZEF::ITraceDataSink>(sink)) data->SamplingStopped(VARIANT_FALSE);
  });
}

HRESULT STDMETHODCALLTYPE TimedSamplingSource::AddDataSink(ULONG, IUnknown* sink) {
  if (!sink) return E_POINTER;
  return MVN::GuardedCall([&] {
    if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
  });
}

HRESULT STDMETHODCALLTYPE TimedSamplingSource::RemoveDataSink(ULONG, IUnknown* sink) {
  auto found = std::find(sinks_.begin(), sinks_.end(), sink);
  if (found == sinks_.end()) return S_FALSE;
  sinks_.erase(found);
  return S_OK;
}

void TimedSamplingSource::Tick() {
  if (!Sampling()) return;
  const LONG channels = played_->ChannelCount();
  std::vector<float> share(static_cast<size_t>(channels) * static_cast<size_t>(samplesPerTick_));
  // The share, channel after channel, from where the last one ended; empty records are passed.
  LONG taken = 0;
  for (LONG emptyRecords = 0; taken < samplesPerTick_ && emptyRecords <= played_->RecordCount();) {
    if (record_ >= played_->RecordCount()) record_ = 0;
    const Rec::Record& record = played_->Data().records[static_cast<size_t>(record_)];
    const LONG left = static_cast<LONG>(record.Length()) - position_;
    if (left <= 0) {
      ++record_;
      position_ = 0;
      ++emptyRecords;
      continue;
    }
    emptyRecords = 0;
    const LONG n = std::min(left, samplesPerTick_ - taken);
    for (LONG c = 0; c < channels; ++c) {
      const std::vector<float>& samples = record.samples[static_cast<size_t>(c)];
      std::copy_n(samples.begin() + position_, n,
                  share.begin() + static_cast<std::ptrdiff_t>(c) * samplesPerTick_ + taken);
    }
    taken += n;
    position_ += n;
  }
  if (taken < samplesPerTick_)  // the channels stay one block each
    for (LONG c = 1; c < channels; ++c)
      std::copy_n(share.begin() + static_cast<std::ptrdiff_t>(c) * samplesPerTick_, taken,
                  share.begin() + static_cast<std::ptrdiff_t>(c) * taken);
  if (taken == 0) return;
  for (IUnknown* sink : std::vector<IUnknown*>(sinks_)) {
    if (auto target = SinkAs<ISampledDataTarget>(sink))
      target->Append(static_cast<ULONG>(channels), static_cast<ULONG>(taken), share.data());
    if (auto data = SinkAs<ZEF::ITraceDataSink>(sink)) data->DataArrived(static_cast<ULONG>(taken));
  }
}

void CALLBACK TimedSamplingSource::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  auto found = Running().find(id);
  if (found != Running().end()) found->second->Tick();
}

}  // namespace ZefStandIn
