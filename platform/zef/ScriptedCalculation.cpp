/*
 * Answers the calculation interface from stored data instead of computing: the values and read
 * position live in the SampleOutput base, and the text given to Load is kept as it is. Load and
 * Save carry that text without parsing it, so it has no effect on the values. The flag queries
 * answer fixed words.
 */
#include "platform/zef/ScriptedCalculation.h"

#include "foundation/ComEntry.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/HostString.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE ScriptedCalculation::GetClassId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = 0;
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE ScriptedCalculation::Load(MVN::IMVNString* text, ULONG* flags) {
  return MVN::GuardedCall([&]() -> HRESULT {
    text_ = TextOf(text);
    if (flags) *flags = ZEF::kKindSampleChannel;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ScriptedCalculation::Save(MVN::IMVNString** text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!text) return E_POINTER;
    *text = new HostString(text_);
    (*text)->AddRef();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ScriptedCalculation::Clone(ZEF::ICalcEnum** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    // The constructor copies the values but starts at position 0 with no text, so both are set
    // afterwards. The call record is not carried over. Unlike the base's Clone, which hands out a
    // plain SampleSource, this copy is a full calculation.
    auto* copy = new ScriptedCalculation(values_);
    copy->text_ = text_;
    copy->position_ = position_;
    copy->AddRef();
    *out = copy;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ScriptedCalculation::QueryFlags(ULONG, ULONG, ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedCalculation::GetCapabilities(ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedCalculation::GetOutputKind(ULONG* kind) {
  if (!kind) return E_POINTER;
  *kind = ZEF::kOutputValues;
  return S_OK;
}

}  // namespace ZefStandIn
