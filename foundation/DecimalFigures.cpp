#include "foundation/DecimalFigures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace MVN {
namespace {

// The room std::to_chars gets where these writers hand a value over to it, past the precision.
constexpr int kFallbackRoom = kFixedRoom;

constexpr std::uint64_t kPowersOfTen[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull,
                                          10000000000000000000ull};

// A double's parts: value = (negative ? -1 : 1) * significand * 2^exponent.
struct BinaryParts {
  std::uint64_t significand;
  int exponent;
  bool negative;
  bool normal;  // neither zero nor subnormal (nor infinite or NaN, which callers rule out)
};

BinaryParts PartsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const bool negative = (bits >> 63) != 0;
  if (biased == 0) return {fraction, -1074, negative, false};
  return {fraction | (std::uint64_t{1} << 52), biased - 1075, negative, true};
}

#if defined(__SIZEOF_INT128__)
using Wide = unsigned __int128;

// 5^n for n from 0 to kMostPowerOfFive, the largest whose product with a 53-bit significand
// stays within 128 bits (5^32 < 2^75).
constexpr int kMostPowerOfFive = 32;
constexpr Wide PowerOfFive(int n) {
  Wide power = 1;
  for (int i = 0; i < n; ++i) power *= 5;
  return power;
}
struct PowersOfFive {
  Wide values[kMostPowerOfFive + 1];
  constexpr PowersOfFive() : values() {
    for (int n = 0; n <= kMostPowerOfFive; ++n) values[n] = PowerOfFive(n);
  }
};
constexpr PowersOfFive kPowersOfFive;
// The largest power of five that fits in 64 bits beside a factor of two of up to 2^64: the
// divisor of a value scaled down.
constexpr int kMostDivisorPowerOfFive = 27;

// The whole part of significand * 2^exponent * 10^scale and whether its rounding (to nearest,
// ties to even) goes up; false where the exact product does not fit the arithmetic here or its
// whole part does not fit 64 bits.
inline bool ScaledWhole(std::uint64_t significand, int exponent, int scale, std::uint64_t& whole, bool& roundsUp) {
  if (scale >= 0) {
    if (scale > kMostPowerOfFive) return false;
    // significand * 5^scale * 2^(exponent + scale); a power that fits 64 bits takes one
    // multiplication.
    const Wide product = scale <= kMostDivisorPowerOfFive
                             ? Wide{significand} * static_cast<std::uint64_t>(kPowersOfFive.values[scale])
                             : Wide{significand} * kPowersOfFive.values[scale];
    const int shift = exponent + scale;
    if (shift >= 0) {
      if (shift >= 64 || (product >> (64 - shift)) != 0) return false;
      whole = static_cast<std::uint64_t>(product << shift);
      roundsUp = false;
      return true;
    }
    const int right = -shift;
    if (right < 64) {
      // The common case, in 64-bit arithmetic: the remainder lies in the low word alone.
      const std::uint64_t high = static_cast<std::uint64_t>(product >> 64);
      const std::uint64_t low = static_cast<std::uint64_t>(product);
      if ((high >> right) != 0) return false;
      whole = (high << (64 - right)) | (low >> right);
      const std::uint64_t remainder = low & ((std::uint64_t{1} << right) - 1);
      const std::uint64_t half = std::uint64_t{1} << (right - 1);
      roundsUp = remainder > half || (remainder == half && (whole & 1) != 0);
      return true;
    }
    if (right >= 128) {
      whole = 0;
      roundsUp = right == 128 && product > (Wide{1} << 127);
      return true;
    }
    const Wide quotient = product >> right;
    if ((quotient >> 64) != 0) return false;
    const Wide remainder = product & ((Wide{1} << right) - 1);
    const Wide half = Wide{1} << (right - 1);
    whole = static_cast<std::uint64_t>(quotient);
    roundsUp = remainder > half || (remainder == half && (whole & 1) != 0);
    return true;
  }
  // significand * 2^(exponent - down) / 5^down
  const int down = -scale;
  if (down > kMostDivisorPowerOfFive) return false;
  const std::uint64_t five = static_cast<std::uint64_t>(kPowersOfFive.values[down]);
  const int shift = exponent - down;
  Wide quotient, remainder, divisor;
  if (shift >= 0) {
    if (shift > 127 - 53) return false;
    const Wide numerator = Wide{significand} << shift;
    divisor = five;
    quotient = numerator / five;
    remainder = numerator % five;
  } else {
    if (-shift > 64) return false;
    divisor = Wide{five} << -shift;
    quotient = significand / divisor;
    remainder = significand - quotient * divisor;
  }
  if ((quotient >> 64) != 0) return false;
  whole = static_cast<std::uint64_t>(quotient);
  const Wide twice = remainder << 1;  // remainder < divisor < 2^127
  roundsUp = twice > divisor || (twice == divisor && (whole & 1) != 0);
  return true;
}

// The doubles nearest to 10^n for n from kFirstPowerOfTen on, to pick the decimal exponent of a
// value at the first try (the integer arithmetic corrects a pick that is one off).
constexpr int kFirstPowerOfTen = -33;
constexpr double kNearPowersOfTen[] = {1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41};
constexpr int kPowersOfTenListed = static_cast<int>(sizeof kNearPowersOfTen / sizeof kNearPowersOfTen[0]);

// RoundToFigures for a normal value, in integer arithmetic; false outside its range.
bool RoundExactly(double magnitude, const BinaryParts& parts, int count, DecimalFigures& rounded) {
  // floor(log10(2^(exponent + 52))): the decimal exponent, or one below it.
  const int binary = parts.exponent + 52;
  int exponent = (binary * 78913) >> 18;  // 78913 / 2^18 ~ log10(2), exact as a floor over this range
  const int next = exponent + 1 - kFirstPowerOfTen;
  if (next >= 0 && next < kPowersOfTenListed && magnitude >= kNearPowersOfTen[next]) ++exponent;
  const std::uint64_t lowest = kPowersOfTen[count - 1];
  const std::uint64_t highest = kPowersOfTen[count];
  for (int tries = 0; tries < 3; ++tries) {
    std::uint64_t whole = 0;
    bool roundsUp = false;
    if (!ScaledWhole(parts.significand, parts.exponent, count - 1 - exponent, whole, roundsUp)) return false;
    // The exact scaled value lies in [lowest, highest) exactly when its whole part does.
    if (whole < lowest) {
      --exponent;
      continue;
    }
    if (whole >= highest) {
      ++exponent;
      continue;
    }
    if (roundsUp) ++whole;
    if (whole == highest) {  // 9.99...95 rounds up to the next power of ten
      whole = lowest;
      ++exponent;
    }
    rounded = {whole, exponent, parts.negative};
    return true;
  }
  return false;
}

// WriteFixed's figures in integer arithmetic; false outside its range.
bool FixedExactly(const BinaryParts& parts, int precision, std::uint64_t& whole) {
  bool roundsUp = false;
  if (!ScaledWhole(parts.significand, parts.exponent, precision, whole, roundsUp)) return false;
  if (roundsUp) {
    if (whole == ~std::uint64_t{0}) return false;
    ++whole;
  }
  return true;
}
#endif

// std::to_chars's scientific digits of a finite value read back into figures.
DecimalFigures RoundThroughToChars(double value, int count) {
  char text[64];
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, count - 1).ptr;
  DecimalFigures rounded;
  const char* c = text;
  rounded.negative = *c == '-';
  if (rounded.negative) ++c;
  for (; c != end && *c != 'e'; ++c)
    if (*c != '.') rounded.figures = rounded.figures * 10 + static_cast<std::uint64_t>(*c - '0');
  const char* digits = c + 1;
  const bool below = *digits == '-';
  ++digits;
  int exponent = 0;
  for (; digits != end; ++digits) exponent = exponent * 10 + (*digits - '0');
  rounded.exponent = rounded.figures == 0 ? 0 : (below ? -exponent : exponent);
  return rounded;
}

// Infinities and NaNs are std::to_chars's to name.
bool Finite(double value) { return std::isfinite(value); }

}  // namespace

char* WriteDecimalDigits(char* out, std::uint64_t value, int width) {
  // Two digits at a time, from the last.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[kMostDigitsWritten];
  char* first = digits + kMostDigitsWritten;
  for (; value >= 100; value /= 100) {
    first -= 2;
    std::memcpy(first, kPairs + 2 * (value % 100), 2);
  }
  if (value >= 10) {
    first -= 2;
    std::memcpy(first, kPairs + 2 * value, 2);
  } else {
    *--first = static_cast<char>('0' + value);
  }
  while (digits + kMostDigitsWritten - first < width) *--first = '0';
  return std::copy(first, digits + kMostDigitsWritten, out);
}

char* WriteDecimalExponent(char* out, int exponent) {
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  return WriteDecimalDigits(out, static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), 2);
}

DecimalFigures RoundToFigures(double value, int count) {
  const BinaryParts parts = PartsOf(value);
  if (!parts.normal && parts.significand == 0) return {0, 0, parts.negative};
#if defined(__SIZEOF_INT128__)
  DecimalFigures rounded;
  if (parts.normal && RoundExactly(std::fabs(value), parts, count, rounded)) return rounded;
#endif
  return RoundThroughToChars(value, count);
}

char* WriteScientific(char* out, double value, int precision) {
  if (!Finite(value) || precision < 0 || precision >= kMostDecimalFigures)
    return std::to_chars(out, out + kFallbackRoom + precision, value, std::chars_format::scientific, precision).ptr;
  const DecimalFigures rounded = RoundToFigures(value, precision + 1);
  if (rounded.negative) *out++ = '-';
  char digits[20];
  char* end = WriteDecimalDigits(digits, rounded.figures, precision + 1);
  *out++ = digits[0];
  if (precision > 0) {
    *out++ = '.';
    out = std::copy(digits + 1, end, out);
  }
  return WriteDecimalExponent(out, rounded.exponent);
}

char* WriteGeneral(char* out, double value, int precision) {
  if (precision == 0) precision = 1;
  if (!Finite(value) || precision < 0 || precision > kMostDecimalFigures)
    return std::to_chars(out, out + kFallbackRoom + precision, value, std::chars_format::general, precision).ptr;
  const DecimalFigures rounded = RoundToFigures(value, precision);
  if (rounded.negative) *out++ = '-';
  char digits[20];
  char* end = WriteDecimalDigits(digits, rounded.figures, precision);
  // The figures that are not trailing zeros (at least the first).
  while (end - digits > 1 && end[-1] == '0') --end;
  const int exponent = rounded.exponent;
  if (exponent < -4 || exponent >= precision) {
    *out++ = digits[0];
    if (end - digits > 1) {
      *out++ = '.';
      out = std::copy(digits + 1, end, out);
    }
    return WriteDecimalExponent(out, exponent);
  }
  if (exponent >= 0) {
    const int whole = exponent + 1;
    if (end - digits <= whole) {
      out = std::copy(digits, end, out);
      return std::fill_n(out, whole - (end - digits), '0');
    }
    out = std::copy(digits, digits + whole, out);
    *out++ = '.';
    return std::copy(digits + whole, end, out);
  }
  *out++ = '0';
  *out++ = '.';
  out = std::fill_n(out, -exponent - 1, '0');
  return std::copy(digits, end, out);
}

char* WriteFixed(char* out, double value, int precision) {
#if defined(__SIZEOF_INT128__)
  std::uint64_t whole = 0;
  const BinaryParts parts = PartsOf(value);
  if (Finite(value) && precision >= 0 && precision < 20 && FixedExactly(parts, precision, whole)) {
    if (parts.negative) *out++ = '-';
    char digits[24];
    char* end = WriteDecimalDigits(digits, whole, precision + 1);
    char* point = end - precision;
    out = std::copy(digits, point, out);
    if (precision > 0) {
      *out++ = '.';
      out = std::copy(point, end, out);
    }
    return out;
  }
#endif
  return std::to_chars(out, out + kFallbackRoom + precision, value, std::chars_format::fixed, precision).ptr;
}

}  // namespace MVN
