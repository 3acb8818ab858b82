#pragma once
// A missing or failed measurement is NaN with a fixed bit pattern. Where a missing value is
// stored or sent, these exact bits are written through integer or memcpy paths; everywhere
// else a missing value is recognised with std::isnan, never by comparing bits: the float
// pattern has its quiet bit clear, so x87 loads on 32-bit x86 change it.
#include <cstdint>
#include <cstring>

namespace MVN {

constexpr std::uint32_t kMissingFloatBits = 0x7F886000u;
constexpr std::uint64_t kMissingDoubleBits = 0x7FF8600000000000ull;

inline float MissingFloat() {
  float value;
  std::memcpy(&value, &kMissingFloatBits, sizeof value);
  return value;
}

inline double MissingDouble() {
  double value;
  std::memcpy(&value, &kMissingDoubleBits, sizeof value);
  return value;
}

// Stores the missing-value pattern into a float field byte for byte.
inline void StoreMissing(float* target) { std::memcpy(target, &kMissingFloatBits, sizeof *target); }
inline void StoreMissing(double* target) { std::memcpy(target, &kMissingDoubleBits, sizeof *target); }

}  // namespace MVN
