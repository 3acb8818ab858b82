#pragma once
// A calculation whose values are given by a test: what the engine's calculations hand out
// through IEnumFloatEx, restarted at a position by Start. Tests use it where they need a
// calculation source with known values and a record of how it was used.
#include <string>
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/SampleSource.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class ScriptedCalculation : public SampleOutput<HostObject<ZEF::ICalcEnum, ZEF::IEnumFloatEx>> {
 public:
  explicit ScriptedCalculation(std::vector<float> values = {}) : SampleOutput(std::move(values)) {}
  using SampleOutput::Clone;

  HRESULT STDMETHODCALLTYPE GetClassId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetClassObject(IUnknown** classObject) override { return NoObject(classObject); }
  // The text is kept; its kind word is "a channel of values".
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString* text, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum** out) override;
  HRESULT STDMETHODCALLTYPE Setup(LONG, ULONG, IUnknown**, ZEF::IUnitName**, double, ULONG) override { return S_OK; }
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

  const std::wstring& Text() const { return text_; }

 private:
  std::wstring text_;
};

}  // namespace ZefStandIn
