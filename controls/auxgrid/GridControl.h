#pragma once
// AuxGrid::GridControl: a small spreadsheet-like grid over a TextTable. It lays out a column
// title bar, a row-number pane, the cell pane and two scroll bars, and owns the row selection.
// Cells are edited in place (a text editor, or a drop-down list for a column with choices);
// the title bar resizes, moves and (through its context menu) sorts and protects columns;
// rows are selected, dragged and moved in the row-number pane; the grid's own area offers a
// menu that hides and shows columns.
//
// The operations the panes call are virtual, so a grid over other data replaces them; these
// defaults work on the table.
#include <windows.h>

#include <map>
#include <memory>

#include "controls/auxgrid/BitArray.h"
#include "controls/auxgrid/CellEditors.h"
#include "controls/auxgrid/Column.h"
#include "controls/auxgrid/TextTable.h"
#include "platform/owl/Window.h"

namespace AuxGrid {

class GridPane;
class GridTitleBar;
class RowNumbersPane;
class GridScrollBar;

class GridControl : public OWL::TWindow {
 public:
  // How a drag in the row-number pane treats the selection.
  enum RowSelectionMode { kMoveRows = 0, kExtend = 1, kSingle = 2 };
  enum Option : unsigned {
    kRowSelectionInCells = 0x1,  // a click in the cell pane selects rows instead of editing
    kColumnMenu = 0x2,           // the grid's own area offers the column menu
    kNeverVerticalBar = 0x4,
    kScrollPastLastRow = 0x8,    // the top row may go below the last page
  };

  GridControl(OWL::TWindow* parent, int id, int x, int y, int width, int height, TextTable table);
  ~GridControl() override;

  // A column over the table column id, appended after the others.
  Column& AddColumn(const wchar_t* title, int id, int width);
  const Columns& GetColumns() const;
  // Hides or shows the column with the id.
  void HideColumn(int id, bool hide);

  TextTable& Table() { return table_; }
  const TextTable& Table() const { return table_; }
  // After the table changed its rows: the panes and bars follow.
  void RowsChanged();
  BitArray& Selection() { return selection_; }

  int GetRowSelectionMode() const { return rowSelectionMode_; }
  void SetRowSelectionMode(RowSelectionMode mode) { rowSelectionMode_ = mode; }
  unsigned GetOptions() const { return options_; }
  void SetOptions(unsigned options);
  bool IsOptionSet(Option option) const { return (options_ & option) != 0; }

  // Scrolling: the top row (clamped; see GridPane::SetTopRow) and the first shown column.
  void SetTopRow(int row);
  void EnsureRowVisible(int row);
  void SetFirstColumn(int index);

  HFONT GetGridFont() const { return font_; }
  int RowHeight() const { return rowHeight_; }
  int TitleBarHeight() const { return titleHeight_; }
  int RowNumbersWidth() const { return rowNumbersWidth_; }

  GridPane& Pane() const { return *pane_; }
  GridTitleBar& TitleBar() const { return *titleBar_; }
  RowNumbersPane& RowNumbers() const { return *rowNumbers_; }
  bool IsVerticalBarShown() const { return verticalShown_; }
  bool IsHorizontalBarShown() const { return horizontalShown_; }

  // Moves the panes and bars to fill the client area and sets the bars from the panes.
  void Layout();
  // After a scroll bar moved: the panes follow it, then the layout.
  void ScrollBarMoved(bool vertical);

  // The operations the panes call, by role.
  // A left click on a cell (column index, row): true when handled, so no edit begins.
  virtual bool CellClicked(int column, int row);
  virtual void CellDoubleClicked(int columnId, int row, const OWL::TPoint& point);
  virtual void KeyPressed(UINT key);
  // The editor and the value for a cell; no edit without both.
  virtual EditorFactory* EditorFor(int columnId, int row);
  virtual std::unique_ptr<CellValue> ValueFor(int columnId, int row);
  // The text a cell shows.
  virtual std::wstring CellText(int columnId, int row) const;
  virtual void Sort(int columnId, bool ascending);
  virtual void MoveColumnTo(int from, int to);
  virtual void HeaderDoubleClicked(int column);
  // The selected rows are dropped in front of the target row.
  virtual void RowsMoved(int targetRow);
  virtual void RowContextMenu(int row);
  virtual void CellContextMenu(int columnId, int row, const OWL::TPoint& point);
  virtual void RowDoubleClicked(int row);
  virtual void SelectionChanged();
  virtual void TopRowChanged(int row);

  void SetupWindow() override;
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
  void GetWindowClass(WNDCLASSEXW& windowClass) override;
  const wchar_t* GetClassName() override { return L"AuxGridControl"; }

  void EvSize(UINT sizeType, const OWL::TSize& size);
  void EvContextMenu(HWND window, int x, int y);
  bool EvEraseBkgnd(HDC dc);
  void EvWindowPosChanged(const WINDOWPOS& windowPos);
  void EvSetFocus(HWND lostFocus);
  void EvKillFocus(HWND getsFocus);
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvMButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvRButtonDown(UINT modKeys, const OWL::TPoint& point);

 private:
  void ShowColumnMenu(int x, int y);
  void TakeFocusFromOwnArea();

  TextTable table_;
  BitArray selection_;
  HFONT font_;
  int rowHeight_ = 0;
  int titleHeight_ = 0;
  int rowNumbersWidth_ = 0;
  int rowSelectionMode_ = kExtend;
  unsigned options_ = kColumnMenu;
  bool verticalShown_ = false;
  bool horizontalShown_ = false;
  // Owned by the window tree.
  GridPane* pane_;
  GridTitleBar* titleBar_;
  RowNumbersPane* rowNumbers_;
  GridScrollBar* verticalBar_;
  GridScrollBar* horizontalBar_;
  TextEditorFactory textEditor_;
  std::map<int, std::unique_ptr<ListEditorFactory>> listEditors_;

  DECLARE_RESPONSE_TABLE(GridControl);
};

}  // namespace AuxGrid
