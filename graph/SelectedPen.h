#pragma once
// A pen made for one drawing and selected into the context for its lifetime; changing its
// colour makes a new pen only when the colour differs, and deletes the one it replaces. The
// pen that was selected before is put back at the end.
#include <windows.h>

namespace MGraph1 {

class SelectedPen {
 public:
  SelectedPen(HDC dc, int style, int width, COLORREF colour)
      : dc_(dc), style_(style), width_(width), colour_(colour), pen_(::CreatePen(style, width, colour)) {
    previous_ = ::SelectObject(dc_, pen_);
  }
  ~SelectedPen() {
    ::SelectObject(dc_, previous_);
    ::DeleteObject(pen_);
  }
  SelectedPen(const SelectedPen&) = delete;
  SelectedPen& operator=(const SelectedPen&) = delete;

  // The style of the pens made from now on.
  void SetStyle(int style) { style_ = style; }
  // True when a new pen was made.
  bool Use(COLORREF colour) {
    if (colour == colour_) return false;
    HPEN pen = ::CreatePen(style_, width_, colour);
    ::SelectObject(dc_, pen);
    ::DeleteObject(pen_);
    pen_ = pen;
    colour_ = colour;
    return true;
  }

 private:
  HDC dc_;
  int style_;
  int width_;
  COLORREF colour_;
  HPEN pen_;
  HGDIOBJ previous_;
};

}  // namespace MGraph1
