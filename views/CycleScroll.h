#pragma once
// The arithmetic of the Analysis View's cycle scroll bar and status line: one span of the bar
// per cycle group, and the text that names the current group's cycles.
#include <cstddef>
#include <cstdint>

#include "foundation/String.h"

namespace Vasora::Views {

struct CycleScrollBar {
  int step = 1;      // scroll units per group, at least 1
  int range = 0;     // the bar's maximum (its minimum is 0): step x groups, at most INT_MAX
  int position = 0;  // the current group's first unit
};

// The bar of a view width pixels wide over groups groups (at least one), at the current
// group. The step is the width (g x (width / g) in floating point, truncated), at least 1;
// when step x groups would pass INT_MAX it is max(1, INT_MAX / groups).
CycleScrollBar LayOutCycleScrollBar(int width, std::size_t groups, std::size_t current);

// The group whose span holds a thumb position.
inline std::size_t GroupAtPosition(int position, int step) {
  return position <= 0 || step <= 0 ? 0 : static_cast<std::size_t>(position / step);
}

// "Cycle n" or "Cycles a - b" for the group's cycles (from its first cycle index, counted
// from 0, and the cycles to average m), then " (using k of m). " and the note; empty for
// m = 0.
MVN::String CycleStatusText(std::int32_t firstCycle, std::int32_t toAverage, std::int32_t used,
                            const MVN::String& note);

}  // namespace Vasora::Views
