#pragma once
// The host's units service: a unit object for any unit text and SI prefix number.
#include <string>

#include "platform/zef/HostObject.h"
#include "platform/zef/include/ZefFramework.h"

namespace ZefStandIn {

class UnitName : public HostObject<ZEF::IUnitName> {
 public:
  UnitName(std::wstring text, double factor, LONG prefixIndex = 1, bool derived = false)
      : text_(std::move(text)), factor_(factor), prefixIndex_(prefixIndex), derived_(derived) {}
  HRESULT STDMETHODCALLTYPE GetText(BSTR* text) override;
  // The text as name and symbol; a plain unit with its prefix, or a derived one (flag 1).
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* name, BSTR* symbol, ZEF::UnitKindRecord* kind,
                                           ZEF::UnitPrefixRecord* prefix) override;
  HRESULT STDMETHODCALLTYPE GetConversionFactor(double* factor) override;

 private:
  std::wstring text_;
  double factor_;
  LONG prefixIndex_;
  bool derived_;
};

class UnitsService : public HostObject<ZEF::IUnitsService> {
 public:
  HRESULT STDMETHODCALLTYPE LookupUnit(MVN::IMVNString* unit, LONG prefixIndex, ZEF::IUnitName** out) override;
};

}  // namespace ZefStandIn
