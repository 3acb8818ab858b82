#pragma once
// VSEnums::VSAnalysis, the formula functions "VSAnalysisV" (ventricular) and "VSAnalysisA"
// (arterial): measures each averaged cycle of its source (the average function's output)
// into a CycleRecord, handed out as a 168-byte event whose value is the measurement the
// output selector chooses. The records are kept per host record in the document's result
// cache with the parameters that shape them.
#include <cstdint>
#include <optional>

#include "analysis/measure/AnalysisParams.h"
#include "analysis/functions/AnalysisSlot.h"
#include "analysis/measure/CycleRecord.h"
#include "analysis/functions/FormulaFunction.h"
#include "hostbinding/calc/SampleCursor.h"

namespace VSEnums {

class VSAnalysis : public FormulaFunction<ZEF::IEnumEventEx, VSAnalysis> {
 public:
  VSAnalysis(ZEF::IZEFClassObject* classObject, IUnknown* context);
  VSAnalysis(const VSAnalysis& other) = default;

  const Vasora::AnalysisParams& Params() const { return params_; }

  // The text: a pressure-type number (arterial above -0.5), OutParamNum,
  // ForceEventsAtAvgStart, UseB, TauFitEnd, ECGMode, UseEORNan, DicroticNotch.
  void LoadParameters(MVN::IMVNString* text);
  // What Save writes: OutParamNum, ForceEventsAtAvgStart, UseB, TauFitEnd, ECGMode, UseEORNan.
  MVN::String ParameterText() const;

  // ICalcEnum
  HRESULT STDMETHODCALLTYPE Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                  double timeStep, ULONG) override;
  HRESULT STDMETHODCALLTYPE Start(LONG position) override;
  HRESULT STDMETHODCALLTYPE Stop() override;

  // IEnumEventEx
  HRESULT STDMETHODCALLTYPE Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) override;
  HRESULT STDMETHODCALLTYPE Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) override;
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override;
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) override;
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) override;

 private:
  Vasora::AnalysisSlot* Slot() const;
  // The parameters the records are measured with: the ECG only when there is an ECG source.
  Vasora::AnalysisParams MeasuredParams() const;
  // The stored record index, measured when needed; null when there is none.
  const Vasora::CycleRecord* StoredRecord(Vasora::AnalysisSlot& slot, std::int32_t index);
  // Record index as handed out (its output chosen and placed) into out, measured when
  // needed; false when there is none.
  bool HandOut(std::int32_t index, Vasora::CycleRecord& out);
  std::optional<Vasora::CycleRecord> GetRecord(std::int32_t index);
  // The records the record's averages will give with the end marker, from its alignment
  // events once they are all known (then the records grow once); 0 before.
  size_t ExpectedRecords() const;
  // Measures the source's next averaged cycle into the slot; false when none came.
  bool MeasureNext(Vasora::AnalysisSlot& slot);
  bool AppendEndMarker(Vasora::AnalysisSlot& slot);
  void UpdatePosition(LONG limit);
  std::int32_t FirstAtOrAfter(std::int32_t position);

  long record_ = -1;
  Vasora::AnalysisParams params_;
  MVN::COMPtr<ZEF::IEnumEventObjectEx> source_;
  CalcEnums::SampleCursor ecg_;
  std::int32_t nextIndex_ = 0;
  std::int32_t position_ = 0;
  bool started_ = false;
};

}  // namespace VSEnums
