#pragma once
// The host's units service: a unit object for any unit text and SI prefix number.
#include <string>

#include "platform/zef/HostObject.h"
#include "platform/zef/include/ZefFramework.h"

namespace ZefStandIn {

class UnitName : public HostObject<ZEF::IUnitName> {
 public:
  UnitName(std::wstring text, double factor) : text_(std::move(text)), factor_(factor) {}
  HRESULT STDMETHODCALLTYPE GetText(BSTR* text) override;
  HRESULT STDMETHODCALLTYPE GetConversionFactor(double* factor) override;

 private:
  std::wstring text_;
  double factor_;
};

class UnitsService : public HostObject<ZEF::IUnitsService> {
 public:
  HRESULT STDMETHODCALLTYPE LookupUnit(MVN::IMVNString* unit, LONG prefixIndex, ZEF::IUnitName** out) override;
};

}  // namespace ZefStandIn
