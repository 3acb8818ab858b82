#pragma once
// AuxGrid::RowNumbersPane: the row numbers of the auxiliary grid, where rows are selected.
// A click selects a row; with the left Shift key the range from the anchor, with the left
// Control key one more row (released without a drag on a row that was selected, it takes the
// row away). The right-hand keys do not count. A drag extends the selection from the anchor
// (mode 1), moves the single selected row (mode 2), or moves the selected rows (mode 0: an
// insertion line follows the nearer row boundary once the pointer has moved more than 4
// pixels, and releasing drops them there). Dragged above or below the pane, the rows scroll a
// row every 100 ms.
#include <windows.h>

#include "controls/auxgrid/GridParts.h"

namespace AuxGrid {

class GridControl;

class RowNumbersPane : public SizedWindow {
 public:
  static constexpr UINT_PTR kAutoScrollTimer = 1;
  static constexpr UINT kAutoScrollMs = 100;
  static constexpr int kDragThreshold = 4;

  explicit RowNumbersPane(GridControl& grid);

  // A Control-click adds only a row next to the selection.
  void SetContiguousOnly(bool contiguous) { contiguousOnly_ = contiguous; }
  int Anchor() const { return anchor_; }
  bool IsDraggingRows() const { return draggingRows_; }
  bool IsAutoScrolling() const { return autoScrolling_; }
  // The row boundary the dragged rows would go to (0 ... row count).
  int DropRow() const { return dropRow_; }

  // The selection gestures, at a y of the pane (the cell pane's y is the same): the press on
  // a row, the pointer moving with the button down, the release. The cell pane uses them when
  // rows are selected through it.
  void PressRow(int row, int y);
  void DragTo(int y);
  void ReleaseAt(int y);

  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point);
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  void EvRButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvSetFocus(HWND lostFocus);
  void EvKillFocus(HWND getsFocus);
  void EvTimer(UINT timerId);

 private:
  int RowAt(int y) const;
  // The rows of the selection follow the row at the end of a drag (modes 1 and 2).
  void ExtendTo(int row);
  void StopAutoScroll();
  void RepaintSelected();
  // The insertion line of a row move at a row boundary (inverted: drawing it again takes it
  // away), across this pane and the cell pane.
  void DrawInsertionLine(int boundary);

  int anchor_ = -1;
  int lastRow_ = -1;      // the row under the pointer at the last move
  int pressRow_ = -1;
  int pressY_ = 0;
  int dropRow_ = -1;
  int insertionY_ = -1;   // where the insertion line is drawn, -1 when it is not
  int pointerY_ = 0;      // the last y of a drag
  bool hasFocus_ = false;
  bool draggingRows_ = false;
  bool buttonDown_ = false;
  bool autoScrolling_ = false;
  bool pressedRowWasSelected_ = false;
  bool controlClick_ = false;
  bool contiguousOnly_ = false;

  DECLARE_RESPONSE_TABLE(RowNumbersPane);
};

}  // namespace AuxGrid
