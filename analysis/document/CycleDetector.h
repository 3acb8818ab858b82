#pragma once
// The document's store of detected cycles. For one record at a time it has the host's
// calculation engine evaluate the alignment formula over the record, pulls the alignment
// events, turns each pair of consecutive events into a cycle (start time, height, duration,
// class colour), keeps running ranges for the plots, forms the groups of cycles the views
// step through and average, and writes a comment at each cycle when cycle markers are on.
//
// Per record the first cycle is unused and belongs to no group; the next N cycles (N = cycles
// to average) form the record's group 0, the N after them group 1, and so on.
#include <cstdint>
#include <vector>

#include "analysis/measure/AlignmentEvent.h"
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace Vasora {

class Doc;

// A completed group of cycles.
struct CycleGroup {
  static constexpr std::int32_t kNoRecord = 0x7FFFFFFF;
  std::int32_t groupRecord = kNoRecord;  // record in which the group was completed
  std::int32_t lastCycle = 0;            // cycle count of the record - 1 at completion
  std::int32_t startSample = 0;          // first sample of the window of the group's first cycle
  std::int32_t firstCycle = 0;           // index of its first cycle in the per-cycle vectors
  // The group's index within its record: the index of its record in the enumerators of the
  // average and analysis functions, which hand out one record per group.
  std::int32_t recordGroup = 0;
};

// Class colours of the cycles.
constexpr std::uint32_t kCycleInsideBox = 0xBF00;
constexpr std::uint32_t kCycleOutsideBox = 0xD5;
constexpr std::uint32_t kCycleUnused = 0x808080;

class CycleDetector {
 public:
  explicit CycleDetector(Doc& doc);
  virtual ~CycleDetector();
  CycleDetector(const CycleDetector&) = delete;
  CycleDetector& operator=(const CycleDetector&) = delete;

  // Channel, minimum height and minimum period, separated by white space, classic locale.
  void Load(const wchar_t* text);
  // Begins a record: a calculation of the alignment formula over source. A null source
  // only drops the calculation.
  void Start(std::int32_t record, IUnknown* source, double interval);
  // The record's state for a new record, then the events of a calculation that is set up
  // and started (Start does both; a caller with its own calculation calls them itself).
  void BeginRecord(std::int32_t record, double interval);
  void Begin(ZEF::ICalcEnum* calculation);
  // Pulls the events up to position; true while the enumerator's last answer was S_OK.
  bool ProcessBlock(std::int32_t position);
  // Ends a record: its last event opens an unused cycle without a following event.
  void Finish();
  void Reset();

  // Indices outside give {0x7FFFFFFF, 0, ...}.
  CycleGroup GetGroup(std::size_t index) const;
  // The group that holds cycle c; 0 when none does.
  std::size_t GroupOfCycle(std::size_t cycle) const;
  // Zero for an index outside.
  ZEF::HostTime GetCycleTime(std::size_t cycle) const;
  MVN::String FormatCycleTime(std::size_t cycle) const;
  // Comments for the cycles from first on.
  void MakeCycleComments(std::size_t first);

  std::size_t GroupCount() const { return groups_.size(); }
  std::size_t CycleCount() const { return durations_.size(); }
  const std::vector<float>& Durations() const { return durations_; }
  const std::vector<float>& Heights() const { return heights_; }
  const std::vector<std::uint32_t>& Colours() const { return colours_; }
  const std::vector<std::uint32_t>& GroupsPerRecord() const { return groupsPerRecord_; }
  bool HasCycles() const { return hasCycles_; }
  double MaxHeight() const { return maxHeight_; }
  double MinHeight() const { return minHeight_; }
  double MaxDuration() const { return maxDuration_; }
  double MinDuration() const { return minDuration_; }
  std::int32_t Channel() const { return channel_; }
  double MinPeakHeight() const { return minPeakHeight_; }
  double MinPeriod() const { return minPeriod_; }
  bool IsStarted() const { return calculation_ && events_; }

  // The cycle-comment tag: (class id of CVPDocGUID << 16) | 1.
  static ULONG CycleCommentTag();

 private:
  // The cycles to average from the settings, at least 1.
  std::int32_t CyclesToAverage() const;
  void AddCycle(const AlignmentEvent& next);
  void StopCalculation();

  Doc& doc_;
  std::int32_t channel_ = 0;
  std::int32_t record_ = CycleGroup::kNoRecord;
  std::int32_t cycleCount_ = 0;
  std::vector<std::uint32_t> groupsPerRecord_;
  MVN::COMPtr<ZEF::ICalcEnum> calculation_;
  MVN::COMPtr<ZEF::IEnumEventEx> events_;
  std::vector<unsigned char> eventBuffer_;
  double interval_ = 0;
  double minPeakHeight_ = 0;
  double minPeriod_ = 0;
  AlignmentEvent previous_{};
  bool havePrevious_ = false;
  std::int32_t groupStartSample_ = 0;
  bool groupStartPending_ = false;
  std::vector<float> durations_;
  std::vector<float> heights_;
  std::vector<std::uint32_t> colours_;
  std::vector<ZEF::HostTime> startTimes_;
  std::vector<CycleGroup> groups_;
  double maxHeight_, maxDuration_, minHeight_, minDuration_;
  bool hasCycles_ = false;
  double minOffset_ = 0, maxOffset_ = 0;
  double minPressure_, maxPressure_;
  bool extentsValid_ = false;
};

}  // namespace Vasora
