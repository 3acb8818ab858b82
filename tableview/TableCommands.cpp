// The table view's commands: copy to the clipboard, CSV export, Add to Tabulon and printing.
#include "tableview/TableCommands.h"

#include <sstream>

#include "foundation/LocaleInfo.h"
#include "foundation/MessageBox.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "platform/owl/Clipboard.h"
#include "tableview/GridPrintout.h"
#include "tableview/TableView.h"

namespace TVF {

using TVF_Grid::EventGridControl;
using TVF_Grid::GridPosition;

namespace {

// A selection object may exist yet be invalid, so both are tested; the commands dereference
// Selection() only after this returned true.
bool HasSelection(const EventGridControl& grid) { return grid.Selection() && grid.Selection()->IsValid(); }

// The wait cursor while a command runs, the arrow after it.
class WaitCursor {
 public:
  WaitCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }
  ~WaitCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }
  // A copy would set the arrow when destroyed, before the command had ended.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

MVN::COMPtr<IUnknown> TVF_TableView::HostDocumentObject() const {
  MVN::COMPtr<IUnknown> document;
  if (MVN::COMPtr<ZEF::IHostDocument> host = MVN::COMPtr<ZEF::IHostDocument>::Query(hostObject_))
    host->GetHostObject(document.Out());
  return document;
}

std::wstring TVF_TableView::DocumentTitle() const {
  MVN::COMPtr<ZEF::IHostDocumentName> name = MVN::COMPtr<ZEF::IHostDocumentName>::Query(HostDocumentObject().get());
  if (!name) return std::wstring();
  BSTR title = nullptr;
  name->GetTitle(&title);
  // Taking the BSTR's own length keeps characters after an embedded zero; a null title becomes an
  // empty string.
  std::wstring text = title ? std::wstring(title, ::SysStringLen(title)) : std::wstring();
  ::SysFreeString(title);
  return text;
}

// Writes the selected rows of whichever grids have a selection; with none selected, the whole main
// grid and the second grid if shown. False means a build stopped early: CmCopy then leaves the
// clipboard alone and WriteCsvFile keeps the old file.
bool TVF_TableView::BuildSelectionText(const std::wstring& separator, std::wostream& out) const {
  const TextOptions options = TextOptionsOfView();
  // The second grid's few rows wait for the main grid's, which go straight out.
  std::wostringstream second;
  bool complete = true;
  bool mainWritten = false;
  auto build = [&](TVF_Renderer* renderer, std::wostream& to, bool selected) {
    // Once one build has failed the later ones do nothing, so complete stays false.
    if (!renderer || !complete) return;
    const EventGridControl& grid = renderer->Grid();
    const GridPosition first = selected ? grid.Selection()->Range().firstRow : GridPosition{};
    const GridPosition end = selected ? grid.Selection()->Range().endRow : GridPosition{};
    // Comparing stream positions tells whether the main grid wrote any text without keeping a copy
    // of it, so the stream passed in must answer tellp, as CsvFileBuffer does.
    const std::wostream::pos_type before = to.tellp();
    complete = BuildCopyText(*renderer, to, options, separator, first, end);
    if (&to == &out) mainWritten = to.tellp() != before;
  };
  const bool mainSelected = HasSelection(*mainGrid_);
  const bool secondSelected = secondGridShown_ && HasSelection(*secondGrid_);
  if (mainSelected) build(mainRenderer_.get(), out, true);
  if (secondSelected) build(secondRenderer_.get(), second, true);
  if (!mainSelected && !secondSelected) {
    build(mainRenderer_.get(), out, false);
    if (secondGridShown_) build(secondRenderer_.get(), second, false);
  }
  const std::wstring secondText = second.str();
  // The line break separates the two texts, so it goes in only when both have content.
  if (mainWritten && !secondText.empty()) out << L"\r\n";
  out << secondText;
  return complete;
}

LONG TVF_TableView::CmCopy() {
  WaitCursor wait;
  std::wostringstream out;
  // The text is complete before the clipboard is opened, so a cancelled build changes nothing and
  // a long one does not keep other programs from the clipboard.
  if (!BuildSelectionText(L"\t", out)) return 0;
  const std::wstring text = out.str();
  if (ZEF::IHostClipboardService* service = GetHostClipboardService()) service->PrepareCopy(0);
  OWL::TClipboard clipboard(GetHandle());
  if (!clipboard) {
    MVN::ShowMessageBox(GetHandle(), L"Unable to copy to clipboard at present", L"Error", MB_OK);
    return 0;
  }
  clipboard.PutTextOnClipboard(text);  // empties the clipboard first, so the window becomes its owner
  return 0;
}

// With a path no dialog appears; without one the user picks the file. An empty path, which is also
// what a dismissed dialog leaves, ends in E_FAIL before any file is touched.
HRESULT TVF_TableView::ExportToCsv(MVN::IMVNString* pathText) {
  std::wstring path;
  if (pathText) path = MVN::String().AssignFrom(pathText).c_str();
  if (!pathText) {
    // The dialog reads this buffer as the initial file name, so its first character must be zero
    // to start with none.
    std::vector<wchar_t> buffer(kSaveDialogPathCharacters, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = GetHandle();
    // The literal's own closing zero follows the written one, giving the double zero that ends a
    // filter list.
    dialog.lpstrFilter = L"CSV (Comma delimited) (*.csv)\0*.csv\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = L".";
    dialog.lpstrTitle = L"Export to CSV file";
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    dialog.lpstrDefExt = L"csv";
    if (CurrentSaveFileDialog()(&dialog)) path = buffer.data();
  }
  if (path.empty()) return E_FAIL;
  LANGID language = 0;
  ZEF::IHostApplication* application = GetHostApplication();
  // A failed GetLanguage leads to a null pointer below, so the initial zero is not taken for a
  // language.
  const bool knowsLanguage = application && SUCCEEDED(application->GetLanguage(&language));
  const bool unicode = NeedsUnicodeFile(DocumentTitle(), knowsLanguage ? &language : nullptr);
  const std::wstring separator = MVN::LocaleInfo::Instance().listSeparator;
  // The lambda may run twice: text that does not fit the ANSI code page makes WriteCsvFile start
  // again in UTF-16. BuildSelectionText keeps its progress in locals, so each run writes the whole
  // text.
  return WriteCsvFile(path, unicode, [&](std::wostream& out) { return BuildSelectionText(separator, out); });
}

// Chooses the grids as BuildSelectionText does. S_FALSE means that no Tabulon object was found or
// that adding a grid's rows reported false.
HRESULT TVF_TableView::AddToTabulon() {
  MVN::COMPtr<ZEF::IHostObjectSource> document = MVN::COMPtr<ZEF::IHostObjectSource>::Query(HostDocumentObject().get());
  if (!document) return S_FALSE;
  MVN::COMPtr<IUnknown> object;
  document->GetObjectById(MsgIdClass<&ZEF::GUID_HostObjectClass, ZEF::kHostObjectTabulon>::Id(), 1, object.Out());
  MVN::COMPtr<ZEF::ITabulonSheet> tabulon = MVN::COMPtr<ZEF::ITabulonSheet>::Query(object.get());
  if (!tabulon) return S_FALSE;
  const TextOptions options = TextOptionsOfView();
  bool fitted = true;
  auto add = [&](TVF_Renderer* renderer, bool selected) {
    if (!renderer) return;
    if (!selected) {
      // The call stands before the && so that it still runs after an earlier grid reported false.
      fitted = AddAllRowsToTabulon(*renderer, tabulon.get(), options) && fitted;
      return;
    }
    const TVF_Grid::CellRange& range = renderer->Grid().Selection()->Range();
    fitted = AddRowsToTabulon(*renderer, tabulon.get(), options, range.firstRow, range.endRow) && fitted;
  };
  const bool mainSelected = HasSelection(*mainGrid_);
  const bool secondSelected = secondGridShown_ && HasSelection(*secondGrid_);
  if (mainSelected) add(mainRenderer_.get(), true);
  if (secondSelected) add(secondRenderer_.get(), true);
  if (!mainSelected && !secondSelected) {
    add(mainRenderer_.get(), false);
    if (secondGridShown_) add(secondRenderer_.get(), false);
  }
  return fitted ? S_OK : S_FALSE;
}

MVN::COMPtr<ZEFPrintout> TVF_TableView::CreatePrintout(EventGridControl& grid, ULONG gridFlag) {
  MVN::COMPtr<ITableDataManager> data = MVN::COMPtr<ITableDataManager>::Query(manager_);
  MVN::String table;
  if (data) data->GetTableTitle(0, MVN::StringInterfaceOut(table));
  // A document "Run 4" with a table "Results" gives "Run 4: Results".
  const MVN::String title = MVN::String(DocumentTitle().c_str()).Append(L": ").Append(table);
  MVN::COMPtr<ZEFPrintout> printout(TVF_Grid::CreateGridPrintout(HostDocumentObject().get(), data.get(), gridFlag, grid,
                                                                 title, rowLabelsInTexts_, titlesInTexts_));
  return printout;
}

// Selected grids are printed alone unless printIgnoresSelections_ is set: a selection only in the
// second grid prints just that one, selections in both print both, and no selection prints each
// shown grid.
void TVF_TableView::PrintGrids(bool preview) {
  ZEF::IHostApplication* application = GetHostApplication();
  MVN::COMPtr<ZEF::IHostPrintDocument> service;
  if (application) application->GetPrintService(service.Out());
  if (!service) return;
  auto handOver = [&](EventGridControl& grid, ULONG gridFlag) {
    MVN::COMPtr<ZEFPrintout> printout = CreatePrintout(grid, gridFlag);
    if (!printout) return;
    if (preview)
      service->PrintOther(printout.get());
    else
      service->Print(printout.get(), kPrintMode);
  };
  bool handed = false;
  if (HasSelection(*mainGrid_) && !printIgnoresSelections_) {
    handOver(*mainGrid_, TVF_Grid::kMainGridFlag);
    handed = true;
  }
  if (secondGridShown_ && HasSelection(*secondGrid_) && !printIgnoresSelections_) {
    handOver(*secondGrid_, TVF_Grid::kSecondGridFlag);
    return;
  }
  // Here handed means that only the main grid had a selection; going on would print it twice.
  if (handed) return;
  handOver(*mainGrid_, TVF_Grid::kMainGridFlag);
  if (secondGridShown_) handOver(*secondGrid_, TVF_Grid::kSecondGridFlag);
}

LONG TVF_TableView::CmPrintB() {
  PrintGrids(false);
  return 0;
}

LONG TVF_TableView::CmPrintC() {
  PrintGrids(true);
  return 0;
}

}  // namespace TVF
