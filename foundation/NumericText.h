#pragma once
// Numbers as text for the user (the user's decimal separator, no grouping), rounding, and the
// host's numbering of unit prefixes.
#include <string>
#include <type_traits>

namespace MVN {

std::wstring IntToWString(long value);

// value in the default (general) format with precision significant digits; "infinity",
// "-infinity" and "NaN" for values that are not finite.
std::wstring DoubleToWString(int precision, double value);
// The arguments come precision first; a call with the value first does not compile.
template <class Value, std::enable_if_t<std::is_floating_point_v<Value>, int> = 0>
std::wstring DoubleToWString(Value value, int precision) = delete;

// Halves away from zero, clamped to the 32-bit range; NaN gives the lowest value.
int RoundToInt(double value);

// A host unit: its text without prefix, and the prefix character (0 when none).
struct UnitDescription {
  std::wstring unit;
  wchar_t prefix = 0;
};

// The host's prefix number: none 1, a 2, f 3, p 4, n 5, u or micro sign 6, m 7, k 9, M 10,
// G 11; any other character 0 (not a prefix). 8, no scaling, is never returned.
int SIPrefixIndex(wchar_t prefix);
inline int SIPrefixIndex(const UnitDescription& unit) { return SIPrefixIndex(unit.prefix); }

}  // namespace MVN
