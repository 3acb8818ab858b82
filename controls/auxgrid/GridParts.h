#pragma once
// The small windows of the auxiliary grid: the base of its panes (a child window whose size
// changes get the platform's handling; the panes paint everything themselves, so erasing does
// nothing), its scroll bars, which let the grid control follow them, and a check button.
#include <windows.h>

#include "platform/owl/Button.h"
#include "platform/owl/ScrollBar.h"
#include "platform/owl/Window.h"

namespace AuxGrid {

class GridControl;

// The base of the panes: a child of the grid control that keeps it.
class SizedWindow : public OWL::TWindow {
 public:
  explicit SizedWindow(GridControl& grid);
  // The panes' erasing: nothing painted, the background counts as erased.
  bool EvEraseBkgnd(HDC) { return true; }

 protected:
  GridControl& grid_;

  DECLARE_RESPONSE_TABLE(SizedWindow);
};

// A scroll bar of the grid control: it moves as the platform moves it, then the grid follows.
class GridScrollBar : public OWL::TScrollBar {
 public:
  GridScrollBar(GridControl& grid, int id, bool horizontal);
  void EvHScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar);
  void EvVScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar);

 private:
  GridControl& grid_;
  DECLARE_RESPONSE_TABLE(GridScrollBar);
};

// An owner-drawn button with a checked flag: white with a check-box frame, checked while the
// flag is set. A click toggles the flag and then notifies the owner with WM_COMMAND
// kCheckToggledCode (after the button's own BN_CLICKED).
class CheckButton : public OWL::TButton {
 public:
  static constexpr int kCheckToggledCode = 0x300;

  CheckButton(OWL::TWindow* parent, int id, int x, int y, int width, int height);

  bool IsChecked() const { return checked_; }
  void SetChecked(bool checked);

  void DrawItem(const DRAWITEMSTRUCT& drawInfo) override;
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);

 private:
  bool checked_ = false;
  DECLARE_RESPONSE_TABLE(CheckButton);
};

}  // namespace AuxGrid
