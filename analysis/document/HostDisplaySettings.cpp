/*
 * Reads the host's display preferences into the record, turning colour values into colours. Read
 * works through the shared colorPalettes: they are initialised before the trace colour is looked
 * up, and filled before the second colour may fall back on them.
 */
#include "analysis/document/HostDisplaySettings.h"

#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/util/ColorPalettes.h"

namespace Vasora {
namespace {

constexpr ULONG kLineWidth = 0x800C000C;
constexpr ULONG kTraceColorIndex = 0x800C000D;
constexpr ULONG kSecondColorValue = 0x800C000A;
constexpr ULONG kSetting0B = 0x800C000B;
constexpr ULONG kValue0E = 0x800C000E;
constexpr ULONG kSetting09 = 0x800C0009;

}  // namespace

void HostDisplaySettings::Read(ZEF::IHostDisplayPreferences* preferences) {
  // Without preferences the record keeps the values it had.
  if (!preferences) return;
  LONG width = 0;
  preferences->GetInteger(kLineWidth, &width);
  // Zero, which also remains when the host writes nothing, becomes 1.
  lineWidth = width == 0 ? 1 : width;
  InitColorPalettes(false);
  LONG index = 0;
  preferences->GetInteger(kTraceColorIndex, &index);
  // The host's value is a signed word: taken as unsigned, a negative one still lands in
  // the palette.
  traceColor = colorPalettes.Color(static_cast<ULONG>(index));
  LONG value = 0;
  preferences->GetInteger(kSecondColorValue, &value);
  HDC screen = GetDC(nullptr);
  // A depth of 32 bits is assumed when no screen context can be had.
  FillColorPalettes(false, screen ? GetDeviceCaps(screen, BITSPIXEL) : 32);
  if (screen) ReleaseDC(nullptr, screen);
  MVN::COMPtr<ZEF::IHostColorMapping> mapping = MVN::COMPtr<ZEF::IHostColorMapping>::Query(preferences);
  // The host's mapping comes first; the palette serves when the interface is absent or its call
  // fails.
  if (!mapping || FAILED(mapping->MapColor(static_cast<ULONG>(value), &secondColor)))
    secondColor = colorPalettes.SecondRangeColor(static_cast<ULONG>(value));
  preferences->GetSetting(kSetting0B, &setting0B);
  preferences->GetValue(kValue0E, &value0E);
  preferences->GetSetting(kSetting09, &setting09);
}

}  // namespace Vasora
