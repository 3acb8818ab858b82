#pragma once
// A host calculation that evaluates formula text, and the settings preview's service that
// makes one for a document. The formula is kept as given; evaluating it belongs to the
// calculation engine, whose values the calculation hands out through IEnumFloatEx (here the
// values a test gives it), restarted at a position by Start.
#include <map>
#include <string>
#include <vector>

#include "platform/zef/CallLog.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/SampleSource.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

// The values formulas give: the calculation engine's work. Until the engine evaluates formula
// text, each formula gives the values scripted for it (none for any other).
class FormulaEngine {
 public:
  void Script(const std::wstring& formula, std::vector<float> values) { scripted_[formula] = std::move(values); }
  std::vector<float> ValuesOf(const std::wstring& formula) const {
    auto found = scripted_.find(formula);
    return found == scripted_.end() ? std::vector<float>() : found->second;
  }

 private:
  std::map<std::wstring, std::vector<float>> scripted_;
};

class FormulaCalculation : public SampleOutput<HostObject<ZEF::ICalcEnum, ZEF::IEnumFloatEx>> {
 public:
  // engine: where a loaded formula's values come from (the values given here until then).
  explicit FormulaCalculation(std::vector<float> values = {}, const FormulaEngine* engine = nullptr)
      : SampleOutput(std::move(values)), engine_(engine) {}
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
  const FormulaEngine* engine_;
};

class PreviewCalculationService : public HostObject<ZEF::IPreviewCalculationService> {
 public:
  PreviewCalculationService(CallLog& log, const FormulaEngine& engine) : log_(log), engine_(engine) {}
  HRESULT STDMETHODCALLTYPE CreateCalculation(IUnknown* hostDocument, ZEF::ICalcEnum** out) override;

 private:
  CallLog& log_;
  const FormulaEngine& engine_;
};

}  // namespace ZefStandIn
