#pragma once
// The cell area of a grid: the column records, the row count and height, the scroll state
// (first visible column, top row), off-screen painting through the grid's renderer, and the
// column resize cascade. Row and column arguments are pane indices (0-based data indices).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/owl/Window.h"
#include "tableview/GridColumn.h"
#include "tableview/GridRenderer.h"

namespace TVF_Grid {

class GridControl;
class GridSelection;

constexpr int32_t kRowHeight = 16;  // pixels

struct RowSpan {
  int32_t first;
  int32_t end;
};

class CellData;
class ControlAlias;
class GridControlClass;

class GridPane : public OWL::TWindow {
 public:
  explicit GridPane(GridControl& grid);
  ~GridPane() override;

  const wchar_t* GetClassName() override { return L"GridPane"; }
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

  GridControl& Grid() const { return grid_; }
  GridRenderer* Renderer() const { return renderer_; }
  void SetRenderer(GridRenderer* renderer) { renderer_ = renderer; }

  // Columns.
  void AddColumn(std::unique_ptr<GridColumn> column);
  void ClearColumns();
  int32_t ColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  GridColumn* Column(int32_t i) const { return i >= 0 && i < ColumnCount() ? columns_[i].get() : nullptr; }
  int32_t ColumnAtX(int32_t x) const;  // unscrolled x; the last column (-1 without columns) when none

  // Rows and scrolling state.
  int32_t RowHeight() const { return rowHeight_; }
  int32_t RowCount() const { return rowCount_; }
  int32_t TopRow() const { return topRow_; }
  int32_t FirstColumn() const { return firstColumn_; }
  int32_t HorizontalOrigin() const { return horizontalOrigin_; }
  int32_t VerticalOrigin() const { return verticalOrigin_; }
  int32_t FullyVisibleRows() const { return fullyVisibleRows_; }
  void SetRowCount(int32_t count);
  RowSpan GetVisibleRows() const;
  void SetTopRow(int32_t row, bool keepLastPageFull);
  void SetFirstColumn(int32_t column);

  bool GetCellRect(int32_t row, int32_t column, OWL::TRect& rect) const;
  void InvalidateCell(int32_t row, int32_t column) const;
  void InvalidateRowRange(int32_t first, int32_t last) const;

  // Column resizing: the title bar arms the pending repaint range, each SetColumnRight
  // widens it, EndColumnResize repaints it and reports the new width.
  void ArmColumnResize();
  void SetColumnRight(int32_t column, int32_t x);
  void EndColumnResize(int32_t column);
  int32_t PendingRepaintLeft() const { return pendingLeft_; }
  int32_t PendingRepaintRight() const { return pendingRight_; }

  // Column metrics.
  int32_t GetLastFirstColumn() const;
  int32_t GetVisibleColumnCount() const;
  int32_t GetTotalColumnsWidth() const { return GetColumnsWidthFrom(0); }
  int32_t GetColumnsWidthFrom(int32_t first) const;
  int32_t GetVisibleColumnsWidth() const;
  int32_t GetMinWidthBefore(int32_t n) const;

  // In-place editing of one cell at a time (data row and column); the pane owns the edit's
  // objects. EndEdit reports the cell value's text; DiscardEdit reports nothing.
  bool IsEditing() const;
  bool BeginEdit(int32_t dataRow, int32_t dataColumn, UINT startKey);
  void EditCell(int32_t dataRow, int32_t dataColumn);
  void StoreEditorValue();
  void EndEdit();
  void DiscardEdit();
  // Escape ends the running edit; Tab and Return commit and end it.
  void ForwardKeyToEditor(UINT key);
  OWL::TWindow* Editor() const { return editor_; }
  GridControlClass* ControlClass() const { return controlClass_; }

  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point);
  void EvRButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvRButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvContextMenu(HWND window, int x, int y);
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  void EvSize(UINT sizeType, const OWL::TSize& size);
  bool EvEraseBkgnd(HDC dc);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);

 private:
  int32_t Width() const { return Attr.W; }
  int32_t Height() const { return Attr.H; }
  void PaintColumns(OWL::TDC& memory, const OWL::TRect& invalid);
  void LayColumnsFrom(int32_t first);
  // The pane row and column under a client point, and whether it lies inside the cells.
  int32_t RowAtY(int y) const;
  int32_t ColumnAtPoint(int x) const { return ColumnAtX(x + horizontalOrigin_); }
  bool InsideCells(const OWL::TPoint& point) const;
  CellAddress CellAt(int32_t row, int32_t column) const;
  // Ends the edit without a report; deferred: the objects go after the current dispatch.
  void DropEdit(bool deferred);
  // A press takes the focus; outside the cells it clears the selection (null: nothing more).
  GridSelection* PressedSelection(const OWL::TPoint& point);

  GridControl& grid_;
  std::unique_ptr<OWL::TBitmap> bitmap_;
  int32_t bitmapWidth_ = 0;
  int32_t bitmapHeight_ = 0;
  std::vector<std::unique_ptr<GridColumn>> columns_;
  int32_t pendingLeft_ = 0x7FFFFFFF;
  int32_t pendingRight_ = 0;
  int32_t rowHeight_ = kRowHeight;
  int32_t rowCount_ = 0;
  int32_t firstColumn_ = 0;
  int32_t topRow_ = 0;
  int32_t horizontalOrigin_ = 0;
  int32_t verticalOrigin_ = 0;
  int32_t fullyVisibleRows_ = 0;
  GridRenderer* renderer_ = nullptr;
  // The running edit.
  CellData* editValue_ = nullptr;
  GridControlClass* controlClass_ = nullptr;
  OWL::TWindow* editor_ = nullptr;
  ControlAlias* editorAlias_ = nullptr;
  int32_t editRow_ = -1;
  int32_t editColumn_ = -1;
  bool endingEdit_ = false;

  DECLARE_RESPONSE_TABLE(GridPane);
};

}  // namespace TVF_Grid
