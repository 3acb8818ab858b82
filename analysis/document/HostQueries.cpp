#include "analysis/document/HostQueries.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>
#include <limits>
#include <locale>
#include <string>

#include "controls/NumberEdits.h"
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

namespace {

constexpr std::size_t kValueTextSize = kTableValueCharacters;

// "%#.*g" of a finite value at 1 to 17 figures: the fixed form for a decimal exponent from -4
// to figures - 1, else the exponent form, every figure kept and the point always written.
// Made from std::to_chars's exponent form, whose digits are printf's (both round the exact
// binary value to nearest, ties to even), without the lock MinGW's printf takes around each
// big-number allocation: a table formats every cell of 100,000 rows several times.
char* WriteSignificant(double value, std::int32_t figures, char* out) {
  char scientific[kValueTextSize];
  char* end =
      std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, figures - 1).ptr;
  char* mark = std::find(scientific, end, 'e');
  int exponent = 0;
  std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, exponent);
  char* digit = scientific;
  if (*digit == '-') *out++ = *digit++;
  char digits[kValueTextSize];
  char* digitsEnd = std::remove_copy(digit, mark, digits, '.');
  if (exponent < -4 || exponent >= figures) {
    *out++ = digits[0];
    *out++ = '.';
    out = std::copy(digits + 1, digitsEnd, out);
    return std::copy(mark, end, out);
  }
  if (exponent >= 0) {
    out = std::copy(digits, digits + exponent + 1, out);
    *out++ = '.';
    return std::copy(digits + exponent + 1, digitsEnd, out);
  }
  *out++ = '0';
  *out++ = '.';
  out = std::fill_n(out, -exponent - 1, '0');
  return std::copy(digits, digitsEnd, out);
}

// The classic-locale text of a finite value in the column's format, with its end.
char* WriteTableValue(double value, const ColumnFormat& format, char (&text)[kValueTextSize]) {
  if (!format.UsesSignificantFigures()) {
    const double rounded = std::round(value);
    const double lowest = std::numeric_limits<std::int32_t>::min();
    const double highest = std::numeric_limits<std::int32_t>::max();
    return std::to_chars(text, text + kValueTextSize, static_cast<std::int32_t>(std::clamp(rounded, lowest, highest)))
        .ptr;
  }
  return WriteSignificant(value, std::clamp(format.significantFigures, 1, kMostSignificantFigures), text);
}

wchar_t UserDecimalPoint() {
  return std::use_facet<std::numpunct<wchar_t>>(MVN::LocaleInfo::Instance().UserLocale()).decimal_point();
}

// Whether ParseUserNumber reads the point FormatTableValue writes as the point, and it is
// nothing else to it: the user's settings are read once per process, and so is this.
bool PointReadsBack() {
  static const bool readsBack = [] {
    const wchar_t point = UserDecimalPoint();
    const wchar_t half[] = {L'0', point, L'5', L'\0'};
    return (point == L'.' || point == L',') && ParseUserNumber(half) == 0.5;
  }();
  return readsBack;
}

}  // namespace

// The text a stream in the user's locale writes (the significant figures with std::showpoint),
// made without a stream and its locale.
std::size_t WriteTableValueText(double value, const ColumnFormat& format, wchar_t (&text)[kTableValueCharacters]) {
  if (!std::isfinite(value)) {
    text[0] = L' ';
    text[1] = L'\0';
    return 1;
  }
  char digits[kValueTextSize];
  const char* end = WriteTableValue(value, format, digits);
  const wchar_t point = UserDecimalPoint();
  std::size_t length = 0;
  for (const char* c = digits; c != end; ++c) text[length++] = *c == '.' ? point : static_cast<wchar_t>(*c);
  if (format.UsesSignificantFigures() && text[length - 1] == point) --length;
  text[length] = L'\0';
  return length;
}

MVN::String FormatTableValue(double value, const ColumnFormat& format) {
  wchar_t text[kTableValueCharacters];
  WriteTableValueText(value, format, text);
  return MVN::String(text);
}

namespace {

// Powers of ten that a long double holds exactly (5^27 < 2^64).
constexpr long double kExactPowersOfTen[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                             1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                             1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr int kMostExactPowerOfTen = 27;

// Whether the x87 unit rounds to nearest at its full 64-bit precision (MinGW's start-up sets it
// so; a host of another run-time may not).
bool FullPrecisionRounding() {
  unsigned short control = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(control));
  constexpr unsigned short kPrecisionAndRounding = 0x0F00;
  constexpr unsigned short kFullPrecisionToNearest = 0x0300;
  return (control & kPrecisionAndRounding) == kFullPrecisionToNearest;
}

// What the C run-time's wcstod reads in the classic digits of a table value, without its lock:
// it rounds the number to a long double, then that to a double. With at most 17 figures and a
// decimal exponent within 27, the figures and the power of ten are exact long doubles, and one
// division or multiplication rounds to the same long double. False where that does not hold.
bool ReadAsTheRunTime(const char* digits, const char* end, double& read) {
  if (!FullPrecisionRounding()) return false;
  const char* c = digits;
  const bool negative = c != end && *c == '-';
  if (negative) ++c;
  std::uint64_t figures = 0;
  int exponent = 0;
  int counted = 0;
  for (bool fraction = false; c != end && *c != 'e'; ++c) {
    if (*c == '.') {
      fraction = true;
      continue;
    }
    if (figures == 0 && *c == '0') {
      if (fraction) --exponent;
      continue;
    }
    if (++counted > std::numeric_limits<double>::max_digits10) return false;
    figures = figures * 10 + static_cast<std::uint64_t>(*c - '0');
    if (fraction) --exponent;
  }
  if (c != end) {
    int written = 0;
    const char* from = c + 1 + (c[1] == '+' ? 1 : 0);
    if (std::from_chars(from, end, written).ptr != end) return false;
    exponent += written;
  }
  if (figures == 0) exponent = 0;
  if (exponent < -kMostExactPowerOfTen || exponent > kMostExactPowerOfTen) return false;
  long double number = static_cast<long double>(figures);
  number = exponent < 0 ? number / kExactPowersOfTen[-exponent] : number * kExactPowersOfTen[exponent];
  const double value = static_cast<double>(number);
  read = negative ? -value : value;
  return true;
}

}  // namespace

bool ReadTableValue(double value, const ColumnFormat& format, double& read) {
  if (!PointReadsBack()) return false;
  if (!std::isfinite(value)) {
    read = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // The characters ParseUserNumber hands the C run-time once it has put the point back, read as
  // the run-time reads them: its last bit is not always that of the nearest double, so no
  // correctly rounding reading would do.
  char digits[kValueTextSize];
  const char* end = WriteTableValue(value, format, digits);
  if (format.UsesSignificantFigures() && end[-1] == '.') --end;
  if (ReadAsTheRunTime(digits, end, read)) return true;
  wchar_t classic[kValueTextSize];
  *std::copy(static_cast<const char*>(digits), end, classic) = L'\0';
  read = std::wcstod(classic, nullptr);
  return true;
}

}  // namespace Vasora
