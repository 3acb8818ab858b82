/*
 * Plays a stored recording into a list of sinks from a thread timer. BeginSampling arms the timer
 * and opens a block at the sinks; TimerProc finds the source by timer id and calls Tick, which
 * copies the next share and hands it out through Deliver; Stop disarms the timer. record_ and
 * position_ hold the place reached and outlast a stop, while a nonzero timer_ is itself the
 * sampling state. A sink has to be added before the start to hear its block open.
 */
#include "platform/zef/trace/SamplingSource.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "foundation/ComEntry.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/HostRecording.h"

namespace ZefStandIn {

namespace {

// The sources whose timers run, by timer id (the timer procedure has only the id).
std::map<UINT_PTR, TimedSamplingSource*>& Running() {
  // Holds plain pointers: an entry lives from BeginSampling to Stop or the destructor, which must
  // erase it before the source is gone.
  static std::map<UINT_PTR, TimedSamplingSource*> running;
  return running;
}

template <class I>
HostPtr<I> SinkAs(IUnknown* sink) {
  return HostPtr<I>::Query(sink);
}

}  // namespace

// held_ keeps the recording alive while played_ gives typed access to it. The record count is
// taken here, so records added later, perhaps by this very playing, do not extend a
// record-by-record run.
TimedSamplingSource::TimedSamplingSource(HostRecording* played, LONG samplesPerTick, Playing playing)
    : held_(played ? static_cast<ZEF::IHostDataObject*>(played) : nullptr), played_(played),
      samplesPerTick_(samplesPerTick), playing_(playing), records_(played ? played->RecordCount() : 0) {
  if (samplesPerTick_ <= 0) {
    const double interval = played && played->RecordCount() ? played->Data().records[0].sampleInterval : 0;
    // An interval of 0.001 s gives 50 samples a tick; 0.2 s gives 0.25, which rounds to 0 and is
    // raised to 1 so that playing advances.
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
    // A second start while the timer runs succeeds without arming another timer.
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
  // Valid once after a start that asked for the second step; a stop in between withdraws the
  // request.
  return MVN::GuardedCall([&]() -> HRESULT {
    calls_.push_back(L"second step");
    if (!secondStepPending_) return E_UNEXPECTED;
    secondStepPending_ = false;
    return BeginSampling();
  });
}

LONG TimedSamplingSource::RecordsPlayed() const {
  // The smaller of the two counts keeps the index valid if the recording has since lost records.
  return playing_ == Playing::RecordByRecord ? std::min(records_, played_->RecordCount()) : played_->RecordCount();
}

double TimedSamplingSource::IntervalOf(LONG record) const {
  return played_->Data().records[static_cast<size_t>(record)].sampleInterval;
}

HRESULT TimedSamplingSource::BeginSampling() {
  if (!played_ || RecordsPlayed() == 0 || played_->ChannelCount() == 0) return E_FAIL;
  // Everything was played last time, so this start begins again at the first record; otherwise the
  // kept place stands.
  if (record_ >= RecordsPlayed()) {
    record_ = 0;
    position_ = 0;
  }
  timer_ = ::SetTimer(nullptr, 0, kTickMilliseconds, &TimerProc);
  if (!timer_) return HRESULT_FROM_WIN32(::GetLastError());
  Running()[timer_] = this;
  // Read before the sinks are called, since a sink may add a record to the same recording.
  const double interval = IntervalOf(record_);
  // The loop runs over a copy, so a sink may add or remove sinks during its call without upsetting
  // the iteration.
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
    // Cleared before the sinks hear of the stop, so they see the source as stopped and a running
    // record-by-record loop ends.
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
  if (playing_ == Playing::Looped)
    TickLooped();
  else
    TickRecordByRecord();
}

// With stride 50 and at 20, channel 1 is written from index 70. A channel that holds fewer than
// position + count samples gets NaN for the whole stretch, not just for its missing end.
void TimedSamplingSource::CopySamples(LONG record, LONG position, LONG count, std::vector<float>& share, LONG stride,
                                      LONG at) const {
  const Rec::Record& played = played_->Data().records[static_cast<size_t>(record)];
  for (LONG c = 0; c < played_->ChannelCount(); ++c) {
    auto to = share.begin() + static_cast<std::ptrdiff_t>(c) * stride + at;
    const std::vector<float>* samples = static_cast<size_t>(c) < played.samples.size() ? &played.samples[c] : nullptr;
    if (samples && static_cast<LONG>(samples->size()) >= position + count)
      std::copy_n(samples->begin() + position, count, to);
    else
      std::fill_n(to, count, std::numeric_limits<float>::quiet_NaN());
  }
}

void TimedSamplingSource::Deliver(const std::vector<float>& share, LONG count) {
  for (IUnknown* sink : std::vector<IUnknown*>(sinks_)) {
    if (auto target = SinkAs<ISampledDataTarget>(sink))
      target->Append(static_cast<ULONG>(played_->ChannelCount()), static_cast<ULONG>(count), share.data());
    if (auto data = SinkAs<ZEF::ITraceDataSink>(sink)) data->DataArrived(static_cast<ULONG>(count));
  }
}

void TimedSamplingSource::TickLooped() {
  const LONG channels = played_->ChannelCount();
  const LONG wanted = SamplesPerTick();
  std::vector<float> share(static_cast<size_t>(channels) * static_cast<size_t>(wanted));
  // The share, channel after channel, from where the last one ended; empty records are passed.
  LONG taken = 0;
  // emptyRecords counts records passed in a row without a sample, which ends the loop when all are
  // empty. The bound allows one pass more than there are records: a lone record just played out
  // counts as the first pass and must still be reached again from its start.
  for (LONG emptyRecords = 0; taken < wanted && emptyRecords <= played_->RecordCount();) {
    if (record_ >= played_->RecordCount()) record_ = 0;
    const LONG left = static_cast<LONG>(played_->Data().records[static_cast<size_t>(record_)].Length()) - position_;
    if (left <= 0) {
      ++record_;
      position_ = 0;
      ++emptyRecords;
      continue;
    }
    emptyRecords = 0;
    const LONG n = std::min(left, wanted - taken);
    CopySamples(record_, position_, n, share, wanted, taken);
    taken += n;
    position_ += n;
  }
  if (taken < wanted)  // the channels stay one block each
    for (LONG c = 1; c < channels; ++c)
      std::copy_n(share.begin() + static_cast<std::ptrdiff_t>(c) * wanted, taken,
                  share.begin() + static_cast<std::ptrdiff_t>(c) * taken);
  if (taken > 0) Deliver(share, taken);
}

void TimedSamplingSource::TickRecordByRecord() {
  // The played recording may be the one its sinks write to: its records are read by index,
  // never held across a sink's call.
  for (LONG owed = SamplesPerTick(); Sampling() && record_ < RecordsPlayed();) {
    const LONG length = static_cast<LONG>(played_->Data().records[static_cast<size_t>(record_)].Length());
    const LONG n = std::min(owed, length - position_);
    if (n > 0) {
      std::vector<float> share(static_cast<size_t>(played_->ChannelCount()) * static_cast<size_t>(n));
      CopySamples(record_, position_, n, share, n, 0);
      // The place moves on before the sinks are called, so a stop from within the call resumes
      // after this share.
      position_ += n;
      owed -= n;
      Deliver(share, n);
    }
    // Samples left over mean the tick's share is used up. A record that ends exactly with the
    // share goes on below and closes its block in this tick; an empty record passes as a block
    // without samples.
    if (position_ < length) return;
    // The record is played: the next one is a block of its own, in the same tick with what
    // is still owed.
    ++record_;
    position_ = 0;
    for (IUnknown* sink : std::vector<IUnknown*>(sinks_))
      if (auto target = SinkAs<ISampledDataTarget>(sink)) target->EndBlock();
    if (record_ >= RecordsPlayed()) break;
    for (IUnknown* sink : std::vector<IUnknown*>(sinks_))
      if (auto target = SinkAs<ISampledDataTarget>(sink)) target->BeginBlock(IntervalOf(record_));
  }
  // record_ stays past the end, which makes the next start return to the first record.
  if (record_ >= RecordsPlayed()) Stop(0);
}

void CALLBACK TimedSamplingSource::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer message already queued when the timer was killed can still arrive; its id is no longer
  // in the map and it is ignored.
  auto found = Running().find(id);
  if (found != Running().end()) found->second->Tick();
}

}  // namespace ZefStandIn
