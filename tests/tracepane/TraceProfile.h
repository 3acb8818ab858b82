#pragma once
// Reading a drawn trace back from a window's pixels: the topmost row of the trace's colour in
// each column of a strip, and how well a profile matches another moved left by some columns.
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "tests/graph/support/Canvas.h"

namespace PaneTest {

// -1 in a column without the colour.
inline std::vector<int> TraceProfile(const GraphTest::Canvas& canvas, const RECT& strip, COLORREF colour) {
  std::vector<int> rows;
  for (int x = strip.left; x < strip.right; ++x) {
    int row = -1;
    for (int y = strip.top; y < strip.bottom && row < 0; ++y)
      if (canvas.At(x, y) == colour) row = y;
    rows.push_back(row);
  }
  return rows;
}

// The columns of before that have a trace and would still show after a move left by dx, and
// how many of those after shows within a row.
struct ShiftMatch {
  size_t compared = 0;
  size_t same = 0;
};
inline ShiftMatch MatchShifted(const std::vector<int>& before, const std::vector<int>& after, size_t dx) {
  ShiftMatch match;
  for (size_t x = 0; x + dx < before.size() && x < after.size(); ++x) {
    if (before[x + dx] < 0) continue;
    ++match.compared;
    match.same += std::abs(after[x] - before[x + dx]) <= 1;
  }
  return match;
}

}  // namespace PaneTest
