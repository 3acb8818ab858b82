/*
 * Measures averaged pressure cycles into records, keeps them in a slot per host record, and hands
 * out copies fitted to the requested output. Next, Seek, Skip and Start go by index through
 * HandOut to StoredRecord, which pulls events from the source with MeasureNext until the index
 * exists and closes a finished list with an end marker. Enumerators over the same record share the
 * slot, so its sourceCount, not the source's own index, tells which event is next. The slot's
 * limit tells how far records are complete, kExhausted meaning there is no more to read. Setup has
 * to come before Start.
 */
#include "analysis/functions/VSAnalysis.h"

#include <algorithm>
#include <cstring>

#include "analysis/measure/CycleMeasurements.h"
#include "analysis/functions/HostContext.h"
#include "analysis/functions/IndexedEvents.h"
#include "analysis/functions/ParameterText.h"
#include "analysis/functions/SampleReading.h"
#include "analysis/measure/SampleRounding.h"
#include "analysis/functions/VSAverageEvent.h"
#include "foundation/FreshPages.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"

namespace VSEnums {

namespace {

using Vasora::AnalysisParams;
using Vasora::AnalysisSlot;
using Vasora::CycleRecord;

constexpr ULONG kRecordBytes = sizeof(CycleRecord);
// The largest 32-bit value, so as a limit it lies at or beyond every sample position.
constexpr std::int32_t kExhausted = 0x7FFFFFFF;
constexpr double kArterialAbove = -0.5;
constexpr double kTrueAbove = 0.5;

// The ECG channel read through a sample cursor.
class EcgReader : public Vasora::SampleSource {
 public:
  explicit EcgReader(CalcEnums::SampleCursor& cursor) : cursor_(cursor) {}
  // Leaves the run empty when the window is empty or the channel has no sample at its start, and
  // short when the data ends early. A window of [-20, 80) gives first = 0 and at most 80 samples.
  void Read(std::int32_t first, std::int32_t end, Vasora::SampleRun& run) override {
    run.samples.clear();
    // A window cut by the record's start begins at the record's first sample; the run says so.
    run.first = std::max<std::int32_t>(first, 0);
    if (end <= run.first || !Vasora::MoveToSample(cursor_, run.first)) return;
    Vasora::ScanRuns(cursor_, end, [&](std::int32_t, const float* values, std::int32_t count) {
      run.samples.insert(run.samples.end(), values, values + count);
    });
  }

 private:
  // Held by reference: reading moves the caller's cursor, which has to outlive the reader.
  CalcEnums::SampleCursor& cursor_;
};

// Tells whether stored records can serve another set of parameters. The output number, the move to
// the cycle start and the end marker switch are not compared, because HandOut applies them to its
// copy.
bool SameKey(const AnalysisParams& a, const AnalysisParams& b) {
  return a.isArterial == b.isArterial && Vasora::NearlyEqual(a.tauFitEnd, b.tauFitEnd) && a.useB == b.useB &&
         a.ecgMode == b.ecgMode;
}

}  // namespace

VSAnalysis::VSAnalysis(ZEF::IZEFClassObject* classObject, IUnknown* context) : FormulaFunction(classObject, context) {}

void VSAnalysis::LoadParameters(MVN::IMVNString* text) {
  double values[8] = {-1.0, 1.0, 1.0, 1.0, 5.0, 0.0, 0.0, 0.05};
  std::vector<double> numbers = Vasora::ReadParameterNumbers(text, 8);
  // Numbers missing from the end of the text keep their defaults: a text of two numbers replaces
  // the first two values and leaves the other six.
  std::copy(numbers.begin(), numbers.end(), values);
  params_ = AnalysisParams();
  params_.isArterial = values[0] > kArterialAbove;
  params_.outParamNum = Vasora::RoundUp(values[1]);
  params_.forceEventsAtAvgStart = values[2] > kTrueAbove;
  params_.useB = values[3] > kTrueAbove;
  params_.tauFitEnd = static_cast<float>(values[4]);
  std::int32_t ecgMode = Vasora::RoundUp(values[5]);
  // Any mode other than maximum or minimum is turned into none, so later code meets known modes
  // only.
  params_.ecgMode = ecgMode == Vasora::kEcgMaximum || ecgMode == Vasora::kEcgMinimum ? ecgMode : Vasora::kEcgNone;
  params_.useEorNan = values[6] > kTrueAbove;
  params_.dicroticNotch = values[7];
  record_ = -1;
  started_ = false;
}

MVN::String VSAnalysis::ParameterText() const {
  Vasora::ParameterWriter out;
  out << params_.outParamNum << int{params_.forceEventsAtAvgStart} << int{params_.useB} << params_.tauFitEnd
      << params_.ecgMode << int{params_.useEorNan};
  return out.Str();
}

// The slot is keyed by what is really measured: with no ECG source, asking for an ECG mode gives
// the same records as asking for none, and they can be shared.
AnalysisParams VSAnalysis::MeasuredParams() const {
  AnalysisParams params = params_;
  if (!ecg_.Source()) params.ecgMode = Vasora::kEcgNone;
  return params;
}

HRESULT STDMETHODCALLTYPE VSAnalysis::Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                            double timeStep, ULONG) {
  return MVN::GuardedCall([&] {
    started_ = false;
    KeepSetup(count, units, timeStep);
    source_ = MVN::COMPtr<ZEF::IEnumEventObjectEx>::Query(SourceAt(count, sources, 0));
    record_ = Vasora::IsRecordOf(Context(), record) ? record : -1;
    ecg_ = CalcEnums::SampleCursor();
    // An ECG mode without an ECG source measures from the pressure alone.
    if (params_.ecgMode != Vasora::kEcgNone) ecg_.Attach(SourceAt(count, sources, 1));
    if (AnalysisSlot* slot = Slot()) {
      AnalysisParams measured = MeasuredParams();
      // Records measured with other parameters cannot be reused, so the list is emptied before the
      // new key is stored.
      if (!SameKey(slot->params, measured)) {
        slot->Clear();
        slot->params = measured;
      }
      // Records that end with the end marker are all the source will give: they stay complete
      // for this enumerator too, which then ends after the last of them.
      bool complete = !slot->records.empty() && slot->records.back().isEndMarker;
      slot->limit = complete ? kExhausted : 0;
      if (slot->records.empty()) {
        // Room is set aside once, so that appending up to the expected count does not move the
        // records. An expected count of 0 reserves nothing and the list grows as needed.
        slot->records.reserve(ExpectedRecords());
        MVN::BackPagesNow(slot->records.data(), slot->records.capacity() * sizeof(CycleRecord));
      }
    }
    nextIndex_ = 0;
    position_ = 0;
  });
}

HRESULT STDMETHODCALLTYPE VSAnalysis::Start(LONG position) {
  return MVN::GuardedCall([&] {
    started_ = true;
    if (source_) {
      // A source that is itself a calculation is started; any other is only moved, and only when
      // it stands elsewhere.
      if (auto calculation = MVN::COMPtr<ZEF::ICalcEnum>::Query(source_.get())) {
        calculation->Start(position);
      } else {
        LONG at = 0;
        source_->GetPosition(&at);
        // The range is one sample wide. At kNoLimit it is left empty, as the end would otherwise
        // go past the largest limit.
        if (at != position) source_->Seek(0, position, 0, position == kNoLimit ? position : position + 1);
        LONG now = 0;
        AnalysisSlot* slot = Slot();
        if (slot && SUCCEEDED(source_->GetPosition(&now))) slot->limit = now;
      }
    }
    if (ecg_.Source()) {
      ecg_.Seek(position);
      if (!ecg_.HasSample()) ecg_.Refill();
    }
    position_ = position;
    // Comes last because the search may measure cycles, for which the source and the ECG must
    // already be in place.
    nextIndex_ = FirstAtOrAfter(position);
  });
}

HRESULT STDMETHODCALLTYPE VSAnalysis::Stop() {
  started_ = false;
  source_.Release();
  ecg_ = CalcEnums::SampleCursor();
  return S_OK;
}

AnalysisSlot* VSAnalysis::Slot() const {
  if (!Coordinator() || record_ < 0) return nullptr;
  return Coordinator()->Analysis(record_);
}

// Gives the room to reserve, or 0 while the alignment events are not complete and the number of
// groups is unknown.
size_t VSAnalysis::ExpectedRecords() const {
  const Vasora::AlignmentSlot* alignment = Coordinator()->Alignment(record_);
  const Vasora::AverageRecordState* average = Coordinator()->Average(record_);
  if (!alignment || !average || alignment->consumed != Vasora::AlignmentSlot::kExhausted) return 0;
  // Group k takes the events k N ... k N + N + 1; the end marker follows the last group.
  const size_t events = alignment->events.size();
  const size_t n = static_cast<size_t>(std::max(average->limits.cyclesPerGroup, std::int32_t{1}));
  // Each group needs two events beyond its N. With 12 events and N = 5, (12 - 2) / 5 gives 2
  // groups, and the end marker makes 3 records.
  return events >= n + 2 ? (events - 2) / n + 1 : 1;
}

// Takes one event from the source. True means the source moved on, even if no record came of it;
// false means it gave nothing to work with for now, or has ended.
bool VSAnalysis::MeasureNext(AnalysisSlot& slot) {
  if (!source_) {
    slot.limit = kExhausted;
    return false;
  }
  ULONG passed = 0;
  // Another enumerator may have moved the source or added to the slot. With 4 events taken for the
  // slot and the source at 7, it is skipped by -3, so no cycle is measured twice or left out.
  if (SUCCEEDED(source_->GetIndex(&passed)) && static_cast<std::int32_t>(passed) != slot.sourceCount) {
    LONG skipped = 0;
    source_->Skip(slot.sourceCount - static_cast<LONG>(passed), &skipped);
  }
  ZEF::EventObjectRecord event{};
  ULONG count = 0;
  LONG next = 0;
  HRESULT result = source_->Next(1, kNoLimit, &event, &count, &next);
  if (SUCCEEDED(source_->GetIndex(&passed))) slot.sourceCount = static_cast<std::int32_t>(passed);
  // No event together with S_OK means only that none is ready yet, so the limit then stays unless
  // the position has reached kNoLimit.
  if (next == kNoLimit || (count == 0 && result != S_OK)) slot.limit = kExhausted;
  if (count == 0 || !event.object) return false;
  // Takes over the reference that came with the event, so it is released on every way out.
  MVN::COMPtr<ZEF::IEventObject> object = MVN::COMPtr<ZEF::IEventObject>::Adopt(event.object);
  // count is not 0 here, so an event of a foreign type counts as progress and StoredRecord goes on
  // to the next one.
  ULONG type = 0;
  // Only the module's own averaged cycles can be measured; their fields are read directly.
  if (FAILED(object->GetTypeId(&type)) || type != VSAverageEvent::TypeId()) return count != 0;
  // The cast rests on the type check above, and cycle lives inside object, which therefore has to
  // stay until the measuring is done.
  const Vasora::AveragedCycle& cycle = *static_cast<VSAverageEvent*>(object.get());
  // Once the limit is kExhausted it must not be lowered, because AppendEndMarker and Next take it
  // as the end.
  if (!cycle.events.empty() && slot.limit != kExhausted) slot.limit = cycle.events.back().rangeStart;
  EcgReader ecg(ecg_);
  // Uses the slot's parameters, not this enumerator's own, so that all records in the list match
  // the key they are stored under.
  CycleRecord record = Vasora::MeasureCycle(slot.params, TimeStep(), cycle, ecg_.Source() ? &ecg : nullptr);
  // An output that places no event of its own stays at the group's alignment point.
  record.eventSample = record.referenceSample;
  slot.records.push_back(record);
  return true;
}

// Adds at most one marker, and only after the source has ended. It is built from the last record,
// so an empty list gets none.
bool VSAnalysis::AppendEndMarker(AnalysisSlot& slot) {
  if (slot.limit != kExhausted || slot.records.empty() || slot.records.back().isEndMarker) return false;
  slot.records.push_back(Vasora::MakeEndMarker(slot.records.back()));
  return true;
}

// The pointer leads into the slot's vector and holds only until another record is appended;
// HandOut copies from it at once.
const CycleRecord* VSAnalysis::StoredRecord(AnalysisSlot& slot, std::int32_t index) {
  while (static_cast<size_t>(index) >= slot.records.size()) {
    size_t before = slot.records.size();
    if (MeasureNext(slot)) continue;
    if (slot.records.size() != before) continue;
    // The marker can only take the place right after the last record, so an index further out gets
    // null and adds nothing.
    if (static_cast<size_t>(index) == slot.records.size() && AppendEndMarker(slot)) continue;
    return nullptr;
  }
  return &slot.records[static_cast<size_t>(index)];
}

bool VSAnalysis::HandOut(std::int32_t index, CycleRecord& out) {
  AnalysisSlot* slot = Slot();
  if (!slot || index < 0) return false;
  const CycleRecord* stored = StoredRecord(*slot, index);
  if (!stored) return false;
  if (stored->isEndMarker) {
    // Without it, what follows the end marker is asked for: nothing, but the source's end is
    // learnt again (an enumerator set up over the cached records would wait for more).
    if (!params_.useEorNan) return HandOut(index + 1, out);
    // The end marker keeps its own place and its NaN value whatever the output.
    out = *stored;
    return true;
  }
  // Output selection works on the copy. The stored record stays as measured, so enumerators with
  // different output numbers can share it.
  out = *stored;
  Vasora::SelectOutput(params_, TimeStep(), out);
  // Runs after SelectOutput so that the cycle start has the last word on the event's place; a
  // record without used cycles is left where it is.
  if (params_.forceEventsAtAvgStart && out.usedCycleCount > 0) Vasora::MoveEventToCycleStart(out);
  return true;
}

std::optional<CycleRecord> VSAnalysis::GetRecord(std::int32_t index) {
  CycleRecord record;
  if (!HandOut(index, record)) return std::nullopt;
  return record;
}

std::int32_t VSAnalysis::FirstAtOrAfter(std::int32_t position) {
  AnalysisSlot* slot = Slot();
  std::int32_t known = slot ? static_cast<std::int32_t>(slot->records.size()) : 0;
  return Vasora::FindFirstAtOrAfter(position, known, [&](std::int32_t i) -> std::optional<std::int32_t> {
    std::optional<CycleRecord> record = GetRecord(i);
    if (!record) return std::nullopt;
    // The search compares the sample after output selection, which may differ from the group's
    // alignment point in the stored record.
    return record->eventSample;
  });
}

void VSAnalysis::UpdatePosition(LONG limit) {
  std::optional<CycleRecord> next = GetRecord(nextIndex_);
  AnalysisSlot* slot = Slot();
  // With no record waiting, the position is how far the slot is complete, or 0 without a slot.
  LONG at = next ? next->eventSample : (slot ? slot->limit : 0);
  position_ = std::min(at, limit);
}

HRESULT STDMETHODCALLTYPE VSAnalysis::Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count,
                                           LONG* position) {
  if (!count) return E_POINTER;
  *count = 0;
  return MVN::GuardedCall([&]() -> HRESULT {
    ULONG room = bufferBytes / kRecordBytes;
    auto* out = static_cast<BYTE*>(buffer);
    CycleRecord record;
    while (*count < room) {
      // A record at or beyond the limit is not passed, so the next call begins with it.
      if (!HandOut(nextIndex_, record) || record.eventSample >= limit) break;
      if (out) std::memcpy(out + *count * kRecordBytes, &record, kRecordBytes);
      ++*count;
      ++nextIndex_;
    }
    UpdatePosition(limit);
    if (position) *position = position_;
    AnalysisSlot* slot = Slot();
    // An ended source is not enough, since stored records may still wait behind nextIndex_.
    // S_FALSE is given only when neither is left and this call handed out nothing.
    bool ended = (!slot || slot->limit == kExhausted) && !GetRecord(nextIndex_);
    return *count == 0 && ended ? S_FALSE : S_OK;
  });
}

HRESULT STDMETHODCALLTYPE VSAnalysis::Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) {
  return MVN::GuardedCall([&]() -> HRESULT {
    position_ = position;
    nextIndex_ = FirstAtOrAfter(position);
    auto inRange = [&](std::int32_t i) {
      std::optional<CycleRecord> record = GetRecord(i);
      return record && rangeStart <= record->eventSample && record->eventSample < rangeEnd;
    };
    // Forward takes the record found, backward the one before it. When that lies outside
    // [rangeStart, rangeEnd), nextIndex_ stays where the search put it.
    if (!backward) {
      if (!inRange(nextIndex_)) return S_FALSE;
    } else {
      if (nextIndex_ == 0 || !inRange(nextIndex_ - 1)) return S_FALSE;
      --nextIndex_;
    }
    UpdatePosition(rangeEnd);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE VSAnalysis::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  *position = position_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSAnalysis::Skip(LONG count, LONG* skipped) {
  return MVN::GuardedCall([&] {
    std::int32_t before = nextIndex_;
    if (count != 0) {
      long long target = std::clamp<long long>(static_cast<long long>(nextIndex_) + count, 0, kNoLimit - 1);
      nextIndex_ = static_cast<std::int32_t>(target);
      // Asking for the target measures the cycles up to it. If they run out, the index settles
      // behind the last record: from 2 of 6, a count of 10 ends at 6 and reports 4.
      if (!GetRecord(nextIndex_)) {
        AnalysisSlot* slot = Slot();
        nextIndex_ = std::min(nextIndex_, slot ? static_cast<std::int32_t>(slot->records.size()) : 0);
      }
    }
    if (skipped) *skipped = nextIndex_ - before;
  });
}

HRESULT STDMETHODCALLTYPE VSAnalysis::GetRecordSize(ULONG* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = kRecordBytes;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSAnalysis::GetEventTypeId(ULONG* id) {
  if (!id) return E_POINTER;
  return MVN::GuardedCall([&] { *id = MsgIdClass<&Vasora::GUID_VSEventType, 4>::Id(); });
}

HRESULT STDMETHODCALLTYPE VSAnalysis::GetIndex(ULONG* index) {
  if (!index) return E_POINTER;
  *index = static_cast<ULONG>(nextIndex_);
  return S_OK;
}

}  // namespace VSEnums
