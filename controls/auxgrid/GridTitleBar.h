#pragma once
// AuxGrid::GridTitleBar: the column headers of the auxiliary grid. Within 4 pixels of a
// column's right edge the pointer is the horizontal-size cursor, and dragging the edge
// resizes the columns live (Column.h, DragColumnEdge); dragging a header elsewhere moves the
// column, a marker showing the gap it goes to. Double-clicking an edge marks the column's
// size state, double-clicking a header tells the grid control. The context menu of a header
// sorts the column ("Sort Ascending", "Sort Desending") and protects it ("Protect").
#include <windows.h>

#include "controls/auxgrid/GridParts.h"

namespace AuxGrid {

class GridControl;

class GridTitleBar : public SizedWindow {
 public:
  // The commands of the header's context menu.
  enum Command { kSortAscending = 1, kSortDescending = 2, kProtect = 3 };
  static constexpr int kEdgeGrip = 4;

  explicit GridTitleBar(GridControl& grid);

  void SetResizeAllowed(bool allowed) { resizeAllowed_ = allowed; }
  void SetMoveAllowed(bool allowed) { moveAllowed_ = allowed; }
  bool IsResizing() const { return resizing_; }
  bool IsMoving() const { return moving_; }
  // The column whose right edge lies within the grip of a title-bar x, -1 when none.
  int EdgeAt(int x) const;

  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

  bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg);
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  void EvContextMenu(HWND window, int x, int y);
  void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point);

 private:
  int ColumnAtX(int x) const;
  // The marker of a move (drawn inverted: drawing it twice takes it away).
  void DrawMoveMarker(int x) const;

  int column_ = -1;          // the column under the pointer when the drag began
  bool resizeAllowed_ = true;
  bool moveAllowed_ = true;
  bool resizing_ = false;
  bool moving_ = false;
  int grabOffset_ = 0;       // from the dragged edge to the pointer
  int markerX_ = -1;

  DECLARE_RESPONSE_TABLE(GridTitleBar);
};

}  // namespace AuxGrid
