#pragma once
// Conversions of doubles to whole pixels and indexes, defined for every input.

namespace MGraph1 {

// Toward zero. NaN gives -2147483648; infinities and values beyond the 32-bit range saturate.
int TruncToInt(double value);
// floor(value) clamped to the 32-bit range; NaN gives -2147483648.
int FloorToInt(double value);

}  // namespace MGraph1
