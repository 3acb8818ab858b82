#pragma once
// The alignment function's work for one host record, kept in the document's result cache:
// the events made so far and the state of the cycle under construction.
#include <cstdint>
#include <deque>

#include "analysis/measure/AlignmentEvent.h"

namespace Vasora {

// A sample position with a value: a peak event or the minimum between two peaks.
struct PeakMark {
  std::int32_t index = 0;
  float fraction = 0.0f;
  float value = 0.0f;
};

// Where the falling pressure crossed one of the ventricular levels.
struct LevelCrossing {
  std::int32_t index = 0;
  float fraction = 0.0f;
  float level = 0.0f;
};

struct AlignmentSlot {
  static constexpr std::int32_t kExhausted = 0x7FFFFFFF;

  std::deque<AlignmentEvent> events;  // in order
  bool pending = false;       // the current peak is taken and not yet turned into an event
  std::int32_t consumed = 0;  // sample of the next unread input event; kExhausted at the end
  AlignmentEvent building{};  // the event under construction
  PeakMark minimum;
  PeakMark currentPeak;
  PeakMark nextPeak;
  LevelCrossing crossings[4];
  std::int32_t found = 0;     // crossings found so far
  std::uint8_t isArterial = 0;  // the pressure type the events were made for

  // Forgets the events and the cycle under construction; the pressure type stays.
  void Clear() {
    events.clear();
    pending = false;
    consumed = 0;
    building = {};
  }
};

}  // namespace Vasora
