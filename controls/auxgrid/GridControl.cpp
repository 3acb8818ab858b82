#include "controls/auxgrid/GridControl.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "controls/auxgrid/GridPane.h"
#include "controls/auxgrid/GridParts.h"
#include "controls/auxgrid/GridTitleBar.h"
#include "controls/auxgrid/RowNumbersPane.h"
#include "platform/owl/InputState.h"
#include "platform/owl/Menu.h"

namespace AuxGrid {

namespace {

constexpr int kVerticalBarId = 1;
constexpr int kHorizontalBarId = 2;
constexpr int kLayoutPasses = 3;  // each bar shown can take room that shows the other

// A cell of the table while it is edited.
class TableCell : public CellValue {
 public:
  TableCell(TextTable& table, int row, int column) : table_(table), row_(row), column_(column) {}
  std::wstring Get() const override { return table_.Text(row_, column_); }
  void Set(const std::wstring& text) override { table_.SetText(row_, column_, text); }

 private:
  TextTable& table_;
  int row_;
  int column_;
};

// Positions of the horizontal bar count the shown columns.
int ShownPosition(const Columns& columns, int index) {
  int position = 0;
  for (int i = 0; i < index && i < static_cast<int>(columns.size()); ++i)
    if (!columns[static_cast<size_t>(i)].hidden) ++position;
  return position;
}

int ColumnAtShownPosition(const Columns& columns, int position) {
  for (int i = 0; i < static_cast<int>(columns.size()); ++i)
    if (!columns[static_cast<size_t>(i)].hidden && position-- == 0) return i;
  return std::max(static_cast<int>(columns.size()) - 1, 0);
}

void SetBar(OWL::TScrollBar& bar, int count, int page, int position) {
  SCROLLINFO info{};
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = std::max(count - 1, 0);
  info.nPage = static_cast<UINT>(std::max(page, 0));
  info.nPos = position;
  bar.SetScrollInfo(info, true);
  bar.PageMagnitude = std::max(page, 1);
}

}  // namespace

GridControl::GridControl(OWL::TWindow* parent, int id, int x, int y, int width, int height, TextTable table)
    : TWindow(parent),
      table_(std::move(table)),
      font_(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))),
      pane_(new GridPane(*this)),
      titleBar_(new GridTitleBar(*this)),
      rowNumbers_(new RowNumbersPane(*this)),
      verticalBar_(new GridScrollBar(*this, kVerticalBarId, false)),
      horizontalBar_(new GridScrollBar(*this, kHorizontalBarId, true)) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP;
  Attr.Id = id;
  Attr.X = x, Attr.Y = y, Attr.W = width, Attr.H = height;
  OWL::TScreenDC screen;
  const OWL::TFont font(font_, OWL::NoAutoDelete);
  screen.SelectObject(font);
  TEXTMETRICW metrics{};
  screen.GetTextMetrics(metrics);
  rowHeight_ = metrics.tmHeight + 4;
  titleHeight_ = metrics.tmHeight + 3;
  rowNumbersWidth_ = screen.GetTextExtent(L"0000").cx + 8;
  screen.RestoreFont();
  pane_->SetRowHeight(rowHeight_);
}

// The window goes first, while the panes' handlers can still reach the whole grid.
GridControl::~GridControl() { Destroy(); }

DEFINE_RESPONSE_TABLE1(GridControl, OWL::TWindow)
  EV_WM_SIZE,
  EV_WM_CONTEXTMENU,
  EV_WM_ERASEBKGND,
  EV_WM_WINDOWPOSCHANGED,
  EV_WM_SETFOCUS,
  EV_WM_KILLFOCUS,
  EV_WM_LBUTTONDOWN,
  EV_WM_MBUTTONDOWN,
  EV_WM_RBUTTONDOWN,
END_RESPONSE_TABLE;

void GridControl::GetWindowClass(WNDCLASSEXW& windowClass) {
  TWindow::GetWindowClass(windowClass);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

void GridControl::SetupWindow() {
  TWindow::SetupWindow();
  Layout();
}

Column& GridControl::AddColumn(const wchar_t* title, int id, int width) {
  Columns& columns = pane_->GetColumns();
  Column column;
  column.title = title;
  column.id = id;
  column.width = column.defaultWidth = std::max(width, 0);
  columns.push_back(column);
  LayoutColumns(columns);
  Layout();
  pane_->Invalidate(false);
  titleBar_->Invalidate(false);
  return columns.back();
}

const Columns& GridControl::GetColumns() const { return pane_->GetColumns(); }

void GridControl::HideColumn(int id, bool hide) {
  pane_->EndEdit(true);
  Columns& columns = pane_->GetColumns();
  if (!SetColumnHidden(columns, id, hide)) return;
  pane_->SetFirstColumn(pane_->FirstShownColumn());
  pane_->Invalidate(false);
  titleBar_->Invalidate(false);
  Layout();
}

void GridControl::RowsChanged() {
  pane_->EndEdit(false);
  SetTopRow(pane_->TopRow());
  pane_->Invalidate(false);
  rowNumbers_->Invalidate(false);
  Layout();
}

void GridControl::SetOptions(unsigned options) {
  options_ = options;
  Layout();
}

void GridControl::SetTopRow(int row) {
  const int before = pane_->TopRow();
  const int top = pane_->SetTopRow(row);
  verticalBar_->SetPosition(top);
  const int dy = (before - top) * rowHeight_;
  if (dy != 0) {
    if (std::abs(dy) < rowNumbers_->GetClientRect().Height())
      rowNumbers_->ScrollWindowEx(0, dy, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    else
      rowNumbers_->Invalidate(false);
  }
  TopRowChanged(top);
}

void GridControl::EnsureRowVisible(int row) {
  const int top = pane_->TopRow();
  const int fit = std::max(pane_->RowsThatFit(), 1);
  if (row < top)
    SetTopRow(row);
  else if (row >= top + fit)
    SetTopRow(row - fit + 1);
}

void GridControl::SetFirstColumn(int index) {
  pane_->SetFirstColumn(index);
  titleBar_->Invalidate(false);
  horizontalBar_->SetPosition(ShownPosition(pane_->GetColumns(), pane_->FirstShownColumn()));
}

void GridControl::ScrollBarMoved(bool vertical) {
  if (vertical)
    SetTopRow(verticalBar_->GetPosition());
  else
    SetFirstColumn(ColumnAtShownPosition(pane_->GetColumns(), horizontalBar_->GetPosition()));
  Layout();
}

void GridControl::Layout() {
  if (!GetHandle()) return;
  const OWL::TRect client = GetClientRect();
  const int barWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  const int barHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  const Columns& columns = pane_->GetColumns();
  const int rows = table_.RowCount();
  const int firstShown = NextShownColumn(columns, -1, 1);
  int paneWidth = 0;
  int paneHeight = 0;
  for (int pass = 0; pass < kLayoutPasses; ++pass) {
    paneWidth = std::max(client.Width() - rowNumbersWidth_ - (verticalShown_ ? barWidth : 0), 0);
    paneHeight = std::max(client.Height() - titleHeight_ - (horizontalShown_ ? barHeight : 0), 0);
    verticalShown_ = !IsOptionSet(kNeverVerticalBar) && (pane_->TopRow() > 0 || rows > paneHeight / rowHeight_);
    horizontalShown_ = pane_->FirstShownColumn() != firstShown || ShownColumnsWidth(columns) > paneWidth;
  }
  paneWidth = std::max(client.Width() - rowNumbersWidth_ - (verticalShown_ ? barWidth : 0), 0);
  paneHeight = std::max(client.Height() - titleHeight_ - (horizontalShown_ ? barHeight : 0), 0);

  titleBar_->MoveWindow(rowNumbersWidth_, 0, paneWidth, titleHeight_, true);
  rowNumbers_->MoveWindow(0, titleHeight_, rowNumbersWidth_, paneHeight, true);
  pane_->MoveWindow(rowNumbersWidth_, titleHeight_, paneWidth, paneHeight, true);
  verticalBar_->MoveWindow(rowNumbersWidth_ + paneWidth, titleHeight_, barWidth, paneHeight, true);
  verticalBar_->ShowWindow(verticalShown_ ? SW_SHOWNA : SW_HIDE);
  horizontalBar_->MoveWindow(rowNumbersWidth_, titleHeight_ + paneHeight, paneWidth, barHeight, true);
  horizontalBar_->ShowWindow(horizontalShown_ ? SW_SHOWNA : SW_HIDE);
  // The strips no pane covers: the corner above the row numbers, and right of and below the panes.
  InvalidateRect(OWL::TRect(0, 0, rowNumbersWidth_, titleHeight_));
  InvalidateRect(OWL::TRect(rowNumbersWidth_ + paneWidth, 0, client.right, client.bottom));
  InvalidateRect(OWL::TRect(0, titleHeight_ + paneHeight, client.right, client.bottom));

  SetBar(*verticalBar_, rows, pane_->RowsThatFit(), pane_->TopRow());
  int shownCount = 0;
  for (const Column& column : columns) shownCount += column.hidden ? 0 : 1;
  SetBar(*horizontalBar_, shownCount, ColumnsThatFit(columns, pane_->FirstShownColumn(), paneWidth),
         ShownPosition(columns, pane_->FirstShownColumn()));
}

void GridControl::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
  dc.FillRect(rect, OWL::TBrush(OWL::TColor::Sys(COLOR_BTNFACE)));
}

bool GridControl::EvEraseBkgnd(HDC) { return false; }  // Paint fills what the panes leave

void GridControl::EvSize(UINT sizeType, const OWL::TSize& size) { TWindow::EvSize(sizeType, size); }

void GridControl::EvWindowPosChanged(const WINDOWPOS& windowPos) {
  TWindow::EvWindowPosChanged(windowPos);
  Layout();
}

void GridControl::EvSetFocus(HWND lostFocus) {
  TWindow::EvSetFocus(lostFocus);
  if (!pane_->IsEditing()) pane_->SetFocus();
}

void GridControl::EvKillFocus(HWND getsFocus) { TWindow::EvKillFocus(getsFocus); }

void GridControl::TakeFocusFromOwnArea() {
  pane_->EndEdit(true);
  pane_->SetFocus();
}

void GridControl::EvLButtonDown(UINT, const OWL::TPoint&) { TakeFocusFromOwnArea(); }
void GridControl::EvMButtonDown(UINT, const OWL::TPoint&) { TakeFocusFromOwnArea(); }
void GridControl::EvRButtonDown(UINT, const OWL::TPoint&) { TakeFocusFromOwnArea(); }

void GridControl::EvContextMenu(HWND window, int x, int y) {
  OWL::TPoint at(x, y);
  if (x == -1 && y == -1) at = OWL::Input().CursorPos();  // from the keyboard
  if (window == GetHandle()) {
    if (IsOptionSet(kColumnMenu)) ShowColumnMenu(at.x, at.y);
    return;
  }
  const bool inCells = window == pane_->GetHandle();
  if (!inCells && window != rowNumbers_->GetHandle()) {
    TWindow::EvContextMenu(window, x, y);
    return;
  }
  OWL::TPoint inPane = at;
  pane_->ScreenToClient(inPane);
  int row = pane_->RowAt(inPane.y);
  if (row < 0 || row >= table_.RowCount()) row = -1;
  if (inCells && row >= 0 && !selection_.Test(row)) {
    selection_.ClearAll();
    selection_.Set(row);
    pane_->Invalidate(false);
    rowNumbers_->Invalidate(false);
    SelectionChanged();
  }
  int columnId = -1;
  if (inCells) {
    const int column = pane_->ColumnAtX(inPane.x);
    if (column >= 0) columnId = pane_->GetColumns()[static_cast<size_t>(column)].id;
  }
  CellContextMenu(columnId, row, at);
}

void GridControl::ShowColumnMenu(int x, int y) {
  OWL::TPopupMenu menu;
  for (const Column& column : pane_->GetColumns())
    menu.AppendMenu(MF_STRING | (column.hidden ? 0 : MF_CHECKED), static_cast<UINT_PTR>(column.id) + 1,
                    column.title.c_str());
  const int command = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, GetHandle());
  if (command <= 0) return;
  for (const Column& column : pane_->GetColumns()) {
    if (column.id != command - 1) continue;
    HideColumn(column.id, !column.hidden);
    return;
  }
}

bool GridControl::CellClicked(int, int row) {
  if (!IsOptionSet(kRowSelectionInCells)) return false;
  pane_->SetCapture();
  rowNumbers_->PressRow(row, (row - pane_->TopRow()) * rowHeight_ + rowHeight_ / 2);
  return true;
}

void GridControl::CellDoubleClicked(int, int, const OWL::TPoint&) {}
void GridControl::KeyPressed(UINT) {}

EditorFactory* GridControl::EditorFor(int columnId, int) {
  for (const Column& column : pane_->GetColumns())
    if (column.id == columnId && column.isProtected) return nullptr;
  const std::vector<std::wstring>& choices = table_.Choices(columnId);
  if (choices.empty()) return &textEditor_;
  std::unique_ptr<ListEditorFactory>& list = listEditors_[columnId];
  if (!list) list = std::make_unique<ListEditorFactory>(choices);
  return list.get();
}

std::unique_ptr<CellValue> GridControl::ValueFor(int columnId, int row) {
  if (row < 0 || row >= table_.RowCount() || columnId < 0 || columnId >= table_.ColumnCount()) return nullptr;
  return std::make_unique<TableCell>(table_, row, columnId);
}

std::wstring GridControl::CellText(int columnId, int row) const { return table_.Text(row, columnId); }

void GridControl::Sort(int columnId, bool ascending) {
  pane_->EndEdit(true);
  table_.SortBy(columnId, ascending);
  selection_.ClearAll();
  pane_->Invalidate(false);
  rowNumbers_->Invalidate(false);
  SelectionChanged();
}

void GridControl::MoveColumnTo(int from, int to) {
  pane_->EndEdit(true);
  if (!MoveColumn(pane_->GetColumns(), from, to)) return;
  pane_->Invalidate(false);
  titleBar_->Invalidate(false);
  Layout();
}

void GridControl::HeaderDoubleClicked(int) {}

void GridControl::RowsMoved(int targetRow) {
  pane_->EndEdit(true);
  std::vector<int> rows;
  for (int row = selection_.FindFirstSet(); row >= 0; row = selection_.FindNextSet()) rows.push_back(row);
  const int first = table_.MoveRows(rows, targetRow);
  if (first < 0) return;
  selection_.ClearAll();
  selection_.SetRange(first, first + static_cast<int>(rows.size()) - 1);
  pane_->Invalidate(false);
  rowNumbers_->Invalidate(false);
  SelectionChanged();
}

void GridControl::RowContextMenu(int) {}
void GridControl::CellContextMenu(int, int, const OWL::TPoint&) {}
void GridControl::RowDoubleClicked(int) {}
void GridControl::SelectionChanged() {}
void GridControl::TopRowChanged(int) {}

}  // namespace AuxGrid
