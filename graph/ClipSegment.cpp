/*
 * Clips a line segment to a pixel rectangle by marking which sides each end lies beyond, then
 * moving one marked end at a time onto a side until both are inside or share an outer side.
 */
#include "graph/ClipSegment.h"

namespace MGraph1 {

namespace {

enum Outcode : unsigned { kLeft = 8, kRight = 4, kAbove = 2, kBelow = 1 };

unsigned OutcodeOf(float x, float y, int left, int top, int right, int bottom) {
  unsigned code = 0;
  if (x < left) code |= kLeft;
  if (x >= right) code |= kRight;
  if (y < top) code |= kAbove;
  if (y >= bottom) code |= kBelow;
  return code;
}

// Each pass moves one end onto one side, so two ends need at most eight passes; the cap only
// guards against arithmetic that never settles.
constexpr int kMaxPasses = 16;

}  // namespace

bool ClipSegment(float* x1, float* y1, float* x2, float* y2, int left, int top, int right, int bottom) {
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const unsigned code1 = OutcodeOf(*x1, *y1, left, top, right, bottom);
    const unsigned code2 = OutcodeOf(*x2, *y2, left, top, right, bottom);
    if (!code1 && !code2) return true;
    // A shared bit puts both ends beyond the same side. Past this test the other end is not beyond
    // the side chosen below, so the divisors are not zero.
    if (code1 & code2) return false;
    const bool first = code1 != 0;
    const unsigned code = first ? code1 : code2;
    const double ax = *x1, ay = *y1, bx = *x2, by = *y2;
    double x, y;
    if (code & kLeft) {
      x = left;
      y = ay + (by - ay) * (left - ax) / (bx - ax);
    } else if (code & kRight) {
      // With right 100, the segment (50, 10)-(150, 30) ends at x 99 and y 10 + 20 * 49 / 100 =
      // 19.8.
      x = right - 1;
      y = ay + (by - ay) * (right - 1 - ax) / (bx - ax);
    } else if (code & kAbove) {
      y = top;
      x = ax + (bx - ax) * (top - ay) / (by - ay);
    } else {
      y = bottom - 1;
      x = ax + (bx - ax) * (bottom - 1 - ay) / (by - ay);
    }
    if (first) {
      *x1 = static_cast<float>(x);
      *y1 = static_cast<float>(y);
    } else {
      *x2 = static_cast<float>(x);
      *y2 = static_cast<float>(y);
    }
  }
  return false;
}

}  // namespace MGraph1
