#pragma once
// Calendar and clock arithmetic that pairs wall-clock time with the high-resolution counter.
#include <windows.h>

// Time-base constants.
extern const FILETIME kFileTime1970;  // 1970-01-01 00:00:00
extern const FILETIME kFileTime1899;  // 1899-12-30 00:00:00
constexpr double kSeconds1899To1970 = 2209161600.0;
constexpr LONG kSeconds1904To1970 = 2082844800;
constexpr LONG kJulianDay1970 = 2440588;

bool IsLeapYear(int year);
// The Julian day number, or 0 for an impossible date (day 0, month outside 1..12, a day past
// the month's end).
LONG JulianDayNumber(int year, int month, int day);
// Seconds since 1970-01-01 00:00 (years below 100 count as day number 0).
double SystemTimeToSeconds(const SYSTEMTIME& time);

// Reads the counter (or the tick count when there is none), the local time, the counter
// again; stores the local time in seconds and returns the counter value it belongs to (the
// mean of the two readings).
double ReadClockPair(double* localSeconds);

struct ClockCalibration {
  double localSeconds;
  double utcOffsetSeconds;  // UTC minus local time, in whole minutes
};
// Reads clock pairs until two successive readings give the same UTC offset in minutes (at
// most 4); returns the counter value of the last reading.
double CalibrateClockOffset(ClockCalibration* calibration);
