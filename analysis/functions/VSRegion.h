#pragma once
// VSEnums::VSRegion, the formula function "VSRegion": passes through the events of its event
// source that lie inside a region given by a start and an end (each a record and a sample),
// and drops the document's cached results of the records a change of the region concerns.
#include <cstdint>

#include "analysis/functions/FormulaFunction.h"
#include "hostbinding/calc/EventCursor.h"

namespace VSEnums {

class VSRegion : public FormulaFunction<ZEF::IEnumEventEx> {
 public:
  VSRegion(ZEF::IZEFClassObject* classObject, IUnknown* context);
  VSRegion(const VSRegion& other) = default;

  // The parameters: negative numbers mean open (0x7FFFFFFF).
  struct Bounds {
    std::int32_t startRecord = 0;
    std::int32_t startSample = 0;
    std::int32_t endRecord = -1;
    std::int32_t endSample = kNoLimit;
  };
  const Bounds& Parameters() const { return bounds_; }
  // The region inside the record of the last set-up, [start, end).
  std::int32_t RegionStart() const { return regionStart_; }
  std::int32_t RegionEnd() const { return regionEnd_; }

  // ICalcEnum
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString* text, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum** out) override;
  HRESULT STDMETHODCALLTYPE Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                  double timeStep, ULONG) override;
  HRESULT STDMETHODCALLTYPE Start(LONG position) override;
  HRESULT STDMETHODCALLTYPE Stop() override;

  // IEnumEventEx
  HRESULT STDMETHODCALLTYPE Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) override;
  HRESULT STDMETHODCALLTYPE Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) override;
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override;
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumEventEx** out) override;
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) override;
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) override;

 private:
  enum State { kNew, kLoaded, kSetUp, kProducing };

  // Drops the cached results the change from the cache's region to the parameters concerns,
  // and stores the parameters as the cache's region.
  void InvalidateChangedRecords();
  // The sample of the current buffered event, or where the source stands.
  std::int32_t CursorPosition() const;
  // The source restarted on [from, regionEnd); S_FALSE when no event came.
  HRESULT RestartEvents(std::int32_t from);

  State state_ = kNew;
  Bounds bounds_;
  std::int32_t regionStart_ = 0;
  std::int32_t regionEnd_ = 0;
  CalcEnums::EventCursor events_;
  std::int32_t position_ = 0;
  bool started_ = false;
};

}  // namespace VSEnums
