/*
 * Converts calendar dates to Julian days and seconds since 1970, and pairs the wall clock with the
 * performance counter. CalibrateClockOffset loops over ReadClockPair, which brackets one
 * local-time reading between two counter readings. Local time and UTC both pass through
 * SystemTimeToSeconds, so their difference is the UTC offset.
 */
#include "hostbinding/util/TimeUtils.h"

#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kMaxCalibrationReadings = 4;

FILETIME FileTimeOf(WORD year, WORD month, WORD day) {
  SYSTEMTIME time = {};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  FILETIME fileTime = {};
  SystemTimeToFileTime(&time, &fileTime);
  return fileTime;
}

}  // namespace

const FILETIME kFileTime1970 = FileTimeOf(1970, 1, 1);
const FILETIME kFileTime1899 = FileTimeOf(1899, 12, 30);

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

LONG JulianDayNumber(int year, int month, int day) {
  static const int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day == 0 || month < 1 || month > 12) return 0;
  int length = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > length) return 0;
  // Years are counted from March, so the leap day falls last and needs no case of its own.
  // 1970-01-01 becomes month 10 of 1969: 693960 + 306 + 1 + 25202 + 1721119 = 2440588, which is
  // kJulianDay1970.
  LONG m = month > 2 ? month - 3 : month + 9;
  LONG y = month > 2 ? year : year - 1;
  LONG c = y / 100;
  return (146097 * c) / 4 + (153 * m + 2) / 5 + day + (1461 * (y - 100 * c)) / 4 + 1721119;
}

double SystemTimeToSeconds(const SYSTEMTIME& time) {
  LONG day = time.wYear < 100 ? 0 : JulianDayNumber(time.wYear, time.wMonth, time.wDay);
  // Signed 64-bit days: right before 1970 and after 2106 as well.
  double days = static_cast<double>(static_cast<LONGLONG>(day) - kJulianDay1970);
  return days * kSecondsPerDay + time.wHour * 3600.0 + time.wMinute * 60.0 + time.wSecond +
         time.wMilliseconds / 1000.0;
}

namespace {
// The result is in the raw units of its source: performance-counter ticks, or milliseconds from
// the fallback.
double ReadCounter() {
  LARGE_INTEGER counter;
  if (QueryPerformanceCounter(&counter) && counter.QuadPart != 0) return static_cast<double>(counter.QuadPart);
  return static_cast<double>(GetTickCount());
}
}  // namespace

double ReadClockPair(double* localSeconds) {
  double before = ReadCounter();
  SYSTEMTIME local;
  GetLocalTime(&local);
  double after = ReadCounter();
  *localSeconds = SystemTimeToSeconds(local);
  return (before + after) / 2;
}

double CalibrateClockOffset(ClockCalibration* calibration) {
  double counter = 0;
  // NAN equals nothing, so the first reading cannot end the loop and at least two are taken.
  double previousMinutes = NAN;
  for (int reading = 0; reading < kMaxCalibrationReadings; ++reading) {
    double local = 0;
    counter = ReadClockPair(&local);
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    // Rounding absorbs the moment between the two readings: a local time two hours ahead, read 10
    // ms earlier, gives -119.9998 and so -120 minutes.
    double minutes = std::round((SystemTimeToSeconds(utc) - local) / 60.0);
    calibration->localSeconds = local;
    calibration->utcOffsetSeconds = minutes * 60.0;
    if (minutes == previousMinutes) break;
    previousMinutes = minutes;
  }
  return counter;
}
