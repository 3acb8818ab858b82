/*
 * Hosts the framework's two-grid table window inside a document view and keeps the grids, the
 * document and its settings in step. DocumentFound creates the window through the document's
 * table-view manager, EvSize lays it out above the button strip, and Refresh carries the settings
 * into it. What the user does in the grids comes back through the embedded Actions object, which
 * forwards it to the view. Selections the view makes itself are reported the same way, so
 * documentSelection_ and ownSelection_ tell those reports from the user's. Manager and Model are
 * looked up on demand and are null without a document.
 */
#include "views/TableView.h"

#include <shlobj.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "analysis/document/WaitCursor.h"
#include "hostbinding/framework/FrameworkAccess.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "hostbinding/messages/EventHandlers.h"
#include "resources/StringIds.h"
#include "views/GraphCore.h"
#include "views/SigFigDialog.h"
#include "views/TableViewOptionsDialog.h"

namespace Vasora {

namespace {

// The framework's option word: bit 1 shows the summary grid.
constexpr ULONG kOptionsWithSummary = 0x27A;
// 0x27A without bit 1 (value 2); the other bits are the same.
constexpr ULONG kOptionsWithoutSummary = 0x278;
// The framework's layout values: row-number width, default column width, summary height.
constexpr int kRowNumberWidth = 60;
constexpr int kDefaultColumnWidth = 100;
constexpr int kSummaryHeight = 100;
// Added to a grid's flag: every row.
constexpr ULONG kEveryRowFlag = 0x20;
// What a header click's flags carry for a double click.
constexpr ULONG kDoubleClick = 2;
// The document's message "VS_TableView_CopyToTabulon": message 0 of the Table View's class.
constexpr USHORT kCopyToTabulonMessage = 0;

// A button's id, label and horizontal place. The vertical place and the height are common to the
// buttons and come from kButtonTop and kButtonHeight.
struct ButtonPlace {
  int id;
  const wchar_t* text;
  int x;
  int width;
};
// The order matters: the constructor takes entries 0, 1 and 2 for export, options and Tabulon, and
// EvSize pairs the same indexes with its own array. Neighbours are 6 pixels apart: 8 + 75 + 6 = 89
// and 89 + 75 + 6 = 170.
constexpr ButtonPlace kButtons[] = {
    {VSTableViewEx::kExportButton, L"Export...", 8, 75},
    {VSTableViewEx::kOptionsButton, L"Options...", 89, 75},
    {VSTableViewEx::kTabulonButton, L"Add to Tabulon", 170, 112},
};

// The button starts 1 by 1 at the origin; EvSize gives it its real place once the size of the
// client area is known.
OWL::TButton* MakeButton(VSTableViewEx& view, const ButtonPlace& place) {
  auto* button = new OWL::TButton(&view, place.id, place.text, 0, 0, 1, 1, false, view.GetModule());
  button->Attr.Style |= WS_TABSTOP | BS_CENTER;
  return button;
}

// The text after the last "." of the path; the whole path without one.
std::wstring ExtensionOf(const std::wstring& path) {
  const std::size_t dot = path.rfind(L'.');
  return dot == std::wstring::npos ? path : path.substr(dot + 1);
}

// The file the host program names itself for the export's save dialog (its batch mode, which
// has no user to ask); false where the host leaves it to the dialog.
bool HostNamesSaveFile(const wchar_t* title, MVN::String& file) {
  auto choice = MVN::COMPtr<ZEF::IHostSaveFileChoice>::Query(GetHostApplication());
  if (!choice) return false;
  BSTR chosen = nullptr;
  // A success code other than S_OK, a null string and an empty one all count as the host naming no
  // file. The string is freed in either case, which SysFreeString allows for null.
  const bool named = choice->ChooseSaveFile(MVN::String(title).Interface(), &chosen) == S_OK && chosen && *chosen;
  if (named) file = MVN::String(chosen);
  ::SysFreeString(chosen);
  return named;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(VSTableViewEx, VSViewBase)
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
  EV_COMMAND(VSTableViewEx::kOptionsButton, CmOptions),
  EV_COMMAND(VSTableViewEx::kExportButton, CmExport),
  EV_COMMAND(VSTableViewEx::kTabulonButton, CmAddToTabulon),
END_RESPONSE_TABLE;

// VSViewBase maps the same Copy and print messages to its own picture rendering. These entries put
// PassOn in its place, because DrawTo is empty here and the framework's window does the work.
ZEF_EVENT_MAP(VSTableViewEx, VSViewBase,
              ZEFObserver<&VSTableViewEx::Refresh>(HostDisplayEventId),
              ZEFMessage<&VSTableViewEx::PassOn>(ConstantId<ZEF::kMessageCopy>),
              ZEFMessage<&VSTableViewEx::PassOn>(ConstantId<ZEF::kMessagePrint>),
              ZEFMessage<&VSTableViewEx::PassOn>(ConstantId<ZEF::kMessagePrintOther>),
              // The host's Select All.
              ZEFMessage<&VSTableViewEx::OnSelectAll>(ConstantId<ZEF::kMessageView0E>),
              ZEFEnable<&VSTableViewEx::CeAlwaysEnabled>(ConstantId<ZEF::kCommandViewEnabler>),
              ZEFEnable<&VSTableViewEx::CeSelectAll>(ConstantId<ZEF::kCommandTableViewEnabler>))

VSTableViewEx::VSTableViewEx(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper,
                             IUnknown* frame, OWL::TModule* module)
    : VSViewBase(parent, viewClass, wrapper, frame, module, GetViewName(), Doc::kTableSlot),
      exportButton_(MakeButton(*this, kButtons[0])),
      optionsButton_(MakeButton(*this, kButtons[1])),
      tabulonButton_(MakeButton(*this, kButtons[2])) {
  SetCaption(L"Vasora TableViewEx");
  Attr.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
}

VSTableViewEx::~VSTableViewEx() = default;

const MVN::String& VSTableViewEx::GetViewName() {
  static const MVN::String name(L"Vasora Table View");
  return name;
}

HFONT VSTableViewEx::ButtonFont() {
  // Made on first use and kept for the process: the buttons hold the handle without owning the
  // font, so it must outlast them.
  static const OWL::TFont font(L"Tahoma", 13, 0, 0, 0, FW_NORMAL);
  return font;
}

void VSTableViewEx::GetWindowClass(WNDCLASSEXW& windowClass) {
  VSViewBase::GetWindowClass(windowClass);
  // With these styles a change of either dimension invalidates the whole client area, so the
  // background behind the moved buttons is painted anew.
  windowClass.style |= CS_HREDRAW | CS_VREDRAW;
}

void VSTableViewEx::GetCopyLabel(MVN::String& label) { label = ViewString<IDS_COPY_TABLE_VIEW>(); }

void VSTableViewEx::GetPrintLabel(MVN::String& label) { label = ViewString<IDS_PRINT_TABLE_VIEW>(); }

ITableViewManager* VSTableViewEx::Manager() const { return Document() ? Document()->GetTableViewManager() : nullptr; }

VSTableViewData* VSTableViewEx::Model() const { return Document() ? Document()->GetTableViewData() : nullptr; }

ULONG VSTableViewEx::RowCount(ULONG grid) const {
  ULONG rows = 0;
  if (VSTableViewData* model = Model()) model->GetRowCount(grid, &rows);
  return rows;
}

void VSTableViewEx::SetupWindow() {
  WaitCursor wait;
  // The child windows are created during the base SetupWindow, so the font can only be set after
  // it. DocumentFound has run by then too.
  VSViewBase::SetupWindow();
  for (OWL::TButton* button : {exportButton_, optionsButton_, tabulonButton_})
    button->SetWindowFont(ButtonFont(), true);
}

void VSTableViewEx::DocumentFound() {
  Doc* doc = Document();
  ITableViewManager* manager = Manager();
  // This test also covers a missing document, since Manager is null without one; doc can therefore
  // be used below without its own test.
  if (!manager) return;
  ZEF::IHostDocument* host = doc->HostDocumentInterface();
  // The framework's window listens there for the host's Copy and print messages.
  ZEF::IMessageHandler* messages = Proxy();
  VSTableViewData* model = host ? doc->GetTableViewData() : nullptr;
  // Without a model the framework makes no table; the buttons stay.
  manager->Create(kOptionsWithSummary, GetHandle(), host, messages, model, model, &actions_, nullptr);
}

void VSTableViewEx::CleanupWindow() {
  // Manager goes through the document, which the base CleanupWindow sets to null, so the
  // framework's window has to be destroyed first.
  if (ITableViewManager* manager = Manager()) manager->Destroy(0);
  VSViewBase::CleanupWindow();
}

// EvEraseBkgnd only reports the background as erased, so it is filled here, before the base
// paints.
void VSTableViewEx::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
  ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
  VSViewBase::Paint(dc, erase, rect);
}

void VSTableViewEx::EvSize(UINT sizeType, const OWL::TSize& size) {
  VSViewBase::EvSize(sizeType, size);
  ITableViewManager* manager = Manager();
  // An empty client area, as when the window is minimized, gives the framework's window no size;
  // the buttons stay where they were.
  if (size.cx == 0 && size.cy == 0) {
    if (manager) manager->Layout(0, 0, 0, 0, 0, kRowNumberWidth, kDefaultColumnWidth, kSummaryHeight);
    return;
  }
  OWL::TButton* buttons[] = {exportButton_, optionsButton_, tabulonButton_};
  // In a client area 400 pixels high the buttons span 369 to 392 and the table gets a height of
  // 361, which leaves 8 pixels above and below the buttons.
  for (std::size_t i = 0; i < std::size(kButtons); ++i)
    buttons[i]->MoveWindow(kButtons[i].x, size.cy - kButtonTop, kButtons[i].width, kButtonHeight, true);
  if (manager)
    manager->Layout(0, 0, 0, size.cx, size.cy - kButtonStrip, kRowNumberWidth, kDefaultColumnWidth, kSummaryHeight);
}

void VSTableViewEx::Refresh() {
  Doc* doc = Document();
  ITableViewManager* manager = Manager();
  if (!doc || !manager) return;
  // The array holds more than column flags: kShowSummaryRows and kAlwaysShowNewestRow are switches
  // for the grids themselves.
  const bool* shown = doc->Settings().columnShown;
  manager->SetOptions(shown[kShowSummaryRows] ? kOptionsWithSummary : kOptionsWithoutSummary);
  // The summary is computed before ColumnsChanged, so the framework is told of the change only
  // when the model's figures are current.
  if (VSTableViewData* model = Model()) model->ComputeSummary();
  manager->SetShowLatestRow(0, shown[kAlwaysShowNewestRow] ? VARIANT_TRUE : VARIANT_FALSE);
  manager->ColumnsChanged(0);
}

void VSTableViewEx::SelectCycleInTable(std::uint32_t group) {
  ITableViewManager* manager = Manager();
  if (!manager) return;
  // While this is set, SelectionChanged does not call SetCurrentCycle. ownSelection_ is left
  // alone, so a selection in the summary grid is still cleared.
  Guard guard(documentSelection_);
  // Row 0 is the header and the end row is exclusive: group 4 is selected as row 5 up to, but not
  // including, row 6.
  manager->SetSelection(0, static_cast<int>(group) + 1, static_cast<int>(group) + 2);
}

void VSTableViewEx::ScrollTableToLastRow() {
  if (ITableViewManager* manager = Manager()) manager->ShowRow(0, -1);
}

void VSTableViewEx::CmOptions() {
  Doc* doc = Document();
  if (!doc) return;
  TableViewOptionsDialog dialog(this);
  dialog.document = doc;
  // The dialog works on a copy of the flags, so cancelling leaves the settings untouched.
  std::copy(std::begin(doc->Settings().columnShown), std::end(doc->Settings().columnShown), dialog.columnShown);
  dialog.pressureType = doc->Settings().pressureType;
  if (dialog.Execute() != IDOK) return;
  doc->MarkTableChanged();
  // Only the flags come back. The pressure type went in just to choose the boxes' names.
  std::copy(std::begin(dialog.columnShown), std::end(dialog.columnShown), doc->Settings().columnShown);
  Refresh();
}

void VSTableViewEx::CmExport() {
  static constexpr wchar_t kTitle[] = L"Export Vasora Table View Data";
  MVN::String named;
  if (HostNamesSaveFile(kTitle, named)) {
    ExportTo(named);
    return;
  }
  wchar_t folder[MAX_PATH] = {};
  // Without a Documents folder the dialog opens where it would by itself.
  const bool inDocuments = SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder));
  // The dialog reads this buffer as the proposed file name, so it must start out empty rather than
  // uninitialized.
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = GetHandle();
  // Pairs of label and pattern, each ended by a null. The literal's own terminator adds the second
  // null that closes the list.
  request.lpstrFilter = L"Vasora Table View Text File (*.txt)\0*.txt\0CSV (Comma delimited) (*.csv)\0*.csv\0";
  request.nFilterIndex = 1;
  request.lpstrFile = file;
  request.nMaxFile = MAX_PATH;
  request.lpstrInitialDir = inDocuments ? folder : nullptr;
  request.lpstrTitle = kTitle;
  request.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  request.lpstrDefExt = L"txt";
  // Zero means cancelled or failed; both end the export without writing anything.
  if (!::GetSaveFileNameW(&request)) return;
  ExportTo(MVN::String(file));
}

void VSTableViewEx::ExportTo(const MVN::String& path) {
  // The comparison is case-sensitive: "a.csv" goes to the framework, "a.CSV" and "a.txt" go to the
  // model.
  if (ExtensionOf(path.c_str()) == L"csv") {
    if (ITableViewManager* manager = Manager()) manager->ExportCsv(0, path.Interface());
    return;
  }
  if (VSTableViewData* model = Model()) model->ExportToFile(path, GetHandle());
}

void VSTableViewEx::CmAddToTabulon() {
  Doc* doc = Document();
  // The queried interface is not kept. The query only tests that the host document handles
  // messages before one is sent.
  if (!doc || !MVN::COMPtr<ZEF::IMessageHandler>::Query(doc->HostDocumentInterface())) return;
  const ULONG descriptor[] = {MsgIdClass<&GUID_VSTableViewEx, kCopyToTabulonMessage>::Id(), 0, 0};
  SendMsgIdMessage(descriptor, *this, doc, 0);
}

void VSTableViewEx::SelectAll() {
  ITableViewManager* manager = Manager();
  if (!manager) return;
  // Both guards are needed: documentSelection_ keeps a table with a single data row from changing
  // the current cycle, and ownSelection_ keeps the report of one grid's selection from clearing
  // the other.
  Guard document(documentSelection_);
  Guard own(ownSelection_);
  // The row count includes the header and serves as the exclusive end: a count of 11 gives the
  // span 1 to 11, which is data rows 1 to 10.
  manager->SetSelection(kMainGrid | kEveryRowFlag, 1, static_cast<int>(RowCount(kMainGrid)));
  manager->SetSelection(kSummaryGrid | kEveryRowFlag, 1, static_cast<int>(RowCount(kSummaryGrid)));
}

LONG VSTableViewEx::OnSelectAll() {
  SelectAll();
  return PassOn();
}

// Without a model the row count is 0, which disables the command.
void VSTableViewEx::CeSelectAll(ZEFCommandEnabler& enabler) { enabler.Enable(RowCount(kMainGrid) >= 1); }

// Takes two independent steps: it clears the other grid unless ownSelection_ is set, then moves
// the document's current cycle unless documentSelection_ is set. Only the first span is passed in,
// so it alone decides the cycle.
void VSTableViewEx::SelectionChanged(ULONG grid, const ColumnSpan& first, ULONG count) {
  // An empty selection changes neither the other grid nor the current cycle.
  if (count == 0) return;
  const bool fromMain = (grid & kSummaryGrid) == 0;
  if (!ownSelection_)
    if (ITableViewManager* manager = Manager()) {
      // Clearing the other grid reports that grid's selection, which must clear nothing.
      Guard own(ownSelection_);
      manager->SetSelection(fromMain ? kSummaryGrid : kMainGrid, 0, 0);
    }
  Doc* doc = Document();
  if (documentSelection_ || !fromMain || !doc) return;
  // One data row: the header row is row 0, group g is row g + 1.
  if (first.firstRow < 1 || first.endRow != first.firstRow + 1) return;
  // Row 5 becomes group 4. The row is known to be at least 1 here, so the unsigned value cannot
  // wrap.
  doc->SetCurrentCycle(static_cast<std::uint32_t>(first.firstRow - 1), false);
  doc->ShowCurrentCycleMarker();
}

void VSTableViewEx::FormatColumn(std::int32_t columnId) {
  VSTableViewData* model = Model();
  ColumnFormat kind;
  kind.columnId = columnId;
  // First Cycle, Last Cycle and Used show whole numbers; beyond the columns there is nothing.
  if (!model || columnId == kRowHeaderColumn || !kind.UsesSignificantFigures()) return;
  // Bound by reference, so the assignments after the dialog change the model's settings
  // themselves.
  TableViewSettings& settings = model->Settings();
  ExtLib::SigFigDialog dialog(this);
  dialog.significantFigures = settings.FormatFor(columnId).significantFigures;
  dialog.applyToAll = settings.applyToAll;
  // Cancelling keeps neither the figures nor the apply-to-all choice. On OK the choice is stored
  // too, and the next dialog starts with it.
  if (dialog.Execute() != IDOK) return;
  settings.applyToAll = dialog.applyToAll;
  if (dialog.applyToAll)
    settings.SetAllSignificantFigures(dialog.significantFigures);
  else
    settings.FormatFor(columnId).significantFigures = dialog.significantFigures;
  if (Doc* doc = Document()) doc->MarkTableChanged();
  if (ITableViewManager* manager = Manager()) manager->ColumnsChanged(0);
}

// --- Actions

HRESULT STDMETHODCALLTYPE VSTableViewEx::Actions::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Any other interface is refused with the out pointer already null, as COM requires.
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_ITableUserActionHandler)) return E_NOINTERFACE;
  *out = static_cast<ITableUserActionHandler*>(this);
  AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSTableViewEx::Actions::SelectionChanged(ULONG grid, const ColumnSpan* spans, ULONG count) {
  if (spans) view_.SelectionChanged(grid, spans[0], count);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSTableViewEx::Actions::HeaderDoubleClick(ULONG flags, int row, int column) {
  VSTableViewData* model = view_.Model();
  // Only a double click in header row 0 on a column after the first counts. Grid column 3 is
  // position 2 in the model, and ColumnIdAt turns that position into the id FormatColumn needs.
  if (!(flags & kDoubleClick) || row != 0 || column <= 0 || !model) return S_OK;
  view_.FormatColumn(model->ColumnIdAt(column - 1));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSTableViewEx::Actions::ShowLatestToggled(ULONG, VARIANT_BOOL on) {
  // VARIANT_TRUE is -1, so the value is tested against 0 and not compared with 1.
  if (Doc* doc = view_.Document()) doc->Settings().columnShown[kAlwaysShowNewestRow] = on != 0;
  return S_OK;
}

}  // namespace Vasora
