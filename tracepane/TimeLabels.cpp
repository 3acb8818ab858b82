/*
 * Picks tick and label spacing for a time axis and formats times as label text. ComputeTickSpacing
 * fills the spacing fields of a TimeTickRecord; PrepareTimeLabels needs them positive, adjusts
 * them and adds the first label and the tick countdowns. Times travel as a TimeValue: a sign with
 * hours, minutes and seconds, or a plain count of seconds when the raw flag is set. SetTimeForMode
 * makes such a value, AddSeconds moves it, and FormatTime gives its text, which also serves to
 * test whether labels fit.
 */
#include "tracepane/TimeLabels.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace KymoDraw {

namespace {

constexpr double kMinuteRoundUp = 1e-6;  // 60 - s below this rounds up to the next minute
// Added before a carry is truncated, so that 59.9999995 s counts as a full minute.
constexpr double kCarrySlack = 1e-6;
constexpr double kHasSeconds = 1e-6;
constexpr double kTwoDigitSeconds = 9.999999;
constexpr size_t kMaxLabelLength = 31;

bool PositiveFinite(double v) { return std::isfinite(v) && v > 0; }

class DecimalPoint : public std::numpunct<wchar_t> {
 public:
  explicit DecimalPoint(wchar_t point) : point_(point) {}

 protected:
  wchar_t do_decimal_point() const override { return point_; }
  wchar_t do_thousands_sep() const override { return L','; }
  std::string do_grouping() const override { return std::string(); }

 private:
  wchar_t point_;
};

std::wstring Fixed(double value, int decimals, const TimeLocale& locale) {
  std::wostringstream number;
  number.imbue(locale.numbers);
  number << std::fixed << std::setprecision(std::max(decimals, 0)) << value;
  return number.str();
}

// Step 6's first rule: trailing zeros after the separator go, one digit stays.
void TrimZeros(std::wstring& number, const TimeLocale& locale) {
  const size_t separator = locale.decimalSeparator.empty() ? std::wstring::npos : number.find(locale.decimalSeparator);
  if (separator == std::wstring::npos) return;
  const size_t firstDigit = separator + locale.decimalSeparator.size();
  size_t end = number.size();
  while (end > firstDigit + 1 && number[end - 1] == L'0') --end;
  number.resize(end);
}

// Step 6's second rule: a single 0 after the separator goes with the separator.
void DropZeroFraction(std::wstring& number, const TimeLocale& locale) {
  const size_t separator = locale.decimalSeparator.empty() ? std::wstring::npos : number.find(locale.decimalSeparator);
  if (separator == std::wstring::npos) return;
  const size_t firstDigit = separator + locale.decimalSeparator.size();
  // Relies on TrimZeros having run: 2.0 becomes 2, but 2.00 would stay.
  if (number.size() == firstDigit + 1 && number[firstDigit] == L'0') number.resize(separator);
}

int32_t TruncDiv(int64_t a, int64_t b) { return static_cast<int32_t>(a / b); }  // toward zero

// Moves whole minutes out of s and whole hours out of the minutes. With 59 minutes and s = 125,
// carry 125 leaves 5 s and makes 61 minutes, which become one more hour and 1 minute. A carry
// below 60 changes nothing, so the caller stores the seconds first.
void NormaliseUp(TimeValue& v, int64_t carry, double s) {
  if (carry >= 60) {
    v.seconds = s - 60.0 * static_cast<double>(carry / 60);
    v.minutes += TruncDiv(carry, 60);
    if (v.minutes >= 60) {
      v.hours += v.minutes / 60;
      v.minutes %= 60;
    }
  }
}

// Rounds v up to a listed mantissa times a power of ten. With 1, 2, 5 and v = 0.3, p is 0.1 and m
// is 3.5, giving 0.5; for v = 4.6, m is 5.1, beyond the list, so last = 10 gives 10. A v that is
// not positive and finite gives NaN, which the caller has to check for.
double Nice(double v, const int* mantissas, int count, int last, int* mantissa) {
  if (!PositiveFinite(v)) return std::nan("");
  const double p = std::pow(10.0, std::floor(std::log10(v)));
  const double m = v / p + 0.5;
  int c = last;
  for (int i = 0; i < count; ++i) {
    if (m <= mantissas[i]) {
      c = mantissas[i];
      break;
    }
  }
  if (mantissa) *mantissa = c;
  return c * p;
}

}  // namespace

// The offsets count only when both are finite; one alone would distort the result.
double Difference(const TimePairValue& a, const TimePairValue& b) {
  if (std::isfinite(a.offset) && std::isfinite(b.offset)) return (a.whole + a.offset) - (b.whole + b.offset);
  return a.whole - b.whole;
}

TimeLocale TimeLocale::Make(const std::wstring& timeSeparator, const std::wstring& decimalSeparator,
                            const std::wstring& amText, const std::wstring& pmText, bool clock24Hour) {
  TimeLocale locale;
  locale.timeSeparator = timeSeparator;
  locale.decimalSeparator = decimalSeparator;
  locale.amText = amText;
  locale.pmText = pmText;
  locale.clock24Hour = clock24Hour;
  locale.numbers =
      std::locale(std::locale::classic(), new DecimalPoint(decimalSeparator.empty() ? L'.' : decimalSeparator[0]));
  return locale;
}

void SetFromSeconds(TimeValue& v, double t) {
  if (v.formatFlags & kFormatRaw) {
    v.seconds = t;
    return;
  }
  v.negative = t < 0;
  t = std::fabs(t);
  v.seconds = std::fmod(t, 60.0);
  // Without this, 3659.9999999 could print as 60 seconds. The seconds become 0 and the extra half
  // second pushes t past 3660, so the floors below give 1 hour and 1 minute.
  if (60.0 - v.seconds < kMinuteRoundUp) {
    v.seconds = 0;
    t += 0.5;
  }
  v.minutes = static_cast<int32_t>(std::floor(std::fmod(t / 60.0, 60.0)));
  v.hours = static_cast<int32_t>(std::floor(t / 3600.0));
}

double ToSeconds(const TimeValue& v, uint32_t displayFlags) {
  if (v.formatFlags & kFormatRaw) return v.seconds;
  int32_t h = v.hours;
  if (displayFlags & kDisplayHoursModulo24) h %= 24;
  const double magnitude = (static_cast<double>(h) * 60.0 + v.minutes) * 60.0 + v.seconds;
  return v.negative ? -magnitude : magnitude;
}

void AddSeconds(TimeValue& v, double dt) {
  if (v.formatFlags & kFormatRaw) {
    v.seconds += dt;
    return;
  }
  // The fields hold a magnitude, so adding to a negative time shrinks them.
  const double d = v.negative ? -dt : dt;
  const double s = v.seconds + d;
  v.seconds = s;
  // The slack matters downwards too: s = -60 gives carry -59 and q = 0, so one minute is borrowed
  // and the seconds come out 0, not 60.
  const int64_t carry = static_cast<int64_t>(std::trunc(s + kCarrySlack));
  if (d >= 0) {
    NormaliseUp(v, carry, s);
    return;
  }
  if (s >= 0) return;
  const int32_t q = TruncDiv(carry, 60);  // 0 or negative
  // Borrows minutes: 2 min 10 s minus 75 s has s = -65 and q = -1, leaving 0 minutes and -65 + 120
  // = 55 s.
  const int32_t minutes = v.minutes + q - 1;
  if (minutes >= 0) {
    v.seconds = s + 60.0 - 60.0 * q;
    v.minutes = minutes;
    return;
  }
  const int32_t q2 = minutes / 60;
  const int32_t hours = v.hours + q2 - 1;
  if (hours >= 0) {
    v.minutes = minutes + 60 - 60 * q2;
    v.seconds = s + 60.0 - 60.0 * q;
    v.hours = hours;
    return;
  }
  // The value crosses zero.
  v.negative = !v.negative;
  // 1 min 5 s minus 100 s has s = -95. Flipped, that is 95 s and -1 minute; NormaliseUp then
  // carries one minute, giving -35 s.
  v.seconds = -s;
  v.minutes = -v.minutes;
  v.hours = -v.hours;
  NormaliseUp(v, -carry, -s);
}

void SetTimeForMode(TimeValue& v, uint32_t formatFlags, const TimeDescription& description, double t,
                    const TimeLocale& locale) {
  v.formatFlags = formatFlags;
  switch (formatFlags & kTimeModeMask) {
    case kModeRelative:
      v.displayFlags |= kDisplayRelative;
      t = Difference(description.start, description.reference) + t;
      break;
    case kModeElapsed:
      v.displayFlags |= kDisplayRelative;
      break;
    case kModeTimeOfDay:
      v.displayFlags &= ~kDisplayRelative;
      if (!locale.clock24Hour && !(formatFlags & kFormatFineOffset) && !(v.displayFlags & kDisplayKeep24Hour))
        v.displayFlags |= kDisplay12Hour;
      t = description.start.whole + ((formatFlags & kFormatFineOffset) ? description.start.offset : 0.0) + t;
      break;
    default:
      return;
  }
  SetFromSeconds(v, t);
}

void WriteTime(std::wostream& os, const TimeValue& v, uint32_t g, const TimeLocale& locale) {
  const uint32_t mode = v.formatFlags & kTimeModeMask;
  if (v.formatFlags & kFormatRaw) {
    std::wstring number = Fixed(v.seconds, v.decimals, locale);
    TrimZeros(number, locale);
    os << number;
    return;
  }
  // Spans run past 24 hours and have no am or pm; clock times wrap at midnight.
  if (g & kDisplayRelative)
    g &= ~(kDisplayHoursModulo24 | kDisplay12Hour);
  else
    g |= kDisplayHoursModulo24;

  enum class Form { Milliseconds, SecondsOnly, Hours } form;
  std::wstring prefix;
  std::wstring number;
  if ((v.formatFlags & kFormatMilliseconds) && mode != kModeTimeOfDay) {
    form = Form::Milliseconds;
    number = Fixed(ToSeconds(v, g) * 1000.0, v.decimals, locale);
  } else if (v.formatFlags & kFormatSecondsOnly) {
    form = Form::SecondsOnly;
    number = Fixed(ToSeconds(v, g), v.decimals, locale);
  } else {
    form = Form::Hours;
    const std::wstring& sep = locale.timeSeparator;
    const bool hasSeconds = v.seconds > kHasSeconds;
    std::wostringstream text;
    if (v.negative && (hasSeconds || v.minutes != 0 || v.hours != 0)) text << L'-';
    int32_t h = v.hours;
    if (g & kDisplayHoursModulo24) h %= 24;
    if (g & kDisplay12Hour) {
      if (h > 12) h -= 12;
      else if (h == 0) h = 12;
    }
    bool wroteMinutes = false;
    if (g & kDisplayAlwaysHMS) {
      text << h << sep << std::setw(2) << std::setfill(L'0') << v.minutes << sep;
      wroteMinutes = true;
    } else if (g & kDisplayRelative) {
      // Leading zero fields are left out: with a colon as separator 65 s prints as 1:05, or 1m05s
      // with unit letters, and 3605 s as 1:00:05.
      const std::wstring hourSep = (g & kDisplayUnitLetters) ? std::wstring(L"h") : sep;
      const std::wstring minuteSep = (g & kDisplayUnitLetters) ? std::wstring(L"m") : sep;
      if (v.hours != 0) text << h << hourSep;
      if (v.minutes != 0 || v.hours != 0) {
        if (v.hours != 0)
          text << std::setw(2) << std::setfill(L'0') << v.minutes;
        else
          text << v.minutes;
        text << minuteSep;
        wroteMinutes = true;
      }
    } else {
      text << h << sep << std::setw(2) << std::setfill(L'0') << v.minutes << sep;
      wroteMinutes = true;
    }
    // 9.9999996 with six decimals prints as 10.000000 and must not get the padding zero, hence a
    // limit just under 10.
    if (wroteMinutes && v.seconds < kTwoDigitSeconds) text << L'0';
    prefix = text.str();
    number = Fixed(hasSeconds ? v.seconds : 0.0, v.decimals, locale);
  }
  // The number is trimmed before it joins the prefix, so a time separator equal to the decimal
  // separator is not mistaken for it.
  if (!(g & kDisplayKeepZeros)) {
    TrimZeros(number, locale);
    if (!(g & kDisplayAlwaysHMS)) DropZeroFraction(number, locale);
  }
  os << prefix << number;
  if (g & kDisplayUnitLetters) os << L's';
  if (form == Form::Hours && (g & kDisplay12Hour)) {
    int32_t hour = v.hours;
    if (g & kDisplayHoursModulo24) hour %= 24;
    os << L' ' << (hour < 12 ? locale.amText : locale.pmText);
  }
  if (g & kDisplayUnit) {
    if (form == Form::Milliseconds)
      os << L" ms";
    else if (form == Form::SecondsOnly || (form == Form::Hours && v.minutes == 0 && v.hours == 0 && (g & kDisplayRelative)))
      os << L" s";
  }
  if ((g & kDisplayAllowUT) && (v.formatFlags & kFormatFineOffset) && !(g & kDisplayRelative)) os << L" UT";
}

std::wstring FormatTime(const TimeValue& value, const TimeLocale& locale) {
  std::wostringstream text;
  WriteTime(text, value, value.displayFlags, locale);
  std::wstring label = text.str();
  if (label.size() > kMaxLabelLength) label.resize(kMaxLabelLength);
  return label;
}

double Nice125(double v, int* mantissa) {
  static const int mantissas[] = {1, 2, 5};
  return Nice(v, mantissas, 3, 10, mantissa);
}

double NiceHours(double v, int* mantissa) {
  static const int mantissas[] = {1, 2, 6, 12};
  return Nice(v, mantissas, 4, 24, mantissa);
}

// Chooses the major step from T, the time covered by trunc(15 * D) x units at X seconds per unit.
// With X = 0.125, D = 1 and labelWidth = 50, T is 1.875, the step 5 s and P 40 units; five
// subdivisions of 8 units fit, and 2 steps per label give an interval of 10 s.
bool ComputeTickSpacing(TimeTickRecord& record, int labelWidth, double X, double D) {
  if (!PositiveFinite(X) || !PositiveFinite(D)) return false;
  const double m5 = std::trunc(5.0 * D);
  const double m15 = std::trunc(15.0 * D);
  const double T = m15 * X;
  int c = 1;
  bool u = false;
  double step;
  if (T < 15) {
    step = Nice125(T, &c);
  } else if (T < 900) {
    step = Nice125(T / 60.0, &c) * 60.0;
    u = step < 61;
  } else if (T < 3601) {
    step = 3600;
    u = true;
  } else if (T < 64800) {
    step = NiceHours(T / 3600.0, &c) * 3600.0;
    u = c >= 6;
  } else if (T < 86401) {
    step = 86400;
    u = true;
  } else {
    step = Nice125(T / 86400.0, &c) * 86400.0;
  }
  const double P = step / X;
  if (!PositiveFinite(step) || !PositiveFinite(P)) return false;
  int a = 5;
  if (c == 2) a = 4;
  if (u) a = 6;
  // Falls back to halves when the finer ticks would lie closer than trunc(5 * D) units.
  const int subdivisions = P / a >= m5 ? a : 2;
  const double minor = P / subdivisions;
  const double steps = std::trunc(labelWidth / P + 1.0);
  // The negated test makes NaN fail too, and the bound keeps the cast below within int32_t.
  if (!PositiveFinite(minor) || !(steps >= 1 && steps < 2147483647.0)) return false;
  record.minorSpacing = minor;
  record.subdivisions = subdivisions;
  record.stepsPerLabel = static_cast<int32_t>(steps);
  record.labelInterval = step * steps;
  return PositiveFinite(record.labelInterval);
}

// Finds the first label at or after t0 and the ticks leading up to it, and replaces the record's
// steps per label by 1 or 2. On failure the record is left as it was.
bool PrepareTimeLabels(TimeTickRecord& record, const TimeDescription& description, double t0, double X,
                       const TimeLocale& locale, int averageCharWidth) {
  if (!PositiveFinite(X) || !PositiveFinite(record.labelInterval) || !PositiveFinite(record.minorSpacing) ||
      record.stepsPerLabel <= 0 || record.subdivisions <= 0 || !std::isfinite(t0))
    return false;
  TimeValue value = record.labelTime;
  SetTimeForMode(value, record.formatFlags, description, t0 - description.origin, locale);
  const double S = (value.formatFlags & kFormatRaw) ? value.seconds : ToSeconds(value);
  const double step = record.labelInterval / record.stepsPerLabel;
  int32_t stepsPerLabel = 1;
  double interval = step;
  double offset = 0;
  for (int pass = 0;; ++pass) {
    // S = 7 with interval 5 gives r = 2 and offset 3, a label at 10; S = -7 gives r = 3 and offset
    // 2, a label at -5. At S = -10, r is the full interval and the offset 0.
    const double r = S >= 0 ? std::fmod(S, interval) : interval - std::fmod(-S, interval);
    offset = r > 0 ? interval - r : 0;
    if (averageCharWidth <= 0) break;
    TimeValue copy = value;
    AddSeconds(copy, offset);
    const std::wstring text1 = FormatTime(copy, locale);
    AddSeconds(copy, interval);
    const std::wstring text2 = FormatTime(copy, locale);
    const double need = static_cast<double>(std::max(text1.size(), text2.size()) + 2) * averageCharWidth;
    // The second pass, with doubled spacing, is accepted whether the text fits or not.
    if (need < record.subdivisions * record.minorSpacing * stepsPerLabel || pass == 1) break;
    stepsPerLabel = 2;
    interval = 2 * step;
  }
  AddSeconds(value, offset);
  const double F = (value.formatFlags & kFormatRaw) ? value.seconds : ToSeconds(value);
  const double tickTime = interval / (record.subdivisions * stepsPerLabel);
  // Ticks from S to the first label, rounded, so the first tick may lie up to half a tick before
  // S: S = 7.4 and F = 10 with 1 s ticks give 3.
  const double kReal = std::floor((F - S) / tickTime + 0.5);
  if (!std::isfinite(kReal) || std::fabs(kReal) > 1e6) return false;
  const int32_t k = static_cast<int32_t>(kReal);
  double base = 0;
  switch (record.formatFlags & kTimeModeMask) {
    case kModeRelative: base = Difference(description.start, description.reference); break;
    case kModeTimeOfDay:
      base = description.start.whole + ((record.formatFlags & kFormatFineOffset) ? description.start.offset : 0.0);
      break;
    default: base = 0; break;
  }
  // Takes off the base that SetTimeForMode added, so x counts from 0 on t0's own scale, not from
  // t0.
  const double firstLabelX = (F - (base - description.origin)) / X;
  if (!std::isfinite(firstLabelX)) return false;
  record.labelTime = value;
  record.stepsPerLabel = stepsPerLabel;
  record.labelInterval = interval;
  record.firstLabelTime = F;
  record.ticksBeforeFirstLabel = k;
  record.firstLabelX = firstLabelX;
  record.firstTickX = firstLabelX - k * record.minorSpacing;
  // A countdown of 1 means the coming tick itself is meant. With 5 subdivisions, 2 steps per label
  // and k = 7, the major tick lies 2 ticks on (3) and the label is at the second major (2).
  record.minorCountdown = (k % record.subdivisions) + 1;
  record.majorCountdown = ((k / record.subdivisions) % stepsPerLabel) + 1;
  // When S is just past a label place, k can reach a full interval: S = 5.2 with interval 5 and 1
  // s ticks gives 5. The remainder alone would put the label on the first tick, so one more round
  // is added.
  if (k == record.subdivisions * stepsPerLabel) record.majorCountdown += stepsPerLabel;
  return true;
}

}  // namespace KymoDraw
