#pragma once
// A host calculation that evaluates formula text, and the settings preview's service that
// makes one for a document. The formula is kept as given; evaluating it belongs to the
// calculation engine, whose values the calculation hands out through IEnumFloatEx (here the
// values a test gives it), restarted at a position by Start.
#include <string>

#include "platform/zef/CallLog.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/SampleSource.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class FormulaCalculation : public SampleOutput<HostObject<ZEF::ICalcEnum, ZEF::IEnumFloatEx>> {
 public:
  explicit FormulaCalculation(std::vector<float> values = {}) : SampleOutput(std::move(values)) {}
  using SampleOutput::Clone;

  HRESULT STDMETHODCALLTYPE GetClassId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetClassObject(IUnknown** classObject) override { return NoObject(classObject); }
  // The formula text; its kind word is "a channel of values".
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString* text, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum** out) override;
  HRESULT STDMETHODCALLTYPE Setup(LONG, ULONG, IUnknown**, ZEF::IUnitName**, double, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Start(LONG position) override {
    StartAt(position);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE QueryFlags(ULONG, ULONG, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Slot12() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetDescription(double*, ZEF::IUnitName**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCapabilities(ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE GetOutputKind(ULONG* kind) override;

  const std::wstring& Formula() const { return formula_; }

 private:
  std::wstring formula_;
};

class PreviewCalculationService : public HostObject<ZEF::IPreviewCalculationService> {
 public:
  explicit PreviewCalculationService(CallLog& log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE CreateCalculation(IUnknown* hostDocument, ZEF::ICalcEnum** out) override;

 private:
  CallLog& log_;
};

}  // namespace ZefStandIn
