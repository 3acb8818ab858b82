#pragma once
// VSEnums::VSAverage, the formula function "VSAverage": divides the cycles of its alignment
// events (source 1) into consecutive groups of N, and hands out one VSAverageEvent per group
// with the samples of the group's cycles that lie within the height and period limits,
// aligned on their alignment points and averaged, each position over the cycles that have a
// sample there (a gap where none has). Groups and the last average are kept per host record
// in the document's result cache.
#include <cstdint>
#include <vector>

#include "analysis/functions/AverageRecordState.h"
#include "analysis/functions/FormulaFunction.h"
#include "hostbinding/calc/SampleCursor.h"

namespace VSEnums {

// Positions first ... end - 1 of an average.
struct AverageStretch {
  std::int64_t first;
  std::int64_t end;
};

class VSAverage : public FormulaFunction<ZEF::IEnumEventObjectEx, VSAverage> {
 public:
  VSAverage(ZEF::IZEFClassObject* classObject, IUnknown* context);
  VSAverage(const VSAverage& other) = default;

  const Vasora::AverageLimits& Limits() const { return limits_; }

  // The text: a number that is not used, then N, the minimum and maximum height and the
  // minimum and maximum period (seconds); missing ones keep their defaults.
  void LoadParameters(MVN::IMVNString* text);
  // What Save writes: N, the minimum and maximum height, the minimum and maximum period.
  MVN::String ParameterText() const;

  // ICalcEnum
  HRESULT STDMETHODCALLTYPE Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                  double timeStep, ULONG) override;
  HRESULT STDMETHODCALLTYPE Start(LONG position) override;
  HRESULT STDMETHODCALLTYPE Stop() override;

  // IEnumEventObjectEx
  HRESULT STDMETHODCALLTYPE Next(ULONG maxCount, LONG endPosition, ZEF::EventObjectRecord* records, ULONG* count,
                                 LONG* nextPosition) override;
  HRESULT STDMETHODCALLTYPE Seek(LONG direction, LONG position, LONG rangeStart, LONG rangeEnd) override;
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override;
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) override;

 private:
  Vasora::AverageRecordState* State() const;
  // Group i formed (from N + 2 alignment events); false when its events are not (yet) there.
  bool FormGroup(Vasora::AverageRecordState& state, std::int32_t i);
  // Group i averaged into the state's current average; false when it cannot be.
  bool ComputeAverage(Vasora::AverageRecordState& state, std::int32_t i);
  bool CycleCounts(const Vasora::AlignmentEvent& cycle, const Vasora::AlignmentEvent& next,
                   const Vasora::AverageRecordState& state) const;
  // Moves the alignment source to event index; false when it cannot stand there.
  bool MoveAlignTo(std::int32_t index);
  // The next `wanted` alignment events; false when fewer came (exhausted marks the source's end).
  bool ReadAligns(Vasora::AlignmentEvent* events, std::int32_t wanted, bool& exhausted);
  std::int32_t GroupAtOrAfter(std::int32_t position);
  void UpdateNextPosition(LONG limit);

  // Reading the channel forward, replaying the record's boundary range from its cache.
  void MoveSamplesTo(Vasora::AverageRecordState& state, std::int32_t target);
  // The run of samples from the reader's position on (at most wanted, at least one), from the
  // cache while replaying, else from the cursor's buffer (kept in the cache while recording);
  // false at the end of the data. StepSamples moves past count samples of that run.
  bool ReadRun(Vasora::AverageRecordState& state, std::int32_t wanted, const float*& values, std::int32_t& count);
  void StepSamples(Vasora::AverageRecordState& state, std::int32_t count);

  CalcEnums::SampleCursor samples_;
  std::int32_t absolute_ = 0;  // the sample the reader stands at
  bool replaying_ = false;
  bool recording_ = false;
  // Per position of the average being computed: the cycles with a sample there.
  std::vector<std::int32_t> contributions_;
  // The stretches of the average the group's ranges go to.
  std::vector<AverageStretch> stretches_;
  // The alignment events of the group being formed.
  std::vector<Vasora::AlignmentEvent> read_;
  MVN::COMPtr<ZEF::IEnumEventEx> alignments_;
  long record_ = -1;
  Vasora::AverageLimits limits_;
  std::int32_t nextGroup_ = 0;
  std::int32_t nextPosition_ = 0;
};

}  // namespace VSEnums
