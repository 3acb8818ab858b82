#pragma once
// The time axis's arithmetic in plain C++, without window or device
// context, so that it also runs in the native sanitizer build: the broken-down time value and
// its arithmetic, the label text (WriteTime) with a locale snapshot passed in, Nice125 and
// NiceHours, the tick spacing that the data pane runs at every paint, and the label placement.
// The time scale and its label drawer (TimeScale.h) draw with them.
//
// Guarded inputs: a seconds-per-column value that is zero or not finite, or a
// step, label interval or minor spacing that is not positive and finite, gives no ticks and
// no labels (the functions answer false), never a division by zero or an endless loop.
#include <cstdint>
#include <locale>
#include <ostream>
#include <string>

namespace KymoDraw {

// Format flags (the tick record's word; the low byte is the time mode).
constexpr uint32_t kTimeModeMask = 0xFF;
constexpr uint32_t kModeRelative = 1;   // relative to a reference time
constexpr uint32_t kModeElapsed = 2;    // elapsed from the origin
constexpr uint32_t kModeTimeOfDay = 3;  // time of day
constexpr uint32_t kFormatRaw = 0x10000000;
constexpr uint32_t kFormatMilliseconds = 0x20000000;
constexpr uint32_t kFormatFineOffset = 0x40000000;
constexpr uint32_t kFormatSecondsOnly = 0x80000000;

// Display flags.
constexpr uint32_t kDisplayKeep24Hour = 0x00040000;
constexpr uint32_t kDisplayUnitLetters = 0x00080000;
constexpr uint32_t kDisplayKeepZeros = 0x00100000;
constexpr uint32_t kDisplayAllowUT = 0x00200000;
constexpr uint32_t kDisplayHoursModulo24 = 0x02000000;
constexpr uint32_t kDisplay12Hour = 0x04000000;
constexpr uint32_t kDisplayAlwaysHMS = 0x08000000;
constexpr uint32_t kDisplayUnit = 0x10000000;
constexpr uint32_t kDisplayRelative = 0x20000000;

struct TimeValue {
  double seconds = 0;  // within the minute (0 <= s < 60); in raw mode the whole time
  uint32_t formatFlags = 0;
  uint32_t displayFlags = 0;
  int32_t minutes = 0;
  int32_t hours = 0;
  int32_t decimals = 6;  // digits after the decimal separator of the seconds
  bool negative = false;  // hours, minutes and seconds hold the magnitude
};

// The time-tick record of a data pane and of the label drawer (fields in their stored order).
struct TimeTickRecord {
  double firstLabelTime = 0;  // seconds in the mode's time base
  double firstTickX = 0;      // pixels
  int32_t minorCountdown = 0;
  int32_t majorCountdown = 0;
  double labelInterval = 0;  // seconds between two labels
  double minorSpacing = 0;   // pixels between two ticks
  int32_t subdivisions = 0;  // ticks per step
  int32_t stepsPerLabel = 0;
  uint32_t formatFlags = kModeElapsed;
  double firstLabelX = -1.0;  // pixels from the start of the strip's data block
  TimeValue labelTime;        // the time of the next label to write
  int32_t ticksBeforeFirstLabel = -1;
};

// A point in time: whole seconds and a fine offset (the offset may be NaN).
struct TimePairValue {
  double whole = 0;
  double offset = 0;
};
// The time description of a block (ZEF::BlockTimeDescription has the same layout).
struct TimeDescription {
  TimePairValue start;
  TimePairValue reference;
  double origin = 0;
};
// a - b: with both offsets finite (a.whole + a.offset) - (b.whole + b.offset), else the
// difference of the whole parts.
double Difference(const TimePairValue& a, const TimePairValue& b);

// What the label text takes of the user's regional settings (MVN::LocaleInfo in the module,
// a test's own snapshot in the tests).
struct TimeLocale {
  std::wstring timeSeparator = L":";
  std::wstring decimalSeparator = L".";
  std::wstring amText = L"AM";
  std::wstring pmText = L"PM";
  bool clock24Hour = false;
  // The locale the numbers are written in (the user's decimal separator, no grouping).
  std::locale numbers = std::locale::classic();
  // A snapshot with the classic locale given decimalSeparator[0] as its decimal point.
  static TimeLocale Make(const std::wstring& timeSeparator, const std::wstring& decimalSeparator,
                         const std::wstring& amText, const std::wstring& pmText, bool clock24Hour);
};

void SetFromSeconds(TimeValue& value, double t);
double ToSeconds(const TimeValue& value, uint32_t displayFlags);
// ToSeconds with the value's own display flags.
inline double ToSeconds(const TimeValue& value) { return ToSeconds(value, value.displayFlags); }
void AddSeconds(TimeValue& value, double dt);
void SetTimeForMode(TimeValue& value, uint32_t formatFlags, const TimeDescription& description, double t,
                    const TimeLocale& locale);
void WriteTime(std::wostream& os, const TimeValue& value, uint32_t displayFlags, const TimeLocale& locale);
// WriteTime with the value's own display flags, cut at 31 characters. (A new text each call,
// in place of one process-wide buffer.)
std::wstring FormatTime(const TimeValue& value, const TimeLocale& locale);

// 1-2-5 and hour steps: c x 10^floor(log10 v) with the first mantissa c (of 1, 2, 5; of 1,
// 2, 6, 12) at least v / p + 0.5, else 10 (24). mantissa receives c when given. A v that is
// not positive and finite answers NaN.
double Nice125(double v, int* mantissa = nullptr);
double NiceHours(double v, int* mantissa = nullptr);

// The tick spacing of one paint (label width W in pixels, X seconds per pixel column, D
// pixels per millimetre). Writes label interval, minor spacing, subdivisions and steps per
// label; false (and nothing written) when no ticks can be drawn.
bool ComputeTickSpacing(TimeTickRecord& record, int labelWidth, double secondsPerColumn, double pixelsPerMillimetre);

// The label placement of one strip (t0: time of the strip's first position from its block's
// start; X seconds per column). averageCharWidth 0 means no device context: one step per
// label. False when the record's spacing cannot place labels; the record is then left
// as it was.
bool PrepareTimeLabels(TimeTickRecord& record, const TimeDescription& description, double t0,
                       double secondsPerColumn, const TimeLocale& locale, int averageCharWidth);

}  // namespace KymoDraw
