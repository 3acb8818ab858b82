#pragma once
// VSEnums::VSAlign, the formula functions "VSAlignV" (ventricular) and "VSAlignA" (arterial):
// one alignment event per pressure cycle of the peak events of its event source (source 1),
// measured on the pressure channel (source 0). The arterial alignment point is the peak; the
// ventricular one is the mean of the times at which the pressure, falling after the peak,
// crosses 50, 40, 25 and 15 % of the cycle height above the cycle's minimum. The events are
// kept per host record in the document's result cache.
#include <cstdint>

#include "analysis/functions/AlignmentSlot.h"
#include "analysis/functions/FormulaFunction.h"
#include "hostbinding/calc/EventCursor.h"
#include "hostbinding/calc/SampleCursor.h"

namespace VSEnums {

class VSAlign : public FormulaFunction<ZEF::IEnumEventEx> {
 public:
  VSAlign(ZEF::IZEFClassObject* classObject, IUnknown* context);
  VSAlign(const VSAlign& other) = default;

  bool IsArterial() const { return isArterial_; }

  // ICalcEnum
  // The text holds one number: arterial above -0.5, ventricular at or below it or without one.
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
  enum State { kNone, kSetUp, kProducing };
  // What making one event came to.
  enum class Made { kEvent, kSkipped, kNoInput };

  Vasora::AlignmentSlot* Slot() const;
  // Event index of the slot, made when needed; null when there is none (yet).
  const Vasora::AlignmentEvent* GetEvent(std::int32_t index);
  // Whether an input event is buffered (filling when needed); consumed follows the cursor.
  bool InputAvailable(Vasora::AlignmentSlot& slot);
  // Steps over input events whose value is not finite.
  void SkipNonFinite(Vasora::AlignmentSlot& slot);
  bool TakeCurrentPeak(Vasora::AlignmentSlot& slot);
  bool TakeNextPeak(Vasora::AlignmentSlot& slot);
  void FindMinimum(Vasora::AlignmentSlot& slot);
  // The peaks of one cycle taken and its minimum found; false when the input has no more yet.
  bool TakeCycle(Vasora::AlignmentSlot& slot);
  Made MakeArterialEvent(Vasora::AlignmentSlot& slot);
  Made MakeVentricularEvent(Vasora::AlignmentSlot& slot);
  // Appends the event under construction at the alignment point; the next peak becomes the
  // current one.
  void Append(Vasora::AlignmentSlot& slot, std::int32_t sample, float fraction);
  void Advance(Vasora::AlignmentSlot& slot);
  // Up to where the slot's events are complete.
  std::int32_t AlignLimit() const;
  void UpdatePosition(LONG limit);
  std::int32_t FirstAtOrAfter(std::int32_t position);

  long record_ = -1;
  CalcEnums::SampleCursor pressure_;
  CalcEnums::SampleCursor crossingScan_;  // ventricular: a clone of the pressure source
  CalcEnums::EventCursor events_;
  bool isArterial_ = false;
  State state_ = kNone;
  std::int32_t nextIndex_ = 0;
  std::int32_t position_ = 0;
  bool started_ = false;
};

}  // namespace VSEnums
