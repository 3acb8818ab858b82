/*
 * Stacks two grids in one window, the second at the bottom and only when an option shows it, and
 * keeps their columns and horizontal scrolling alike. Attach hands both grids the channel titles
 * and the data, and AttachData binds a fresh renderer to each shown grid. Column changes run
 * through UpdateColumns, which takes count and origin from the main renderer for both grids, so
 * nothing is rebuilt before that renderer exists. Grid and host events arrive through the observer
 * of the event handler's proxy, which is attached in the constructor and SetupWindow; DetachData
 * takes it off the grids again.
 */
#include "tableview/TableView.h"

#include "hostbinding/framework/FrameworkIds.h"
#include "platform/owl/InputState.h"
#include "tableview/GridChildren.h"
#include "tableview/GridEvents.h"
#include "tableview/GridPane.h"
#include "tableview/GridScrollBars.h"

namespace TVF {

using TVF_Grid::EventGridControl;
using TVF_Grid::GridPosition;

DEFINE_RESPONSE_TABLE1(TVF_TableView, OWL::TWindow)
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
  EV_WM_MOUSEWHEEL,
END_RESPONSE_TABLE;

// The observer entries depend on AttachObserverTo having reached the sender: the grids in
// SetupWindow, the host's objects in AttachToHostChain. The message entries depend on the listener
// registered with messageHandler_ in the constructor.
ZEF_EVENT_MAP(TVF_TableView, ZEFCppEventHandler,
              ZEFObserver<&TVF_TableView::OnSyncGrids>(ConstantId<TVF_Grid::kEventLeftColumnChanged>),
              ZEFObserver<&TVF_TableView::OnColumnResized>(ConstantId<TVF_Grid::kEventColumnResized>),
              ZEFObserver<&TVF_TableView::OnColumnMoved>(ConstantId<TVF_Grid::kEventColumnMoved>),
              ZEFObserver<&TVF_TableView::OnClearSelection>(ConstantId<TVF_Grid::kEventBackgroundClicked>),
              ZEFObserver<&TVF_TableView::OnChannelsChanged>(MsgIdClass<&ZEF::GUID_HostEventClass, 4>::GetId),
              ZEFObserver<&TVF_TableView::OnHostEvent>(MsgIdClass<&ZEF::GUID_HostEventClass, 0>::GetId),
              ZEFMessage<&TVF_TableView::CmCopy>(ConstantId<ZEF::kMessageCopy>),
              ZEFMessage<&TVF_TableView::CmPrintB>(ConstantId<ZEF::kMessagePrint>),
              ZEFMessage<&TVF_TableView::CmPrintC>(ConstantId<ZEF::kMessagePrintOther>))

namespace {

// Null when the handler has no proxy. Otherwise the caller owns the reference and must release it,
// as AttachObserverTo and DetachData do.
ZEF::IObserver* ObserverOf(ZEFCppEventHandler& handler) {
  ZEF::IObserver* observer = nullptr;
  if (handler.Proxy()) handler.Proxy()->QueryEventInterface(__uuidof(ZEF::IObserver), reinterpret_cast<void**>(&observer));
  return observer;  // one reference
}

}  // namespace

TVF_TableView::TVF_TableView(OWL::TWindow* parent, ITableViewMgrInternal* manager, IUnknown* hostObject,
                             ZEF::IMessageHandler* messageHandler)
    : TWindow(parent, L"", TVF_Grid::OwnModule(parent)),
      mainGrid_(new EventGridControl(this)),
      secondGrid_(new EventGridControl(this)),
      manager_(manager),
      hostObject_(hostObject),
      messageHandler_(messageHandler) {
  mainGrid_->Options.ColumnResizeAllowed = true;
  secondGrid_->Options.ColumnResizeAllowed = true;
  {
    // The row-number width is kRowNumberCharacters average characters of the cell font. The font
    // must be selected before the metrics are read, or they would describe the device context's
    // default font.
    OWL::TScreenDC screen;
    screen.SelectObject(mainGrid_->CellFont());
    TEXTMETRICW metrics{};
    screen.GetTextMetrics(metrics);
    mainGrid_->SetRowNumberWidth(kRowNumberCharacters * metrics.tmAveCharWidth);
  }
  mainGrid_->Layout();
  if (mainGrid_->GetHandle()) mainGrid_->Invalidate(true);
  // DetachData removes the listener through the same proxy cast, so the two calls must stay a
  // pair.
  if (messageHandler_ && Proxy()) messageHandler_->AddListener(static_cast<ZEF::IMessageHandler*>(Proxy()));
  // The subjects of the host's object chain tell of channel changes.
  AttachToHostChain();
}

TVF_TableView::~TVF_TableView() { DetachData(); }

HRESULT STDMETHODCALLTYPE TVF_TableView::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Both accepted interfaces answer with the same ISubject pointer. The observer side is not
  // offered here; it is reached through the proxy, as in ObserverOf.
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(ZEF::ISubject))) return E_NOINTERFACE;
  *out = static_cast<ZEF::ISubject*>(this);
  AddRef();
  return S_OK;
}

void TVF_TableView::AttachObserverTo(ZEF::ISubject* subject) {
  if (ZEF::IObserver* observer = ObserverOf(*this)) {
    subject->Attach(observer);
    observer->Release();
  }
}

// Attaches to the host object itself, then climbs from parent to parent. The host object counts as
// the first link, so at most kMaxHostChainLength - 1 parents are visited, which also ends a chain
// that loops back on itself. A parent that is no subject is passed over and the climb goes on.
void TVF_TableView::AttachToHostChain() {
  if (MVN::COMPtr<ZEF::ISubject> subject = MVN::COMPtr<ZEF::ISubject>::Query(hostObject_)) AttachObserverTo(subject.get());
  MVN::COMPtr<ZEF::IHostDocument> link = MVN::COMPtr<ZEF::IHostDocument>::Query(hostObject_);
  for (int length = 1; link && length < kMaxHostChainLength; ++length) {
    MVN::COMPtr<ZEF::IHostDocument> parent;
    if (link->GetParent(parent.Out()) != S_OK || !parent) break;
    if (MVN::COMPtr<ZEF::ISubject> subject = MVN::COMPtr<ZEF::ISubject>::Query(parent.get()))
      AttachObserverTo(subject.get());
    link = parent;
  }
}

void TVF_TableView::GetWindowClass(WNDCLASSEXW& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // Win32 takes a system colour index plus one in place of a brush handle here.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

void TVF_TableView::SetupWindow() {
  TWindow::SetupWindow();
  for (EventGridControl* grid : {mainGrid_, secondGrid_}) {
    grid->Options.RowLabelsFromRenderer = true;
    grid->RowNumbers().Invalidate(true);
    AttachObserverTo(grid);
  }
}

TVF_Renderer* TVF_TableView::CreateMainRenderer() {
  auto* renderer = new TVF_Renderer(*mainGrid_);
  // This reference is the one that Adopt takes over in AttachData, so the caller must not add
  // another for it. CreateSecondRenderer keeps the same rule.
  renderer->AddRef();
  return renderer;
}

TVF_Renderer* TVF_TableView::CreateSecondRenderer() {
  auto* renderer = new TVF_Renderer(*secondGrid_);
  renderer->AddRef();
  return renderer;
}

// Data ------------------------------------------------------------------------------------

void TVF_TableView::ReadChannelTitles() {
  // Cleared first, so a host object that is no document, or a title map that cannot be built,
  // leaves no titles rather than the previous host's.
  channelTitles_.clear();
  if (MVN::COMPtr<ZEF::IHostDocument> host = MVN::COMPtr<ZEF::IHostDocument>::Query(hostObject_)) {
    MVN::COMPtr<IUnknown> document;
    host->GetHostObject(document.Out());
    if (std::unique_ptr<ChannelTitleMap> titles = BuildChannelTitleMap(document.get(), 0)) channelTitles_ = *titles;
  }
}

HRESULT TVF_TableView::Attach(ULONG options, IUnknown* hostObject, ITableDataManager* data,
                              ITableStoredRowInfo* rows, ITableUserActionHandler* actions,
                              ITableRowMenuProvider* rowMenu) {
  hostObject_ = hostObject;
  ReadChannelTitles();
  mainGrid_->ChannelTitles = channelTitles_;
  secondGrid_->ChannelTitles = channelTitles_;
  AttachData(data, rows, actions, rowMenu);
  SetOptions(options);
  // SetSelection and SelectCells do nothing on a grid that has no selection object, so row and
  // cell selection work only from here on.
  mainGrid_->CreateSelection();
  secondGrid_->CreateSelection();
  return S_OK;
}

void TVF_TableView::AttachData(ITableDataManager* data, ITableStoredRowInfo* rows, ITableUserActionHandler* actions,
                               ITableRowMenuProvider* rowMenu) {
  // The old renderers let go of their data even when the new data is null; in that case they stay
  // in place, unbound.
  for (TVF_Renderer* renderer : {mainRenderer_.get(), secondRenderer_.get()})
    if (renderer) renderer->Unbind();
  if (!data) return;
  // Without an action handler the grids themselves are not attached, but the renderers below are
  // still bound and can paint the data.
  if (actions) {
    mainGrid_->Attach(data, rows, actions, rowMenu, TVF_Grid::kMainGridFlag);
    secondGrid_->Attach(data, rows, actions, rowMenu, TVF_Grid::kSecondGridFlag);
  }
  mainRenderer_ = MVN::COMPtr<TVF_Renderer>::Adopt(CreateMainRenderer());
  mainRenderer_->Bind(manager_, data, rows, TVF_Grid::kMainGridFlag);
  mainGrid_->Pane().SetRenderer(mainRenderer_.get());
  if (secondGridShown_) {
    secondRenderer_ = MVN::COMPtr<TVF_Renderer>::Adopt(CreateSecondRenderer());
    secondRenderer_->Bind(manager_, data, rows, TVF_Grid::kSecondGridFlag);
    secondGrid_->Pane().SetRenderer(secondRenderer_.get());
  }
}

void TVF_TableView::DetachData() {
  for (TVF_Renderer* renderer : {mainRenderer_.get(), secondRenderer_.get()})
    if (renderer) renderer->Unbind();
  if (ZEF::IObserver* observer = ObserverOf(*this)) {
    mainGrid_->Detach(observer);
    secondGrid_->Detach(observer);
    observer->Release();
  }
  if (messageHandler_ && Proxy()) messageHandler_->RemoveListener(static_cast<ZEF::IMessageHandler*>(Proxy()));
}

// Layout and columns -------------------------------------------------------------------------

void TVF_TableView::MoveTo(int x, int y, int width, int height, int rowNumberWidth, int secondGridHeight,
                           int defaultColumnWidth) {
  // The grids take their row-number width when they are sized, which the move may do.
  for (EventGridControl* grid : {mainGrid_, secondGrid_})
    if (grid->RowNumbers().RequestedWidth() < 0) grid->RowNumbers().SetRequestedWidth(rowNumberWidth);
  // A size message sent during this move lays the grids out with the old second-grid height, and a
  // move that keeps the size may send none. That is why LayoutGrids is called again once the new
  // height is stored.
  MoveWindow(x, y, width, height, false);
  if (mainRenderer_) mainRenderer_->SetDefaultColumnWidth(defaultColumnWidth);
  if (secondRenderer_ && secondGridShown_) secondRenderer_->SetDefaultColumnWidth(defaultColumnWidth);
  secondGridHeight_ = secondGridHeight;
  LayoutGrids();
  // Passing the current count is never a shrink, so the columns are rebuilt after the default
  // width has changed and the scroll position is kept.
  if (mainRenderer_) UpdateColumns(mainRenderer_->DataColumnCount());
}

// The second grid takes its height from the bottom and the main grid gets the rest: in a client
// area 400 high with a second height of 120, the main grid covers 0 to 280 and the second starts
// at 280. A hidden second grid counts as height 0.
void TVF_TableView::LayoutGrids() {
  const OWL::TRect client = GetClientRect();
  const int w = client.Width(), h = client.Height();
  const int second = secondGridShown_ ? secondGridHeight_ : 0;
  // The main grid scrolls sideways by itself only while it stands alone; with two grids,
  // OnSyncGrids moves both.
  mainGrid_->Options.HorzScrollAllowed = !secondGridShown_;
  mainGrid_->MoveWindow(0, 0, w, h - second, true);
  secondGrid_->ShowWindow(secondGridShown_ ? SW_SHOW : SW_HIDE);
  if (secondGridShown_) secondGrid_->MoveWindow(0, h - second, w, second, true);
}

void TVF_TableView::EvSize(UINT sizeType, const OWL::TSize& size) {
  TWindow::EvSize(sizeType, size);
  LayoutGrids();
}

// Answering true tells Windows that the background is done, so the class brush is not painted
// under the grids before they draw, which would flicker.
bool TVF_TableView::EvEraseBkgnd(HDC) { return true; }

// Needs mainRenderer_ even when called for the second grid, because both grids take the main
// renderer's count and origin. The scroll position is put back last, when the new columns are in
// place.
void TVF_TableView::ShowColumnsOf(EventGridControl& grid, TVF_Renderer& renderer, bool keepScroll, int position) {
  renderer.RebuildColumns();
  grid.SetColumnCount({mainRenderer_->DataColumnCount(), mainRenderer_->RebuildColumnOrigin()});
  grid.InvalidateAll();
  if (keepScroll && grid.HScrollBar().IsWindow()) grid.HScrollBar().SetPosition(position, true);
}

// The count serves only to detect and apply a shrink: going from 12 to 8 stores 8 in both
// renderers and scrolls to column 0, so that no grid stays scrolled beyond its last column. For an
// equal or larger count the old positions are restored instead, and so they are read before
// anything is rebuilt.
void TVF_TableView::UpdateColumns(int32_t count) {
  if (!mainRenderer_) return;
  const int mainPosition = mainGrid_->HScrollBar().IsWindow() ? mainGrid_->HScrollBar().GetPosition() : 0;
  // Count and origin are -1 until set, so the first build never counts as a shrink.
  columnsShrinking_ = mainRenderer_->DataColumnCount() >= 0 && mainRenderer_->RebuildColumnOrigin() >= 0 &&
                      count < mainRenderer_->DataColumnCount();
  const bool second = secondGridShown_ && secondRenderer_;
  const int secondPosition = second && secondGrid_->HScrollBar().IsWindow() ? secondGrid_->HScrollBar().GetPosition() : 0;
  if (columnsShrinking_) {
    for (TVF_Renderer* renderer : {mainRenderer_.get(), secondRenderer_.get()})
      if (renderer) renderer->SetDataColumnCount(count, mainGrid_->RowOrigin());
    OnSyncGrids(0);
  }
  ShowColumnsOf(*mainGrid_, *mainRenderer_.get(), !columnsShrinking_, mainPosition);
  if (second) ShowColumnsOf(*secondGrid_, *secondRenderer_.get(), !columnsShrinking_, secondPosition);
  columnsShrinking_ = false;
}

// The options replace the earlier ones as a whole: a missing bit switches its setting off. The
// toolbar is the exception, as its bit can only switch it on.
void TVF_TableView::SetOptions(ULONG options) {
  options_ = options;
  for (EventGridControl* grid : {mainGrid_, secondGrid_}) {
    grid->Options.TextEditorForAll = (options & kOptionTextEditorForAll) != 0;
    grid->Options.RowSelectMode = (options & kOptionRowSelect) != 0;
    grid->Options.ColumnMovesAllowed = (options & kOptionColumnMoves) != 0;
    grid->Options.HorzScrollAllowed = (options & kOptionNoHorzScroll) == 0;
    grid->Options.PrintAllRows = (options & kOptionPrintAllRows) != 0;
  }
  if (options & kOptionToolbar) mainGrid_->Options.ShowToolbar = true;
  secondGridShown_ = (options & kOptionSecondGrid) != 0;
  rowLabelsInTexts_ = (options & kOptionRowLabelsInTexts) != 0;
  titlesInTexts_ = (options & kOptionTitlesInTexts) != 0;
  printIgnoresSelections_ = (options & kOptionPrintAllRows) != 0;
  // A hidden grid must not keep a selection that the user can neither see nor clear.
  if (!secondGridShown_ && secondGrid_->Selection()) secondGrid_->Selection()->Clear();
  LayoutGrids();
}

// Rows, selections and scrolling ------------------------------------------------------------------

HRESULT TVF_TableView::ShowRow(ULONG gridFlag, int row) {
  EventGridControl& grid = GridOf(gridFlag);
  const int32_t ro = grid.RowOrigin();
  // With a row origin of 1 and 20 data rows this is 21, so rows 0 to 20 are scrolled to directly.
  // A row of -1 or 25 means the last row, 20, and scrolls only if that row is out of view.
  const int32_t rows = grid.Pane().RowCount() + ro;  // the header included
  if (row >= 0 && row < rows) {
    grid.ScrollToRow({row, ro});
    return S_OK;
  }
  const GridPosition last{rows - 1, ro};
  if (!grid.IsRowVisible(last)) grid.ScrollRowToBottom(last);
  return S_OK;
}

HRESULT TVF_TableView::SetSelection(ULONG gridFlag, int firstRow, int endRow) {
  EventGridControl& grid = GridOf(gridFlag);
  TVF_Grid::GridSelection* selection = grid.Selection();
  if (!selection) return S_OK;  // not attached: nothing to select
  const int32_t ro = grid.RowOrigin(), co = grid.ColumnOrigin();
  // The end row is exclusive: 3 to 3 is empty and clears, as does a range ending within the
  // header. The unsigned casts turn a negative first row into a huge number, so -1 with an end row
  // of 5 clears too.
  if (static_cast<ULONG>(endRow) <= static_cast<ULONG>(ro) || static_cast<ULONG>(firstRow) >= static_cast<ULONG>(endRow)) {
    selection->Clear();
    return S_OK;
  }
  // Tested after the clearing above, so a hidden second grid can still be cleared but not given a
  // selection.
  if (&grid == secondGrid_ && !secondGridShown_) return S_OK;
  selection->Set({{firstRow, ro}, {endRow, ro}, {co, co}, {grid.Pane().ColumnCount() + co, co}});
  grid.ScrollToRow({firstRow, ro});
  // When the range does not fit the view, its end takes precedence over its first row.
  if (!grid.IsRowVisible({endRow, ro})) grid.ScrollRowToBottom({endRow, ro});
  return S_OK;
}

HRESULT TVF_TableView::SelectCells(ULONG gridFlag, const ColumnSpan& span) {
  EventGridControl& grid = GridOf(gridFlag);
  TVF_Grid::GridSelection* selection = grid.Selection();
  if (!selection || (&grid == secondGrid_ && !secondGridShown_)) return S_OK;
  const int32_t ro = grid.RowOrigin(), co = grid.ColumnOrigin();
  // The span covers one column, with the end row exclusive. An empty span clears the selection,
  // yet the grid still scrolls to the column below.
  if (span.endRow - span.firstRow < 1) {
    selection->Clear();
  } else {
    selection->Set({{span.firstRow, ro}, {span.endRow, ro}, {span.column, co}, {span.column + 1, co}});
    if (!grid.IsRowVisible({span.endRow, ro})) grid.ScrollRowToBottom({span.endRow, ro});
  }
  grid.ScrollToColumn({span.column, co});
  return S_OK;
}

// Row and column count from 1 here and from 0 in the pane: row 5, column 3 makes 4 the top row and
// 2 the first column. Values below 1 are ignored.
void TVF_TableView::ScrollToCell(int row, int viewColumn) {
  if (row < 1 || viewColumn < 1) return;
  for (EventGridControl* grid : {mainGrid_, secondGrid_}) {
    if (grid == secondGrid_ && !secondGridShown_) break;
    grid->Pane().SetTopRow(row - 1, true);
    grid->Pane().SetFirstColumn(viewColumn - 1);
  }
}

// Grid and host events -------------------------------------------------------------------------

void TVF_TableView::OnSyncGrids(LONG column) {
  // Both grids are scrolled whichever one sent the event, so the handler need not know the sender.
  mainGrid_->ScrollToColumn({column, mainGrid_->ColumnOrigin()});
  if (secondGridShown_) secondGrid_->ScrollToColumn({column, secondGrid_->ColumnOrigin()});
}

void TVF_TableView::OnColumnResized(LONG column, LONG width) {
  const TVF_Grid::ColumnResizedEvent data{column, width};
  Notify(TVF_Grid::kEventColumnResized, &data);
  // The width must be stored before UpdateColumns, because the renderers build their columns from
  // the stored widths; this also carries the new width to the other grid.
  if (manager_) manager_->SetColumnWidth(0, column, width);
  if (mainRenderer_) UpdateColumns(mainRenderer_->DataColumnCount());
}

void TVF_TableView::OnColumnMoved(LONG from, LONG to) {
  const TVF_Grid::ColumnMovedEvent data{from, to};
  Notify(TVF_Grid::kEventColumnMoved, &data);
  // Observers have been told by now even if moves are switched off; the option only decides
  // whether the manager's column order changes.
  if (!(options_ & kOptionColumnMoves)) return;
  if (manager_) manager_->MoveColumn(0, from, to);
  if (mainRenderer_) UpdateColumns(mainRenderer_->DataColumnCount());
}

void TVF_TableView::OnClearSelection() {
  for (EventGridControl* grid : {mainGrid_, secondGrid_})
    if (grid->Selection()) grid->Selection()->Clear();
}

void TVF_TableView::OnChannelsChanged() {
  if (!hostObject_) return;
  ReadChannelTitles();
  // Cells look their titles up in the grid's own ChannelTitles, so reading the titles again shows
  // nothing until they are assigned and the grid is repainted.
  mainGrid_->ChannelTitles = channelTitles_;
  mainGrid_->InvalidateAll();
  if (secondGridShown_) {
    secondGrid_->ChannelTitles = channelTitles_;
    secondGrid_->InvalidateAll();
  }
}

// Input -----------------------------------------------------------------------------------

bool TVF_TableView::EvMouseWheel(UINT, int zDelta, const OWL::TPoint&) {
  // Turning the wheel away from the user gives a positive delta and so a negative step, towards
  // the top. The division drops fractions: a delta smaller than kWheelStep gives 0 and moves
  // nothing.
  const int steps = -zDelta / kWheelStep;
  const int32_t ro = mainGrid_->RowOrigin();
  const int32_t top = mainGrid_->Pane().TopRow() + ro + steps;
  // A move that would end above the first data row is ignored.
  if (steps != 0 && top >= ro) mainGrid_->ScrollToRow({top, ro});
  return true;
}

bool TVF_TableView::PreProcessMsg(MSG& message) {
  if (TWindow::PreProcessMsg(message)) return true;
  if (message.message >= WM_KEYFIRST && message.message <= 0x0109) {
    // With Control held the keys are the host's shortcuts.
    if (OWL::Input().IsKeyDown(VK_CONTROL)) return false;
    return mainGrid_->PreTranslateKey(message);
  }
  // Key messages have returned above, so the dialog handling gets only the other messages, and
  // only once the window exists.
  return GetHandle() && ::IsDialogMessageW(GetHandle(), &message);
}

}  // namespace TVF
