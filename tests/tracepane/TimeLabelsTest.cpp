// The time axis's arithmetic: the time value, the label text by mode,
// flags and locale snapshot, Nice125/NiceHours, the tick spacing with the screen minima, and
// the label placement; a zero or non-finite seconds per column gives no ticks. Plain C++: also run in
// the native sanitizer build.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "tracepane/TimeLabels.h"

namespace {

using namespace KymoDraw;

// The arguments are the time separator, the decimal separator, the morning and afternoon marks,
// and whether the clock runs to 24 hours. The static object is built on first use, so the returned
// reference stays valid and can serve as a default argument.
const TimeLocale& UsLocale() {
  static const TimeLocale locale = TimeLocale::Make(L":", L".", L"AM", L"PM", false);
  return locale;
}

// The sign is kept apart from the fields, which hold magnitudes: -61 becomes negative, 1 minute, 1
// second. 3725.25 splits into 3600 + 2 * 60 + 5.25, and 86400 stays 24 hours, with no wrap at a
// day. 59.9999995 is so near the minute that it must become 1:00 and not show 60 seconds.
TEST(TimeValue, SetFromSecondsSplitsAndRoundsUpAtTheMinute) {
  struct Case {
    double t;
    bool negative;
    int hours, minutes;
    double seconds;
  };
  const Case cases[] = {{59.9999995, false, 0, 1, 0.0}, {-61, true, 0, 1, 1.0},   {3725.25, false, 1, 2, 5.25},
                        {0, false, 0, 0, 0.0},          {86400, false, 24, 0, 0}, {-0.5, true, 0, 0, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    TimeValue v;
    v.negative = !c.negative;  // every field is set anew
    SetFromSeconds(v, c.t);
    EXPECT_EQ(v.negative, c.negative);
    EXPECT_EQ(v.hours, c.hours);
    EXPECT_EQ(v.minutes, c.minutes);
    EXPECT_NEAR(v.seconds, c.seconds, 1e-9);
  }
}

TEST(TimeValue, ToSecondsAndRawValues) {
  TimeValue v;
  // The value is 25 h 1 min 1.5 s. Without flags all 25 hours count; with the modulo flag they
  // drop to 1, which leaves 3600 + 61.5.
  SetFromSeconds(v, 25 * 3600.0 + 61.5);
  EXPECT_DOUBLE_EQ(ToSeconds(v, 0), 25 * 3600.0 + 61.5);
  EXPECT_DOUBLE_EQ(ToSeconds(v, kDisplayHoursModulo24), 3600.0 + 61.5);
  v.negative = true;
  EXPECT_DOUBLE_EQ(ToSeconds(v, 0), -(25 * 3600.0 + 61.5));
  TimeValue raw;
  // The raw flag must be set before SetFromSeconds, since it decides how the value is stored:
  // everything stays in the seconds field and the minutes remain 0. The seconds then carry their
  // own sign, as 4000.25 - 5000 = -999.75 shows below.
  raw.formatFlags = kFormatRaw | kModeElapsed;
  SetFromSeconds(raw, 4000.25);
  EXPECT_EQ(raw.minutes, 0);
  EXPECT_DOUBLE_EQ(ToSeconds(raw, 0), 4000.25);
  AddSeconds(raw, -5000);
  EXPECT_DOUBLE_EQ(raw.seconds, -999.75);
}

TEST(TimeValue, AddSecondsTable) {
  struct Case {
    double start, dt;
    bool negative;
    int hours, minutes;
    double seconds;
  };
  // Since the fields are magnitudes, a sum that crosses zero has to flip the sign and rebuild
  // every field: 300 - 1000 = -700, which is negative with 11 * 60 + 40. Carrying or borrowing
  // field by field without that would leave mixed signs.
  const Case cases[] = {
      {1, -2, true, 0, 0, 1},             // 0:00:01 minus 2 s
      {300, -1000, true, 0, 11, 40},      // crosses zero with minutes to spare
      {3600, -4000, true, 0, 6, 40},      // crosses zero from an hour
      {59.5, 1, false, 0, 1, 0.5},        // carries into the minutes
      {3599, 2, false, 1, 0, 1},          // and into the hours
      {3600, -1, false, 0, 59, 59},       // borrows from the hours
      {-1, 2, false, 0, 0, 1},            // from below zero up across it
      {-61, -60, true, 0, 2, 1},          // a negative value grows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.dt);
    TimeValue v;
    SetFromSeconds(v, c.start);
    AddSeconds(v, c.dt);
    EXPECT_EQ(v.negative, c.negative);
    EXPECT_EQ(v.hours, c.hours);
    EXPECT_EQ(v.minutes, c.minutes);
    EXPECT_NEAR(v.seconds, c.seconds, 1e-9);
  }
}

// Compares the field arithmetic of AddSeconds with splitting the plain sum, over starts and steps
// on both sides of zero and of the minute and hour limits. 86399.75 + 0.5, for example, must carry
// through seconds, minutes and hours to 24 h 0.25 s.
TEST(TimeValue, AddSecondsAgreesWithSetFromSecondsOverAGrid) {
  const double starts[] = {-7300.5, -3600, -61, -1, -0.25, 0, 0.5, 59.5, 61, 3599.9, 3600, 86399.75};
  const double steps[] = {-7200, -100.5, -61, -2, -0.5, 0, 0.5, 2, 61, 3600.25, 90000};
  for (double start : starts) {
    for (double dt : steps) {
      SCOPED_TRACE(testing::Message() << start << " + " << dt);
      TimeValue added;
      SetFromSeconds(added, start);
      AddSeconds(added, dt);
      TimeValue direct;
      // Sends the sum back through seconds and splits it again, to check that the fields
      // AddSeconds leaves still convert to the same time. Taking dt off and adding it again
      // changes the value by rounding at most, which the tolerance covers.
      SetFromSeconds(direct, ToSeconds(added, 0) - dt + dt);
      TimeValue expected;
      SetFromSeconds(expected, start + dt);
      EXPECT_NEAR(ToSeconds(added, 0), ToSeconds(expected, 0), 1e-6);
      EXPECT_NEAR(ToSeconds(direct, 0), ToSeconds(expected, 0), 1e-6);
    }
  }
}

// Runs a time through the two steps a label takes: SetTimeForMode fills the value for the mode,
// then WriteTime prints it. The display flags go into the value first and are read back from it
// for WriteTime, so whatever the first step leaves in them is what gets printed.
std::wstring Label(uint32_t formatFlags, double t, uint32_t displayFlags = 0, const TimeLocale& locale = UsLocale(),
                   TimeDescription description = {}) {
  TimeValue v;
  v.displayFlags = displayFlags;
  SetTimeForMode(v, formatFlags, description, t, locale);
  std::wostringstream text;
  WriteTime(text, v, v.displayFlags, locale);
  return text.str();
}

TEST(WriteTime, ModesFlagsAndLocales) {
  const TimeLocale comma = TimeLocale::Make(L".", L",", L"vorm.", L"nachm.", true);
  const TimeLocale twentyFour = TimeLocale::Make(L":", L".", L"AM", L"PM", true);
  const double nineOhFive = 9 * 3600 + 5 * 60 + 3;
  // The start has a whole and a fractional part. The UT case passes a time 0.25 s short of
  // 9:05:03, so the label comes out whole only if the fraction is added.
  TimeDescription fine;
  fine.start = {0, 0.25};
  // In relative mode the label counts from the reference: 100 + 5 - 40 = 65 s, shown as 1:05.
  TimeDescription relative;
  relative.start = {100, 0};
  relative.reference = {40, 0};
  struct Case {
    const char* name;
    std::wstring text;
    const wchar_t* expected;
  };
  // Each text is made while the table is being built, so the loop below only compares. Some values
  // by hand: 3930.5 s is 1 h 5 min 30.5 s; nineOhFive plus 5 hours is 14:05:03, or 2:05:03 PM;
  // half past midnight reads 12:30 on a 12-hour clock, not 0:30.
  const Case cases[] = {
      {"elapsed 75.5 s", Label(kModeElapsed, 75.5), L"1:15.5"},
      {"elapsed whole minute", Label(kModeElapsed, 60), L"1:00"},
      {"elapsed below a minute", Label(kModeElapsed, 7.25), L"7.25"},
      {"negative elapsed", Label(kModeElapsed, -61), L"-1:01"},
      {"relative with unit", Label(kModeElapsed, 30, kDisplayUnit), L"30 s"},
      {"relative to the reference", Label(kModeRelative, 5, 0, UsLocale(), relative), L"1:05"},
      {"unit letters", Label(kModeElapsed, 3930.5, kDisplayUnitLetters), L"1h05m30.5s"},
      {"always h:mm:ss", Label(kModeElapsed, 75.5, kDisplayAlwaysHMS), L"0:01:15.5"},
      {"keep zeros", Label(kModeElapsed, 75.5, kDisplayKeepZeros), L"1:15.500000"},
      {"12-hour morning", Label(kModeTimeOfDay, nineOhFive), L"9:05:03 AM"},
      {"12-hour afternoon", Label(kModeTimeOfDay, nineOhFive + 5 * 3600), L"2:05:03 PM"},
      {"12-hour midnight", Label(kModeTimeOfDay, 30 * 60), L"12:30:00 AM"},
      {"keep 24 hours", Label(kModeTimeOfDay, nineOhFive + 5 * 3600, kDisplayKeep24Hour), L"14:05:03"},
      {"24-hour locale", Label(kModeTimeOfDay, nineOhFive + 5 * 3600, 0, twentyFour), L"14:05:03"},
      {"hours modulo 24", Label(kModeTimeOfDay, nineOhFive + 24 * 3600, 0, twentyFour), L"9:05:03"},
      {"comma and dot separators", Label(kModeTimeOfDay, nineOhFive + 0.5, 0, comma), L"9.05.03,5"},
      {"comma elapsed", Label(kModeElapsed, 75.25, 0, comma), L"1.15,25"},
      {"milliseconds", Label(kFormatMilliseconds | kModeElapsed, 1.5), L"1500"},
      {"milliseconds with unit", Label(kFormatMilliseconds | kModeElapsed, 0.0125, kDisplayUnit), L"12.5 ms"},
      {"time of day ignores milliseconds", Label(kFormatMilliseconds | kModeTimeOfDay, nineOhFive, 0, twentyFour),
       L"9:05:03"},
      {"seconds only", Label(kFormatSecondsOnly | kModeElapsed, 75.5), L"75.5"},
      {"seconds only with unit", Label(kFormatSecondsOnly | kModeElapsed, 75, kDisplayUnit), L"75 s"},
      {"raw keeps one decimal", Label(kFormatRaw | kModeElapsed, 75), L"75.0"},
      {"raw", Label(kFormatRaw | kModeElapsed, 4000.125), L"4000.125"},
      {"UT", Label(kFormatFineOffset | kModeTimeOfDay, nineOhFive - 0.25, kDisplayAllowUT, UsLocale(), fine),
       L"9:05:03 UT"},
      {"no UT on relative values", Label(kFormatFineOffset | kModeElapsed, 75.5, kDisplayAllowUT), L"1:15.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST(WriteTime, FormatTimeCutsAt31Characters) {
  TimeValue v;
  v.formatFlags = kFormatRaw | kModeElapsed;
  // Forty decimals of 1/3 would need 42 characters with the leading "0.", well past the limit, so
  // the length found is that of the cut.
  v.decimals = 40;
  v.seconds = 1.0 / 3.0;
  EXPECT_EQ(FormatTime(v, UsLocale()).size(), 31u);
}

TEST(TickSpacing, Nice125AndNiceHours) {
  struct Case {
    double v;
    double nice125;
    int mantissa125;
    double niceHours;
  };
  // Both functions go up to a round step even from a round value: 1.0 gives 2. The change to the
  // next step can come before the step is reached, as 4.6 already gives 10 and not 5. The mantissa
  // for a full decade is 10, not 1, so 0.1 is 10 * 0.01. In these cases NiceHours picks 2, 6 or 12
  // times a power of ten: 5.4 gives 6, but 0.056 gives 0.12.
  const Case cases[] = {{1.0, 2, 2, 2},       {4.6, 10, 10, 6},    {0.25, 0.5, 5, 0.6},
                        {5.4, 10, 10, 6},     {12, 20, 2, 20},     {0.056, 0.1, 10, 0.12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    int mantissa = 0;
    EXPECT_NEAR(Nice125(c.v, &mantissa), c.nice125, 1e-12);
    EXPECT_EQ(mantissa, c.mantissa125);
    EXPECT_NEAR(NiceHours(c.v), c.niceHours, 1e-12);
  }
  // Zero, negative and infinite input has no step and gives NaN, which a caller must test for with
  // isnan, as NaN compares unequal to everything.
  EXPECT_TRUE(std::isnan(Nice125(0)));
  EXPECT_TRUE(std::isnan(NiceHours(-1)));
  EXPECT_TRUE(std::isnan(Nice125(std::numeric_limits<double>::infinity())));
}

constexpr double kScreen = 3.7795276158179276;  // pixels per millimetre at 96 dpi

TEST(TickSpacing, StepsAndSubdivisionsWithTheScreenMinima) {
  // The casts cut off the fraction: 18.9 becomes 18 and 56.7 becomes 56. The table below rests on
  // both numbers: 56 pixels define T, and 18 is the least distance between ticks that its
  // subdivisions keep to.
  EXPECT_EQ(static_cast<int>(5 * kScreen), 18);
  EXPECT_EQ(static_cast<int>(15 * kScreen), 56);
  struct Case {
    const char* name;
    double T;  // seconds spanned by 56 pixels
    int labelWidth;
    double step;
    int subdivisions;
    int stepsPerLabel;
  };
  // With P the pixels in one step, the subdivisions are limited by the 18 pixels: for T = 0.084, P
  // is 66.7, so five ticks would be 13.3 pixels apart and two are used. For 15 s, P is 112 and six
  // ticks just fit at 18.7. A label wider than P takes two steps: 150 pixels against P = 100 in
  // the first case, 300 against 224 for the wide hour.
  const Case cases[] = {
      {"below 15 s", 0.056, 150, 0.1, 5, 2},
      {"below 15 s, too narrow for five", 0.084, 50, 0.1, 2, 1},
      {"15 s: minutes row, half a minute", 15, 100, 30, 6, 1},
      {"900 s: an hour", 900, 100, 3600, 6, 1},
      {"hours row, too narrow for six", 5 * 3600.0, 50, 6 * 3600.0, 2, 1},
      {"hours row, two steps a label", 5 * 3600.0, 100, 6 * 3600.0, 2, 2},
      {"a day", 70000, 50, 86400, 2, 1},
      {"an hour, wide", 900, 300, 3600, 6, 2},
      {"86401 s: two days", 86401, 100, 2 * 86400.0, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeTickRecord record;
    // Turns the time across 56 pixels into seconds per column; T = 0.056 gives 1 ms.
    const double X = c.T / 56;
    ASSERT_TRUE(ComputeTickSpacing(record, c.labelWidth, X, kScreen));
    const double P = c.step / X;
    EXPECT_EQ(record.subdivisions, c.subdivisions);
    EXPECT_NEAR(record.minorSpacing, P / c.subdivisions, 1e-9);
    EXPECT_EQ(record.stepsPerLabel, c.stepsPerLabel);
    EXPECT_NEAR(record.labelInterval, c.step * c.stepsPerLabel, 1e-9 * c.step);
  }
}

TEST(TickSpacing, NoTicksWithoutAPositiveFiniteSecondsPerColumn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (double X : {0.0, -1.0, nan, infinity}) {
    SCOPED_TRACE(X);
    TimeTickRecord record;
    // A marker value, to show that a refused call leaves the record as it was.
    record.minorSpacing = 7;
    EXPECT_FALSE(ComputeTickSpacing(record, 100, X, kScreen));
    EXPECT_EQ(record.minorSpacing, 7);  // untouched
  }
  TimeTickRecord record;
  EXPECT_FALSE(ComputeTickSpacing(record, 100, 0.001, 0));     // no resolution
  EXPECT_FALSE(ComputeTickSpacing(record, 100, 0.001, nan));
}

// Makes a record with its spacing done, which PrepareTimeLabels needs beforehand. With 0.001 and
// 150 it holds a step of 0.1 s in five ticks of 20 pixels, two steps a label. The check is an
// EXPECT because ASSERT can't be used in a function that returns a value.
TimeTickRecord Spaced(double X, int labelWidth) {
  TimeTickRecord record;
  record.labelTime.formatFlags = kModeElapsed;
  EXPECT_TRUE(ComputeTickSpacing(record, labelWidth, X, kScreen));
  return record;
}

// For t0 = 0.045 the first label is at 0.1; the 0.055 s between them hold 2.75 ticks of 0.02 s,
// rounded up to 3, so the first tick lies at 0.04, just before t0. The countdowns include the tick
// they start on: the fourth tick, 0.1, is the first full step, and the major countdown says which
// full step gets the label. With t0 = 0.102 the first tick is itself a full step at 0.1, and the
// second one, 0.2, is labelled.
TEST(LabelPlacement, FirstLabelTicksBeforeItAndCountdowns) {
  struct Case {
    const char* name;
    double t0;
    int averageCharWidth;
    double firstLabelTime;
    int k;
    int stepsPerLabel;
    int minorCountdown;
    int majorCountdown;
  };
  // X = 1 ms per column, label width 150: a step of 0.1 s, five ticks of 20 pixels.
  const Case cases[] = {
      {"no device context", 0.045, 0, 0.1, 3, 1, 4, 1},
      {"labels fit one step", 0.045, 10, 0.1, 3, 1, 4, 1},
      {"labels need two steps", 0.045, 30, 0.2, 8, 2, 4, 2},
      {"a full interval before the first label", 0.102, 0, 0.2, 5, 1, 1, 2},
      {"on a label", 0.3, 0, 0.3, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeTickRecord record = Spaced(0.001, 150);
    // The spacing arrives with two steps a label, but PrepareTimeLabels sets the number again from
    // the character width. A width of 0 or 10 brings it down to one, and 30 keeps two.
    ASSERT_EQ(record.stepsPerLabel, 2);
    ASSERT_TRUE(PrepareTimeLabels(record, TimeDescription{}, c.t0, 0.001, UsLocale(), c.averageCharWidth));
    EXPECT_NEAR(record.firstLabelTime, c.firstLabelTime, 1e-9);
    EXPECT_EQ(record.ticksBeforeFirstLabel, c.k);
    EXPECT_EQ(record.stepsPerLabel, c.stepsPerLabel);
    // Columns are counted from time zero, not from t0, so the label at 0.1 s lies at column 100
    // although t0 is at 45.
    EXPECT_NEAR(record.firstLabelX, c.firstLabelTime / 0.001, 1e-6);
    EXPECT_NEAR(record.firstTickX, record.firstLabelX - c.k * record.minorSpacing, 1e-6);
    EXPECT_EQ(record.minorCountdown, c.minorCountdown);
    EXPECT_EQ(record.majorCountdown, c.majorCountdown);
    EXPECT_NEAR(ToSeconds(record.labelTime), c.firstLabelTime, 1e-9);
  }
}

TEST(LabelPlacement, TheOriginAndTheTimeOfDayBase) {
  TimeDescription description;
  description.start = {3600, 0};
  description.origin = 2;
  TimeTickRecord record = Spaced(0.001, 150);
  // PrepareTimeLabels has no argument for the mode and takes it from the record, so it must be set
  // before the call.
  record.formatFlags = kModeTimeOfDay;
  ASSERT_TRUE(PrepareTimeLabels(record, description, 2.045, 0.001, UsLocale(), 0));
  // time of day 3600 + 0.045 -> first label at 3600.1, 0.1 s after the block's start
  EXPECT_NEAR(record.firstLabelTime, 3600.1, 1e-6);
  // In numbers: (3600.1 - (3600 - 2)) / 0.001 = 2100. Leaving out the origin would put the label
  // at column 100.
  EXPECT_NEAR(record.firstLabelX, 2100, 1e-3);  // (F - (base - origin)) / X
}

TEST(LabelPlacement, NothingIsPlacedWithoutAPositiveFiniteSpacing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double X : {0.0, nan}) {
    SCOPED_TRACE(X);
    TimeTickRecord record = Spaced(0.001, 150);
    // The copy lets the test show that a refused call leaves the earlier placement alone. The
    // record itself is valid, so only X can cause the refusal.
    const TimeTickRecord before = record;
    EXPECT_FALSE(PrepareTimeLabels(record, TimeDescription{}, 0.5, X, UsLocale(), 8));
    EXPECT_EQ(record.firstLabelX, before.firstLabelX);
    EXPECT_EQ(record.ticksBeforeFirstLabel, before.ticksBeforeFirstLabel);
  }
  TimeTickRecord empty;  // a record the spacing never reached: zero spacing and interval
  EXPECT_FALSE(PrepareTimeLabels(empty, TimeDescription{}, 0.5, 0.001, UsLocale(), 8));
  // Here the spacing and X are both valid, which leaves the NaN start time as the only ground for
  // refusal.
  TimeTickRecord spaced = Spaced(0.001, 150);
  EXPECT_FALSE(PrepareTimeLabels(spaced, TimeDescription{}, nan, 0.001, UsLocale(), 8));
}

}  // namespace
