#pragma once
// The time scroll bar under a data pane's strips: a horizontal scroll-bar control (id 100), a
// sibling of the data window, that hands each scroll request of the user to its pane and
// otherwise shows the numbers the pane gives it. Before the control has a window, changes of
// its numbers are dropped (the pane sets them again at its next layout).
#include <windows.h>

#include "platform/owl/ScrollBar.h"
#include "tracepane/PaneControlWindow.h"
#include "tracepane/PaneControls.h"

namespace KymoDraw {

class DataPane;

class ScrollBarWin : public PaneControlWindow<OWL::TScrollBar, ScrollBar> {
 public:
  static constexpr int kControlId = 100;

  // A child of parent; the window is made with the parent's, or by Create when the parent
  // already has one.
  ScrollBarWin(OWL::TWindow* parent, DataPane& owner);

  // ---- ScrollBar.
  int GetPosition() override;
  void SetPosition(int position, bool redraw) override;
  void GetScrollInfo(SCROLLINFO* info) override;
  void SetScrollInfo(SCROLLINFO* info, bool redraw) override;
  int GetLineMagnitude() override { return LineMagnitude; }
  int GetPageMagnitude() override { return PageMagnitude; }
  void SetLineMagnitude(int magnitude) override { LineMagnitude = magnitude; }
  void SetPageMagnitude(int magnitude) override;
  void Invalidate() override;

  // ---- TScrollBar: the same guard for the control's own changes.
  void SetScrollInfo(SCROLLINFO& info, bool redraw) override;

 protected:
  void EvHScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar);

 private:
  DataPane& owner_;

  DECLARE_RESPONSE_TABLE(ScrollBarWin);
};

}  // namespace KymoDraw
