/*
 * Gives the graph tests a bitmap to draw on and to read back pixel by pixel. The constructor ties
 * a DIB section to a memory DC, GDI draws through that DC, and the probes read the same memory
 * through bits_. All of them go through At, which flushes GDI first and answers CLR_INVALID
 * outside the bitmap. GrabWindow fills such a canvas from a live window.
 */
#include "tests/graph/support/Canvas.h"

#include <algorithm>
#include <climits>

namespace GraphTest {

Canvas::Canvas(int width, int height, COLORREF background)
    : width_(width), height_(height), background_(background), dc_(::CreateCompatibleDC(nullptr)) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<uint32_t*>(bits);
  // The DC's first bitmap is kept because the destructor has to select it back: a bitmap cannot be
  // deleted while it is selected into a DC.
  previous_ = ::SelectObject(dc_, bitmap_);
  HBRUSH brush = ::CreateSolidBrush(background);
  RECT all = {0, 0, width, height};
  ::FillRect(dc_, &all, brush);
  ::DeleteObject(brush);
}

Canvas::~Canvas() {
  ::SelectObject(dc_, previous_);
  ::DeleteObject(bitmap_);
  ::DeleteDC(dc_);
}

COLORREF Canvas::At(int x, int y) const {
  ::GdiFlush();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  // Rows need no padding, since 32-bit pixels already end on a four-byte boundary. Red and blue
  // change places on the way to a COLORREF.
  const uint32_t pixel = bits_[static_cast<size_t>(y) * width_ + x];  // 0x00RRGGBB
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

OWL::TRect Canvas::InkBox(const OWL::TRect& region) const {
  // Starts inside out, so that the first ink pixel sets all four edges. A single pixel at (3, 4)
  // gives (3, 4, 4, 5), with right and bottom exclusive.
  OWL::TRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  bool any = false;
  for (int y = std::max(0, int(region.top)); y < std::min(height_, int(region.bottom)); ++y)
    for (int x = std::max(0, int(region.left)); x < std::min(width_, int(region.right)); ++x)
      if (!IsBackground(x, y)) {
        any = true;
        box = OWL::TRect(std::min(int(box.left), x), std::min(int(box.top), y), std::max(int(box.right), x + 1),
                         std::max(int(box.bottom), y + 1));
      }
  return any ? box : OWL::TRect();
}

int Canvas::Count(const OWL::TRect& region, COLORREF colour) const {
  int count = 0;
  for (int y = region.top; y < region.bottom; ++y)
    for (int x = region.left; x < region.right; ++x)
      if (At(x, y) == colour) ++count;
  return count;
}

int Canvas::InkCount(const OWL::TRect& region) const {
  int count = 0;
  // The region is not cut to the canvas. CLR_INVALID differs from the background as well, so it is
  // tested separately to keep outside pixels from counting as ink.
  for (int y = region.top; y < region.bottom; ++y)
    for (int x = region.left; x < region.right; ++x)
      if (At(x, y) != CLR_INVALID && !IsBackground(x, y)) ++count;
  return count;
}

std::unique_ptr<Canvas> GrabWindow(HWND window) {
  ::UpdateWindow(window);
  RECT r;
  ::GetClientRect(window, &r);
  auto canvas = std::make_unique<Canvas>(r.right, r.bottom);
  HDC dc = ::GetDC(window);
  ::BitBlt(canvas->dc(), 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
  ::ReleaseDC(window, dc);
  return canvas;
}

}  // namespace GraphTest
