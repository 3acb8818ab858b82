/*
 * Implements a calculation that stores formula text and hands out the values an engine gives for
 * it. Load takes the text and fetches the values, Save returns the text unchanged, and Clone
 * duplicates text, values and reading position. PreviewCalculationService creates calculations
 * bound to its own engine.
 */
#include "platform/zef/FormulaCalculation.h"

#include "foundation/ComEntry.h"
#include "platform/zef/HostString.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE FormulaCalculation::GetClassId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = 0;
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE FormulaCalculation::Load(MVN::IMVNString* text, ULONG* flags) {
  return MVN::GuardedCall([&]() -> HRESULT {
    formula_ = TextOf(text);
    // Without an engine, the values from the constructor and the current position stay as they
    // are. With one, reading restarts at 0, since the old position belonged to the previous
    // values; a formula the engine does not know leaves no values.
    if (engine_) {
      values_ = engine_->ValuesOf(formula_);
      position_ = 0;
    }
    if (flags) *flags = ZEF::kKindSampleChannel;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE FormulaCalculation::Save(MVN::IMVNString** text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!text) return E_POINTER;
    *text = new HostString(formula_);
    (*text)->AddRef();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE FormulaCalculation::Clone(ZEF::ICalcEnum** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    auto* copy = new FormulaCalculation(values_, engine_);
    copy->formula_ = formula_;
    copy->position_ = position_;
    copy->AddRef();
    *out = copy;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE FormulaCalculation::QueryFlags(ULONG, ULONG, ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FormulaCalculation::GetCapabilities(ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FormulaCalculation::GetOutputKind(ULONG* kind) {
  if (!kind) return E_POINTER;
  *kind = ZEF::kOutputValues;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PreviewCalculationService::CreateCalculation(IUnknown* hostDocument, ZEF::ICalcEnum** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!hostDocument) return E_INVALIDARG;
    // The calculation keeps a plain pointer to the engine, as do its clones, so the engine must
    // outlive them. hostDocument is only tested for null.
    auto* calculation = new FormulaCalculation({}, &engine_);
    calculation->AddRef();
    *out = calculation;
    log_.Add(L"preview.calculation");
    return S_OK;
  });
}

}  // namespace ZefStandIn
