#include "analysis/document/HostQueries.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>
#include <limits>
#include <locale>
#include <string>

#include "controls/NumberEdits.h"
#include "foundation/DecimalFigures.h"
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

// A value of a column as its text shows it: a whole number (the cycle-count columns), or the
// value rounded to the column's significant figures.
struct TableFigures {
  bool whole = false;
  std::int32_t wholeValue = 0;
  MVN::DecimalFigures figures;
  int count = 0;  // the significant figures
};

// The figures of a finite value in the column's format: the significant figures are those of
// "%#.*g" (the exact binary value rounded to nearest, ties to even, as printf and std::to_chars
// round), made without the lock MinGW's printf takes around each big-number allocation.
TableFigures FiguresOf(double value, const ColumnFormat& format) {
  TableFigures figures;
  if (!format.UsesSignificantFigures()) {
    const double rounded = std::round(value);
    const double lowest = std::numeric_limits<std::int32_t>::min();
    const double highest = std::numeric_limits<std::int32_t>::max();
    figures.whole = true;
    figures.wholeValue = static_cast<std::int32_t>(std::clamp(rounded, lowest, highest));
    return figures;
  }
  figures.count = std::clamp(format.significantFigures, 1, kMostSignificantFigures);
  figures.figures = MVN::RoundToFigures(value, figures.count);
  return figures;
}

// "%#.*g" of the figures with the given point: the fixed form for a decimal exponent from -4 to
// the figures - 1, else the exponent form, every figure kept and the point always written; or
// the whole number. The end.
template <class Char>
Char* WriteFigures(const TableFigures& value, Char point, Char* out) {
  if (value.whole) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value.wholeValue).ptr;
    return std::copy(static_cast<const char*>(digits), end, out);
  }
  const MVN::DecimalFigures& figures = value.figures;
  const int count = value.count;
  if (figures.negative) *out++ = '-';
  char digits[MVN::kMostDigitsWritten];
  MVN::WriteDecimalDigits(digits, figures.figures, count);
  const int exponent = figures.exponent;
  if (exponent < -4 || exponent >= count) {
    *out++ = digits[0];
    *out++ = point;
    out = std::copy(digits + 1, digits + count, out);
    char mark[8];
    return std::copy(mark, MVN::WriteDecimalExponent(mark, exponent), out);
  }
  if (exponent >= 0) {
    out = std::copy(digits, digits + exponent + 1, out);
    *out++ = point;
    return std::copy(digits + exponent + 1, digits + count, out);
  }
  *out++ = '0';
  *out++ = point;
  out = std::fill_n(out, -exponent - 1, static_cast<Char>('0'));
  return std::copy(digits, digits + count, out);
}

// The text of the figures with the point, without a final point of the significant figures;
// the end.
template <class Char>
Char* WriteTableFigures(const TableFigures& value, Char point, Char* out) {
  Char* end = WriteFigures(value, point, out);
  if (!value.whole && end[-1] == point) --end;
  return end;
}

// The user's decimal point, as the stream locale for the user's numbers has it: the user's
// settings are read once per process, and so is this (a facet's look-up per cell is not free).
wchar_t UserDecimalPoint() {
  static const wchar_t point =
      std::use_facet<std::numpunct<wchar_t>>(MVN::LocaleInfo::Instance().UserLocale()).decimal_point();
  return point;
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
  wchar_t* end = WriteTableFigures(FiguresOf(value, format), UserDecimalPoint(), text);
  *end = L'\0';
  return static_cast<std::size_t>(end - text);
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

// What the C run-time's wcstod reads in a number of figures (a whole number of at most 17
// significant digits) times 10^exponent, without its lock: it rounds the number to a long
// double, then that to a double. With at most 17 figures and a decimal exponent within 27, the
// figures and the power of ten are exact long doubles, and one division or multiplication
// rounds to the same long double. False where that does not hold.
bool ReadAsTheRunTime(std::uint64_t figures, int exponent, bool negative, double& read) {
  if (figures == 0) exponent = 0;
  if (exponent < -kMostExactPowerOfTen || exponent > kMostExactPowerOfTen) return false;
  if (!FullPrecisionRounding()) return false;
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
  // correctly rounding reading would do. The figures are those of the text: its significant
  // digits (at most 17) and where its point stands.
  const TableFigures figures = FiguresOf(value, format);
  if (figures.whole) {
    read = figures.wholeValue;
    return true;
  }
  const MVN::DecimalFigures& decimal = figures.figures;
  if (ReadAsTheRunTime(decimal.figures, decimal.exponent - figures.count + 1, decimal.negative, read)) return true;
  wchar_t classic[kValueTextSize];
  *WriteTableFigures(figures, L'.', classic) = L'\0';
  read = std::wcstod(classic, nullptr);
  return true;
}

bool ReadUserNumber(const wchar_t* text, double& read) {
  // ParseUserNumber reads the user's decimal separator as the point and ends the number at any
  // other one; the user's settings are read once per process.
  static const wchar_t point = [] {
    const wchar_t separator = MVN::LocaleInfo::Instance().decimalSeparator[0];
    return separator ? separator : L'.';
  }();
  if (point != L'.' && point != L',') return false;
  const wchar_t* c = text;
  const bool negative = *c == L'-';
  if (*c == L'-' || *c == L'+') ++c;
  std::uint64_t figures = 0;
  int exponent = 0;
  int counted = 0;
  int digits = 0;
  if (c[0] == L'0' && (c[1] == L'x' || c[1] == L'X')) return false;  // a hexadecimal number
  for (bool fraction = false;; ++c) {
    if (*c == point && !fraction) {
      fraction = true;
      continue;
    }
    if (*c < L'0' || *c > L'9') break;
    ++digits;
    if (fraction) --exponent;
    if (figures == 0 && *c == L'0') continue;
    if (++counted > std::numeric_limits<double>::max_digits10) return false;
    figures = figures * 10 + static_cast<std::uint64_t>(*c - L'0');
  }
  // No figure at all (the run-time reads nothing, or a word such as "inf"), or an exponent.
  if (digits == 0 || *c == L'e' || *c == L'E') return false;
  return ReadAsTheRunTime(figures, exponent, negative, read);
}

}  // namespace Vasora
