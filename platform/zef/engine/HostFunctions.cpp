/*
 * Computes the host's three functions as enumerators that pull from a source enumerator on demand.
 * Bind attaches the source and has to come before reading; Next, Skip and Start then read batches
 * as needed, and Stop lets the source go. SmoothSec feeds floats through a CentredMean, PeakCyc
 * gathers events in a scan that its clones share, and EventInterp holds each event's value until
 * the next event. All three tell "no more data" from "no data yet": a short result with S_OK means
 * the rest may still come. Methods that do real work run inside MVN::GuardedCall.
 */
#include "platform/zef/engine/HostFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/ComEntry.h"
#include "platform/zef/ClampedSkip.h"

namespace ZefStandIn::Engine {

namespace {

// The largest LONG, used as the sample limit when the caller sets none.
constexpr LONG kNoLimit = 0x7FFFFFFF;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Clearing the pointer makes a repeated release do nothing, so Stop or a new Bind can be followed
// by another release.
template <class T>
void ReleaseAndClear(T*& pointer) {
  if (pointer) pointer->Release();
  pointer = nullptr;
}

}  // namespace

// Drops any earlier source first. The float enumerator is required; ICalcEnum is optional and only
// changes how MoveTo positions the source.
bool FloatSource::Attach(IUnknown* source) {
  Release();
  if (!source) return false;
  source->QueryInterface(IID_IEnumFloatEx, reinterpret_cast<void**>(&values_));
  if (values_) source->QueryInterface(IID_ICalcEnum, reinterpret_cast<void**>(&calculation_));
  return values_ != nullptr;
}

void FloatSource::Release() {
  ReleaseAndClear(values_);
  ReleaseAndClear(calculation_);
}

// A source with ICalcEnum is started at the absolute position. A plain enumerator can only be
// moved relative to where it stands, so its position is read first.
void FloatSource::MoveTo(LONG position) {
  if (calculation_) {
    calculation_->Start(position);
    return;
  }
  if (!values_) return;
  LONG now = 0;
  values_->GetPosition(&now);
  LONG skipped = 0;
  if (now != position) values_->Skip(position - now, &skipped);
}

// Does nothing when the source already stands at the position. A source that is ahead, or whose
// position cannot be read, goes through MoveTo.
void FloatSource::KeepAt(LONG position) {
  LONG now = 0;
  if (!values_ || (SUCCEEDED(values_->GetPosition(&now)) && now == position)) return;
  // Behind: read on (a smoothing then computes exactly what it would have without the move).
  LONG skipped = 0;
  if (SUCCEEDED(values_->GetPosition(&now)) && now < position)
    values_->Skip(position - now, &skipped);
  else
    MoveTo(position);
}

// Sets ended on a failure, on a missing source, or on a short batch with a result other than S_OK.
// A short batch with S_OK leaves it false: the data are still coming. A full batch never ends the
// source; the following read finds that out.
ULONG FloatSource::Read(ULONG count, float* values, bool& ended) {
  ended = !values_;
  if (!values_) return 0;
  ULONG written = 0;
  HRESULT result = values_->Next(count, values, &written);
  // Callers use the count to index their buffer, so it is held to the size asked for.
  written = std::min(written, count);
  ended = FAILED(result) || (result != S_OK && written < count);
  return written;
}

// The caller owns the returned reference. Null means there is no source or it could not be cloned.
ZEF::IEnumFloatEx* FloatSource::Clone() const {
  ZEF::IEnumFloatEx* copy = nullptr;
  if (values_ && FAILED(values_->Clone(&copy))) copy = nullptr;
  return copy;
}

// SmoothSec

HRESULT SmoothSecFunction::Bind(IUnknown* source) {
  if (!source_.Attach(source)) return E_INVALIDARG;
  // Turns the width into a half-window in samples, rounded to nearest. Width 1 at interval 0.25 is
  // 4 samples, half is floor(2 + 0.5) = 2, and the window spans 5 samples. Without a positive
  // interval half is 0 and each output is its own input. The clamp keeps the cast to an integer in
  // range.
  double samples = Interval() > 0 ? width_ / Interval() : 0;
  double half = std::isfinite(samples) ? std::floor(samples / 2 + 0.5) : 0;
  mean_ = CentredMean(static_cast<int64_t>(std::clamp(half, 0.0, 1e8)));
  Restart(0);
  return S_OK;
}

void SmoothSecFunction::Restart(LONG position) {
  // The mean is restarted first because the next line takes the source position from it. The
  // source starts half a window early: output 100 with half 5 needs input from 95.
  mean_.Restart(std::max<LONG>(position, 0));
  source_.MoveTo(static_cast<LONG>(mean_.FirstInput(mean_.Position())));
  sourceEnded_ = false;
}

// Drains the ready outputs, then feeds another batch, until count is reached. When the source
// ends, the loop runs once more, so the last outputs, whose windows shrink at the end, are written
// before it breaks. Null values pass over the outputs.
ULONG SmoothSecFunction::Produce(ULONG count, float* values) {
  ULONG written = 0;
  batch_.resize(kSourceBatch);
  while (written < count) {
    written += static_cast<ULONG>(mean_.Produce(values ? values + written : nullptr, count - written));
    if (written == count || mean_.Ended()) break;
    bool ended = false;
    ULONG read = source_.Read(kSourceBatch, batch_.data(), ended);
    mean_.Feed(batch_.data(), read);
    if (ended) mean_.End();
    if (!read && !ended) break;  // the data are still coming
  }
  return written;
}

HRESULT STDMETHODCALLTYPE SmoothSecFunction::Next(ULONG count, float* values, ULONG* written) {
  if (!written) return E_POINTER;
  *written = 0;
  if (count && !values) return E_POINTER;
  return MVN::GuardedCall([&]() -> HRESULT {
    *written = Produce(count, values);
    // S_FALSE needs both a short batch and an ended input.
    return *written == count || !mean_.Ended() ? S_OK : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE SmoothSecFunction::Skip(LONG count, LONG* skipped) {
  return MVN::GuardedCall([&]() -> HRESULT {
    LONG from = static_cast<LONG>(mean_.Position());
    // Added in 64 bits so that a large count cannot overflow, then held to 0 and the largest LONG.
    LONG target = std::max<LONG>(0, static_cast<LONG>(std::min<LONGLONG>(LONGLONG(from) + count, kNoLimit)));
    // Far ahead or behind: start the window again there; near ahead: read on.
    if (target < from || target - from > 2 * mean_.Half() + LONG(kSourceBatch))
      Restart(target);
    else
      Produce(static_cast<ULONG>(target - from), nullptr);
    // Measured from where the mean now stands. Skipping -10 from position 4 stops at 0, reports -4
    // and returns S_FALSE.
    LONG moved = static_cast<LONG>(mean_.Position()) - from;
    if (skipped) *skipped = moved;
    return moved == count ? S_OK : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE SmoothSecFunction::Start(LONG position) {
  return MVN::GuardedCall([&] { Restart(position); });
}

// The mean keeps what it has buffered. A later read finds no source, which counts as the end of
// the input.
HRESULT STDMETHODCALLTYPE SmoothSecFunction::Stop() {
  source_.Release();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE SmoothSecFunction::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  *position = static_cast<LONG>(mean_.Position());
  return S_OK;
}

// True until the end of the input has been seen, even with nothing ready, so an empty batch may
// follow.
HRESULT STDMETHODCALLTYPE SmoothSecFunction::MoreAvailable(VARIANT_BOOL* more) {
  if (!more) return E_POINTER;
  *more = mean_.Ready() > 0 || !mean_.Ended() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The buffered window is not copied: Restart reads it again from the cloned source. Attach queries
// its own references, so the clone's first one is released here.
SmoothSecFunction* SmoothSecFunction::Copy() const {
  auto* copy = new SmoothSecFunction(width_);
  copy->CopyDescription(*this);
  copy->mean_ = CentredMean(mean_.Half());
  if (ZEF::IEnumFloatEx* source = source_.Clone()) {
    copy->source_.Attach(source);
    source->Release();
  }
  copy->Restart(static_cast<LONG>(mean_.Position()));
  return copy;
}

// PeakCyc

bool PeakCycFunction::Scan::More() {
  // Scans one more batch. The result tells whether anything changed; false stops the callers'
  // loops when the data are still coming, which would otherwise spin.
  if (ended) return false;
  batch.resize(kSourceBatch);
  // Others may start the source again (the engine starts every node of the formula, after a
  // parent's set-up may already have read from here).
  source.KeepAt(scanned);
  bool sourceEnded = false;
  ULONG read = source.Read(kSourceBatch, batch.data(), sourceEnded);
  // Must advance by exactly what was read, since the next KeepAt puts the source back to this
  // sample.
  scanned += static_cast<LONG>(read);
  detector.Feed(batch.data(), read, events);
  // Finish comes after the last Feed, and ended keeps it from running twice.
  if (sourceEnded) {
    detector.Finish(events);
    ended = true;
  }
  return read > 0 || sourceEnded;
}

// Scans until the events before position are settled, the source ends, or no data are there yet.
void PeakCycFunction::Scan::Past(LONG position) {
  while (!ended && detector.SettledBefore() < position && More()) {
  }
}

// The new scan is set up completely before it replaces the old one, so a refused source leaves the
// old scan and next_ as they were.
HRESULT PeakCycFunction::Bind(IUnknown* source) {
  Detect::PeakCycParams params;
  params.minHeight = minHeight_;
  params.minPeriod = minPeriod_;
  params.sampleInterval = Interval() > 0 ? Interval() : 1.0;
  auto scan = std::make_shared<Scan>(params);
  if (!scan->source.Attach(source)) return E_INVALIDARG;
  scan->source.MoveTo(0);  // the events of a record come from a scan from its start
  scan_ = std::move(scan);
  next_ = 0;
  return S_OK;
}

// The binary search relies on events being in ascending index order. It sees only events found so
// far, so callers run Past first. Returns the number of events when none qualifies.
size_t PeakCycFunction::FirstAtOrAfter(LONG position) const {
  auto found = std::lower_bound(scan_->events.begin(), scan_->events.end(), position,
                                [](const Detect::PeakEvent& e, LONG p) { return e.index < p; });
  return static_cast<size_t>(found - scan_->events.begin());
}

// The sample before which no further event will be handed out: that of the next known event, or,
// without one, how far the detector has settled. After the end of the scan it is the limit itself.
LONG PeakCycFunction::NextPosition(LONG limit) const {
  if (!scan_) return limit;
  if (next_ < scan_->events.size()) return std::min(SampleOf(next_), limit);
  if (scan_->ended) return limit;
  return static_cast<LONG>(std::min<int64_t>(scan_->detector.SettledBefore(), limit));
}

HRESULT STDMETHODCALLTYPE PeakCycFunction::Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count,
                                                LONG* position) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!scan_) {
    if (position) *position = limit;
    return S_FALSE;
  }
  return MVN::GuardedCall([&]() -> HRESULT {
    // Only whole records are written; leftover bytes in the buffer stay untouched.
    ULONG room = bufferBytes / sizeof(Record);
    auto* out = static_cast<BYTE*>(buffer);
    while (*count < room) {
      // Scans only while the next event is unknown and could still lie before limit, which is
      // exclusive.
      while (next_ >= scan_->events.size() && !scan_->ended && scan_->detector.SettledBefore() < limit &&
             scan_->More()) {
      }
      if (next_ >= scan_->events.size() || SampleOf(next_) >= limit) break;
      // Checked only when a record is about to be written, so a null buffer is accepted if no
      // event falls before limit.
      if (!out) return E_POINTER;
      const Detect::PeakEvent& e = scan_->events[next_];
      Record record = {static_cast<LONG>(e.index), static_cast<float>(e.fraction), e.value};
      // Copied bytewise because the caller's buffer need not be aligned for a Record.
      std::memcpy(out + *count * sizeof(Record), &record, sizeof record);
      ++next_;
      ++*count;
    }
    if (position) *position = NextPosition(limit);
    // Events held back by the limit still give S_OK; S_FALSE means the scan has ended and its
    // events are used up.
    return scan_->ended && next_ >= scan_->events.size() ? S_FALSE : S_OK;
  });
}

// Forward finds the first event at or after position, backward the last one strictly before it,
// both within [rangeStart, rangeEnd). With events at 10, 50 and 90 and position 50, forward gives
// 50 and backward gives 10.
HRESULT STDMETHODCALLTYPE PeakCycFunction::Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) {
  if (!scan_) return S_FALSE;
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!backward) {
      LONG from = std::max(position, rangeStart);
      scan_->Past(from);
      next_ = FirstAtOrAfter(from);
      while (next_ >= scan_->events.size() && !scan_->ended && scan_->detector.SettledBefore() < rangeEnd &&
             scan_->More()) {
      }
      return next_ < scan_->events.size() && SampleOf(next_) < rangeEnd ? S_OK : S_FALSE;
    }
    scan_->Past(position);
    size_t at = FirstAtOrAfter(position);
    if (at > 0 && SampleOf(at - 1) >= rangeStart && SampleOf(at - 1) < rangeEnd) {
      next_ = at - 1;
      return S_OK;
    }
    // A failed backward search still moves: next_ is left at the first event at or after position.
    next_ = at;
    return S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE PeakCycFunction::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  *position = NextPosition(kNoLimit);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PeakCycFunction::Skip(LONG count, LONG* skipped) {
  if (skipped) *skipped = 0;
  if (!scan_) return count ? S_FALSE : S_OK;
  return MVN::GuardedCall([&]() -> HRESULT {
    // Counts events, not samples. The loop scans on until enough events are known or none can be
    // had; a negative count needs no scanning.
    const LONGLONG wanted = LONGLONG(next_) + count;
    while (LONGLONG(scan_->events.size()) < wanted && scan_->More()) {
    }
    LONG moved = ClampedSkip(next_, count, LONGLONG(scan_->events.size()));
    if (skipped) *skipped = moved;
    return moved == count ? S_OK : S_FALSE;
  });
}

// Does not restart the shared scan, which would disturb clones. It scans ahead if needed and moves
// only this object's next_.
HRESULT STDMETHODCALLTYPE PeakCycFunction::Start(LONG position) {
  if (!scan_) return E_FAIL;
  return MVN::GuardedCall([&] {
    scan_->Past(position);
    next_ = FirstAtOrAfter(position);
  });
}

// Gives up this object's share of the scan; clones go on using it.
HRESULT STDMETHODCALLTYPE PeakCycFunction::Stop() {
  scan_.reset();
  next_ = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PeakCycFunction::GetRecordSize(ULONG* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = sizeof(Record);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PeakCycFunction::GetEventTypeId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PeakCycFunction::GetIndex(ULONG* index) {
  if (!index) return E_POINTER;
  *index = static_cast<ULONG>(next_);
  return S_OK;
}

// What one clone scans is there for the others too, while each keeps its own next_. That index
// stays valid because the scan only appends to events.
PeakCycFunction* PeakCycFunction::Copy() const {
  auto* copy = new PeakCycFunction(minHeight_, minPeriod_);
  copy->CopyDescription(*this);
  copy->scan_ = scan_;  // the scan is the record's: clones share it
  copy->next_ = next_;
  return copy;
}

// EventInterp

EventInterpFunction::~EventInterpFunction() { ReleaseSource(); }

void EventInterpFunction::ReleaseSource() {
  ReleaseAndClear(events_);
  ReleaseAndClear(calculation_);
}

HRESULT EventInterpFunction::Bind(IUnknown* source) {
  ReleaseSource();
  if (!source) return E_INVALIDARG;
  source->QueryInterface(IID_IEnumEventEx, reinterpret_cast<void**>(&events_));
  if (!events_) return E_INVALIDARG;
  source->QueryInterface(IID_ICalcEnum, reinterpret_cast<void**>(&calculation_));
  recordSize_ = 0;
  // Each record starts with the generic header {sample, fraction, f64 value}.
  if (FAILED(events_->GetRecordSize(&recordSize_)) || recordSize_ < 16) {
    ReleaseSource();
    return E_INVALIDARG;
  }
  // Needs recordSize_ to be set and checked, since Fetch sizes its buffer and steps through it by
  // that value.
  Restart(0);
  return S_OK;
}

// Goes back to sample 0 whatever the position, then runs forward without writing. The cost
// therefore grows with the position. State is cleared before the source moves so that no old event
// is left pending.
void EventInterpFunction::Restart(LONG position) {
  pending_.clear();
  nextPending_ = 0;
  complete_ = 0;
  ended_ = false;
  // Outputs before the first event are NaN.
  current_ = kNaN;
  position_ = 0;
  if (calculation_)
    calculation_->Start(0);
  else if (events_)
    events_->Seek(0, 0, 0, kNoLimit);
  // The held value at position comes from the events before it.
  Produce(static_cast<ULONG>(std::max<LONG>(position, 0)), nullptr);
}

// Reads up to 64 events before limit into pending_. False does not mean nothing was learned:
// complete_ may have advanced or ended_ been set, so Produce tests those as well.
bool EventInterpFunction::Fetch(LONG limit) {
  if (!events_ || ended_) return false;
  constexpr ULONG kBatchRecords = 64;
  buffer_.resize(static_cast<size_t>(recordSize_) * kBatchRecords);
  ULONG count = 0;
  LONG next = limit;
  HRESULT result = events_->Next(recordSize_ * kBatchRecords, limit, buffer_.data(), &count, &next);
  count = std::min(count, kBatchRecords);
  // The list is emptied only when all of it is consumed, so that nextPending_ never points at
  // removed entries.
  if (nextPending_ == pending_.size()) {
    pending_.clear();
    nextPending_ = 0;
  }
  for (ULONG i = 0; i < count; ++i) {
    const BYTE* record = buffer_.data() + static_cast<size_t>(i) * recordSize_;
    LONG sample = 0;
    double value = 0;
    std::memcpy(&sample, record, sizeof sample);
    // The value sits at byte 8, after the 4-byte sample and the 4-byte fraction. Copying avoids an
    // unaligned read when recordSize_ is no multiple of 8.
    std::memcpy(&value, record + 8, sizeof value);
    pending_.push_back({sample, static_cast<float>(value)});
  }
  // How far the events are known comes from the position: a source that answers S_FALSE for
  // an empty batch before its limit may still have events beyond it.
  if (FAILED(result)) ended_ = true;
  // Events are known up to the last one received or, for an empty batch, up to the position the
  // source gave. The maximum keeps this from moving back.
  complete_ = std::max(complete_, count ? pending_.back().sample : next);
  return count > 0;
}

// Writes runs of the held value. At position 10 with the next event at 25 and target 100, samples
// 10 to 24 get current_, then the event's value takes over. Of several events at or before a
// sample the last wins. Without a pending event the run reaches as far as events are known, and
// the loop stops early if a fetch brings nothing new.
ULONG EventInterpFunction::Produce(ULONG count, float* values) {
  LONGLONG target = LONGLONG(position_) + count;
  // A negative record length means it is not known, and then only count bounds the run.
  if (RecordLength() >= 0) target = std::min<LONGLONG>(target, RecordLength());
  ULONG written = 0;
  while (position_ < target) {
    while (nextPending_ < pending_.size() && pending_[nextPending_].sample <= position_)
      current_ = pending_[nextPending_++].value;
    LONGLONG horizon;
    if (nextPending_ < pending_.size())
      horizon = pending_[nextPending_].sample;
    else if (ended_ || complete_ > position_)
      horizon = ended_ ? target : complete_;
    else if (Fetch(static_cast<LONG>(std::min<LONGLONG>(target, kNoLimit))) || complete_ > position_ || ended_)
      continue;
    else
      break;  // the events are still coming
    LONG until = static_cast<LONG>(std::min(horizon, target));
    if (values) std::fill(values + written, values + written + (until - position_), current_);
    written += static_cast<ULONG>(until - position_);
    position_ = until;
  }
  return written;
}

HRESULT STDMETHODCALLTYPE EventInterpFunction::Next(ULONG count, float* values, ULONG* written) {
  if (!written) return E_POINTER;
  *written = 0;
  if (count && !values) return E_POINTER;
  return MVN::GuardedCall([&]() -> HRESULT {
    *written = Produce(count, values);
    // Only a known record length can give an end; with an unknown one a short batch is S_OK.
    bool atEnd = RecordLength() >= 0 ? position_ >= RecordLength() : false;
    return *written == count || !atEnd ? S_OK : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE EventInterpFunction::Skip(LONG count, LONG* skipped) {
  return MVN::GuardedCall([&]() -> HRESULT {
    // Going back replays the events from the start, since the held value cannot be undone. A skip
    // past a known record end stops there and returns S_FALSE.
    LONG from = position_;
    if (count < 0)
      Restart(std::max<LONG>(0, from + count));
    else
      Produce(static_cast<ULONG>(count), nullptr);
    LONG moved = position_ - from;
    if (skipped) *skipped = moved;
    return moved == count ? S_OK : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE EventInterpFunction::Start(LONG position) {
  return MVN::GuardedCall([&] { Restart(position); });
}

HRESULT STDMETHODCALLTYPE EventInterpFunction::Stop() {
  ReleaseSource();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EventInterpFunction::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  *position = position_;
  return S_OK;
}

// Decided by the record length alone, not by whether events are at hand; an unknown length always
// answers true.
HRESULT STDMETHODCALLTYPE EventInterpFunction::MoreAvailable(VARIANT_BOOL* more) {
  if (!more) return E_POINTER;
  *more = RecordLength() < 0 || position_ < RecordLength() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Bind queries its own references to the cloned source and starts it at 0; the second Restart then
// replays up to this object's position to recover the held value.
EventInterpFunction* EventInterpFunction::Copy() const {
  auto* copy = new EventInterpFunction;
  copy->CopyDescription(*this);
  if (events_) {
    ZEF::IEnumEventEx* source = nullptr;
    if (SUCCEEDED(events_->Clone(&source)) && source) {
      copy->Bind(source);
      source->Release();
      copy->Restart(position_);
    }
  }
  return copy;
}

}  // namespace ZefStandIn::Engine
