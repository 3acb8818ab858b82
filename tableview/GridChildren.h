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

// The header strip above the cells: one raised cell per column with its title, the selected
// columns marked; presses select columns, a press on a column's right edge resizes it and
// one elsewhere moves it (each when the grid allows it).
class GridTitleBar : public OWL::TWindow {
 public:
  static constexpr int kEdgeZone = 4;  // pixels either side of a right edge, exclusive

  GridTitleBar(GridControl& grid, GridPane& pane);
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

  void DrawHeader(OWL::TDC& dc, const OWL::TRect& rect);
  void DrawMoveGhost(OWL::TDC& dc, int x);
  bool HitResizeEdge(const OWL::TPoint& point, int32_t& column) const;
  int32_t ColumnAt(const OWL::TPoint& point, int32_t& distance) const;
  bool Resizing() const { return resizing_; }
  bool Moving() const { return moving_; }

  bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg);
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point);
  void EvRButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvContextMenu(HWND window, int x, int y);
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  bool EvEraseBkgnd(HDC dc);

 protected:
  int32_t X0(int32_t c) const;
  int32_t X1(int32_t c) const;
  int32_t LastRightEdge() const;
  TVF_Grid::CellAddress TitleCell(int32_t c) const;
  void DrawCell(OWL::TDC& dc, int32_t c, int left, int right, bool ghost);
  void Redraw();

  int32_t pressedColumn_ = -1;
  GridControl& grid_;
  GridPane& pane_;
  int32_t resizeFloor_ = 0;
  bool resizing_ = false;
  bool moving_ = false;
  int32_t grabOffset_ = 0;

  DECLARE_RESPONSE_TABLE(GridTitleBar);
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
  void EvContextMenu(HWND window, int x, int y);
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
