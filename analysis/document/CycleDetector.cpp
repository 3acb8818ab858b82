/*
 * Turns the alignment events of a host calculation into cycles, cycle groups and plot ranges. A
 * cycle needs two events, its own and the next one, so the latest event is held in previous_ until
 * its successor arrives or Finish closes the record. The per-cycle vectors (start time, height,
 * duration, colour) grow in step and share one index that runs on across records, while
 * cycleCount_ starts again at each record. A record runs through Start, or BeginRecord and Begin,
 * then ProcessBlock as data arrives, then Finish. Reset empties the store for a new analysis.
 */
#include "analysis/document/CycleDetector.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <locale>
#include <sstream>

#include "analysis/document/Doc.h"
#include "analysis/functions/FormulaText.h"
#include "analysis/document/HostQueries.h"
#include "analysis/document/NumberText.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/HostUnits.h"
#include "hostbinding/framework/ModuleGuids.h"

namespace Vasora {
namespace {

// Comment colours of cycles inside and outside the classifier box, and of unused ones.
constexpr COLORREF kCommentInsideBox = 0xFF00;
constexpr COLORREF kCommentOutsideBox = 0xFF;
constexpr COLORREF kCommentUnused = 0x808080;
// Flags of the host's time texts: the cycle's time, and the date form put first when the host
// prefers it.
constexpr ULONG kTimeTextFlags = 0x200000;
constexpr ULONG kDateTimeTextFlags = 0xE00000;
constexpr ULONG kPreferDateTimeText = 0x800C0044;

}  // namespace

// Reset gives the height, duration and pressure ranges their first values; the class declares them
// without initializers.
CycleDetector::CycleDetector(Doc& doc) : doc_(doc) { Reset(); }

CycleDetector::~CycleDetector() = default;

ULONG CycleDetector::CycleCommentTag() { return MsgIdClass<&CVPDocGUID, 1>::Id(); }

void CycleDetector::Load(const wchar_t* text) {
  std::wistringstream in(text ? text : L"");
  // A stream takes the global locale when it is built; the classic one makes the dot the decimal
  // point on every system. Text that ends early leaves the remaining fields as they were.
  in.imbue(std::locale::classic());
  in >> channel_ >> minPeakHeight_ >> minPeriod_;
}

// The lower bound of 1 keeps the modulo and the division in AddCycle from dividing by zero.
std::int32_t CycleDetector::CyclesToAverage() const { return std::max<std::int32_t>(1, doc_.Settings().cyclesToAverage); }

void CycleDetector::StopCalculation() {
  events_.Release();
  calculation_.Release();
}

void CycleDetector::Start(std::int32_t record, IUnknown* source, double interval) {
  StopCalculation();
  // This returns before BeginRecord, so the counters and the held event of the earlier record stay
  // untouched.
  if (!source) return;
  // The record state is set before any step that can fail. After a failure the detector stands on
  // the new record without a calculation, and ProcessBlock returns false.
  BeginRecord(record, interval);

  ZEF::IZEFFrameWork* framework = GetZEFFrameWork();
  if (!framework) return;
  MVN::COMPtr<ZEF::IHostCalculationClass> calculationClass;
  framework->GetService(MsgIdClass<&ZEF::GUID_HostFormulaClass, ZEF::kHostFormulaCalculation>::Id(),
                        IID_IHostCalculationClass, calculationClass.OutVoid());
  if (!calculationClass) return;
  MVN::COMPtr<ZEF::ICalcEnum> calculation;
  calculationClass->CreateCalculation(doc_.DataObject(), calculation.Out());
  if (!calculation) return;
  MVN::String formula = BuildAlignFormula(doc_.Settings());
  ULONG kind = 0;
  calculation->Load(formula.Interface(), &kind);
  MVN::COMPtr<ZEF::IUnitName> unit;
  LookupUnitName(MVN::UnitDescription{L"?"}, unit.Out());
  IUnknown* sources[] = {source};
  ZEF::IUnitName* units[] = {unit.get()};
  if (FAILED(calculation->Setup(record, 1, sources, units, interval, 0))) return;
  if (FAILED(calculation->Start(0))) return;
  Begin(calculation.get());
}

// Only the per-record state starts over. Cycles and groups of earlier records stay, so the vectors
// hold the records one after another.
void CycleDetector::BeginRecord(std::int32_t record, double interval) {
  interval_ = interval;
  havePrevious_ = false;
  record_ = record;
  cycleCount_ = 0;
  groupStartPending_ = false;
}

// Sizes the event buffer by the record size the enumerator reports. The two members are set
// together at the end, so an early return leaves both as they were.
void CycleDetector::Begin(ZEF::ICalcEnum* calculation) {
  MVN::COMPtr<ZEF::IEnumEventEx> events = MVN::COMPtr<ZEF::IEnumEventEx>::Query(calculation);
  if (!events) return;
  ULONG size = 0;
  events->GetRecordSize(&size);
  if (size == 0) return;
  eventBuffer_.assign(size, 0);
  calculation_ = MVN::COMPtr<ZEF::ICalcEnum>(calculation);
  events_ = events;
}

// Stores the cycle that previous_ opened; next supplies its end. The caller replaces previous_
// only afterwards.
void CycleDetector::AddCycle(const AlignmentEvent& next) {
  const AnalysisSettings& settings = doc_.Settings();
  const ClassifierSettings& box = settings.classifier;
  // The fractions place the events between samples: from 1000 + 0.25 to 1500 + 0.75 at an interval
  // of 0.001 s gives 500.5 samples, or 0.5005 s.
  double duration = ((next.sample + double(next.fraction)) - (previous_.sample + double(previous_.fraction))) * interval_;
  double height = previous_.height;
  ZEF::HostTime start = {0, 0};
  if (ZEF::IHostChannelData* data = doc_.ChannelData()) data->GetStartTime(previous_.rangeStart, record_, &start);
  startTimes_.push_back(start);
  heights_.push_back(static_cast<float>(height));
  durations_.push_back(static_cast<float>(duration));
  // The call before this one asked for a new group, so the present cycle is its first and supplies
  // the start sample.
  if (groupStartPending_) {
    groupStartSample_ = previous_.rangeStart;
    groupStartPending_ = false;
  }
  std::uint32_t colour;
  // The record's first cycle is unused, and the cycle after it opens group 0.
  if (cycleCount_ == 0) {
    colour = kCycleUnused;
    groupStartPending_ = true;
  } else if (box.classifyAllGood) {
    colour = kCycleInsideBox;
  } else {
    // The comparisons are strict: a cycle exactly on a limit counts as outside.
    bool inside = height > box.boxMinHeight && height < box.boxMaxHeight && duration > box.boxMinDuration &&
                  duration < box.boxMaxDuration;
    colour = inside ? kCycleInsideBox : kCycleOutsideBox;
  }
  colours_.push_back(colour);
  // The unused first cycle enters these ranges too; the closing cycle that Finish adds does not.
  maxHeight_ = std::max(maxHeight_, height);
  minHeight_ = std::min(minHeight_, height);
  maxDuration_ = std::max(maxDuration_, duration);
  minDuration_ = std::min(minDuration_, duration);
  hasCycles_ = true;
  minOffset_ = std::min(minOffset_, (previous_.rangeStart - double(next.sample)) * interval_);
  maxOffset_ = std::max(maxOffset_, (next.rangeEnd - double(next.sample)) * interval_);
  maxPressure_ = std::max(maxPressure_, double(previous_.peakValue));
  // The lowest pressure is the peak less the height: a peak of 120 with a height of 80 gives 40.
  minPressure_ = std::min(minPressure_, double(previous_.peakValue) - previous_.height);
  extentsValid_ = true;
  std::int32_t n = CyclesToAverage();
  // With N = 3 in the first record, the group completes at cycleCount_ 3. Four cycles are stored
  // by then, so firstCycle is 4 - 3 = 1 and recordGroup is 3 / 3 - 1 = 0. At cycleCount_ 6 they
  // are 4 and 1. Cycles left over at the end of a record form no group.
  if (cycleCount_ > 0 && cycleCount_ % n == 0) {
    CycleGroup group;
    group.groupRecord = record_;
    group.lastCycle = cycleCount_ - 1;
    group.startSample = groupStartSample_;
    group.firstCycle = static_cast<std::int32_t>(startTimes_.size()) - n;
    group.recordGroup = cycleCount_ / n - 1;
    groups_.push_back(group);
    groupStartPending_ = true;
    if (record_ >= 0) {
      // Records skipped on the way get a count of 0, so the vector can be indexed by record
      // number.
      if (groupsPerRecord_.size() <= static_cast<std::size_t>(record_)) groupsPerRecord_.resize(record_ + 1, 0);
      ++groupsPerRecord_[record_];
    }
  }
  ++cycleCount_;
}

bool CycleDetector::ProcessBlock(std::int32_t position) {
  // Remembers where this call's cycles begin, so that only they get comments below.
  std::size_t commentStart = startTimes_.size();
  if (!calculation_ || !events_) return false;
  HRESULT answer = S_FALSE;
  for (;;) {
    ULONG count = 0;
    // Preset to position, so a Next that leaves it alone ends the loop after that event.
    LONG reached = position;
    answer = events_->Next(static_cast<ULONG>(eventBuffer_.size()), position, eventBuffer_.data(), &count, &reached);
    if (FAILED(answer) || count == 0) break;
    AlignmentEvent next{};
    // The host's record may be shorter or longer than the struct: missing fields stay zero, extra
    // bytes are ignored.
    std::memcpy(&next, eventBuffer_.data(), std::min(sizeof next, eventBuffer_.size()));
    // The first event of a record completes nothing; it only becomes previous_.
    if (havePrevious_) AddCycle(next);
    previous_ = next;
    havePrevious_ = true;
    if (reached == position) break;
  }
  if (doc_.Settings().showCycleMarkers) MakeCycleComments(commentStart);
  return answer == S_OK;
}

// The held event has no successor, so its duration comes from its own window, rangeEnd less
// rangeStart. The cycle joins no group and leaves hasCycles_ alone: a record with a single event
// adds to CycleCount but does not turn HasCycles on. Clearing havePrevious_ keeps a second call
// from adding it again.
void CycleDetector::Finish() {
  if (havePrevious_) {
    std::size_t first = startTimes_.size();
    ZEF::HostTime start = {0, 0};
    if (ZEF::IHostChannelData* data = doc_.ChannelData()) data->GetStartTime(previous_.rangeStart, record_, &start);
    startTimes_.push_back(start);
    heights_.push_back(static_cast<float>(previous_.height));
    durations_.push_back(static_cast<float>((previous_.rangeEnd - double(previous_.rangeStart)) * interval_));
    colours_.push_back(kCycleUnused);
    havePrevious_ = false;
    if (doc_.Settings().showCycleMarkers) MakeCycleComments(first);
  }
  if (calculation_ && events_) calculation_->Stop();
  StopCalculation();
}

// Leaves a running calculation and the values read by Load in place.
void CycleDetector::Reset() {
  durations_.clear();
  heights_.clear();
  colours_.clear();
  startTimes_.clear();
  groups_.clear();
  groupsPerRecord_.clear();
  interval_ = 0;
  record_ = CycleGroup::kNoRecord;
  cycleCount_ = 0;
  // The extremes are inverted so that the first cycle replaces them; they mean nothing while
  // HasCycles is false.
  maxHeight_ = -DBL_MAX;
  maxDuration_ = -DBL_MAX;
  minHeight_ = DBL_MAX;
  minDuration_ = DBL_MAX;
  // Starting at 0 rather than at an extreme keeps offset 0 inside the x range of WaveformExtents.
  minOffset_ = 0;
  maxOffset_ = 0;
  minPressure_ = DBL_MAX;
  maxPressure_ = -DBL_MAX;
  hasCycles_ = false;
  extentsValid_ = false;
  havePrevious_ = false;
}

// On false the four outputs are left unwritten.
bool CycleDetector::WaveformExtents(double& xLow, double& xHigh, double& yLow, double& yHigh) const {
  if (!extentsValid_) return false;
  xLow = minOffset_;
  xHigh = maxOffset_;
  yLow = minPressure_;
  yHigh = maxPressure_;
  return true;
}

CycleGroup CycleDetector::GetGroup(std::size_t index) const { return index < groups_.size() ? groups_[index] : CycleGroup(); }

// Takes the first group that ends after the cycle, which relies on groups_ being in ascending
// order. With N = 3 and groups starting at 1 and 4, cycle 5 fails 1 + 3 > 5 and passes 4 + 3 > 5,
// giving group 1. An unused cycle before a group therefore gets that group.
std::size_t CycleDetector::GroupOfCycle(std::size_t cycle) const {
  std::size_t n = static_cast<std::size_t>(CyclesToAverage());
  for (std::size_t g = 0; g < groups_.size(); ++g)
    if (static_cast<std::size_t>(groups_[g].firstCycle) + n > cycle) return g;
  return 0;
}

ZEF::HostTime CycleDetector::GetCycleTime(std::size_t cycle) const {
  return cycle < startTimes_.size() ? startTimes_[cycle] : ZEF::HostTime{0, 0};
}

MVN::String CycleDetector::FormatCycleTime(std::size_t cycle) const {
  ZEF::IHostDataObject* data = doc_.DataObject();
  if (!data) return MVN::String();
  ZEF::HostTime time = GetCycleTime(cycle);
  ULONG format = 0;
  if (ZEF::IHostDocument* host = doc_.HostDocument()) host->GetTimeFormat(&format);
  auto format_time = [&](ULONG flags) {
    BSTR text = nullptr;
    data->FormatTime(flags, format, &time, &text);
    MVN::String result(text ? text : L"");
    SysFreeString(text);
    return result;
  };
  MVN::String text = format_time(kTimeTextFlags);
  // Stays 0 without a preferences object, which leaves the time alone as the text.
  LONG preferDate = 0;
  if (ZEF::IHostDisplayPreferences* preferences = doc_.DisplayPreferences())
    preferences->GetInteger(kPreferDateTimeText, &preferDate);
  if (!preferDate) return text;
  return format_time(kDateTimeTextFlags).Append(L" ").Append(text);
}

void CycleDetector::MakeCycleComments(std::size_t first) {
  MVN::COMPtr<ZEF::IHostComments> comments = MVN::COMPtr<ZEF::IHostComments>::Query(doc_.DataObject());
  if (!comments) return;
  // Ends the batch on every way out, also when building a text throws. It is declared after
  // comments, so it is destroyed while that reference is still held.
  struct Batch {
    ZEF::IHostComments* comments;
    ~Batch() { comments->EndBatch(); }
  };
  comments->BeginBatch(0);
  Batch batch{comments.get()};
  MVN::String unit;
  GetChannelUnitsAnyRecord(doc_.ChannelData(), doc_.Settings().channel, unit);
  ULONG tag = CycleCommentTag();
  // One text for every comment, written again for each: the host copies what it keeps.
  MVN::String line;
  NumberText number;
  for (std::size_t i = first; i < startTimes_.size(); ++i) {
    line.Clear();
    // The number shown is the index plus one and runs on across records.
    line.Append(L"VS: Cycle ").Append(number.Of(i + 1)).Append(L"; Cycle Height = ").Append(number.Of(heights_[i]));
    line.Append(L" ").Append(unit.c_str()).Append(L"; Cycle Duration = ").Append(number.Of(durations_[i])).Append(L" s");
    COLORREF colour = kCommentInsideBox;
    if (colours_[i] == kCycleUnused) {
      line.Append(L"; Unused");
      colour = kCommentUnused;
    } else if (colours_[i] == kCycleOutsideBox) {
      colour = kCommentOutsideBox;
    }
    ZEF::SamplePosition position = {ZEF::kNoPosition, ZEF::kNoPosition};
    if (ZEF::IHostDataObject* data = doc_.DataObject()) data->TimeToPosition(&startTimes_[i], &position);
    comments->AddComment(0, channel_, position.sample, position.record, tag, 0, colour, line.Interface());
  }
}

}  // namespace Vasora
