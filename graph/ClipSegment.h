#pragma once
// Cohen-Sutherland clipping of a segment to a rectangle.

namespace MGraph1 {

// Clips (x1, y1)-(x2, y2) in place to [left, right - 1] x [top, bottom - 1], keeping the order
// of the ends; false when nothing of it is visible. A coordinate that is not a number lies on
// no side.
bool ClipSegment(float* x1, float* y1, float* x2, float* y2, int left, int top, int right, int bottom);

}  // namespace MGraph1
