#pragma once
// The sample intervals a recording may have, whichever source gives them (a WFDB header's
// sampling frequency, a text file's time column, the interval a user names). The analysis
// takes cycles from the 0.1 ms step of its minimum period up to 600 s (the longest cycle the
// average function takes); the bounds keep a hundred samples in the first and sixty in the
// second, and keep every time and duration of the single-precision outputs a normal number.
#include <string>

namespace ZefStandIn::Rec {

constexpr double kShortestSampleInterval = 1e-6;  // seconds: 1 MHz
constexpr double kLongestSampleInterval = 10;     // seconds: 0.1 Hz

// Inside the bounds, and a number.
inline bool IsUsableSampleInterval(double seconds) {
  return seconds >= kShortestSampleInterval && seconds <= kLongestSampleInterval;
}

// The bounds as the messages state them.
inline std::string SampleIntervalRange() { return "a sample interval from 1e-06 s to 10 s, that is 1 MHz to 0.1 Hz"; }

}  // namespace ZefStandIn::Rec
