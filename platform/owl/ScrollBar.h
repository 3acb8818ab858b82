#pragma once
// Scroll-bar controls. A scroll bar's messages (WM_HSCROLL or WM_VSCROLL, whether its parent
// passes them on, see TWindow::EvHScroll, or they are sent to the bar's own window) reach
// EvHScroll/EvVScroll here, which call the SB virtual that matches the scroll code. The SB
// defaults move the thumb by the line or page magnitude, or to the given position.
#include <windows.h>

#include "platform/owl/Control.h"

namespace OWL {

class TScrollBar : public TControl {
 public:
  TScrollBar(TWindow* parent, int id, int x, int y, int width, int height, bool isHorizontal,
             TModule* module = nullptr);
  TScrollBar(TWindow* parent, int resourceId, TModule* module = nullptr);

  const wchar_t* GetClassName() override { return L"SCROLLBAR"; }
  void SetupWindow() override;  // a range of 0 to 100 unless one was set

  void GetRange(int& minimum, int& maximum) const;
  void SetRange(int minimum, int maximum, bool redraw = true);
  int GetPosition() const;
  void SetPosition(int position, bool redraw = true);
  bool GetScrollInfo(SCROLLINFO& info, UINT mask) const;
  // Every change of the bar's numbers made through the object goes through this one call.
  virtual void SetScrollInfo(SCROLLINFO& info, bool redraw = true);
  // The page step, which is also the thumb's size (SIF_PAGE).
  void SetPageMagnitude(int magnitude);

  int LineMagnitude = 1;
  int PageMagnitude = 10;

  virtual void SBLineUp();
  virtual void SBLineDown();
  virtual void SBPageUp();
  virtual void SBPageDown();
  virtual void SBThumbPosition(int thumbPos);
  virtual void SBThumbTrack(int thumbPos);
  virtual void SBTop();
  virtual void SBBottom();
  virtual void SBEndScroll();

  // Calls the SB virtual of the scroll code.
  void EvHScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar);
  void EvVScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar);

 private:
  void DispatchCode(UINT scrollCode, int thumbPos);

  bool rangeSet_ = false;

  DECLARE_RESPONSE_TABLE(TScrollBar);
};

}  // namespace OWL
