#include "analysis/document/HostQueries.h"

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

}  // namespace Vasora
