/*
 * Lays out, scrolls, paints and hit-tests the cells of a grid. Columns lie side by side in
 * unscrolled pixels with one pixel between neighbours, rows share one height, and the two scroll
 * origins turn these positions into client ones. A paint goes into an off-screen bitmap, where the
 * renderer draws whole columns or single cells, and the invalid part is then copied to the window.
 * Mouse messages become cell addresses for the grid's selection and may go on to start an edit or
 * scroll. Column lefts and scroll origins must stay in step, since painting, hit tests and the
 * editor's placement read them.
 */
#include "tableview/GridPane.h"

#include <algorithm>
#include <cmath>

#include "platform/owl/InputState.h"
#include "tableview/GridChildren.h"
#include "tableview/GridControl.h"
#include "tableview/GridEditing.h"

namespace TVF_Grid {

namespace {

constexpr int32_t kFitPadding = 4;  // pixels added to the widest content of a fitted column
// Child windows lying over the cells move with the scrolled picture, and the strip that the scroll
// uncovers is marked for repainting.
constexpr UINT kScrollFlags = SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE;

}  // namespace

DEFINE_RESPONSE_TABLE1(GridPane, OWL::TWindow)
  EV_WM_SIZE,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_RBUTTONDOWN,
  EV_WM_RBUTTONUP,
  EV_WM_CONTEXTMENU,
  EV_WM_MOUSEMOVE,
  EV_WM_ERASEBKGND,
  EV_WM_KEYDOWN,
END_RESPONSE_TABLE;

GridPane::GridPane(GridControl& grid) : TWindow(&grid, nullptr, OwnModule(&grid)), grid_(grid) {
  // Room reserved up front to save reallocations; it is no limit on the number of columns.
  columns_.reserve(16);
}

// The edit's objects go at once, since a deferred drop would let them outlast the pane that owns
// them.
GridPane::~GridPane() { DropEdit(false); }

// Takes ownership and places the column one pixel after the last one: behind a column that ends at
// 80 it starts at 81. The first column keeps the left it came with.
void GridPane::AddColumn(std::unique_ptr<GridColumn> column) {
  column->owner = this;
  if (!columns_.empty()) {
    const GridColumn& previous = *columns_.back();
    column->left = previous.Right() + 1;
  }
  columns_.push_back(std::move(column));
}

void GridPane::ClearColumns() { columns_.clear(); }

int32_t GridPane::ColumnAtX(int32_t x) const {
  // Both ends count as inside. As neighbours are a pixel apart, no x matches two columns.
  for (int32_t i = 0; i < ColumnCount(); ++i)
    if (columns_[i]->left <= x && x <= columns_[i]->Right()) return i;
  return ColumnCount() - 1;
}

bool GridPane::GetCellRect(int32_t row, int32_t column, OWL::TRect& rect) const {
  const GridColumn* c = Column(column);
  // The row just below the fully visible ones is accepted too, as it may show in part.
  if (!c || row < topRow_ || row > topRow_ + fullyVisibleRows_) return false;
  int32_t x1 = c->left - horizontalOrigin_;
  int32_t x2 = c->Right() - horizontalOrigin_;
  if (x1 > Width() || x2 < 0) return false;
  // With 16 pixel rows scrolled to row 10 the origin is 160, so row 12 gets y = 32 and a bottom of
  // 47. The pixel kept off the bottom leaves room for the line between rows.
  int32_t y = row * rowHeight_ - verticalOrigin_;
  rect = OWL::TRect(x1, y, x2, y + rowHeight_ - 1);
  return true;
}

void GridPane::InvalidateCell(int32_t row, int32_t column) const {
  OWL::TRect rect;
  if (GetHandle() && GetCellRect(row, column, rect)) InvalidateRect(rect, true);
}

// Both rows are included. The range is skipped when it lies wholly above or below the pane.
void GridPane::InvalidateRowRange(int32_t first, int32_t last) const {
  if (!GetHandle()) return;
  int32_t top = first * rowHeight_ - verticalOrigin_;
  int32_t bottom = (last + 1) * rowHeight_ - verticalOrigin_;
  if (top <= Height() && bottom >= 0) InvalidateRect(OWL::TRect(0, top, Width(), bottom), true);
}

void GridPane::SetRowCount(int32_t count) {
  int32_t old = rowCount_;
  rowCount_ = count;
  // Repaints just the rows that appear or vanish: a change from 5 to 8 covers rows 5 to 8, and the
  // rows above stay as drawn.
  InvalidateRowRange(std::min(old, count), std::max(old, count));
}

RowSpan GridPane::GetVisibleRows() const {
  // The end is exclusive and capped by the row count: top row 10 with 20 full rows but 25 rows in
  // all gives 10 to 25.
  int32_t e = std::min(rowCount_, topRow_ + fullyVisibleRows_);
  return {std::min(topRow_, e), std::max(topRow_, e)};
}

void GridPane::SetTopRow(int32_t row, bool keepLastPageFull) {
  row = std::max(row, 0);
  if (row == topRow_) return;
  if (row > rowCount_) row = rowCount_ - 1;
  // The horizontal origin is read again from the first visible column below, so that column has to
  // exist.
  if (firstColumn_ >= ColumnCount()) return;
  // Pulls the row back so that the last page has no gap: with 100 rows and 30 fully visible, row
  // 90 becomes 70. The result may be the present top row, hence the second comparison.
  if (keepLastPageFull && rowCount_ - row < fullyVisibleRows_) row = std::max(rowCount_ - fullyVisibleRows_, 0);
  if (row == topRow_) return;
  // Old origin minus new, taken before the origin changes. Going from row 10 to 12 gives 160 - 192
  // = -32, which moves the picture up.
  int32_t dy = verticalOrigin_ - row * rowHeight_;
  topRow_ = row;
  horizontalOrigin_ = columns_[firstColumn_]->left;
  verticalOrigin_ = row * rowHeight_;
  if (!GetHandle()) return;
  OWL::TRect client = GetClientRect();
  // Pixels can be moved only while the old and new views overlap; a jump of a whole client height
  // or more repaints everything.
  if (-client.Height() < dy && dy < client.Height())
    ScrollWindowEx(0, dy, nullptr, &client, kScrollFlags);
  else
    InvalidateRect(client, true);
}

void GridPane::SetFirstColumn(int32_t column) {
  column = std::max(column, 0);
  if (column == firstColumn_ || column >= ColumnCount()) return;
  // Stops where the last column comes fully into view, so scrolling on does not open empty space
  // at the right.
  column = std::min(column, GetLastFirstColumn());
  // Needs the old first column, so it must be worked out before firstColumn_ changes.
  int32_t dx = columns_[column]->left - columns_[firstColumn_]->left;
  firstColumn_ = column;
  horizontalOrigin_ = columns_[column]->left;
  verticalOrigin_ = topRow_ * rowHeight_;
  if (!GetHandle()) return;
  OWL::TRect client = GetClientRect();
  if (-client.Width() < dx && dx < client.Width())
    ScrollWindowEx(-dx, 0, nullptr, &client, kScrollFlags);
  else
    InvalidateRect(client, true);
  // Paints the uncovered strip at once instead of waiting for the next paint message.
  UpdateWindow();
}

void GridPane::ArmColumnResize() {
  // The largest int lets the first column changed set the left bound. The right bound starts at
  // the old end of the columns, so the area they give up when shrinking is repainted as well.
  pendingLeft_ = 0x7FFFFFFF;
  pendingRight_ = columns_.empty() ? 0 : columns_.back()->Right();
}

// The first column itself stays put; those after it are chained from its right edge.
void GridPane::LayColumnsFrom(int32_t first) {
  for (int32_t j = first + 1; j < ColumnCount(); ++j) columns_[j]->left = columns_[j - 1]->Right() + 1;
}

// Moves a column's right edge to the unscrolled x and passes on to the columns at its left what it
// cannot take itself. Growing widens the nearest resizable column at or before it. Shrinking
// presses columns to their minimum width one after another until one can absorb the rest.
void GridPane::SetColumnRight(int32_t column, int32_t x) {
  if (!Column(column)) return;
  int32_t changed = -1;  // the column whose width was set
  if (x > columns_[column]->Right()) {
    for (int32_t m = column; m >= 0 && changed < 0; --m) {
      GridColumn& c = *columns_[m];
      if (!c.resizable) {
        // A fixed column keeps its width, so the target edge moves left by that width for the next
        // candidate.
        x -= c.width;
        continue;
      }
      c.width = x - c.left;
      changed = m;
    }
    if (changed < 0) return;
  } else {
    for (int32_t m = column; m >= 0 && changed < 0; --m) {
      GridColumn& c = *columns_[m];
      if (!c.resizable) {
        x -= c.width;
        continue;
      }
      if (x > c.left + c.minimumWidth) {
        c.width = x - c.left;
        changed = m;
        break;
      }
      // Example: column 1 (left 101, minimum 20) is dragged to x = 110 beside column 0 (left 0,
      // width 100, minimum 20). 110 is not above 121, so column 1 gets width 20 and x becomes 90.
      // Column 0 takes width 90, and column 1 is then laid at 91.
      x = std::max(x - c.minimumWidth, 0);
      c.left = x;
      c.width = c.minimumWidth;
      if (x == 0) {
        // Squeezed against the left edge: lay every column again from the first, so that
        // none starts left of 0 and each follows its neighbour by one pixel.
        pendingLeft_ = 0;
        changed = 0;
        columns_[0]->left = 0;
      }
    }
    if (changed < 0) return;
  }
  // The bounds only widen during a drag, so one repaint at the end covers the positions passed on
  // the way.
  pendingLeft_ = std::min(pendingLeft_, columns_[changed]->left);
  LayColumnsFrom(changed);
  pendingRight_ = std::max(pendingRight_, columns_.back()->Right());
}

void GridPane::EndColumnResize(int32_t column) {
  if (GetHandle())
    InvalidateRect(OWL::TRect(pendingLeft_ - horizontalOrigin_, 0, pendingRight_ - horizontalOrigin_ + 1, Height()), true);
  OWL::TRect cell;
  // The edited cell may have moved or changed its width, so the editor follows it. When the cell
  // is out of view, the editor is left where it is.
  if (IsEditing() && GetCellRect(editRow_, editColumn_, cell)) editor_->MoveWindow(cell, true);
  if (const GridColumn* c = Column(column))
    grid_.OnColumnResized({column + grid_.ColumnOrigin(), grid_.ColumnOrigin()}, c->width);
}

// The smallest first column from which the rest fit the pane, found by adding widths from the last
// one backwards. Four columns of width 99 in a 300 pixel pane add up to 100, 200, 300, then 400,
// so the answer is 1. A last column wider than the pane is still returned itself.
int32_t GridPane::GetLastFirstColumn() const {
  int32_t sum = 0;
  const int32_t last = ColumnCount() - 1;
  for (int32_t j = last; j >= 0; --j) {
    sum += columns_[j]->width + 1;
    if (sum > Width()) return j != last ? j + 1 : j;
  }
  return 0;
}

// Counts the columns from the first visible one that fit whole, each with its line pixel. Column 0
// counts as one even when it is wider than the pane.
int32_t GridPane::GetVisibleColumnCount() const {
  int32_t sum = 0;
  for (int32_t j = firstColumn_; j < ColumnCount(); ++j) {
    sum += columns_[j]->width + 1;
    if (sum > Width()) return j == 0 ? 1 : j - firstColumn_;
  }
  return ColumnCount() - firstColumn_;
}

int32_t GridPane::GetColumnsWidthFrom(int32_t first) const {
  int32_t sum = 0;
  for (int32_t j = std::max(first, 0); j < ColumnCount(); ++j) sum += columns_[j]->width + 1;
  return sum;
}

int32_t GridPane::GetVisibleColumnsWidth() const {
  int32_t last = firstColumn_ + GetVisibleColumnCount() - 1;
  // The count is 0 when a first visible column other than column 0 is wider than the pane.
  if (last < firstColumn_ || !Column(last)) return 0;
  return columns_[last]->Right() - columns_[firstColumn_]->left + 1;
}

int32_t GridPane::GetMinWidthBefore(int32_t n) const {
  int32_t sum = 0;
  for (int32_t j = 0; j < std::min(n, ColumnCount()); ++j) sum += columns_[j]->minimumWidth;
  return sum;
}

void GridPane::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
  const int32_t w = Width();
  const int32_t h = Height();
  if (w <= 0 || h <= 0) return;
  // The bitmap is kept between paints and made anew only when the pane has outgrown it in either
  // direction.
  if (!bitmap_ || bitmapWidth_ < w || bitmapHeight_ < h) {
    // A new memory context holds a monochrome bitmap, so the colour format has to come from the
    // screen.
    OWL::TScreenDC screen;
    bitmap_ = std::make_unique<OWL::TBitmap>(screen, w, h);
    bitmapWidth_ = w;
    bitmapHeight_ = h;
  }
  OWL::TMemoryDC memory;
  memory.SelectObject(*bitmap_);
  // The kept bitmap still shows the previous paint.
  memory.FillRect(OWL::TRect(0, 0, w, h), OWL::TBrush::Stock(WHITE_BRUSH));
  if (columns_.empty()) return;  // nothing reaches the window
  PaintColumns(memory, rect);
  dc.BitBlt(rect, memory, rect.TopLeft());
}

void GridPane::PaintColumns(OWL::TDC& memory, const OWL::TRect& invalid) {
  const int32_t left = invalid.left + horizontalOrigin_;
  const int32_t right = invalid.right + horizontalOrigin_;
  const double top = invalid.top + verticalOrigin_;
  const double bottom = invalid.bottom + verticalOrigin_;
  // Needs at least one column, which Paint has checked. An x beyond the columns yields the last
  // one, so the loop below stays within the vector.
  const int32_t firstColumn = ColumnAtX(left);
  const int32_t lastColumn = ColumnAtX(right);
  // Doubles keep the fractions for rounding outwards: with 16 pixel rows, pixels 40 to 100 give
  // first row 2 and end ceil(6.25) + 1 = 8.
  const int32_t fr = static_cast<int32_t>(std::floor(top / rowHeight_));
  const int32_t re = static_cast<int32_t>(std::ceil(bottom / rowHeight_) + 1);
  const int32_t rc = std::min(re, rowCount_);
  const int32_t ro = grid_.RowOrigin();
  const int32_t co = grid_.ColumnOrigin();
  GridRenderer& renderer = *renderer_;

  renderer.BeginPaint();
  const OWL::TRect client = GetClientRect();
  OWL::TPen gridPen(OWL::TColor(::GetSysColor(COLOR_3DLIGHT)), 1, PS_SOLID);
  memory.SelectObject(gridPen);
  // The conditional makes a temporary copy, which the reference keeps alive to the end of the
  // paint.
  const CellRange& selection = grid_.Selection() ? grid_.Selection()->Range() : CellRange{};
  for (int32_t ci = firstColumn; ci <= lastColumn; ++ci) {
    GridColumn& c = *columns_[ci];
    const int32_t i = c.index;
    grid_.OnPaintColumn({i + co, co});
    renderer.PrepareColumn({{fr + ro, ro}, {i + co, co}});
    const int32_t x1 = c.left - horizontalOrigin_;
    const int32_t x2 = c.Right() - horizontalOrigin_;
    memory.MoveTo(x2, 0);
    memory.LineTo(x2, Height());
    std::unique_ptr<RowPosCursor> cursorA = c.CreateRowCursor({fr + ro, ro}, {re + ro, ro});
    memory.SelectObject(grid_.CellFont());
    int32_t widest = 0;
    int32_t lowest = 0;
    // A true result leaves the cells to the row loop below; otherwise that loop draws just the row
    // lines.
    bool cellByCell = cursorA && renderer.PaintColumn(memory, {i, x1, x2, client.left, client.right}, *cursorA,
                                                      {rc + ro, ro}, widest, lowest);
    if (grid_.Options.FitColumnWidths && !c.readOnly && c.kind == kColumnFitWidth && widest > 0) {
      int32_t titleWidth = memory.GetTextExtent(c.title.c_str()).cx;
      // Cleared before the grid is told, so the column is fitted once and not at each paint. With
      // content 70 wide and a title of 90, the new width is 94. The present pass goes on with the
      // old edges.
      c.kind = kColumnNormal;
      grid_.ColumnWidthChanged({i + co, co}, std::max(widest, titleWidth) + kFitPadding);
    }
    // A fresh cursor, because the renderer was handed the first one and may have moved it.
    std::unique_ptr<RowPosCursor> rows = c.CreateRowCursor({fr + ro, ro}, {re + ro, ro});
    for (; rows && rows->HasRow(); rows->Next()) {
      const int32_t y = rows->bottom - 1;
      memory.MoveTo(0, y);
      memory.LineTo(client.right, y);
      if (!cellByCell) continue;
      const CellAddress cell{rows->row, {i + co, co}};
      const int32_t state = grid_.GetCellState(cell);
      const int32_t r = rows->row.index - rows->row.origin;
      // The cursor can run past the last row, where lines are drawn but no cells.
      if (r < rowCount_ && ci < ColumnCount() && state != kColumnNotCellByCell) {
        renderer.PrepareRow(rows->row);
        renderer.SetCellColours(memory, cell, state, nullptr);
        renderer.PaintCell(memory, cell, OWL::TRect(x1, rows->top, x2, y), selection.Contains(cell));
      }
    }
  }
  renderer.EndPaint();
}

// Mouse -------------------------------------------------------------------------------------

int32_t GridPane::RowAtY(int y) const { return (y + verticalOrigin_) / rowHeight_; }

bool GridPane::InsideCells(const OWL::TPoint& point) const {
  // The scroll origins are taken off because the point is in client pixels.
  return !columns_.empty() && point.x < columns_.back()->Right() - horizontalOrigin_ &&
         point.y < rowCount_ * rowHeight_ - verticalOrigin_;
}

// Adds the grid's origins to the pane indices and stores them alongside: pane row 3 with origin 1
// becomes {4, 1}, and index minus origin gives 3 again.
CellAddress GridPane::CellAt(int32_t row, int32_t column) const {
  const int32_t ro = grid_.RowOrigin(), co = grid_.ColumnOrigin();
  return {{row + ro, ro}, {column + co, co}};
}

GridSelection* GridPane::PressedSelection(const OWL::TPoint& point) {
  // Comes first, because an open editor ends its edit on losing the focus, before the selection
  // changes.
  SetFocus();
  GridSelection* selection = grid_.Selection();
  if (selection && !InsideCells(point)) {
    selection->Clear();
    return nullptr;
  }
  return selection;
}

void GridPane::EvLButtonDown(UINT, const OWL::TPoint& point) {
  GridSelection* selection = PressedSelection(point);
  if (!selection) return;
  const int32_t row = RowAtY(point.y), column = ColumnAtPoint(point.x);
  const CellAddress cell = CellAt(row, column);
  selection->Click(cell, OWL::GetModifierFlags());
  // Cells with either flag open their editor on the press itself; 0 says that no key started the
  // edit.
  if (grid_.GetCellFlags(cell) & (0x2 | 0x8)) BeginEdit(row, column, 0);
}

void GridPane::EvLButtonUp(UINT modKeys, const OWL::TPoint& point) {
  if (grid_.Options.RowSelectMode) {
    grid_.RowNumbers().EvLButtonUp(modKeys, point);
    return;
  }
  // No test for being inside the cells, so a drag that began on a cell can also end beyond them.
  if (GridSelection* selection = grid_.Selection())
    selection->Release(CellAt(RowAtY(point.y), ColumnAtPoint(point.x)), OWL::GetModifierFlags());
}

void GridPane::EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point) {
  if (grid_.Options.RowSelectMode) {
    grid_.RowNumbers().EvLButtonDblClk(modKeys, point);
    return;
  }
  DefaultProcessing();
  GridSelection* selection = grid_.Selection();
  if (!selection || !InsideCells(point)) return;
  const int32_t row = RowAtY(point.y), column = ColumnAtPoint(point.x);
  const CellAddress cell = CellAt(row, column);
  // Range ends are exclusive: row 5, column 2 becomes rows 5 to 6 and columns 2 to 3. The click
  // and release that follow then act on this one cell.
  selection->Set({cell.row, {cell.row.index + 1, cell.row.origin}, cell.column, {cell.column.index + 1, cell.column.origin}});
  const unsigned modifiers = OWL::GetModifierFlags() | kModDoubleClick;
  selection->Click(cell, modifiers);
  selection->Release(cell, modifiers);
  if (grid_.Options.TextEditorForAll && (grid_.GetCellFlags(cell) & 0x4)) EditCell(row, column);
}

void GridPane::EvRButtonDown(UINT, const OWL::TPoint& point) {
  GridSelection* selection = PressedSelection(point);
  if (!selection) return;
  selection->Click(CellAt(RowAtY(point.y), ColumnAtPoint(point.x)), OWL::GetModifierFlags() | kModRightOrRestart);
}

void GridPane::EvRButtonUp(UINT, const OWL::TPoint& point) {
  GridSelection* selection = grid_.Selection();
  if (!selection || !InsideCells(point)) return;
  selection->Release(CellAt(RowAtY(point.y), ColumnAtPoint(point.x)), OWL::GetModifierFlags() | kModRightOrRestart);
  // The default handling of this message sends WM_CONTEXTMENU, so it must come after the selection
  // has been updated. Outside the cells the early return means no menu.
  DefaultProcessing();
}

// The menu of the selection's first cell, at the cursor.
void GridPane::EvContextMenu(HWND, int, int) {
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  const GridSelection* selection = grid_.Selection();
  if (!selection || !selection->IsValid()) return;
  const CellRange& range = selection->Range();
  grid_.ShowRowMenu({range.firstRow, range.firstColumn}, cursor, ::GetParent(GetHandle()));
}

void GridPane::EvMouseMove(UINT modKeys, const OWL::TPoint& point) {
  if (grid_.Options.RowSelectMode) {
    grid_.RowNumbers().EvMouseMove(modKeys, point);
    return;
  }
  GridSelection* selection = grid_.Selection();
  if (!selection) return;
  // Below the last row the drag sticks to that row, as ColumnAtX already does for columns.
  const int32_t row = std::min(RowAtY(point.y), rowCount_ - 1);
  const int32_t column = ColumnAtPoint(point.x);
  // The asynchronous key state tells the physical buttons, so with swapped buttons the primary one
  // is the right.
  const int primary = OWL::Input().ButtonsSwapped() ? VK_RBUTTON : VK_LBUTTON;
  if (!OWL::Input().IsAsyncKeyDown(primary) || OWL::Input().IsAsyncKeyDown(VK_LCONTROL) || OWL::Input().IsAsyncKeyDown(VK_LSHIFT))
    return;
  selection->Drag(CellAt(row, column), OWL::GetModifierFlags());
  // Dragging onto a column or row that is not fully visible scrolls by one step for each mouse
  // move.
  if (column >= firstColumn_ + GetVisibleColumnCount()) grid_.ScrollColumns(+1);
  if (row > GetVisibleRows().end - 1) grid_.ScrollRows(+1);
}

void GridPane::EvSize(UINT sizeType, const OWL::TSize& size) {
  TWindow::EvSize(sizeType, size);
  // Whole rows only: a height of 100 with 16 pixel rows gives 6, and the partial seventh is not
  // counted.
  fullyVisibleRows_ = size.cy / rowHeight_;
}

// Reports the background as erased; clearing it before the finished picture is copied would
// flicker.
bool GridPane::EvEraseBkgnd(HDC) { return true; }

void GridPane::EvKeyDown(UINT key, UINT repeatCount, UINT flags) { grid_.OnKeyDown(key, repeatCount, flags); }

}  // namespace TVF_Grid
