#pragma once
// AuxGrid::GridPane: the cell pane of the auxiliary grid. It keeps the columns, the vertical
// and horizontal scroll state and the cell geometry, paints the cells, and edits one cell at
// a time in place: the grid control names the editor and the value, the pane lays the editor
// over the cell, and the editor's keys (ControlAlias) move the edit between cells.
#include <windows.h>

#include <map>
#include <memory>

#include "controls/auxgrid/Column.h"
#include "controls/auxgrid/GridItemControl.h"
#include "controls/auxgrid/GridParts.h"

namespace AuxGrid {

class ControlAlias;
class GridControl;

class GridPane : public SizedWindow {
 public:
  // Where the editor keys move the edit.
  enum class Move { Left, Right, Up, Down };

  explicit GridPane(GridControl& grid);
  ~GridPane() override;

  Columns& GetColumns() { return columns_; }
  const Columns& GetColumns() const { return columns_; }
  void SetRowHeight(int height) { rowHeight_ = height; }
  int RowHeight() const { return rowHeight_; }
  int TopRow() const { return topRow_; }
  int FirstShownColumn() const { return firstColumn_; }
  int XOffset() const { return xOffset_; }
  // Whole rows of the client area.
  int RowsThatFit() const;

  // The rectangle of a cell (column index, row) in the pane, when the row lies among the
  // rows shown (top row to top row + rows that fit) and the column overlaps the client width.
  bool CellRect(int column, int row, OWL::TRect& rect) const;
  // The row at a pane y (it may lie beyond the last row), the column index at a pane x.
  int RowAt(int y) const;
  int ColumnAtX(int x) const { return ColumnAt(columns_, x + xOffset_); }

  // Scrolls to a top row, clamped to the rows (and, unless the grid may scroll past the last
  // row, to the last page); answers the top row now.
  int SetTopRow(int row);
  // Scrolls so that the first shown column is the column index.
  void SetFirstColumn(int index);
  // Repaints the columns from pane x on (the dirty range of a live resize).
  void RepaintFrom(int x);

  // Editing.
  bool IsEditing() const { return editor_ != nullptr; }
  int EditedColumn() const { return editColumn_; }
  int EditedRow() const { return editRow_; }
  // Begins editing a cell (column index, row) whose rectangle exists; whether it began.
  bool BeginEdit(int column, int row);
  // Ends the edit, storing the editor's value unless told not to; with giveFocus the pane
  // takes the focus back from the editor.
  void EndEdit(bool store, bool giveFocus = true);
  // Stores, ends and begins again at the cell in that direction, when there is one.
  void MoveEdit(Move move);

  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

  void EvSize(UINT sizeType, const OWL::TSize& size);
  void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);

 private:
  struct Editor {
    std::unique_ptr<GridItemControl> control;
    ControlAlias* alias;  // a child object of the pane
  };
  GridItemControl* EditorOf(EditorFactory& factory);

  Columns columns_;
  int rowHeight_ = 16;
  int topRow_ = 0;
  int firstColumn_ = 0;
  int xOffset_ = 0;
  int yOffset_ = 0;
  std::map<EditorFactory*, Editor> editors_;
  GridItemControl* editor_ = nullptr;
  std::unique_ptr<CellValue> value_;
  int editColumn_ = -1;
  int editRow_ = -1;

  DECLARE_RESPONSE_TABLE(GridPane);
};

}  // namespace AuxGrid
