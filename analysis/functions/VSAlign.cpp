/*
 * Turns a stream of pressure peaks into one alignment event per cycle, a cycle running from one
 * peak to the next. Next, Seek, Skip and Start reach events by index through GetEvent, which reads
 * peaks, finds the cycle's minimum and appends to the slot until that index exists or the input
 * has no more. The slot belongs to the host record and is left in place by Stop, so a half-built
 * cycle is kept there and resumed later. Its consumed field tells how far the input was read, and
 * the event cursor is brought back to it before producing. Setup has to come before Start.
 */
#include "analysis/functions/VSAlign.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/functions/HostContext.h"
#include "analysis/functions/IndexedEvents.h"
#include "analysis/functions/ParameterText.h"
#include "analysis/functions/PeakEvent.h"
#include "analysis/functions/SampleReading.h"
#include "analysis/measure/SampleRounding.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"

namespace VSEnums {

namespace {

using Vasora::AlignmentEvent;
using Vasora::AlignmentSlot;
using Vasora::PeakEvent;
using Vasora::PeakMark;

// Next copies events out as the raw bytes of this struct, so its layout is what callers receive
// and its size is what GetRecordSize reports.
constexpr ULONG kRecordBytes = sizeof(AlignmentEvent);
// Pressure-type numbers above this mean arterial.
constexpr double kArterialAbove = -0.5;
// The ventricular levels: shares of the cycle height above the minimum, in falling order.
constexpr double kLevelShares[4] = {0.5, 0.4, 0.25, 0.15};

// Copies the record out, because a raw byte buffer promises no alignment for PeakEvent. The record
// must hold at least sizeof(PeakEvent) bytes; InputAvailable refuses a source with shorter ones.
PeakEvent EventAt(const void* record) {
  PeakEvent event;
  std::memcpy(&event, record, sizeof event);
  return event;
}

// The lowest of count values, NaN left out; +infinity when every one is NaN (or none is).
float LowestOf(const float* values, std::int32_t count) {
  float lowest = std::numeric_limits<float>::infinity();
  std::int32_t k = 0;
#if defined(__SSE2__)
  // min(x, m) gives m where x is NaN.
  __m128 low = _mm_set1_ps(lowest);
  for (; k + 4 <= count; k += 4) low = _mm_min_ps(_mm_loadu_ps(values + k), low);
  // Swapping halves and then neighbours folds four lanes into lane 0: {4, 1, 3, 2} becomes {3, 1,
  // 3, 1} and then 1 in every lane.
  low = _mm_min_ps(_mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 0, 3, 2)), low);
  low = _mm_min_ps(_mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 3, 0, 1)), low);
  lowest = _mm_cvtss_f32(low);
#endif
  // Takes the up to three values the vector loop leaves, or all of them without SSE2. A comparison
  // with NaN is false, so NaN is passed over here too.
  for (; k < count; ++k)
    if (values[k] < lowest) lowest = values[k];
  return lowest;
}

}  // namespace

VSAlign::VSAlign(ZEF::IZEFClassObject* classObject, IUnknown* context) : FormulaFunction(classObject, context) {}

void VSAlign::LoadParameters(MVN::IMVNString* text) {
  std::vector<double> numbers = Vasora::ReadParameterNumbers(text, 1);
  isArterial_ = !numbers.empty() && numbers[0] > kArterialAbove;
  // In kNone GetEvent makes no new events, so nothing is produced with the new parameters until
  // Setup has run.
  state_ = kNone;
  started_ = false;
}

HRESULT STDMETHODCALLTYPE VSAlign::Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                         double timeStep, ULONG) {
  return MVN::GuardedCall([&] {
    started_ = false;
    KeepSetup(count, units, timeStep);
    // A record outside the recording gets no slot: nothing is produced.
    record_ = Vasora::IsRecordOf(Context(), record) ? record : -1;
    pressure_.Attach(SourceAt(count, sources, 0));
    // FindMinimum leaves pressure_ at the next peak, while the crossing scan has to begin at the
    // current one. With a cursor for each, neither has to go back within a cycle.
    crossingScan_ = CalcEnums::SampleCursor();
    if (!isArterial_) crossingScan_ = pressure_;
    events_.Attach(SourceAt(count, sources, 1));
    if (AlignmentSlot* slot = Slot()) {
      std::uint8_t arterial = isArterial_ ? 1 : 0;
      // Events kept for the other pressure type were placed by the other rule, so they are
      // invalidated for this record alone before the new type is noted.
      if (slot->isArterial != arterial) {
        Coordinator()->Invalidate(VSCoordinator::kAllLists, record_, record_);
        slot->isArterial = arterial;
      }
    }
    state_ = kSetUp;
    nextIndex_ = 0;
    position_ = 0;
  });
}

HRESULT STDMETHODCALLTYPE VSAlign::Start(LONG position) {
  return MVN::GuardedCall([&] {
    started_ = true;
    for (CalcEnums::SampleCursor* cursor : {&pressure_, &crossingScan_}) {
      if (!cursor->Source()) continue;
      cursor->Seek(position);
      if (!cursor->HasSample()) cursor->Refill();
    }
    if (events_.Source()) events_.Seek(position);
    position_ = position;
    // Comes last because the lookup may already produce events, which needs the cursors in place.
    nextIndex_ = FirstAtOrAfter(position);
  });
}

HRESULT STDMETHODCALLTYPE VSAlign::Stop() {
  started_ = false;
  pressure_.Attach(nullptr);
  crossingScan_ = CalcEnums::SampleCursor();
  events_.Attach(nullptr);
  // The slot keeps its events: GetEvent can still return those already made, but it reads no more
  // input.
  state_ = kNone;
  return S_OK;
}

AlignmentSlot* VSAlign::Slot() const {
  if (!Coordinator() || record_ < 0) return nullptr;
  return Coordinator()->Alignment(record_);
}

bool VSAlign::InputAvailable(AlignmentSlot& slot) {
  // Without a usable source the input counts as ended, not as late; otherwise callers would go on
  // waiting for events that cannot come.
  if (!events_.Source() || events_.RecordSize() < sizeof(PeakEvent)) {
    slot.consumed = AlignmentSlot::kExhausted;
    return false;
  }
  if (!events_.HasRecord()) events_.Fill();
  if (events_.HasRecord()) {
    // The buffered record is not taken yet, so consumed names its sample and a restart from there
    // meets it again.
    slot.consumed = EventAt(events_.Current()).sample;
    return true;
  }
  // Nothing buffered: the source tells how far its output is complete, or its end.
  slot.consumed = events_.Result() != S_OK ? AlignmentSlot::kExhausted : events_.SourcePosition();
  return false;
}

// The loop test also refreshes consumed, even when there is nothing to skip. That is why the
// methods that take a peak call this again after Step.
void VSAlign::SkipNonFinite(AlignmentSlot& slot) {
  while (InputAvailable(slot) && !std::isfinite(EventAt(events_.Current()).value)) events_.Step();
}

// Needed for the first cycle only, since Advance hands each later cycle its current peak. Setting
// pending in the slot keeps the peak from being read twice when the next one has not arrived yet.
bool VSAlign::TakeCurrentPeak(AlignmentSlot& slot) {
  SkipNonFinite(slot);
  if (!InputAvailable(slot)) return false;
  PeakEvent peak = EventAt(events_.Current());
  slot.currentPeak = {peak.sample, peak.fraction, static_cast<float>(peak.value)};
  slot.building.rangeStart = peak.sample;
  slot.pending = true;
  events_.Step();
  SkipNonFinite(slot);
  return true;
}

bool VSAlign::TakeNextPeak(AlignmentSlot& slot) {
  SkipNonFinite(slot);
  if (!InputAvailable(slot)) return false;
  PeakEvent peak = EventAt(events_.Current());
  slot.nextPeak = {peak.sample, peak.fraction, static_cast<float>(peak.value)};
  slot.building.rangeEnd = peak.sample;
  // The search starts from the peak itself, so a cycle with no lower sample has its minimum at the
  // peak and a height of 0.
  slot.minimum = {slot.currentPeak.index, 0.0f, slot.currentPeak.value};
  events_.Step();
  SkipNonFinite(slot);
  return true;
}

void VSAlign::FindMinimum(AlignmentSlot& slot) {
  // When the pressure has no sample at the peak, the building fields stay as they were, which
  // after Advance means zero.
  if (!Vasora::MoveToSample(pressure_, slot.currentPeak.index)) return;
  // The first lowest sample, held in locals while the runs are scanned.
  std::int32_t lowest = slot.minimum.index;
  float lowestValue = slot.minimum.value;
  Vasora::ScanRuns(pressure_, slot.nextPeak.index, [&](std::int32_t first, const float* values, std::int32_t count) {
    // A run that holds a lower sample: its first sample at the run's lowest value (a value
    // equal to it, -0 or +0, is the same sample the one-by-one comparison keeps).
    const float runLowest = LowestOf(values, count);
    // The strict comparison keeps the earliest of equal minima across runs. A run of NaN alone
    // gives +infinity and is turned away here, so the search below is sure to meet its value
    // inside the run.
    if (!(runLowest < lowestValue)) return;
    std::int32_t k = 0;
    while (!(values[k] == runLowest)) ++k;
    lowest = first + k;
    lowestValue = values[k];
  });
  slot.minimum = {lowest, 0.0f, lowestValue};
  slot.building.minimumSample = slot.minimum.index;
  // Both values are widened before the subtraction, so the height is not rounded to float. A peak
  // of 120 and a minimum of 70 give 50.
  slot.building.height = double{slot.currentPeak.value} - double{slot.minimum.value};
  slot.building.peakValue = slot.currentPeak.value;
}

bool VSAlign::TakeCycle(AlignmentSlot& slot) {
  if (!slot.pending && !TakeCurrentPeak(slot)) return false;
  if (!TakeNextPeak(slot)) return false;
  FindMinimum(slot);
  return true;
}

VSAlign::Made VSAlign::MakeArterialEvent(AlignmentSlot& slot) {
  if (!TakeCycle(slot)) return Made::kNoInput;
  Append(slot, slot.currentPeak.index, slot.currentPeak.fraction);
  return Made::kEvent;
}

VSAlign::Made VSAlign::MakeVentricularEvent(AlignmentSlot& slot) {
  if (!TakeCycle(slot)) return Made::kNoInput;
  double peak = slot.currentPeak.value;
  double minimum = slot.minimum.value;
  float levels[4];
  for (int k = 0; k < 4; ++k) {
    // Weighting peak and minimum gives the minimum plus a share of the height: a peak of 120 and a
    // minimum of 20 give 70, 60, 45 and 35.
    levels[k] = static_cast<float>(kLevelShares[k] * peak + (1.0 - kLevelShares[k]) * minimum);
    slot.crossings[k] = {0, 0.0f, levels[k]};
  }
  slot.found = 0;
  // The scan stays inside the cycle and steps over samples that are not finite.
  if (Vasora::MoveToSample(crossingScan_, slot.currentPeak.index)) {
    float x = 0.0f;
    bool havePrevious = false;
    double previous = 0.0;
    std::int32_t previousIndex = 0;
    while (slot.found < 4 && crossingScan_.Position() < slot.nextPeak.index && Vasora::CurrentSample(crossingScan_, x)) {
      std::int32_t i = crossingScan_.Position();
      if (std::isfinite(x)) {
        // The first finite sample has no predecessor to interpolate from, so one is made up a
        // sample earlier and higher by the top level. With x = 60 and a top level of 70 it is 130,
        // and the crossing falls 60/70 of the way to the sample.
        if (!havePrevious) {
          previous = double{x} + levels[0];
          previousIndex = i - 1;
          havePrevious = true;
        }
        // One step may pass several levels, and their falling order lets found name the next one
        // to test. Samples 80 at 100 and 50 at 101 cross 70 at 100.33 and 60 at 100.67, while 45
        // waits for a later sample.
        while (slot.found < 4 && x < levels[slot.found]) {
          // i - previousIndex exceeds 1 when samples that are not finite were stepped over; the
          // line is then drawn across the gap.
          double t = previousIndex + (levels[slot.found] - previous) / (x - previous) * (i - previousIndex);
          std::int32_t index = Vasora::RoundUp(t);
          slot.crossings[slot.found].index = index;
          // The fraction is taken from the rounded index, so index plus fraction gives t back up
          // to float precision.
          slot.crossings[slot.found].fraction = static_cast<float>(t - index);
          ++slot.found;
        }
        previous = x;
        previousIndex = i;
      }
      crossingScan_.Advance(1);
    }
  }
  if (slot.found < 4) {
    // No alignment point in this cycle: it makes no event, and the next one starts at its end.
    Advance(slot);
    return Made::kSkipped;
  }
  double sum = 0.0;
  for (const Vasora::LevelCrossing& crossing : slot.crossings) sum += crossing.index + double{crossing.fraction};
  // Crossings at 100.25, 100.5, 101 and 101.25 add up to 403, and the event is placed at 100.75.
  double mean = 0.25 * sum;
  std::int32_t index = Vasora::RoundUp(mean);
  Append(slot, index, static_cast<float>(mean - index));
  return Made::kEvent;
}

// The event is stored before Advance runs, because Advance clears the measured fields of building
// for the next cycle.
void VSAlign::Append(AlignmentSlot& slot, std::int32_t sample, float fraction) {
  slot.building.sample = sample;
  slot.building.fraction = fraction;
  slot.events.push_back(slot.building);
  Advance(slot);
}

// Closes a cycle, whether or not it made an event, so ranges join without gaps: peaks at 100, 180
// and 260 give [100, 180) and then [180, 260).
void VSAlign::Advance(AlignmentSlot& slot) {
  slot.currentPeak = slot.nextPeak;
  slot.building.rangeStart = slot.building.rangeEnd;
  slot.pending = true;
  slot.building.minimumSample = 0;
  slot.building.peakValue = 0.0f;
  slot.building.height = 0.0;  // a cycle whose minimum cannot be read has no height
}

// The pointer leads into the slot's vector and holds only until another event is appended, so use
// it before asking for a further index.
const AlignmentEvent* VSAlign::GetEvent(std::int32_t index) {
  AlignmentSlot* slot = Slot();
  if (!slot || index < 0) return nullptr;
  if (static_cast<size_t>(index) >= slot->events.size() && state_ != kNone &&
      slot->consumed != AlignmentSlot::kExhausted) {
    // Another function over this record may have read on: restart the input where this slot
    // stands.
    std::int32_t at = events_.HasRecord() ? EventAt(events_.Current()).sample : events_.SourcePosition();
    if (events_.Source() && at != slot->consumed) events_.SetRange(kNoLimit, 0, slot->consumed, slot->consumed);
    SkipNonFinite(*slot);
    while (static_cast<size_t>(index) >= slot->events.size() && slot->consumed != AlignmentSlot::kExhausted) {
      state_ = kProducing;
      Made made = isArterial_ ? MakeArterialEvent(*slot) : MakeVentricularEvent(*slot);
      // Missing input ends the attempt but not the enumeration: a later call resumes from the
      // slot. A skipped cycle stays in the loop and the next one is tried.
      if (made == Made::kNoInput) break;
    }
  }
  if (static_cast<size_t>(index) >= slot->events.size()) return nullptr;
  return &slot->events[static_cast<size_t>(index)];
}

std::int32_t VSAlign::AlignLimit() const {
  AlignmentSlot* slot = Slot();
  if (state_ == kNone || !slot) return 0;
  if (slot->consumed == AlignmentSlot::kExhausted) return AlignmentSlot::kExhausted;
  // The current peak opens a cycle whose event is still to be made, so completeness is promised
  // only up to that peak.
  if (slot->pending) return slot->currentPeak.index;
  return slot->consumed;
}

void VSAlign::UpdatePosition(LONG limit) {
  const AlignmentEvent* next = GetEvent(nextIndex_);
  // With an event waiting, the position is its sample; otherwise it is how far events are
  // complete. Neither may pass the caller's limit.
  position_ = std::min<LONG>(next ? next->sample : AlignLimit(), limit);
}

// The search is told how many events exist, yet it looks them up through GetEvent, so it can read
// input and lengthen the slot.
std::int32_t VSAlign::FirstAtOrAfter(std::int32_t position) {
  AlignmentSlot* slot = Slot();
  std::int32_t known = slot ? static_cast<std::int32_t>(slot->events.size()) : 0;
  return Vasora::FindFirstAtOrAfter(position, known, [&](std::int32_t i) -> std::optional<std::int32_t> {
    const AlignmentEvent* event = GetEvent(i);
    if (!event) return std::nullopt;
    return event->sample;
  });
}

HRESULT STDMETHODCALLTYPE VSAlign::Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) {
  if (!count) return E_POINTER;
  *count = 0;
  return MVN::GuardedCall([&]() -> HRESULT {
    ULONG room = bufferBytes / kRecordBytes;
    auto* out = static_cast<BYTE*>(buffer);
    while (*count < room) {
      const AlignmentEvent* event = GetEvent(nextIndex_);
      if (!event || event->sample >= limit) break;
      // Without a buffer the events are still counted and passed, just not copied.
      if (out) std::memcpy(out + *count * kRecordBytes, event, kRecordBytes);
      ++*count;
      ++nextIndex_;
    }
    UpdatePosition(limit);
    if (position) *position = position_;
    // Both tests are needed: the input may have ended while stored events still wait. No events
    // with S_OK means none for now; S_FALSE means none will follow.
    bool ended = AlignLimit() == AlignmentSlot::kExhausted && !GetEvent(nextIndex_);
    return *count == 0 && ended ? S_FALSE : S_OK;
  });
}

HRESULT STDMETHODCALLTYPE VSAlign::Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) {
  return MVN::GuardedCall([&]() -> HRESULT {
    position_ = position;
    nextIndex_ = FirstAtOrAfter(position);
    auto inRange = [&](const AlignmentEvent* event) {
      return event && rangeStart <= event->sample && event->sample < rangeEnd;
    };
    // Forward picks the first event at or after position, backward the last one before it. With
    // events at 100, 180 and 260, position 180 gives 180 forward and 100 backward, if the
    // half-open range holds it.
    if (!backward) {
      if (!inRange(GetEvent(nextIndex_))) return S_FALSE;
    } else {
      if (nextIndex_ == 0 || !inRange(GetEvent(nextIndex_ - 1))) return S_FALSE;
      --nextIndex_;
    }
    UpdatePosition(rangeEnd);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE VSAlign::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  *position = position_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSAlign::Skip(LONG count, LONG* skipped) {
  return MVN::GuardedCall([&] {
    std::int32_t before = nextIndex_;
    if (count != 0) {
      // The sum is formed in 64 bits, so a large count cannot overflow before it is clamped.
      long long target = std::clamp<long long>(static_cast<long long>(nextIndex_) + count, 0, kNoLimit - 1);
      nextIndex_ = static_cast<std::int32_t>(target);
      if (!GetEvent(nextIndex_)) {
        AlignmentSlot* slot = Slot();
        // A target past the last event settles just behind it: from index 3 of 5, a count of 10
        // ends at 5 and reports 2 skipped.
        nextIndex_ = std::min(nextIndex_, slot ? static_cast<std::int32_t>(slot->events.size()) : 0);
      }
    }
    if (skipped) *skipped = nextIndex_ - before;
  });
}

HRESULT STDMETHODCALLTYPE VSAlign::GetRecordSize(ULONG* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = kRecordBytes;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSAlign::GetEventTypeId(ULONG* id) {
  if (!id) return E_POINTER;
  return MVN::GuardedCall([&] { *id = MsgIdClass<&Vasora::GUID_VSEventType, 2>::Id(); });
}

HRESULT STDMETHODCALLTYPE VSAlign::GetIndex(ULONG* index) {
  if (!index) return E_POINTER;
  *index = static_cast<ULONG>(nextIndex_);
  return S_OK;
}

}  // namespace VSEnums
