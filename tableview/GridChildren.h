#pragma once
// The grid's column title bar and row-number pane, as far as the grid itself needs them: two
// child windows over the cell pane that paint their background. The row-number pane carries
// the width it asks the grid for (negative: none; the grid then uses its own).
#include <cstdint>

#include "platform/owl/Window.h"
#include "tableview/GridTypes.h"

namespace TVF_Grid {

class GridControl;
class GridPane;

class GridTitleBar : public OWL::TWindow {
 public:
  GridTitleBar(GridControl& grid, GridPane& pane);
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

 protected:
  GridControl& grid_;
  GridPane& pane_;
};

// The row labels down the left of a grid: selected rows marked, whole rows selected with
// the mouse, the grid scrolled a row per step while a drag goes past the visible rows.
class RowNumbersPane : public OWL::TWindow {
 public:
  static constexpr UINT kAutoScrollTimer = 1;
  static constexpr UINT kAutoScrollMilliseconds = 25;

  RowNumbersPane(GridControl& grid, GridPane& pane);
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

  int32_t RequestedWidth() const { return requestedWidth_; }
  void SetRequestedWidth(int32_t width) { requestedWidth_ = width; }
  // Brings the labels in line with the pane's top row.
  void SyncToPane();
  void InvalidateRows(int32_t a, int32_t b);
  void InvalidateSelection();
  // Auto-scroll when the point is at or past the visible rows; with extend, drags the selection.
  void TrackDrag(const OWL::TPoint& point, bool extend);

  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point);
  void EvRButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  void EvSetFocus(HWND lostFocus);
  void EvKillFocus(HWND getsFocus);
  void EvTimer(UINT timerId);
  bool EvEraseBkgnd(HDC dc);

 protected:
  int32_t RowAt(int y) const;
  bool BelowRows(int y) const;
  TVF_Grid::CellAddress LabelCell(int32_t row) const;
  void ClickAndRelease(const OWL::TPoint& point, unsigned extraModifiers);

  GridControl& grid_;
  GridPane& pane_;
  int32_t paintedTopRow_ = 0;
  int32_t autoScrollTarget_ = 0;
  int32_t requestedWidth_ = -1;

  DECLARE_RESPONSE_TABLE(RowNumbersPane);
};

}  // namespace TVF_Grid
