#pragma once
// A 32-bit top-down DIB section selected into a memory DC, filled white, with pixel probes.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "platform/owl/Geometry.h"

namespace GraphTest {

class Canvas {
 public:
  Canvas(int width, int height, COLORREF background = RGB(255, 255, 255));
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The colour at (x, y) as a COLORREF; GDI's drawing is flushed first.
  COLORREF At(int x, int y) const;
  bool IsBackground(int x, int y) const { return At(x, y) == background_; }
  // The bounding box of the pixels that are not background within region (the whole canvas
  // by default); an empty rectangle when there are none.
  OWL::TRect InkBox() const { return InkBox(OWL::TRect(0, 0, width_, height_)); }
  OWL::TRect InkBox(const OWL::TRect& region) const;
  // How many pixels of region have the colour.
  int Count(const OWL::TRect& region, COLORREF colour) const;
  int InkCount(const OWL::TRect& region) const;

 private:
  int width_;
  int height_;
  COLORREF background_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
  uint32_t* bits_ = nullptr;
};

// The pixels of a window's client area as the screen shows them (its waiting paint done first).
std::unique_ptr<Canvas> GrabWindow(HWND window);

}  // namespace GraphTest
