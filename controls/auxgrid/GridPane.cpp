#include "controls/auxgrid/GridPane.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "controls/auxgrid/ControlAlias.h"
#include "controls/auxgrid/GridControl.h"
#include "controls/auxgrid/RowNumbersPane.h"

namespace AuxGrid {

namespace {

constexpr UINT kScrollFlags = SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE;
constexpr UINT kCellTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr int kTextMargin = 3;
// A combo box editor's window holds its list below the cell.
constexpr int kListEditorRows = 5;

}  // namespace

GridPane::GridPane(GridControl& grid) : SizedWindow(grid) {}

GridPane::~GridPane() = default;

DEFINE_RESPONSE_TABLE1(GridPane, SizedWindow)
  EV_WM_SIZE,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_MOUSEMOVE,
  EV_WM_KEYDOWN,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

int GridPane::RowsThatFit() const { return rowHeight_ > 0 ? GetClientRect().Height() / rowHeight_ : 0; }

bool GridPane::CellRect(int column, int row, OWL::TRect& rect) const {
  if (column < 0 || column >= static_cast<int>(columns_.size()) || row < topRow_ || row > topRow_ + RowsThatFit())
    return false;
  const Column& cell = columns_[static_cast<size_t>(column)];
  if (cell.hidden) return false;
  const int left = cell.left - xOffset_;
  const int right = left + cell.width;
  if (right < 0 || left > GetClientRect().Width()) return false;
  const int top = rowHeight_ * row - yOffset_;
  rect = OWL::TRect(left, top, right, top + rowHeight_ - 1);
  return true;
}

int GridPane::RowAt(int y) const {
  if (rowHeight_ <= 0) return topRow_;
  const int offset = y + yOffset_;
  return offset >= 0 ? offset / rowHeight_ : (offset - rowHeight_ + 1) / rowHeight_;
}

int GridPane::SetTopRow(int row) {
  const int count = grid_.Table().RowCount();
  const int fit = RowsThatFit();
  row = std::clamp(row, 0, std::max(count - 1, 0));
  if (!grid_.IsOptionSet(GridControl::kScrollPastLastRow) && count - row < fit) row = std::max(count - fit, 0);
  const int dy = (topRow_ - row) * rowHeight_;
  topRow_ = row;
  yOffset_ = rowHeight_ * row;
  if (dy != 0) {
    if (std::abs(dy) < GetClientRect().Height())
      ScrollWindowEx(0, dy, nullptr, nullptr, kScrollFlags);
    else
      Invalidate();
  }
  return row;
}

void GridPane::SetFirstColumn(int index) {
  if (columns_.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(columns_.size()) - 1);
  if (columns_[static_cast<size_t>(index)].hidden) {
    const int shown = NextShownColumn(columns_, index, 1);
    index = shown >= 0 ? shown : std::max(NextShownColumn(columns_, index, -1), 0);
  }
  const int offset = columns_[static_cast<size_t>(index)].left;
  const int dx = xOffset_ - offset;
  firstColumn_ = index;
  xOffset_ = offset;
  if (dx == 0) return;
  if (std::abs(dx) < GetClientRect().Width())
    ScrollWindowEx(dx, 0, nullptr, nullptr, kScrollFlags);
  else
    Invalidate();
}

void GridPane::RepaintFrom(int x) {
  OWL::TRect dirty = GetClientRect();
  dirty.left = std::max(x - xOffset_, 0);
  InvalidateRect(dirty, false);
}

GridItemControl* GridPane::EditorOf(EditorFactory& factory) {
  auto found = editors_.find(&factory);
  if (found != editors_.end()) return found->second.control.get();
  std::unique_ptr<GridItemControl> control = factory.CreateEditor(GetHandle());
  if (!control) return nullptr;
  HWND window = control->GetHandle();
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(grid_.GetGridFont()), FALSE);
  auto* alias = new ControlAlias(window, *this);
  GridItemControl* editor = control.get();
  editors_.emplace(&factory, Editor{std::move(control), alias});
  return editor;
}

bool GridPane::BeginEdit(int column, int row) {
  if (row < 0 || row >= grid_.Table().RowCount()) return false;
  OWL::TRect cell;
  if (!CellRect(column, row, cell)) return false;
  EndEdit(true);
  const int id = columns_[static_cast<size_t>(column)].id;
  EditorFactory* factory = grid_.EditorFor(id, row);
  std::unique_ptr<CellValue> value = factory ? grid_.ValueFor(id, row) : nullptr;
  GridItemControl* editor = value ? EditorOf(*factory) : nullptr;
  if (!editor) return false;
  HWND window = editor->GetHandle();
  ::SetFocus(window);
  editor_ = editor;
  value_ = std::move(value);
  editColumn_ = column;
  editRow_ = row;
  ::ShowWindow(window, SW_SHOW);
  const int cellHeight = cell.Height() + 1;
  const bool list = editor->IsComboBox();
  ::MoveWindow(window, cell.left, cell.top, cell.Width(), list ? kListEditorRows * cellHeight : cellHeight, TRUE);
  if (list) {
    // After the move: a combo box sizes its parts anew when its window is sized.
    ::SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), cellHeight - 4);
    ::SendMessageW(window, CB_SETITEMHEIGHT, 0, cellHeight);
  }
  editor->Transfer(GridItemControl::kIntoEditor, *value_);
  return true;
}

void GridPane::EndEdit(bool store, bool giveFocus) {
  // Cleared first: hiding the editor takes its focus, which would end the edit again.
  GridItemControl* editor = std::exchange(editor_, nullptr);
  if (!editor) return;
  const std::unique_ptr<CellValue> value = std::move(value_);
  const int column = std::exchange(editColumn_, -1);
  const int row = std::exchange(editRow_, -1);
  HWND window = editor->GetHandle();
  if (store) editor->Transfer(GridItemControl::kOutOfEditor, *value);
  HWND focus = ::GetFocus();
  if (giveFocus && (focus == window || ::IsChild(window, focus))) SetFocus();
  if (editor->IsComboBox()) ::SendMessageW(window, CB_SHOWDROPDOWN, FALSE, 0);
  ::ShowWindow(window, SW_HIDE);
  OWL::TRect cell;
  if (CellRect(column, row, cell)) InvalidateRect(cell.InflatedBy(0, 1), false);
}

void GridPane::MoveEdit(Move move) {
  if (!IsEditing()) return;
  int column = editColumn_;
  int row = editRow_;
  switch (move) {
    case Move::Left:
      column = NextShownColumn(columns_, column, -1);
      break;
    case Move::Right:
      column = NextShownColumn(columns_, column, 1);
      break;
    case Move::Up:
      --row;
      break;
    case Move::Down:
      row = row + 1 < grid_.Table().RowCount() ? row + 1 : -1;
      break;
  }
  EndEdit(true);
  if (column < 0 || row < 0) return;  // no cell there: the edit just ends
  grid_.EnsureRowVisible(row);
  OWL::TRect cell;
  if (!CellRect(column, row, cell) || cell.left < 0 || cell.right > GetClientRect().Width())
    grid_.SetFirstColumn(column);
  BeginEdit(column, row);
}

void GridPane::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
  const OWL::TRect client = GetClientRect();
  const OWL::TFont font(grid_.GetGridFont(), OWL::NoAutoDelete);
  dc.SelectObject(font);
  dc.FillRect(client, OWL::TBrush(OWL::TColor::Sys(COLOR_WINDOW)));
  const OWL::TBrush gridLine(OWL::TColor::Sys(COLOR_BTNFACE));
  const OWL::TBrush highlight(OWL::TColor::Sys(COLOR_HIGHLIGHT));
  dc.SetBkMode(TRANSPARENT);
  const int lastRow = std::min(grid_.Table().RowCount() - 1, topRow_ + RowsThatFit());
  for (int row = topRow_; row <= lastRow; ++row) {
    const bool selected = grid_.Selection().Test(row);
    dc.SetTextColor(OWL::TColor::Sys(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
      OWL::TRect cell;
      if (!CellRect(column, row, cell)) continue;
      if (selected) dc.FillRect(cell, highlight);
      OWL::TRect text = cell.InflatedBy(-kTextMargin, 0);
      const std::wstring content = grid_.CellText(columns_[static_cast<size_t>(column)].id, row);
      dc.DrawText(content.c_str(), static_cast<int>(content.size()), text, kCellTextFormat);
      dc.FillRect(OWL::TRect(cell.right, cell.top, cell.right + 1, cell.bottom + 1), gridLine);
      dc.FillRect(OWL::TRect(cell.left, cell.bottom, cell.right, cell.bottom + 1), gridLine);
    }
  }
  dc.RestoreFont();
}

void GridPane::EvSize(UINT sizeType, const OWL::TSize& size) {
  SizedWindow::EvSize(sizeType, size);
  SetTopRow(topRow_);  // a taller pane may show the last page from a higher top row
}

void GridPane::EvLButtonDown(UINT modKeys, const OWL::TPoint& point) {
  EndEdit(true);
  SetFocus();
  const int row = RowAt(point.y);
  const int column = ColumnAtX(point.x);
  OWL::TRect cell;
  if (row >= grid_.Table().RowCount() || !CellRect(column, row, cell) || point.x >= cell.right) return;
  if (grid_.CellClicked(column, row) || !BeginEdit(column, row)) return;
  // The click goes on to the editor (a caret at the pointer, a list that opens).
  OWL::TPoint inEditor = point;
  ::MapWindowPoints(GetHandle(), editor_->GetHandle(), &inEditor, 1);
  ::SendMessageW(editor_->GetHandle(), WM_LBUTTONDOWN, modKeys, MAKELPARAM(inEditor.x, inEditor.y));
}

void GridPane::EvLButtonUp(UINT modKeys, const OWL::TPoint& point) {
  if (grid_.IsOptionSet(GridControl::kRowSelectionInCells))
    grid_.RowNumbers().ReleaseAt(point.y);
  else
    SizedWindow::EvLButtonUp(modKeys, point);
}

void GridPane::EvMouseMove(UINT modKeys, const OWL::TPoint& point) {
  if (grid_.IsOptionSet(GridControl::kRowSelectionInCells))
    grid_.RowNumbers().DragTo(point.y);
  else
    SizedWindow::EvMouseMove(modKeys, point);
}

void GridPane::EvLButtonDblClk(UINT, const OWL::TPoint& point) {
  const int row = RowAt(point.y);
  const int column = ColumnAtX(point.x);
  if (row >= 0 && row < grid_.Table().RowCount() && column >= 0)
    grid_.CellDoubleClicked(columns_[static_cast<size_t>(column)].id, row, point);
}

void GridPane::EvKeyDown(UINT key, UINT, UINT) { grid_.KeyPressed(key); }

}  // namespace AuxGrid
