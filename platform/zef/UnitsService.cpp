#include "platform/zef/UnitsService.h"

#include "foundation/ComEntry.h"
#include "platform/zef/CallLog.h"

namespace ZefStandIn {

namespace {
struct Prefix {
  LONG index;
  const wchar_t* symbol;
  double factor;
};
// The prefix numbers of the units service (8 is not used).
constexpr Prefix kPrefixes[] = {
    {1, L"", 1.0},    {2, L"a", 1e-18}, {3, L"f", 1e-15}, {4, L"p", 1e-12}, {5, L"n", 1e-9},
    {6, L"\u00B5", 1e-6}, {7, L"m", 1e-3}, {9, L"k", 1e3}, {10, L"M", 1e6}, {11, L"G", 1e9},
};
}  // namespace

HRESULT STDMETHODCALLTYPE UnitName::GetText(BSTR* text) {
  if (!text) return E_POINTER;
  ReplaceBstr(text, text_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE UnitName::GetDescription(BSTR* name, BSTR* symbol, ZEF::UnitKindRecord* kind,
                                                   ZEF::UnitPrefixRecord* prefix) {
  if (!name || !symbol || !kind || !prefix) return E_POINTER;
  return MVN::GuardedCall([&] {
    ReplaceBstr(name, text_);
    ReplaceBstr(symbol, text_);
    *kind = {0, 0, static_cast<USHORT>(derived_ ? 1 : 0)};
    *prefix = {prefixIndex_, 0};
  });
}

HRESULT STDMETHODCALLTYPE UnitName::GetConversionFactor(double* factor) {
  if (!factor) return E_POINTER;
  *factor = factor_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE UnitsService::LookupUnit(MVN::IMVNString* unit, LONG prefixIndex, ZEF::IUnitName** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::wstring text = TextOf(unit);
    if (text.empty()) return S_FALSE;
    for (const Prefix& prefix : kPrefixes) {
      if (prefix.index != prefixIndex) continue;
      *out = new UnitName(prefix.symbol + text, prefix.factor);
      (*out)->AddRef();
      return S_OK;
    }
    return S_FALSE;
  });
}

}  // namespace ZefStandIn
