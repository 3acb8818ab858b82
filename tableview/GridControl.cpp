#include "tableview/GridControl.h"

#include "platform/owl/Menu.h"

#include <algorithm>

#include "platform/owl/Application.h"
#include "tableview/GridChildren.h"
#include "tableview/GridEvents.h"
#include "tableview/GridPane.h"
#include "tableview/GridScrollBars.h"
#include "tableview/GridToolbar.h"
#include "tableview/TableRenderer.h"

// The binary this code is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace TVF_Grid {

OWL::TModule* OwnModule(OWL::TWindow* parent) {
  if (OWL::TModule* own = OWL::TModule::FindModule(reinterpret_cast<HINSTANCE>(&__ImageBase))) return own;
  return parent ? parent->GetModule() : OWL::GetApplicationObject();
}

namespace {

std::unique_ptr<ScaledGuiFont> ScreenFont() {
  OWL::TScreenDC screen;
  return std::unique_ptr<ScaledGuiFont>(MakeScaledGuiFont(screen, kGridFontPoints, false));
}

// A square of the frame: button face with a raised one-pixel edge inside it.
void DrawRaisedSquare(OWL::TDC& dc, const OWL::TRect& square) {
  dc.FillRect(square, OWL::TBrush(OWL::TColor::Sys(COLOR_BTNFACE)));
  TVF::DrawRaisedEdge(dc, square.left, square.top, square.right - 1, square.bottom - 1);
}

}  // namespace

DEFINE_RESPONSE_TABLE1(GridControl, OWL::TWindow)
  EV_WM_SIZE,
  EV_WM_CONTEXTMENU,
  EV_WM_ERASEBKGND,
  EV_WM_WINDOWPOSCHANGED,
  EV_WM_LBUTTONDOWN,
  EV_COMMAND(kCmdToggleShowLatest, ToggleShowLatestRow),
END_RESPONSE_TABLE;

GridControl::GridControl(OWL::TWindow* parent) : TWindow(parent, L"", OwnModule(parent)) {
  pane_ = new GridPane(*this);
  pane_->SetRenderer(this);
  titleBar_ = new GridTitleBar(*this, *pane_);
  rowNumbers_ = new RowNumbersPane(*this, *pane_);
  vScroll_ = new GridVScrollBar(*this);
  hScroll_ = new GridHScrollBar(*this);
  vScrollWidth_ = ::GetSystemMetrics(SM_CXVSCROLL);
  hScrollHeight_ = ::GetSystemMetrics(SM_CYHSCROLL);
  cellFont_ = ScreenFont();
  headerFont_ = ScreenFont();
  cellFontObject_ = std::make_unique<OWL::TFont>(cellFont_->Handle(), OWL::NoAutoDelete);
  headerFontObject_ = std::make_unique<OWL::TFont>(headerFont_->Handle(), OWL::NoAutoDelete);
  titleHeight_ = HeaderFontHeight() + kTitleHeightPadding;
  Attr.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
}

GridControl::~GridControl() = default;

void GridControl::SetupWindow() {
  TWindow::SetupWindow();
  if (Options.ShowToolbar && !toolbar_) {
    toolbar_ = new SnapGadgetWindowBase(this);
    toolbar_->Create();
    Layout();
  }
  UpdateVerticalScrollRange();
}

void GridControl::Attach(ITableDataManager* data, ITableStoredRowInfo* rows, ITableUserActionHandler* actions,
                         ITableRowMenuProvider* rowMenu, ULONG gridFlag) {
  data_ = data;
  rows_ = rows;
  actions_ = actions;
  rowMenu_ = rowMenu;
  actionIdFlags_ = dataIdFlags_ = gridFlag;
}

void GridControl::CreateSelection() { selection_ = std::make_unique<GridSelection>(*this, Options.RowSelectMode); }

ULONG GridControl::GetCellFlags(const CellAddress& cell) const {
  ULONG flags = 0;
  if (data_) data_->GetCellFlags(dataIdFlags_, cell.row.index, cell.column.index, &flags);
  return flags;
}

MVN::String GridControl::GetCellText(const CellAddress& cell) const {
  MVN::String text;
  if (data_) data_->GetCellText(dataIdFlags_, cell.row.index, cell.column.index, MVN::StringInterfaceOut(text));
  return text;
}

int32_t GridControl::LastRowIndex() const { return pane_->RowCount() + rowOrigin_ - 1; }
int32_t GridControl::LastColumnIndex() const { return pane_->ColumnCount() + columnOrigin_ - 1; }

// Cells ---------------------------------------------------------------------------------

void GridControl::SetCellColours(OWL::TDC& dc, const CellAddress& cell, int32_t state, const COLORREF* colour) {
  const bool selected = selection_ && selection_->Range().Contains(cell);
  const bool highlight = !Options.NoSelectionHighlight;
  if (highlight) dc.SetBkColor(selected ? (colour ? *colour : ::GetSysColor(COLOR_HIGHLIGHT)) : RGB(255, 255, 255));
  COLORREF text;
  if (state == kCellStateGreyed)
    text = kGreyedText;
  else if (selected && highlight)
    text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  else
    text = colour ? *colour : RGB(0, 0, 0);
  dc.SetTextColor(text);
}

void GridControl::PaintCell(OWL::TDC&, const CellAddress&, const OWL::TRect&, bool) {}

void GridControl::GetRowLabel(const GridPosition& row, MVN::OStringStream& out) {
  if (row.DataIndex() >= pane_->RowCount()) return;  // an empty label
  GetDataRowLabel(row, out);
}

void GridControl::GetDataRowLabel(const GridPosition& row, MVN::OStringStream& out) {
  if (Options.RowLabelsFromRenderer && pane_->Renderer() != this) {
    pane_->Renderer()->GetRowLabel(row, out);
    return;
  }
  out << (row.DataIndex() + 1) << L'\0';
}

int32_t GridControl::GetCellState(const CellAddress& cell) {
  const GridColumn* column = pane_->Column(cell.column.DataIndex());
  if (!column) return 0;
  if (column->readOnly) return kCellStateGreyed;
  return column->kind;
}

void GridControl::GetCellData(std::unique_ptr<CellData>& out, const CellAddress& cell) {
  out.reset();
  const ULONG flags = GetCellFlags(cell);
  const MVN::String text = GetCellText(cell);
  if (flags & kCellUint32) {
    auto number = std::make_unique<TVF_CellUint32Data>();
    number->SetValue(static_cast<uint32_t>(ParseInt(text)));
    out = std::move(number);
  } else {
    auto value = std::make_unique<TVF_CellStringData>();
    value->SetValue(text);
    out = std::move(value);
  }
}

int32_t GridControl::GetMaxRowLabelLength() {
  int32_t longest = 0;
  GridRenderer& renderer = *pane_->Renderer();
  for (int32_t row = 0; row < pane_->RowCount(); ++row) {
    MVN::OStringStream label;
    renderer.GetRowLabel({row + rowOrigin_, rowOrigin_}, label);
    longest = std::max(longest, static_cast<int32_t>(wcslen(label.Str().c_str())));
  }
  return longest;
}

void GridControl::ToggleShowLatestRow() {
  Options.AlwaysShowLatest = !Options.AlwaysShowLatest;
  if (actions_ && HasDataColumns())
    actions_->ShowLatestToggled(actionIdFlags_, Options.AlwaysShowLatest ? VARIANT_TRUE : VARIANT_FALSE);
}

// Size, layout and painting -----------------------------------------------------------------

void GridControl::EvWindowPosChanged(const WINDOWPOS& windowPos) {
  TWindow::EvWindowPosChanged(windowPos);
  if (windowPos.flags & SWP_NOSIZE) return;
  windowWidth_ = windowPos.cx;
  windowHeight_ = windowPos.cy;
  titleHeight_ = HeaderFontHeight() + kTitleHeightPadding;
  const int32_t requested = rowNumbers_->RequestedWidth();
  const int32_t r = requested >= 0 ? requested : givenRowNumberWidth_;
  rowNumberWidth_ = r;
  dataWidth_ = windowWidth_ - r - 1;
  dataHeight_ = windowHeight_ - titleHeight_ - 1;
  UpdateScrollBars(false);
  Layout();
  const int32_t vs = ShownVScrollWidth();
  const int32_t hs = ShownHScrollHeight();
  const int32_t w = windowWidth_, h = windowHeight_, t = titleHeight_;
  InvalidateRect(OWL::TRect(1, 1, r + 1, t + 1), true);
  InvalidateRect(OWL::TRect(w - vs, 1, w, t + 1), true);
  InvalidateRect(OWL::TRect(1, h - hs, r + 1, h), true);
  InvalidateRect(OWL::TRect(w - vs, h - hs, w, h), true);
  InvalidateRect(OWL::TRect(0, 0, w, 1), true);
  InvalidateRect(OWL::TRect(0, 0, 1, h), true);
}

void GridControl::Layout() {
  const int32_t hs = ShownHScrollHeight();
  const int32_t vs = ShownVScrollWidth();
  const int32_t w = windowWidth_, h = windowHeight_, r = rowNumberWidth_;
  titleHeight_ = HeaderFontHeight() + kTitleHeightPadding;
  const int32_t t = titleHeight_;
  dataWidth_ = w - r - 1;
  dataHeight_ = h - t - 1;
  const int32_t pw = dataWidth_ - vs;
  const int32_t ph = dataHeight_ - hs;
  if (Options.VertScrollShown) {
    const int32_t tb = toolbar_ && Options.ShowToolbar ? toolbar_->Attr.H : 0;
    if (toolbar_) toolbar_->MoveWindow(w - vs - 1, t - tb + ph + 2, vs, tb, true);
    vScroll_->MoveWindow(w - vs, t + 1, vs, ph - tb + 2, true);
  }
  if (Options.HorzScrollShown) hScroll_->MoveWindow(r + 1, h - hs, pw, hs, true);
  pane_->MoveWindow(r + 1, t + 1, pw, ph, true);
  rowNumbers_->MoveWindow(1, t + 1, std::max(std::min(r, w - vs), 0), ph, true);
  titleBar_->MoveWindow(r + 1, 1, pw, t, true);
  if (Options.VertScrollShown) UpdateVerticalScrollRange();
  if (Options.HorzScrollShown) UpdateHorizontalScrollRange();
}

void GridControl::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
  const int32_t vs = ShownVScrollWidth();
  const int32_t hs = ShownHScrollHeight();
  const int32_t w = windowWidth_, h = windowHeight_, t = titleHeight_, r = rowNumberWidth_;
  DrawRaisedSquare(dc, OWL::TRect(1, 1, r + 1, t + 1));
  if (Options.VertScrollShown) DrawRaisedSquare(dc, OWL::TRect(w - vs, 1, w, t + 1));
  if (Options.VertScrollShown && Options.HorzScrollShown) DrawRaisedSquare(dc, OWL::TRect(w - vs, h - hs, w, h));
  if (Options.HorzScrollShown) DrawRaisedSquare(dc, OWL::TRect(1, h - hs, r + 1, h));
  if (erase)
    dc.FillRect(OWL::TRect(r + 1, t + 1, rect.right - vs, rect.bottom - hs), OWL::TBrush(OWL::TColor::Sys(COLOR_WINDOW)));
  OWL::TPen frame(OWL::TColor::Sys(COLOR_BTNSHADOW));
  dc.SelectObject(frame);
  dc.MoveTo(0, 0);
  dc.LineTo(w, 0);
  dc.MoveTo(0, 0);
  dc.LineTo(0, h);
  dc.RestorePen();
}

bool GridControl::EvEraseBkgnd(HDC) { return false; }
void GridControl::EvContextMenu(HWND, int, int) {}

void GridControl::ShowRowMenu(const CellAddress& cell, const POINT& screenPoint, HWND owner) {
  if (!actions_ || !rowMenu_) return;
  ULONG count = 0;
  if (FAILED(rowMenu_->GetEntryCount(0, cell.row.index, cell.column.index, &count)) || count == 0) return;
  OWL::TPopupMenu menu;
  for (ULONG entry = 0; entry < std::min(count, kMaxRowMenuEntries); ++entry) {
    MVN::IMVNString* text = nullptr;
    rowMenu_->GetEntryText(0, cell.row.index, cell.column.index, entry, &text);
    menu.AppendMenu(MF_STRING, entry + 1, text ? text->GetText() : L"");
    if (text) text->Release();
  }
  const UINT chosen = static_cast<UINT>(
      menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screenPoint.x, screenPoint.y, owner));
  if (chosen != 0) RequestCellAction(kActionMenuEntry, cell, chosen - 1);
}
void GridControl::EvLButtonDown(UINT, const OWL::TPoint&) { OnBackgroundClicked(); }

void GridControl::InvalidateAll() {
  Invalidate(true);
  rowNumbers_->Invalidate(true);
  pane_->Invalidate(true);
  titleBar_->Invalidate(true);
}

// Scroll bars -------------------------------------------------------------------------------

bool GridControl::VerticalNeeded(int32_t hs) const {
  return pane_->TopRow() != 0 || (pane_->RowCount() - pane_->TopRow()) * pane_->RowHeight() > dataHeight_ - hs;
}

bool GridControl::HorizontalNeeded(int32_t vs) const {
  return Options.HorzScrollAllowed &&
         (pane_->FirstColumn() != 0 || pane_->GetColumnsWidthFrom(pane_->FirstColumn()) > dataWidth_ - vs);
}

void GridControl::UpdateScrollBars(bool relayout) {
  if (!vScroll_->GetHandle() || !hScroll_->GetHandle()) return;
  const bool vertical = VerticalNeeded(ShownHScrollHeight());
  if (vertical != Options.VertScrollShown) {
    Options.VertScrollShown = vertical;
    vScroll_->ShowWindow(vertical ? SW_SHOW : SW_HIDE);
    if (toolbar_ && Options.ShowToolbar) toolbar_->ShowWindow(vertical ? SW_SHOW : SW_HIDE);
  }
  const bool horizontal = HorizontalNeeded(ShownVScrollWidth());
  if (horizontal != Options.HorzScrollShown) {
    Options.HorzScrollShown = horizontal;
    hScroll_->ShowWindow(horizontal ? SW_SHOW : SW_HIDE);
  }
  if (relayout) Layout();
}

void GridControl::SetScrollPage(OWL::TWindow& bar, int page) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_PAGE;
  info.nPage = static_cast<UINT>(std::max(page, 0));
  static_cast<OWL::TScrollBar&>(bar).SetScrollInfo(info, true);
}

void GridControl::UpdateVerticalScrollRange() {
  if (!Options.VertScrollShown || !vScroll_->IsWindow()) return;
  vScroll_->SetRange(0, std::max(pane_->RowCount() - 1, 0), true);
  SetScrollPage(*vScroll_, std::min(pane_->RowCount() - pane_->TopRow(), pane_->FullyVisibleRows()));
}

void GridControl::UpdateHorizontalScrollRange() {
  if (!HorizontalNeeded(ShownVScrollWidth()) || !hScroll_->IsWindow()) return;
  int minimum = 0, maximum = 0;
  hScroll_->GetRange(minimum, maximum);
  const int32_t total = pane_->GetTotalColumnsWidth();
  if (maximum != total) hScroll_->SetRange(0, total, true);
  SCROLLINFO info{};
  hScroll_->GetScrollInfo(info, SIF_PAGE);
  const int32_t visible = pane_->GetVisibleColumnsWidth();
  if (visible > 0 && static_cast<int32_t>(info.nPage) != visible) SetScrollPage(*hScroll_, visible);
}

// Scrolling --------------------------------------------------------------------------------

namespace {

bool Usable(const GridPosition& position) { return position.IsSet() && position.index >= position.origin; }

}  // namespace

void GridControl::ScrollToRow(const GridPosition& row) {
  if (!Usable(row)) return;
  pane_->SetTopRow(row.DataIndex(), true);
  if (vScroll_->IsWindow()) vScroll_->SetPosition(pane_->TopRow(), true);
  rowNumbers_->SyncToPane();
}

void GridControl::ScrollRowToBottom(const GridPosition& row) {
  if (!Usable(row)) return;
  const RowSpan visible = pane_->GetVisibleRows();
  const int32_t last = visible.end - visible.first - 1;
  const int32_t index = row.DataIndex();
  const int32_t top = index < last ? 0 : index - last;
  ScrollToRow({top + rowOrigin_, rowOrigin_});
}

void GridControl::ScrollRows(int32_t delta) {
  const int32_t target = pane_->TopRow() + rowOrigin_ + delta;
  if (target >= rowOrigin_) ScrollToRow({target, rowOrigin_});
}

void GridControl::SetRowCount(const GridPosition& endRow) {
  const int32_t count = endRow.DataIndex();
  if (pane_->RowCount() != count) pane_->SetRowCount(count);
  const int32_t visible = pane_->FullyVisibleRows();
  if (pane_->TopRow() > count - visible) {
    const int32_t top = std::max(pane_->TopRow() - visible, 0);
    ScrollToRow({top + rowOrigin_, rowOrigin_});
  }
  UpdateVerticalScrollRange();
  UpdateScrollBars(true);
}

void GridControl::SetFirstVisible(int32_t column) {
  pane_->SetFirstColumn(column);
  titleBar_->Invalidate(true);
  OnLeftColumnChanged({pane_->FirstColumn() + columnOrigin_, columnOrigin_});
}

void GridControl::ScrollToColumn(const GridPosition& column) {
  if (!Usable(column)) return;
  const int32_t count = pane_->ColumnCount();
  if (count == 0) return;
  const int32_t index = std::clamp(column.index, columnOrigin_, count + columnOrigin_ - 1);
  if (index - columnOrigin_ == pane_->FirstColumn()) return;
  pane_->SetFirstColumn(index - columnOrigin_);
  if (hScroll_->IsWindow()) hScroll_->SetPosition(pane_->Column(pane_->FirstColumn())->left, true);
  titleBar_->Invalidate(true);
  OnLeftColumnChanged({pane_->FirstColumn() + columnOrigin_, columnOrigin_});
}

void GridControl::ScrollColumns(int32_t delta) {
  const int32_t count = pane_->ColumnCount();
  if (count == 0) return;
  const int32_t index = std::clamp(pane_->FirstColumn() + columnOrigin_ + delta, columnOrigin_, count + columnOrigin_ - 1);
  if (index != pane_->FirstColumn() + columnOrigin_) ScrollToColumn({index, columnOrigin_});
}

void GridControl::ScrollToPixel(int32_t x, bool snap) {
  const int32_t count = pane_->ColumnCount();
  if (count == 0) return;
  int32_t column = pane_->ColumnAtX(x);
  SCROLLINFO info{};
  hScroll_->GetScrollInfo(info, SIF_ALL);
  if (x + static_cast<int32_t>(info.nPage) >= info.nMax && column != count - 1) column = pane_->GetLastFirstColumn();
  if (column != pane_->FirstColumn()) SetFirstVisible(column);
  if (hScroll_->IsWindow()) hScroll_->SetPosition(snap ? pane_->Column(pane_->FirstColumn())->left : x, true);
}

void GridControl::ColumnWidthChanged(const GridPosition& column, int32_t width) {
  const GridColumn* c = pane_->Column(column.DataIndex());
  if (!c) return;
  pane_->SetColumnRight(column.DataIndex(), c->left + width);
  pane_->Invalidate(true);
  titleBar_->Invalidate(true);
  OnColumnResized(column, width);
}

bool GridControl::IsRowVisible(const GridPosition& row) const {
  const int32_t index = row.DataIndex();
  const int32_t top = pane_->TopRow();
  return index >= top && index < std::min(pane_->RowCount(), top + pane_->FullyVisibleRows());
}

bool GridControl::IsColumnVisible(const GridPosition& column) const {
  const int32_t index = column.DataIndex();
  const int32_t first = pane_->FirstColumn();
  return first <= index && index <= first + pane_->GetVisibleColumnCount();
}

double GridControl::GetHorizontalScrollFraction() const {
  SCROLLINFO info{};
  hScroll_->GetScrollInfo(info, SIF_ALL);
  if (info.nMin == 0 && info.nMax == 0) return 0.0;
  return static_cast<double>(info.nPos + static_cast<int>(info.nPage) - info.nMin) / (info.nMax - info.nMin);
}

}  // namespace TVF_Grid
