#pragma once
// Points, sizes and rectangles of window geometry. Each derives from its Win32 structure, so
// it passes to any Win32 call that takes a POINT, SIZE or RECT.
#include <windows.h>

#include <algorithm>

namespace OWL {

class TSize : public SIZE {
 public:
  constexpr TSize() : SIZE{0, 0} {}
  constexpr TSize(int width, int height) : SIZE{width, height} {}
  constexpr TSize(const SIZE& size) : SIZE(size) {}

  constexpr bool operator==(const TSize& other) const { return cx == other.cx && cy == other.cy; }
  constexpr bool operator!=(const TSize& other) const { return !(*this == other); }
};

class TPoint : public POINT {
 public:
  constexpr TPoint() : POINT{0, 0} {}
  constexpr TPoint(int x0, int y0) : POINT{x0, y0} {}
  constexpr TPoint(const POINT& point) : POINT(point) {}

  constexpr TPoint OffsetBy(int dx, int dy) const { return TPoint(x + dx, y + dy); }
  constexpr TPoint operator+(const TSize& size) const { return OffsetBy(size.cx, size.cy); }
  constexpr TPoint operator-(const TSize& size) const { return OffsetBy(-size.cx, -size.cy); }
  constexpr TSize operator-(const TPoint& other) const { return TSize(x - other.x, y - other.y); }
  constexpr bool operator==(const TPoint& other) const { return x == other.x && y == other.y; }
  constexpr bool operator!=(const TPoint& other) const { return !(*this == other); }
};

// {left, top, right, bottom}; right and bottom lie just outside the rectangle, as in Win32.
class TRect : public RECT {
 public:
  constexpr TRect() : RECT{0, 0, 0, 0} {}
  constexpr TRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  constexpr TRect(const RECT& rect) : RECT(rect) {}
  constexpr TRect(const TPoint& origin, const TSize& extent)
      : RECT{origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy} {}

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr TSize Size() const { return TSize(Width(), Height()); }
  constexpr TPoint TopLeft() const { return TPoint(left, top); }
  constexpr TPoint BottomRight() const { return TPoint(right, bottom); }
  // No area: zero or negative width or height.
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr bool Contains(const TPoint& point) const {
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
  }

  TRect& Offset(int dx, int dy) {
    left += dx, right += dx, top += dy, bottom += dy;
    return *this;
  }
  constexpr TRect OffsetBy(int dx, int dy) const { return TRect(left + dx, top + dy, right + dx, bottom + dy); }
  // Grows each side outwards by dx and dy (shrinks for negative values).
  TRect& Inflate(int dx, int dy) {
    left -= dx, right += dx, top -= dy, bottom += dy;
    return *this;
  }
  constexpr TRect InflatedBy(int dx, int dy) const { return TRect(left - dx, top - dy, right + dx, bottom + dy); }
  TRect& MoveTo(int x, int y) { return Offset(x - left, y - top); }
  constexpr TRect Normalized() const {
    return TRect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
  }
  // Intersection; an empty result when the rectangles do not overlap.
  TRect operator&(const TRect& other) const {
    TRect result;
    if (!::IntersectRect(&result, this, &other)) result = TRect();
    return result;
  }
  // The smallest rectangle holding both (an empty one counts as nothing).
  TRect operator|(const TRect& other) const {
    TRect result;
    ::UnionRect(&result, this, &other);
    return result;
  }

  constexpr bool operator==(const TRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
  constexpr bool operator!=(const TRect& other) const { return !(*this == other); }
};

}  // namespace OWL
