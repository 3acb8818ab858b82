#pragma once
// VSEnums::VSShowAverage, the formula function "VSShowAverage": the averaged cycles of an
// average function's output as a stream of sample values. Each averaged waveform is placed
// on its group's first cycle; positions no waveform covers are NaN. The module's only
// function whose output is values; it also takes the calculation's variables object.
#include <cstdint>

#include "analysis/functions/FormulaFunction.h"
#include "analysis/functions/VSAverageEvent.h"

namespace VSEnums {

class VSShowAverage : public FormulaFunction<ZEF::IEnumFloatEx>, public ZEF::IMVNSetCalcVariables {
  using Base = FormulaFunction<ZEF::IEnumFloatEx>;

 public:
  VSShowAverage(ZEF::IZEFClassObject* classObject, IUnknown* context);
  VSShowAverage(const VSShowAverage& other);

  // IUnknown: requests this object cannot answer go to the variables object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return Base::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return Base::Release(); }

  // ICalcEnum
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString*, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum** out) override;
  // E_FAIL when source 0 gives no averaged cycles (IEnumEventObjectEx).
  HRESULT STDMETHODCALLTYPE Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                  double timeStep, ULONG) override;
  HRESULT STDMETHODCALLTYPE Start(LONG position) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Slot12() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return E_NOTIMPL; }
  // The time step and the unit of the set-up's source.
  HRESULT STDMETHODCALLTYPE GetDescription(double* sampleInterval, ZEF::IUnitName** unit) override;

  // IEnumFloatEx
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override;
  HRESULT STDMETHODCALLTYPE MoreAvailable(VARIANT_BOOL* more) override;
  HRESULT STDMETHODCALLTYPE Next(ULONG count, float* values, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumFloatEx** out) override;

  // IMVNSetCalcVariables
  HRESULT STDMETHODCALLTYPE SetVariables(ULONG, IUnknown* variables) override;

 private:
  // One averaged cycle and the positions its samples cover, [start, end).
  struct Window {
    MVN::COMPtr<VSAverageEvent> event;
    std::int32_t start = 0;
    std::int32_t end = 0;
  };
  // The source's next averaged cycle; false when none came (ended_ tells whether one may).
  bool Fetch(Window& window);
  // The cycle whose window holds the output position or follows it.
  void Locate();

  MVN::COMPtr<ZEF::IEnumEventObjectEx> source_;
  MVN::COMPtr<ZEF::IUnitName> unit_;
  MVN::COMPtr<IUnknown> variables_;
  Window current_;
  bool hasCurrent_ = false;
  bool ended_ = false;  // the source's last fetch said nothing more will come
  std::int32_t position_ = 0;
  bool positioned_ = false;
};

}  // namespace VSEnums
