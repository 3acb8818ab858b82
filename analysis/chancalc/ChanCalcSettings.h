#pragma once
// Vasora::ChanCalcSettings: the settings of the module's channel calculation that the host
// stores with the channel (IPersistObject): which per-cycle measurement the channel shows,
// its output range and its decimal places, kept as one TAB-separated text.
#include <cstdint>

#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "platform/zef/include/Zef.h"

namespace Vasora {

struct ChanCalcValues {
  static constexpr std::int32_t kDefaultMeasurement = 4;  // heart rate, for both pressure types
  static constexpr std::int32_t kMaxDecimalPlaces = 6;
  // The largest measurement index of either pressure type (the ventricular Tau-curve average).
  static constexpr std::int32_t kMaxMeasurement = 16;

  std::int32_t measurementIndex = kDefaultMeasurement;
  bool autoScale = true;     // the output range is taken from the data when the settings are accepted
  double scaleFrom = 0.0;    // the value at the bottom of the output range
  double scaleTo = 500.0;    // the value at the top
  std::int32_t decimalPlaces = 4;
};

class ChanCalcSettings : public MVN::SimpleUnknownImp1<ZEF::IPersistObject> {
 public:
  // The settings text: version, fields, end value.
  static constexpr std::int32_t kTextVersion = 1;
  static constexpr std::int32_t kTextEnd = 918247;

  ChanCalcSettings() = default;
  explicit ChanCalcSettings(const ChanCalcValues& values) : values(values) {}

  // The type id: (class id of ChanCalcGUID << 16) | 1.
  static ULONG TypeId();
  // The module's own settings behind a settings object, or null for any other object (a
  // foreign one is never cast).
  static ChanCalcSettings* Of(ZEF::IPersistObject* object);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE Load(MVN::IBinInStream* stream) override;
  HRESULT STDMETHODCALLTYPE Save(MVN::IBinOutStream* stream) override;
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override;

  // "1\t<index>\t<auto 0/1>\t<from>\t<to>\t<decimals>\t918247" in the classic locale.
  MVN::String Text() const;
  // Reads a settings text into the values (defaults first). Fields after a missing one keep
  // their defaults; a measurement index outside 0 to 16 or decimal places outside 0 to 6 are
  // taken as their defaults. S_OK when the text ends with the end value, else E_FAIL.
  HRESULT ReadText(const wchar_t* text);

  ChanCalcValues values;
};

}  // namespace Vasora
