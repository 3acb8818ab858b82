#pragma once
// The small controls a data pane places around its strips, as the pane holds them: WindowBase,
// the root of each (the pane deletes them through its virtual destructor), the time scroll
// bar, the zoom-ratio control and the preview pane's sampling bar. The data window's factories make the real windows; the
// pane only drives them through these interfaces. Slot orders: WindowBase 1 destructor,
// 2 MoveWindow, 3 IsWindowEnabled, 4 EnableWindow; the others append theirs.
#include <windows.h>

#include <boost/rational.hpp>

#include "foundation/String.h"

namespace KymoDraw {

// The horizontal scale of a data pane: samples per pixel column, always in lowest terms with a
// positive denominator.
using Rational = boost::rational<LONGLONG>;

class WindowBase {
 public:
  WindowBase() = default;
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;
  virtual ~WindowBase() = default;
  // The control's place in its parent's client coordinates.
  virtual void MoveWindow(const RECT& rect) = 0;
  virtual bool IsWindowEnabled() = 0;
  // The previous state, as the system answers it.
  virtual bool EnableWindow(bool enable) = 0;
};

class ScrollBar : public WindowBase {
 public:
  virtual int GetPosition() = 0;                                    // 5
  virtual void SetPosition(int position, bool redraw) = 0;          // 6
  virtual void GetScrollInfo(SCROLLINFO* info) = 0;                 // 7: by info->fMask
  virtual void SetScrollInfo(SCROLLINFO* info, bool redraw) = 0;    // 8
  virtual int GetLineMagnitude() = 0;                               // 9
  virtual int GetPageMagnitude() = 0;                               // 10
  virtual void SetLineMagnitude(int magnitude) = 0;                 // 11
  virtual void SetPageMagnitude(int magnitude) = 0;                 // 12
  virtual void Invalidate() = 0;                                    // 13
};

class ZoomControl : public WindowBase {
 public:
  // The text of a ratio (2000/1 is "2k:1", 1/10 is "x10").
  virtual void FormatRatio(MVN::String& text, LONGLONG numerator, LONGLONG denominator) = 0;  // 5
  virtual void SetRatio(LONGLONG numerator, LONGLONG denominator) = 0;                          // 6
  virtual void GetDesiredSize(SIZE& size) = 0;                                                // 7
  virtual void SetRatioText(const MVN::String& text) = 0;                                     // 8
  virtual void SetAutoScaleTip(const MVN::String& text) = 0;                                  // 9
  virtual void SetScrollButtonState(bool on) = 0;                                             // 10
  // The ratio of a menu item (command ids 1130 to 1146).
  virtual void GetMenuRatio(Rational& ratio, int id) = 0;                                     // 11
  virtual void Invalidate() = 0;                                                              // 12
};

// The bar of the preview pane that switches between the recording ("Kymo View"), live
// sampling and a paused live display.
class PreviewControl : public WindowBase {
 public:
  virtual void GetDesiredSize(SIZE& size) = 0;  // 5
  virtual void Notify(ULONG word) = 0;          // 6: ignored
  // 7: the recording shown again, as if the user had pressed "Kymo View".
  virtual void SelectKymoView() = 0;
};

}  // namespace KymoDraw
