#include "analysis/document/HostQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <iomanip>
#include <sstream>

#include "foundation/LocaleInfo.h"

namespace Vasora {
namespace {

constexpr ULONG kUnitsDisplayed = 0x80002001;
constexpr ULONG kUnitsOfRecord = 0xC0002000;
constexpr ULONG kUnitsOfChannel = 0xC0001000;
constexpr LONG kRecordBeingSampled = -2;

bool AskUnits(ZEF::IHostChannelData* data, ULONG code, LONG channel, LONG record, MVN::String& text) {
  BSTR answer = nullptr;
  HRESULT result = data->GetUnitText(code, record, channel, &answer);
  bool ok = SUCCEEDED(result) && answer;
  if (ok) text = MVN::String(answer);
  SysFreeString(answer);
  return ok;
}

// Measurement pairs (ventricular, arterial) of the same meaning.
struct MeasurementPair {
  std::int32_t ventricular, arterial;
};
constexpr MeasurementPair kPairs[] = {{8, 5}, {9, 6}, {10, 8}, {15, 12}, {16, 11}};
constexpr std::int32_t kSharedMeasurements = 5;  // 0 to 4 mean the same for both types

// More significant figures than a double holds only add noise (and a corrupt stored count
// would make a text of any length).
constexpr std::int32_t kMostSignificantFigures = std::numeric_limits<double>::max_digits10;

}  // namespace

bool IsValidEndPosition(ZEF::IHostChannelData* data, LONG sample, LONG record) {
  if (!data) return false;
  LONG records = 0;
  if (FAILED(data->GetRecordCount(&records)) || record < 0 || record >= records) return false;
  LONG length = 0;
  if (FAILED(data->GetRecordLength(0, record, &length))) return false;
  return sample >= 0 && sample <= length;
}

bool GetChannelUnits(ZEF::IHostChannelData* data, LONG channel, LONG record, bool flag, MVN::String& text) {
  if (!data) return false;
  ULONG code = flag ? kUnitsDisplayed : kUnitsOfRecord;
  return AskUnits(data, code, channel, record, text) || AskUnits(data, code, channel, kRecordBeingSampled, text);
}

bool GetChannelUnitsAnyRecord(ZEF::IHostChannelData* data, LONG channel, MVN::String& text) {
  if (!data) return false;
  return AskUnits(data, kUnitsOfChannel, channel, 0, text) ||
         AskUnits(data, kUnitsOfChannel, channel, kRecordBeingSampled, text);
}

bool MapMeasurementIndex(std::int32_t& index, bool toVentricular) {
  if (index >= 0 && index < kSharedMeasurements) return true;
  for (const MeasurementPair& pair : kPairs) {
    if (toVentricular && index == pair.arterial) {
      index = pair.ventricular;
      return true;
    }
    if (!toVentricular && index == pair.ventricular) {
      index = pair.arterial;
      return true;
    }
  }
  return false;
}


MVN::String FormatTableValue(double value, const ColumnFormat& format) {
  if (!std::isfinite(value)) return MVN::String(L" ");
  std::wostringstream text;
  text.imbue(MVN::LocaleInfo::Instance().UserLocale());
  if (!format.UsesSignificantFigures()) {
    const double rounded = std::round(value);
    const double lowest = std::numeric_limits<std::int32_t>::min();
    const double highest = std::numeric_limits<std::int32_t>::max();
    text << static_cast<std::int32_t>(std::clamp(rounded, lowest, highest));
    return MVN::String(text.str().c_str());
  }
  text << std::showpoint << std::setprecision(std::clamp(format.significantFigures, 1, kMostSignificantFigures))
       << value;
  std::wstring written = text.str();
  const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(text.getloc()).decimal_point();
  if (!written.empty() && written.back() == point) written.pop_back();
  return MVN::String(written.c_str());
}

}  // namespace Vasora
