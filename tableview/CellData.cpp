/*
 * Converts between cell numbers and their text, writing and reading them as signed decimals, so
 * 4294967295 is shown as -1.
 */
#include "tableview/CellData.h"

#include <cstdio>
#include <limits>

namespace TVF_Grid {

void TVF_CellUint32Data::SetValue(uint32_t value) {
  value_ = value;
  wchar_t buffer[65];
  std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%d", static_cast<int32_t>(value));
  text_ = buffer;
}

int32_t ParseInt(const MVN::String& text) {
  const char* p = text.NarrowText();
  if (!p) return kNoNumber;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return kNoNumber;
  int64_t value = 0;
  // The limit is 2147483648, one above the largest int32, so that the smallest negative number
  // survives the sign change. Capping at each digit keeps long digit runs from overflowing the
  // 64-bit sum.
  constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > limit) value = limit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}  // namespace TVF_Grid
