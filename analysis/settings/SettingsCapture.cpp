// What the Settings dialog's preview needs of the host: where the selection lies and how the
// analysed channel's stored values convert to what the user sees.
#include "analysis/settings/AnalysisSettings.h"

#include <cmath>

#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/util/PreviewHelpers.h"

namespace Vasora {

namespace {

constexpr ULONG kChannelUnitsCode = 0xC0002000;
constexpr LONG kAnyRecord = -2;
// The full range before the host tells one, channel units.
constexpr double kDefaultChannelRange = 10.0;
// The converter's steps either side of zero.
constexpr double kConverterHalfSpan = 32000.0;
constexpr LONG kNoPrefix = 1;

}  // namespace

void AnalysisSettings::CaptureSelection(IUnknown* hostDocument) {
  ZEF::SamplePosition start = {}, end = {};
  double compression = 1.0;
  GetPreviewRange(hostDocument, &start, &end, &compression);
  previewRecord = start.record;
  previewStart = {start.sample, start.record};
  previewEnd = {end.sample, end.record};
  previewCompression = compression;
  MVN::COMPtr<IUnknown> data;
  if (auto document = MVN::COMPtr<ZEF::IHostDocument>::Query(hostDocument)) document->GetDataObject(data.Out());
  UpdateChannelScaling(MVN::COMPtr<ZEF::IHostDataObject>::Query(data.get()).get());
}

void AnalysisSettings::UpdateChannelScaling(ZEF::IHostDataObject* dataObject) {
  unitScale = 1.0;
  unitFlag = kNoPrefix;
  channelRange = kDefaultChannelRange;
  if (!dataObject) return;
  MVN::COMPtr<ZEF::IUnitName> unit;
  if (FAILED(dataObject->GetUnitObject(kChannelUnitsCode, previewRecord, channel, unit.Out())))
    dataObject->GetUnitObject(kChannelUnitsCode, kAnyRecord, channel, unit.Out());
  if (unit) {
    double factor = 1.0;
    if (SUCCEEDED(unit->GetConversionFactor(&factor))) unitScale = factor;
    BSTR name = nullptr, symbol = nullptr;
    ZEF::UnitKindRecord kind = {};
    ZEF::UnitPrefixRecord prefix = {};
    if (SUCCEEDED(unit->GetDescription(&name, &symbol, &kind, &prefix)) && kind.derived == 0)
      unitFlag = prefix.prefixIndex;
    SysFreeString(name);
    SysFreeString(symbol);
  }
  double scale = 1.0, offset = 0.0;
  bool scaled = dataObject->GetSampleScaling(kChannelUnitsCode, previewRecord, channel, &scale, &offset) == S_OK;
  if (!scaled) scaled = dataObject->GetSampleScaling(kChannelUnitsCode, kAnyRecord, channel, &scale, &offset) == S_OK;
  // A converter of negative steps (an inverted signal) spans as much as its mirror image.
  if (scaled) channelRange = std::fabs((kConverterHalfSpan + offset) * scale - (offset - kConverterHalfSpan) * scale);
}

}  // namespace Vasora
