#include "analysis/functions/VSAverage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "analysis/functions/HostContext.h"
#include "analysis/functions/IndexedEvents.h"
#include "analysis/functions/ParameterText.h"
#include "analysis/functions/SampleReading.h"
#include "analysis/measure/SampleRounding.h"
#include "foundation/MissingValue.h"

namespace VSEnums {

namespace {

using Vasora::AlignmentEvent;
using Vasora::AverageGroup;
using Vasora::AverageLimits;
using Vasora::AverageRecordState;

constexpr std::int32_t kMaxCyclesPerGroup = 10000;
// Limits closer than this are the same.
constexpr double kLimitTolerance = 1e-10;
// A position of the average where no cycle has a sample.
const float kGap = MVN::MissingFloat();

bool NoLimit(double limit) { return limit < 0.0 || limit > DBL_MAX; }

bool SameLimit(double a, double b) { return (NoLimit(a) && NoLimit(b)) || std::fabs(a - b) < kLimitTolerance; }

bool SameLimits(const AverageLimits& a, const AverageLimits& b) {
  return SameLimit(a.minPeriod, b.minPeriod) && SameLimit(a.maxPeriod, b.maxPeriod) &&
         SameLimit(a.minHeight, b.minHeight) && SameLimit(a.maxHeight, b.maxHeight) &&
         a.cyclesPerGroup == b.cyclesPerGroup;
}

// A cycle's duration in samples: from its alignment point to the next one.
double Duration(const AlignmentEvent& cycle, const AlignmentEvent& next) {
  return (next.sample + double{next.fraction}) - (cycle.sample + double{cycle.fraction});
}

// Adds count values to sums from index offset on, those that fall within sums, and counts
// them; a gap (a value that is not finite) adds nothing.
void AddRun(std::vector<float>& sums, std::vector<std::int32_t>& counts, std::int64_t offset, const float* values,
            std::int32_t count) {
  std::int64_t length = static_cast<std::int64_t>(sums.size());
  std::int64_t first = std::max<std::int64_t>(0, -offset);
  std::int64_t end = std::min<std::int64_t>(count, length - offset);
  for (std::int64_t k = first; k < end; ++k) {
    if (!std::isfinite(values[k])) continue;
    sums[static_cast<size_t>(offset + k)] += values[k];
    ++counts[static_cast<size_t>(offset + k)];
  }
}

// The stretch of an average of length positions that count values placed at offset cover.
AverageStretch Covered(std::int64_t offset, std::int64_t count, std::int64_t length) {
  return {std::clamp<std::int64_t>(offset, 0, length), std::clamp<std::int64_t>(offset + count, 0, length)};
}

// No position lies in two of the stretches (sorted by their starts here).
bool Apart(std::vector<AverageStretch>& stretches) {
  std::sort(stretches.begin(), stretches.end(),
            [](const AverageStretch& a, const AverageStretch& b) { return a.first < b.first; });
  std::int64_t covered = 0;  // the end of the stretches before
  for (const AverageStretch& stretch : stretches) {
    if (stretch.first >= stretch.end) continue;
    if (stretch.first < covered) return false;
    covered = stretch.end;
  }
  return true;
}

// Four floats at a time: the compiler's vectors, scalar code where the target has none.
using Floats4 = float __attribute__((vector_size(16)));

// Places count values at offset into positions of the average no other value goes to, those
// that fall within it: each one's mean is its sum from zero (which makes -0 a +0), and a gap
// (a value that is not finite) stays a gap.
void PlaceRun(std::vector<float>& average, std::int64_t offset, const float* values, std::int32_t count) {
  std::int64_t length = static_cast<std::int64_t>(average.size());
  std::int64_t first = std::max<std::int64_t>(0, -offset);
  std::int64_t end = std::min<std::int64_t>(count, length - offset);
  float* placed = average.data() + offset;
  // x - x is 0 exactly where x is finite, NaN where it is an infinity or NaN.
  const Floats4 zeros = {0.0f, 0.0f, 0.0f, 0.0f};
  const Floats4 gaps = {kGap, kGap, kGap, kGap};
  std::int64_t k = first;
  for (; k + 4 <= end; k += 4) {
    Floats4 x;
    std::memcpy(&x, values + k, sizeof x);
    const Floats4 four = x - x == zeros ? zeros + x : gaps;
    std::memcpy(placed + k, &four, sizeof four);
  }
  for (; k < end; ++k) placed[k] = std::isfinite(values[k]) ? 0.0f + values[k] : kGap;
}

// Positions offset ... offset + count - 1 of the average, those that fall within it, gaps.
void PlaceGaps(std::vector<float>& average, std::int64_t offset, std::int64_t count) {
  const AverageStretch stretch = Covered(offset, count, static_cast<std::int64_t>(average.size()));
  std::fill(average.begin() + stretch.first, average.begin() + std::max(stretch.first, stretch.end), kGap);
}

// Gaps at the positions of an average of length positions that none of the stretches (sorted,
// apart) covers.
void PlaceGapsBetween(std::vector<float>& average, const std::vector<AverageStretch>& stretches) {
  std::int64_t covered = 0;  // the end of the stretches before
  for (const AverageStretch& stretch : stretches) {
    if (stretch.first >= stretch.end) continue;
    PlaceGaps(average, covered, stretch.first - covered);
    covered = stretch.end;
  }
  PlaceGaps(average, covered, static_cast<std::int64_t>(average.size()) - covered);
}

}  // namespace

VSAverage::VSAverage(ZEF::IZEFClassObject* classObject, IUnknown* context) : FormulaFunction(classObject, context) {}

void VSAverage::LoadParameters(MVN::IMVNString* text) {
  std::vector<double> numbers = Vasora::ReadParameterNumbers(text, 6);
  limits_ = AverageLimits();
  if (numbers.size() > 1)
    limits_.cyclesPerGroup = std::clamp(Vasora::RoundUp(numbers[1]), std::int32_t{1}, kMaxCyclesPerGroup);
  if (numbers.size() > 2) limits_.minHeight = numbers[2];
  if (numbers.size() > 3) limits_.maxHeight = numbers[3];
  if (numbers.size() > 4) limits_.minPeriod = numbers[4];
  if (numbers.size() > 5) limits_.maxPeriod = numbers[5];
}

MVN::String VSAverage::ParameterText() const {
  Vasora::ParameterWriter out;
  out << limits_.cyclesPerGroup << limits_.minHeight << limits_.maxHeight << limits_.minPeriod << limits_.maxPeriod;
  return out.Str();
}

HRESULT STDMETHODCALLTYPE VSAverage::Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                           double timeStep, ULONG) {
  return MVN::GuardedCall([&] {
    KeepSetup(count, units, timeStep);
    alignments_ = MVN::COMPtr<ZEF::IEnumEventEx>::Query(SourceAt(count, sources, 1));
    ULONG size = 0;
    if (alignments_ && (FAILED(alignments_->GetRecordSize(&size)) || size != sizeof(AlignmentEvent)))
      alignments_.Release();  // not alignment events
    samples_.Attach(SourceAt(count, sources, 0));
    replaying_ = recording_ = false;
    // Without a sample interval no period can be measured: nothing is produced.
    record_ = Vasora::IsRecordOf(Context(), record) && timeStep > 0.0 && std::isfinite(timeStep) ? record : -1;
    if (AverageRecordState* state = State()) {
      if (!SameLimits(state->limits, limits_)) {
        state->Reset();
        Coordinator()->Invalidate(VSCoordinator::kAnalyses, record_, record_);
        state->limits = limits_;
      }
      state->minPeriodSamples = limits_.minPeriod / timeStep;
      state->maxPeriodSamples = limits_.maxPeriod / timeStep;
    }
    nextGroup_ = 0;
    nextPosition_ = 0;
  });
}

HRESULT STDMETHODCALLTYPE VSAverage::Start(LONG position) {
  return MVN::GuardedCall([&] {
    if (alignments_) {
      if (auto calculation = MVN::COMPtr<ZEF::ICalcEnum>::Query(alignments_.get())) {
        calculation->Start(position);
      } else {
        LONG at = 0;
        alignments_->GetPosition(&at);
        if (at != position) alignments_->Seek(0, position, 0, position == kNoLimit ? position : position + 1);
      }
    }
    if (samples_.Source()) samples_.Seek(position);
    absolute_ = position;
    replaying_ = recording_ = false;
    nextPosition_ = position;
    nextGroup_ = GroupAtOrAfter(position);
  });
}

HRESULT STDMETHODCALLTYPE VSAverage::Stop() {
  alignments_.Release();
  samples_.Attach(nullptr);
  samples_ = CalcEnums::SampleCursor();
  return S_OK;
}

AverageRecordState* VSAverage::State() const {
  if (!Coordinator() || record_ < 0 || !alignments_) return nullptr;
  return Coordinator()->Average(record_);
}

bool VSAverage::MoveAlignTo(std::int32_t index) {
  ULONG at = 0;
  if (FAILED(alignments_->GetIndex(&at))) return false;
  if (static_cast<LONG>(at) != index) {
    LONG skipped = 0;
    alignments_->Skip(index - static_cast<LONG>(at), &skipped);
    if (FAILED(alignments_->GetIndex(&at))) return false;
  }
  return static_cast<LONG>(at) == index;
}

bool VSAverage::ReadAligns(AlignmentEvent* events, std::int32_t wanted, bool& exhausted) {
  for (std::int32_t got = 0; got < wanted;) {
    ULONG count = 0;
    LONG position = 0;
    HRESULT result = alignments_->Next(static_cast<ULONG>(wanted - got) * sizeof(AlignmentEvent), kNoLimit,
                                       events + got, &count, &position);
    if (count == 0) {
      // S_FALSE (or a failure) without an event: nothing more will come; S_OK: not yet.
      exhausted = result != S_OK;
      return false;
    }
    got += static_cast<std::int32_t>(std::min<ULONG>(count, static_cast<ULONG>(wanted - got)));
  }
  return true;
}

bool VSAverage::FormGroup(AverageRecordState& state, std::int32_t i) {
  if (i < 0) return false;
  std::int32_t n = state.limits.cyclesPerGroup;
  while (static_cast<std::int32_t>(state.groups.size()) <= i) {
    if (state.knownUpTo == AverageRecordState::kExhausted) return false;
    std::int32_t first = state.groups.empty() ? 0 : state.groups.back().end;
    bool exhausted = false;
    read_.resize(static_cast<size_t>(n) + 2);
    if (!MoveAlignTo(first) || !ReadAligns(read_.data(), n + 2, exhausted)) {
      if (exhausted) state.knownUpTo = AverageRecordState::kExhausted;
      return false;
    }
    state.groups.push_back({first, first + n, read_.front().rangeStart});
    state.knownUpTo = read_.back().rangeStart;
  }
  return true;
}

bool VSAverage::CycleCounts(const AlignmentEvent& cycle, const AlignmentEvent& next,
                            const AverageRecordState& state) const {
  const AverageLimits& limits = state.limits;
  float height = static_cast<float>(cycle.height);
  if (!(height > limits.minHeight)) return false;
  if (limits.maxHeight >= 0.0 && !(height < limits.maxHeight)) return false;
  double duration = Duration(cycle, next);
  if (!(duration > state.minPeriodSamples)) return false;
  if (state.maxPeriodSamples >= 0.0 && !(duration < state.maxPeriodSamples)) return false;
  // An alignment point outside its own cycle cannot be aligned on.
  return cycle.rangeStart <= cycle.sample && cycle.sample < cycle.rangeEnd;
}

bool VSAverage::ComputeAverage(AverageRecordState& state, std::int32_t i) {
  const AverageGroup group = state.groups[static_cast<size_t>(i)];
  if (state.current && state.current->firstCycle == group.first + 1 && state.current->groupIndex == i) return true;
  state.NewAverage(0);
  VSAverageEvent& average = *state.current.get();
  std::int32_t n = state.limits.cyclesPerGroup;
  bool exhausted = false;
  if (!MoveAlignTo(group.first)) return false;
  average.events.resize(static_cast<size_t>(n) + 2);
  if (!ReadAligns(average.events.data(), n + 2, exhausted)) {
    average.events.clear();
    return false;
  }
  const std::vector<AlignmentEvent>& events = average.events;
  average.used.assign(static_cast<size_t>(n) + 2, false);
  std::int32_t used = 0;
  float durations = 0.0f;
  for (std::int32_t j = 1; j <= n; ++j) {
    if (!CycleCounts(events[j], events[j + 1], state)) continue;
    average.used[j] = true;
    ++used;
    durations += static_cast<float>(Duration(events[j], events[j + 1]));
  }
  average.meanPeriod = used ? static_cast<float>(durations * TimeStep() / used) : 0.0f;
  average.events.pop_back();
  average.used.pop_back();
  average.firstCycle = group.first + 1;
  average.groupIndex = i;
  state.currentPosition = group.position;
  if (used == 0) {
    average.referenceIndex = 0;
    return true;
  }

  std::int32_t before = kNoLimit, after = kNoLimit;
  for (std::int32_t j = 1; j <= n; ++j) {
    if (!average.used[j]) continue;
    before = std::min(before, events[j].sample - events[j - 1].rangeStart);
    after = std::min(after, events[j].rangeEnd - events[j].sample);
  }
  before = std::max(before, 0);
  after = std::max(after, 0);
  std::int32_t length = before + after;
  average.referenceIndex = before;
  auto ownOffsetOf = [&](std::int32_t j) { return std::int64_t{before} - events[j].sample + events[j].rangeStart; };
  auto nextOffsetOf = [&](std::int32_t j) {
    return std::int64_t{before} - events[j + 1].sample + events[j].rangeStart;
  };
  // Where the counted cycles' ranges go. Where no two of them meet, each position's mean is
  // its one sample: placed at once, without the sums and counts.
  stretches_.clear();
  for (std::int32_t j = 0; j <= n; ++j) {
    const std::int64_t rangeLength = std::int64_t{events[j].rangeEnd} - events[j].rangeStart;
    if (average.used[j]) stretches_.push_back(Covered(ownOffsetOf(j), rangeLength, length));
    if (j < n && average.used[j + 1]) stretches_.push_back(Covered(nextOffsetOf(j), rangeLength, length));
  }
  const bool apart = Apart(stretches_);
  std::vector<float>& sums = average.samples;
  if (apart) {
    // The stretches get their samples placed, the rest gaps: the same as an average of gaps
    // to place the samples into, without a pass of gaps over them first.
    sums.clear();
    sums.resize(static_cast<size_t>(length));
    PlaceGapsBetween(sums, stretches_);
  } else {
    // Both start at zero: emptied and grown, they are value-initialised in one fill each.
    sums.clear();
    sums.resize(static_cast<size_t>(length));
    // How many cycles have a sample at each position.
    contributions_.clear();
    contributions_.resize(static_cast<size_t>(length));
  }
  auto add = [&](std::int64_t offset, const float* values, std::int32_t count) {
    if (apart)
      PlaceRun(sums, offset, values, count);
    else
      AddRun(sums, contributions_, offset, values, count);
  };

  for (std::int32_t j = 0; j <= n; ++j) {
    const AlignmentEvent& record = events[j];
    bool own = average.used[j];
    bool nextUsed = j < n && average.used[j + 1];
    std::int64_t ownOffset = ownOffsetOf(j);
    std::int64_t nextOffset = nextUsed ? nextOffsetOf(j) : 0;
    if (j == n) {
      // The last range is the next group's first: keep its samples.
      state.cache.clear();
      state.cacheStart = record.rangeStart;
      state.cacheEnd = record.rangeEnd;
      state.cacheValid = true;
      recording_ = false;
    }
    if (!own && !nextUsed && j != n) continue;
    MoveSamplesTo(state, record.rangeStart);
    if (j == n) recording_ = !replaying_;
    // A sum that takes two samples of one range, one as its own cycle's and one as the next
    // cycle's, takes the earlier first: the own cycle's when its alignment point comes first.
    // Adding each run in that order keeps the order of the samples.
    bool ownFirst = !nextUsed || events[j + 1].sample >= record.sample;
    for (std::int32_t s = record.rangeStart; s < record.rangeEnd;) {
      const float* values = nullptr;
      std::int32_t count = 0;
      if (!ReadRun(state, record.rangeEnd - s, values, count)) {
        // The data end within the range: what it would have placed stays a gap.
        if (apart && own) PlaceGaps(sums, ownOffset, record.rangeEnd - s);
        if (apart && nextUsed) PlaceGaps(sums, nextOffset, record.rangeEnd - s);
        break;
      }
      if (own && ownFirst) add(ownOffset, values, count);
      if (nextUsed) add(nextOffset, values, count);
      if (own && !ownFirst) add(ownOffset, values, count);
      ownOffset += count;
      nextOffset += count;
      StepSamples(state, count);
      s += count;
    }
    recording_ = false;
  }
  if (apart) return true;
  // The mean of the cycles that have a sample at a position; a gap where none has. A gap is
  // never a pressure.
  for (size_t k = 0; k < sums.size(); ++k) {
    const std::int32_t count = contributions_[k];
    if (count > 1) sums[k] /= static_cast<float>(count);
    if (count == 0 || !std::isfinite(sums[k])) sums[k] = kGap;
  }
  return true;
}

void VSAverage::MoveSamplesTo(AverageRecordState& state, std::int32_t target) {
  replaying_ = false;
  if (state.cacheValid && samples_.Position() == state.cacheEnd && target >= state.cacheStart &&
      target < state.cacheEnd && static_cast<size_t>(state.cacheEnd - state.cacheStart) == state.cache.size()) {
    replaying_ = true;
    absolute_ = target;
    return;
  }
  Vasora::MoveToSample(samples_, target);
  absolute_ = samples_.Position();
}

bool VSAverage::ReadRun(AverageRecordState& state, std::int32_t wanted, const float*& values, std::int32_t& count) {
  if (replaying_) {
    values = state.cache.data() + (absolute_ - state.cacheStart);
    count = std::min(wanted, state.cacheEnd - absolute_);
    return true;
  }
  if (!samples_.HasSample() && !samples_.Refill()) return false;
  values = samples_.CurrentRun();
  count = std::min(wanted, static_cast<std::int32_t>(samples_.Ahead()));
  if (recording_) {
    // The run's samples within the cache's range, at their place in it.
    std::int32_t index = absolute_ - state.cacheStart;
    std::int32_t kept = std::min(count, state.cacheEnd - absolute_);
    if (index >= 0 && kept > 0) {
      size_t end = static_cast<size_t>(index) + static_cast<size_t>(kept);
      if (end > state.cache.size()) state.cache.resize(end);
      std::copy(values, values + kept, state.cache.begin() + index);
    }
  }
  return true;
}

void VSAverage::StepSamples(AverageRecordState& state, std::int32_t count) {
  absolute_ += count;
  if (replaying_) {
    if (absolute_ >= state.cacheEnd) replaying_ = false;  // the source stands exactly there
    return;
  }
  samples_.Advance(count);
  if (recording_ && absolute_ >= state.cacheEnd) recording_ = false;
}

std::int32_t VSAverage::GroupAtOrAfter(std::int32_t position) {
  AverageRecordState* state = State();
  if (!state) return 0;
  return Vasora::FindFirstAtOrAfter(position, static_cast<std::int32_t>(state->groups.size()),
                                    [&](std::int32_t i) -> std::optional<std::int32_t> {
                                      if (!FormGroup(*state, i)) return std::nullopt;
                                      return state->groups[static_cast<size_t>(i)].position;
                                    });
}

void VSAverage::UpdateNextPosition(LONG limit) {
  AverageRecordState* state = State();
  LONG next = 0;
  if (state) next = FormGroup(*state, nextGroup_) ? state->groups[static_cast<size_t>(nextGroup_)].position : state->knownUpTo;
  nextPosition_ = std::min(next, limit);
}

HRESULT STDMETHODCALLTYPE VSAverage::Next(ULONG maxCount, LONG endPosition, ZEF::EventObjectRecord* records,
                                          ULONG* count, LONG* nextPosition) {
  if (!count) return E_POINTER;
  *count = 0;
  if (maxCount && !records) return E_POINTER;
  return MVN::GuardedCall([&]() -> HRESULT {
    AverageRecordState* state = State();
    while (state && *count < maxCount) {
      if (!FormGroup(*state, nextGroup_) || !ComputeAverage(*state, nextGroup_)) break;
      if (state->currentPosition >= endPosition) break;
      ZEF::EventObjectRecord& out = records[*count];
      out.sample = state->currentPosition;
      out.fraction = 0.0f;
      out.object = MVN::COMPtr<VSAverageEvent>(state->current).Detach();
      ++*count;
      ++nextGroup_;
    }
    UpdateNextPosition(endPosition);
    if (nextPosition) *nextPosition = nextPosition_;
    bool ended = !state || (state->knownUpTo == AverageRecordState::kExhausted &&
                            nextGroup_ >= static_cast<std::int32_t>(state->groups.size()));
    return *count == 0 && ended ? S_FALSE : S_OK;
  });
}

HRESULT STDMETHODCALLTYPE VSAverage::Seek(LONG direction, LONG position, LONG rangeStart, LONG rangeEnd) {
  return MVN::GuardedCall([&]() -> HRESULT {
    AverageRecordState* state = State();
    nextPosition_ = position;
    nextGroup_ = GroupAtOrAfter(position);
    if (!state) return S_FALSE;
    auto inRange = [&](std::int32_t i) {
      if (!FormGroup(*state, i)) return false;
      std::int32_t at = state->groups[static_cast<size_t>(i)].position;
      return rangeStart <= at && at < rangeEnd;
    };
    if (direction == 0) {
      if (!inRange(nextGroup_)) return S_FALSE;
    } else {
      if (nextGroup_ == 0 || !inRange(nextGroup_ - 1)) return S_FALSE;
      --nextGroup_;
    }
    UpdateNextPosition(rangeEnd);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE VSAverage::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  *position = nextPosition_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSAverage::Skip(LONG count, LONG* skipped) {
  return MVN::GuardedCall([&] {
    std::int32_t before = nextGroup_;
    AverageRecordState* state = State();
    long long target = std::clamp<long long>(static_cast<long long>(nextGroup_) + count, 0, kNoLimit - 1);
    nextGroup_ = static_cast<std::int32_t>(target);
    if (!state || !FormGroup(*state, nextGroup_))
      nextGroup_ = std::min(nextGroup_, state ? static_cast<std::int32_t>(state->groups.size()) : 0);
    if (skipped) *skipped = nextGroup_ - before;
  });
}

HRESULT STDMETHODCALLTYPE VSAverage::GetIndex(ULONG* index) {
  if (!index) return E_POINTER;
  *index = static_cast<ULONG>(nextGroup_);
  return S_OK;
}

}  // namespace VSEnums
