#pragma once
// The minimum period as the Settings dialog reads and writes it: a number with an optional
// unit ("250 ms", "0.25 s", a bare "0.25"), shown in milliseconds below one second, and
// stored to the nearest 0.1 ms.
#include <string>

namespace Vasora {

// The number at the start of text (the user's decimal separator, 0 when there is none) in
// seconds: milliseconds when the first run of letters in the text starts with "m" or "M"
// ("ms", "m", "min" alike), seconds otherwise ("1e-3" is seconds: its letters are "e").
double ParseNumberWithUnit(const wchar_t* text);

// "0 ms" below 1e-8 s; below 1 s the milliseconds and " ms"; else the seconds and " s"; both
// with 6 significant digits in the user's notation.
std::wstring FormatPeriod(double seconds);

// The period rounded to 0.0001 s, in floating point so that any value keeps its order of
// magnitude (a period far out of range stays out of range).
double RoundPeriod(double seconds);

}  // namespace Vasora
