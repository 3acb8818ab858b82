#pragma once
// MVN::RoundToFigures and the writers over it: a double's exact binary value rounded to a number
// of significant figures (to nearest, ties to even, as printf and std::to_chars round), made in
// integer arithmetic over the common range of exponents and by std::to_chars elsewhere, and the
// characters of std::to_chars's scientific, general and fixed forms with a precision (which are
// printf's "%.*e", "%.*g" and "%.*f" in the classic locale) made from it. Plain C++: no platform
// header, so the native build tests it against std::to_chars.
#include <cstdint>

namespace MVN {

// The most significant figures RoundToFigures gives: what a 64-bit integer holds of 10^n.
constexpr int kMostDecimalFigures = 17;
// The room the writers below need past their precision: a sign, the 309 figures before the
// point of the largest value in the fixed form, the point and an exponent.
constexpr int kFixedRoom = 330;

// A finite value rounded to some significant figures: (negative ? -1 : 1) * figures *
// 10^(exponent - count + 1), where 10^(count-1) <= figures < 10^count for a value other than
// zero; zero (and -0) has figures 0 and exponent 0. exponent is the decimal exponent of the
// first figure, as "%.*e" writes it.
struct DecimalFigures {
  std::uint64_t figures = 0;
  int exponent = 0;
  bool negative = false;
};

// value (finite) rounded to count significant figures, 1 <= count <= kMostDecimalFigures.
DecimalFigures RoundToFigures(double value, int count);

// The most digits WriteDecimalDigits writes: every digit of a 64-bit value, and leading zeros.
constexpr int kMostDigitsWritten = 24;
// The decimal digits of value, at least `width` of them (leading zeros; width at most
// kMostDigitsWritten), with no end; returns the end.
char* WriteDecimalDigits(char* out, std::uint64_t value, int width);
// A decimal exponent as printf writes it: "e", its sign and at least two digits; the end.
char* WriteDecimalExponent(char* out, int exponent);

// The characters of std::to_chars(out, ..., value, std::chars_format::scientific, precision),
// with no end: "-d.ddde+XX", "inf", "-nan" and so on, in room for kFixedRoom + precision
// characters (32 + precision are enough). Returns the end.
char* WriteScientific(char* out, double value, int precision);
// The same for std::chars_format::general with a precision (0 is taken as 1): "%.*g".
char* WriteGeneral(char* out, double value, int precision);
// The same for std::chars_format::fixed with a precision: "%.*f", in room for kFixedRoom +
// precision characters.
char* WriteFixed(char* out, double value, int precision);

}  // namespace MVN
