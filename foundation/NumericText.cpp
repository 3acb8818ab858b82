/*
 * Formats numbers through a temporary wide stream imbued with the user's locale, and maps doubles
 * and prefix characters to integers; the first number formatted may also build LocaleInfo.
 */
#include "foundation/NumericText.h"

#include <climits>
#include <cmath>
#include <sstream>

#include "foundation/LocaleInfo.h"

namespace MVN {

std::wstring IntToWString(long value) {
  std::wostringstream text;
  text.imbue(LocaleInfo::Instance().UserLocale());
  text << value;
  return text.str();
}

std::wstring DoubleToWString(int precision, double value) {
  if (std::isnan(value)) return L"NaN";
  if (std::isinf(value)) return value > 0 ? L"infinity" : L"-infinity";
  std::wostringstream text;
  text.imbue(LocaleInfo::Instance().UserLocale());
  text.precision(precision);
  text << value;
  return text.str();
}

int RoundToInt(double value) {
  if (std::isnan(value)) return INT_MIN;
  if (value > static_cast<double>(INT_MAX)) return INT_MAX;
  if (value < static_cast<double>(INT_MIN)) return INT_MIN;
  // The cast drops the fraction, so a half is added away from zero first: 2.5 becomes 3.0 and
  // gives 3, -2.5 gives -3. The clamps above keep the cast in range.
  return static_cast<int>(value > 0 ? value + 0.5 : value - 0.5);
}

int SIPrefixIndex(wchar_t prefix) {
  switch (prefix) {
    case 0: return 1;
    case L'a': return 2;
    case L'f': return 3;
    case L'p': return 4;
    case L'n': return 5;
    case L'u':
    case L'\x00B5': return 6;
    case L'm': return 7;
    case L'k': return 9;
    case L'M': return 10;
    case L'G': return 11;
    default: return 0;
  }
}

}  // namespace MVN
