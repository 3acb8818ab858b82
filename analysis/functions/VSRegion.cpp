/*
 * Narrows a stream of events to those whose sample lies in the half-open window [regionStart_,
 * regionEnd_), and keeps the shared cache in step with the region parameters. Load reads the
 * bounds, Setup turns them into the window of one record and clears the cached results a changed
 * region touches, and Next and Seek then draw on events_ within that window. Setup has to come
 * before reading: it attaches the source, and until then the window is empty. position_ follows
 * the cursor and is what GetPosition reports.
 */
#include "analysis/functions/VSRegion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/functions/HostContext.h"
#include "analysis/functions/ParameterText.h"
#include "analysis/functions/PeakEvent.h"
#include "analysis/measure/SampleRounding.h"

namespace VSEnums {

namespace {

constexpr ULONG kRecordBytes = sizeof(Vasora::PeakEvent);

// A region number: negative means open.
std::int32_t RegionNumber(double value) {
  // The negated test also catches NaN, so NaN becomes kNoLimit just as -1 does.
  if (!(value >= 0.0)) return kNoLimit;
  return Vasora::RoundUp(value);
}

// The sample of the record at event.
std::int32_t SampleOf(const void* event) {
  std::int32_t sample = 0;
  // The sample is the first four bytes of a record; copying them avoids any demand on the
  // alignment of the source's buffer.
  std::memcpy(&sample, event, sizeof sample);
  return sample;
}

// Clears records first ... last of every list, in whichever order they came.
void InvalidateBetween(VSCoordinator& cache, long first, long last) {
  // A pair that comes out reversed still clears its records: 6 and 5 clear both 5 and 6.
  if (first > last) std::swap(first, last);
  cache.Invalidate(VSCoordinator::kAllLists, first, last);
}

}  // namespace

VSRegion::VSRegion(ZEF::IZEFClassObject* classObject, IUnknown* context) : FormulaFunction(classObject, context) {}

HRESULT STDMETHODCALLTYPE VSRegion::Load(MVN::IMVNString* text, ULONG* flags) {
  return MVN::GuardedCall([&] {
    std::vector<double> numbers = Vasora::ReadParameterNumbers(text, 4);
    // The order is that of the text, record before sample, and Save must write the same order.
    // Only as many fields are set as numbers came back, which may be at most the four listed here.
    std::int32_t* fields[] = {&bounds_.startRecord, &bounds_.startSample, &bounds_.endRecord, &bounds_.endSample};
    for (size_t i = 0; i < numbers.size(); ++i) *fields[i] = RegionNumber(numbers[i]);
    state_ = kLoaded;
    started_ = false;
    if (flags) *flags = kLoadedFlags;
  });
}

HRESULT STDMETHODCALLTYPE VSRegion::Save(MVN::IMVNString** text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return MVN::GuardedCall([&] {
    Vasora::ParameterWriter out;
    out << bounds_.startRecord << bounds_.startSample << bounds_.endRecord << bounds_.endSample;
    return out.Str().CopyTo(text);
  });
}

HRESULT STDMETHODCALLTYPE VSRegion::Clone(ZEF::ICalcEnum** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    // Both Clone overloads copy the whole state, window and position included, and differ only in
    // the interface they hand out.
    MVN::COMPtr<VSRegion> copy(new VSRegion(*this));
    *out = static_cast<ZEF::ICalcEnum*>(copy.Detach());
  });
}

HRESULT STDMETHODCALLTYPE VSRegion::Clone(ZEF::IEnumEventEx** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    MVN::COMPtr<VSRegion> copy(new VSRegion(*this));
    *out = static_cast<ZEF::IEnumEventEx*>(copy.Detach());
  });
}

HRESULT STDMETHODCALLTYPE VSRegion::Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                          double timeStep, ULONG) {
  return MVN::GuardedCall([&] {
    started_ = false;
    KeepSetup(count, units, timeStep);
    events_.Attach(SourceAt(count, sources, 1));
    position_ = 0;
    // A record outside the recording, or no cache to keep the region in: nothing passes.
    regionStart_ = regionEnd_ = 0;
    // endRecord is below 0 only while its default stands; Load stores an open end as kNoLimit,
    // which passes the second comparison.
    bool inRegion = record >= bounds_.startRecord && (bounds_.endRecord < 0 || record <= bounds_.endRecord);
    if (Coordinator() && inRegion && Vasora::IsRecordOf(Context(), record)) {
      // For a region from record 2, sample 100 to record 4, sample 500, record 2 gets [100,
      // kNoLimit), record 3 [0, kNoLimit), record 4 [0, 500), and record 5 keeps the empty [0, 0).
      regionStart_ = record == bounds_.startRecord ? bounds_.startSample : 0;
      regionEnd_ = record == bounds_.endRecord && bounds_.endSample >= 0 ? bounds_.endSample : kNoLimit;
    }
    // Done even for a record outside the region, since the cached region concerns the whole
    // document. The first set-up after a change clears the results; later ones with the same
    // bounds find nothing changed.
    if (Coordinator()) InvalidateChangedRecords();
    state_ = kSetUp;
  });
}

void VSRegion::InvalidateChangedRecords() {
  VSCoordinator& cache = *Coordinator();
  // This refers to the cache's own region, so SetRegion may only run after the last comparison.
  const CachedRegion& old = cache.Region();
  // CachedRegion lists the sample before the record, the reverse of Bounds.
  CachedRegion now{bounds_.startSample, bounds_.startRecord, bounds_.endSample, bounds_.endRecord};
  bool startChanged = old.startRecord != now.startRecord || old.startSample != now.startSample;
  bool endChanged = old.endRecord != now.endRecord || old.endSample != now.endSample;
  if (!startChanged && !endChanged) return;
  // Only records between the old and new start are affected. Moving it from record 5, sample 0 to
  // record 3 clears 3 and 4; had the old start been sample 10, record 5 would be cleared too.
  if (startChanged) {
    bool earlier = now.startRecord < old.startRecord ||
                   (now.startRecord == old.startRecord && now.startSample < old.startSample);
    // A start at sample 0 takes its whole record, which is then unchanged.
    if (earlier)
      InvalidateBetween(cache, now.startRecord, old.startSample == 0 ? long{old.startRecord} - 1 : old.startRecord);
    else
      InvalidateBetween(cache, old.startRecord, now.startSample == 0 ? long{now.startRecord} - 1 : now.startRecord);
  }
  // Moving the end from record 6 to record 4, sample 200 clears 4 to 6, or just 5 and 6 when
  // record 4 is 200 samples long.
  if (endChanged) {
    bool earlier =
        now.endRecord < old.endRecord || (now.endRecord == old.endRecord && now.endSample < old.endSample);
    // An end at the full length of its record leaves that record whole, hence unchanged.
    auto firstChanged = [&](const CachedRegion& region) {
      long length = Vasora::RecordLengthOf(Context(), region.endRecord);
      return region.endSample == length ? long{region.endRecord} + 1 : long{region.endRecord};
    };
    if (earlier)
      InvalidateBetween(cache, firstChanged(now), old.endRecord);
    else
      InvalidateBetween(cache, firstChanged(old), now.endRecord);
  }
  cache.SetRegion(now);
}

HRESULT STDMETHODCALLTYPE VSRegion::Start(LONG position) {
  return MVN::GuardedCall([&] {
    started_ = true;
    position_ = position;
    if (!events_.Source()) return;
    // A calculation source is started; another one is placed on the region's first event
    // from the position on, whatever its own forward seek leaves it at.
    events_.Seek(position);
    if (!MVN::COMPtr<ZEF::ICalcEnum>::Query(events_.Source())) RestartEvents(std::max<LONG>(position, regionStart_));
    // RestartEvents may have moved position_ to the event it found, so the caller's position is
    // put back.
    position_ = position;
  });
}

HRESULT STDMETHODCALLTYPE VSRegion::Stop() {
  events_.Attach(nullptr);
  started_ = false;
  return S_OK;
}

std::int32_t VSRegion::CursorPosition() const {
  return events_.HasRecord() ? SampleOf(events_.Current()) : events_.SourcePosition();
}

HRESULT VSRegion::RestartEvents(std::int32_t from) {
  // SetRange takes the range end first, then the backward flag, the position and the range start;
  // from serves as both of the last two.
  HRESULT result = events_.SetRange(regionEnd_, 0, from, from);
  position_ = CursorPosition();
  return result;
}

// S_FALSE means no more events will pass; S_OK means that only the limit or the buffer ended this
// call. A null buffer counts and consumes events without copying them.
HRESULT STDMETHODCALLTYPE VSRegion::Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) {
  if (!count) return E_POINTER;
  *count = 0;
  return MVN::GuardedCall([&]() -> HRESULT {
    ULONG room = bufferBytes / kRecordBytes;
    auto report = [&](LONG at, HRESULT result) {
      if (position) *position = at;
      return result;
    };
    // Nothing can pass before the region starts, but events may still follow, hence S_OK and not
    // the end.
    if (limit <= regionStart_) {
      position_ = limit;
      return report(limit, S_OK);
    }
    // A record shorter than four bytes has no sample to read. Setting position_ to kNoLimit makes
    // later calls end here too.
    if (position_ >= regionEnd_ || !events_.Source() || events_.RecordSize() < sizeof(std::int32_t)) {
      position_ = kNoLimit;
      return report(limit, S_FALSE);
    }
    // Only the first read after Setup moves the source up to the region; a Seek in between has
    // already placed it.
    if (state_ == kSetUp) {
      if (events_.SourcePosition() < regionStart_) RestartEvents(regionStart_);
      state_ = kProducing;
    }
    events_.SetRangeLimit(regionEnd_);
    if (!events_.HasRecord()) events_.Fill();
    position_ = CursorPosition();
    auto* out = static_cast<BYTE*>(buffer);
    while (events_.HasRecord() && *count < room) {
      std::int32_t at = SampleOf(events_.Current());
      if (at < regionStart_) {
        RestartEvents(regionStart_);
        // If the source still delivers an event before the region after the restart, the loop
        // gives up, as repeating it could go on forever.
        if (!events_.HasRecord() || SampleOf(events_.Current()) < regionStart_) break;
        continue;
      }
      // The event is not stepped over, so it stays buffered for a later call with a higher limit.
      if (at >= limit || at >= regionEnd_) break;
      if (out) {
        BYTE* record = out + *count * kRecordBytes;
        // Source records may be shorter or longer than PeakEvent: missing bytes stay zero and
        // extra ones are cut off.
        std::memset(record, 0, kRecordBytes);
        std::memcpy(record, events_.Current(), std::min<ULONG>(events_.RecordSize(), kRecordBytes));
      }
      ++*count;
      events_.Step();
      position_ = CursorPosition();
    }
    if (position_ >= regionEnd_) return report(limit, S_FALSE);
    bool ended = !events_.HasRecord() && events_.Result() != S_OK;
    // With limit 300 and the next event at 320, the reported position is 300, as the caller has
    // only been served up to there.
    return report(std::min<LONG>(position_, limit), ended ? S_FALSE : S_OK);
  });
}

HRESULT STDMETHODCALLTYPE VSRegion::Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!events_.Source()) return S_FALSE;
    state_ = kProducing;
    LONG s = std::max<LONG>(rangeStart, regionStart_);
    LONG t = std::min<LONG>(rangeEnd, regionEnd_);
    if (t <= s) {
      // The requested range misses the region, so the source is parked at the region's start when
      // the range began before it, otherwise at its end.
      RestartEvents(rangeStart < regionStart_ ? regionStart_ : regionEnd_);
      return S_FALSE;
    }
    // With region [100, 500), range [50, 300) and position 20, s is 100, t is 300 and p becomes
    // 100. t is exclusive, so t - 1 is the last position allowed.
    LONG p = std::clamp<LONG>(position, s, t - 1);
    HRESULT result = events_.SetRange(t, backward, p, s);
    position_ = CursorPosition();
    return events_.HasRecord() ? result : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE VSRegion::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  *position = position_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSRegion::Skip(LONG, LONG* skipped) {
  if (skipped) *skipped = 0;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE VSRegion::GetRecordSize(ULONG* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = kRecordBytes;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSRegion::GetEventTypeId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSRegion::GetIndex(ULONG* index) {
  if (index) *index = 0;
  return E_NOTIMPL;
}

}  // namespace VSEnums
