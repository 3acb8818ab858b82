#include "analysis/document/HostQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <string>

#include "foundation/LocaleInfo.h"

namespace Vasora {
namespace {

constexpr ULONG kUnitsDisplayed = 0x80002001;
constexpr ULONG kUnitsOfRecord = 0xC0002000;
constexpr ULONG kUnitsOfChannel = 0xC0001000;
constexpr LONG kRecordBeingSampled = -2;

// A host that answers without a text gives the empty one (a null BSTR is COM's empty
// string): the channel has no unit, which is an answer all the same.
bool AskUnits(ZEF::IHostChannelData* data, ULONG code, LONG channel, LONG record, MVN::String& text) {
  BSTR answer = nullptr;
  HRESULT result = data->GetUnitText(code, record, channel, &answer);
  bool ok = SUCCEEDED(result);
  if (ok) text = answer ? MVN::String(answer) : MVN::String();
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

MVN::String MeasurementUnitText(IUnknown* dataObject, std::int32_t channel, std::int32_t record,
                                std::int32_t index, bool arterial) {
  MVN::String source;
  if (auto data = MVN::COMPtr<ZEF::IHostChannelData>::Query(dataObject))
    GetChannelUnits(data.get(), channel, record, false, source);
  auto with = [&](const wchar_t* suffix) {
    MVN::String text = source;
    text.Append(suffix);
    return text;
  };
  if (index >= 0 && index <= 3) return source;
  if (index == 4) return MVN::String(L"BPM");
  if (arterial) {
    if (index >= 5 && index <= 8) return MVN::String(L"s");
    if (index == 9 || index == 10) return source;
    if (index == 11) return MVN::String(L" ");
    return MVN::String(L"?");
  }
  switch (index) {
    case 5:
    case 6:
    case 14:
      return with(L"/s");
    case 7:
      return source;
    case 8:
    case 9:
    case 10:
    case 11:
      return MVN::String(L"s");
    case 12:
      return with(L".s");
    case 13:
      return MVN::String(L"1/s");
    case 16:
      return MVN::String(L" ");
    default:
      return MVN::String(L"?");
  }
}

// The text a stream in the user's locale writes (the significant figures with std::showpoint),
// made without a stream: a table formats every cell of 100,000 rows several times, and a
// stream with its locale costs more than the number.
MVN::String FormatTableValue(double value, const ColumnFormat& format) {
  if (!std::isfinite(value)) return MVN::String(L" ");
  char digits[64] = {};
  if (!format.UsesSignificantFigures()) {
    const double rounded = std::round(value);
    const double lowest = std::numeric_limits<std::int32_t>::min();
    const double highest = std::numeric_limits<std::int32_t>::max();
    std::snprintf(digits, sizeof digits, "%d", static_cast<std::int32_t>(std::clamp(rounded, lowest, highest)));
  } else {
    std::snprintf(digits, sizeof digits, "%#.*g", std::clamp(format.significantFigures, 1, kMostSignificantFigures),
                  value);
  }
  const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(MVN::LocaleInfo::Instance().UserLocale()).decimal_point();
  std::wstring written(digits, digits + std::strlen(digits));
  for (wchar_t& c : written)
    if (c == L'.') c = point;
  if (format.UsesSignificantFigures() && !written.empty() && written.back() == point) written.pop_back();
  return MVN::String(written.c_str());
}

}  // namespace Vasora
