/*
 * Turns a period into text and back, with seconds as the unit on the code side and milliseconds or
 * seconds on the text side.
 */
#include "views/PeriodText.h"

#include <cmath>

#include "controls/NumberEdits.h"
#include "foundation/NumericText.h"

namespace Vasora {
namespace {
constexpr double kSecondsPerMillisecond = 0.001;
constexpr double kShownAsZero = 1e-8;  // seconds
constexpr double kStepsPerSecond = 10000.0;
constexpr double kStep = 0.0001;  // seconds
constexpr int kShownDigits = 6;

bool IsLatinLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
}  // namespace

double ParseNumberWithUnit(const wchar_t* text) {
  if (!text) return 0.0;
  double value = ParseUserNumber(text);
  // The first letter alone decides the unit: "250 ms" gives 250 * 0.001 = 0.25.
  for (const wchar_t* c = text; *c; ++c) {
    if (!IsLatinLetter(*c)) continue;
    if (*c == L'm' || *c == L'M') value *= kSecondsPerMillisecond;
    break;
  }
  return value;
}

std::wstring FormatPeriod(double seconds) {
  if (seconds < kShownAsZero) return L"0 ms";
  if (seconds < 1.0) return MVN::DoubleToWString(kShownDigits, seconds * 1000.0) + L" ms";
  return MVN::DoubleToWString(kShownDigits, seconds) + L" s";
}

// Halves round up: 0.25006 becomes 2500.6, then floor(2501.1) = 2501, so 0.2501.
double RoundPeriod(double seconds) { return std::floor(seconds * kStepsPerSecond + 0.5) * kStep; }

}  // namespace Vasora
