#include "platform/kymora/ViewReport.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kymora/DocumentSettings.h"
#include "platform/kymora/batch/DialogAnswers.h"
#include "platform/zef/CommandServices.h"
#include "platform/zef/HostWindows.h"
#include "platform/zef/PrintDriver.h"

namespace Kymora {

namespace {

// The module's menu commands of its views, and the Analysis View's status bar (control 101,
// whose text is the status text).
constexpr wchar_t kAnalysisViewCommand[] = L"Pressure|&Analysis View";
constexpr wchar_t kClassifierViewCommand[] = L"Pressure|&Classifier View";
constexpr wchar_t kTableViewCommand[] = L"Pressure|&Table View";
constexpr int kStatusBarId = 101;
// The Table View's Export and Add to Tabulon buttons, and where its main grid's third data row lies in
// the view: below the column titles, beside the row numbers.
constexpr int kExportButtonId = 1001;
constexpr int kTabulonButtonId = 1003;
constexpr POINT kThirdRowOfTable = {120, 17 + 2 * 16 + 8};
// A measurement column's title in the main grid, and the column format dialog that a
// double-click on it opens, with its significant-figures edit.
constexpr POINT kMeasurementTitle = {250, 8};
constexpr wchar_t kColumnFormatDialog[] = L"Format Column";
constexpr int kFiguresEditId = 1001;

// The Classifier View draws the sides of its box in red, and each cycle's point in the colour
// of its class: inside the box or outside it (or grey, unused, which the report leaves out).
constexpr COLORREF kBoxSideColour = RGB(255, 0, 0);
constexpr COLORREF kPointInsideBox = 0x00BF00, kPointOutsideBox = 0x0000D5;
// How far a point's marker reaches from its middle, at most.
constexpr int kMarkerReach = 4;
// The shortest run of the side colour down a column that is a vertical side, not a crossing
// horizontal side or a label.
constexpr int kShortestSide = 10;
// A side is picked by a press within 5 pixels of it: the press lands this far to its right.
constexpr int kPressBesideSide = 2;

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  ::GetClassNameW(window, name, 128);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  if (window) ::GetWindowTextW(window, text, 256);
  return text;
}

// The formats on the clipboard, the two picture formats by name, in ascending order.
std::wstring ClipboardFormats() {
  std::vector<UINT> formats;
  if (::OpenClipboard(nullptr)) {
    for (UINT format = ::EnumClipboardFormats(0); format; format = ::EnumClipboardFormats(format))
      formats.push_back(format);
    ::CloseClipboard();
  }
  std::sort(formats.begin(), formats.end());
  std::wstring text;
  for (UINT format : formats) {
    if (!text.empty()) text += L' ';
    text += format == CF_ENHMETAFILE ? L"CF_ENHMETAFILE" : format == CF_METAFILEPICT ? L"CF_METAFILEPICT"
                                                                                      : std::to_wstring(format);
  }
  return text;
}

// The view a menu command of the document opened (the module asks the host to open it), its
// window class and title logged; null (logged) when none opened.
ZefStandIn::OpenedView* OpenView(ZefStandIn::ZefHost& host, ZefStandIn::ModuleDocument& document,
                                 const wchar_t* command) {
  ZefStandIn::CallLog& log = host.log();
  auto* commands = host.framework().ServiceObject<ZefStandIn::CommandBindingService>(ZEF::kServiceCommandBinding);
  const size_t opened = host.DocumentViews().size();
  document.Execute(commands ? commands->CommandAt(command) : 0);
  ZefStandIn::RunWaitingMessages();
  if (host.DocumentViews().size() == opened) {
    log.Add(L"host.view-missing", command);
    return nullptr;
  }
  ZefStandIn::OpenedView* view = host.DocumentViews().back().view.get();
  log.Add(L"host.view-class", ClassOf(view->Window()));
  log.Add(L"host.view-title", TextOf(view->Window()));
  return view;
}

void WorkAnalysisView(ZefStandIn::ZefHost& host, ZefStandIn::HostFileChain& chain, ZefStandIn::OpenedView& view) {
  ZefStandIn::CallLog& log = host.log();
  HWND window = view.Window();
  log.Add(L"host.view-status", TextOf(::GetDlgItem(window, kStatusBarId)));
  // The keys go to the window that had the focus when the view opened: a window of another
  // program on the same display can take the focus from this one while the report runs.
  HWND keys = ::GetFocus();
  if (keys != window && !::IsChild(window, keys)) keys = window;
  for (UINT key : {VK_RIGHT, VK_END}) {
    ::PostMessageW(keys, WM_KEYDOWN, key, 1);
    ::PostMessageW(keys, WM_KEYUP, key, 0xC0000001);
    ZefStandIn::RunWaitingMessages();
    log.Add(L"host.view-status", TextOf(::GetDlgItem(window, kStatusBarId)));
  }
  view.SendHostMessage(ZEF::kMessageCopy);
  log.Add(L"host.clipboard", ClipboardFormats());
  ZefStandIn::HostPrintDocument& printer = chain.Document().PrintDocument();
  printer.ResetJobs();
  view.SendHostMessage(ZEF::kMessagePrint);
  const ZefStandIn::PrintJob& job = printer.LastJob();
  log.Add(L"host.printed", std::to_wstring(job.pages.size()) + L" " + job.title);
}

// The text on the clipboard as lines (a last line without its break counts too).
std::vector<std::wstring> ClipboardLines() {
  std::wstring text;
  if (::OpenClipboard(nullptr)) {
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
        text = chars;
        ::GlobalUnlock(data);
      }
    }
    ::CloseClipboard();
  }
  std::vector<std::wstring> lines;
  std::wistringstream in(text);
  for (std::wstring line; std::getline(in, line);) {
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A copied line with its fields between '|'.
std::wstring Fields(std::wstring line) {
  std::replace(line.begin(), line.end(), L'\t', L'|');
  return line;
}

// How many pixels of a window on the screen are as dark as text.
int TextPixels(HWND window) {
  const ZefStandIn::PageImage image = ZefStandIn::WindowImage(window);
  int dark = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const COLORREF c = image.Pixel(x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 0x40) ++dark;
    }
  return dark;
}

// The deepest visible descendant of a window at a point of its client area, and the point in
// that descendant's client area.
HWND WindowAt(HWND window, POINT& at) {
  for (;;) {
    HWND child = ::ChildWindowFromPointEx(window, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!child || child == window) return window;
    ::MapWindowPoints(window, child, &at, 1);
    window = child;
  }
}

// The Table View as the host sees it: the text pixels of its main grid's cells and of its
// Export button on the screen once the messages are worked through; its grids' text through Copy (the count of lines and
// the first field of the last four, the summary's); a press and release on a data row, after
// which the Analysis View's status text tells the group made current; Add to Tabulon with
// that row selected (the Tabulon's cells); the row selected by the Analysis View's next-group
// key; the column format dialog of a header double-click; Print. The row as formatted is the
// result.
std::wstring WorkTableView(ZefStandIn::ZefHost& host, ZefStandIn::HostFileChain& chain, ZefStandIn::OpenedView& view,
                           HWND analysis) {
  ZefStandIn::CallLog& log = host.log();
  HWND window = view.Window();
  POINT at = kThirdRowOfTable;
  HWND row = WindowAt(window, at);
  log.Add(L"host.table-ink", std::to_wstring(TextPixels(row)) + L' ' +
                                 std::to_wstring(TextPixels(::GetDlgItem(window, kExportButtonId))));
  view.SendHostMessage(ZEF::kMessageCopy);
  const std::vector<std::wstring> lines = ClipboardLines();
  std::wstring summary;
  for (size_t i = lines.size() >= 4 ? lines.size() - 4 : 0; i < lines.size(); ++i)
    summary += L' ' + lines[i].substr(0, lines[i].find(L'\t'));
  log.Add(L"host.table-copy", std::to_wstring(lines.size()) + summary);
  ::PostMessageW(row, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::PostMessageW(row, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  ZefStandIn::RunWaitingMessages();
  if (analysis) log.Add(L"host.table-current", TextOf(::GetDlgItem(analysis, kStatusBarId)));
  ZefStandIn::TabulonSheet& tabulon = chain.File().Tabulon();
  const size_t cellsBefore = tabulon.Dump().size();
  ::PostMessageW(::GetDlgItem(window, kTabulonButtonId), BM_CLICK, 0, 0);
  ZefStandIn::RunWaitingMessages();
  log.Add(L"host.table-tabulon", std::to_wstring(tabulon.Dump().size() - cellsBefore));
  // A group chosen in the Analysis View (its next-group key) selects its row: Copy then gives
  // that row alone, under the column titles.
  if (analysis) {
    ::PostMessageW(analysis, WM_KEYDOWN, VK_RIGHT, 1);
    ::PostMessageW(analysis, WM_KEYUP, VK_RIGHT, 0xC0000001);
    ZefStandIn::RunWaitingMessages();
    log.Add(L"host.table-chosen", TextOf(::GetDlgItem(analysis, kStatusBarId)));
    view.SendHostMessage(ZEF::kMessageCopy);
    const std::vector<std::wstring> selected = ClipboardLines();
    log.Add(L"host.table-selected",
            std::to_wstring(selected.size()) + L' ' + (selected.empty() ? L"" : Fields(selected.back())));
  }
  // A double-click on a measurement column's title, its format dialog answered with 3
  // figures: the selected row before and after.
  view.SendHostMessage(ZEF::kMessageCopy);
  std::vector<std::wstring> copied = ClipboardLines();
  log.Add(L"host.table-unformatted", copied.empty() ? L"" : Fields(copied.back()));
  {
    DialogAnswers answers;
    answers.ExpectDialog(kColumnFormatDialog, {{kFiguresEditId, L"3"}});
    POINT title = kMeasurementTitle;
    HWND titles = WindowAt(window, title);
    ::PostMessageW(titles, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(title.x, title.y));
    ::PostMessageW(titles, WM_LBUTTONUP, 0, MAKELPARAM(title.x, title.y));
    ZefStandIn::RunWaitingMessages();
    if (!answers.DialogCame()) log.Add(L"host.table-format-missing");
  }
  view.SendHostMessage(ZEF::kMessageCopy);
  copied = ClipboardLines();
  log.Add(L"host.table-formatted", copied.empty() ? L"" : Fields(copied.back()));
  // The grids print through the host's print service, not the view's picture printout.
  ZefStandIn::HostPrintDocument& printer = host.application().PrintService();
  printer.ResetJobs();
  view.SendHostMessage(ZEF::kMessagePrint);
  const ZefStandIn::PrintJob& job = printer.LastJob();
  log.Add(L"host.table-printed", std::to_wstring(job.pages.size()) + L" " + job.title);
  return copied.empty() ? L"" : Fields(copied.back());
}

// The window a mouse at the middle of a window's client area points at: its deepest visible
// descendant there.
HWND WindowAtMiddle(HWND window) {
  RECT client = {};
  ::GetClientRect(window, &client);
  POINT at = {client.right / 2, client.bottom / 2};
  return WindowAt(window, at);
}

// What the host sees of the classification box in the Classifier View's pixels: the columns
// of its two vertical sides with the middle of the maximum-duration side, and the middle of
// the rightmost point of a classified cycle (the longest one) with its colour.
struct BoxPicture {
  bool sidesFound = false;
  int minDurationX = 0, maxDurationX = 0, sideMiddleY = 0;
  bool pointFound = false;
  POINT point = {};
  COLORREF pointColour = 0;
};

BoxPicture ReadBoxPicture(const ZefStandIn::PageImage& image) {
  BoxPicture picture;
  // The longest run of the side colour down each column: the vertical sides run from the
  // bottom side to the top side.
  std::vector<int> runLength(static_cast<size_t>(image.Width())), runMiddle(runLength.size());
  int longest = 0;
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0, run = 0; y < image.Height(); ++y) {
      run = image.Pixel(x, y) == kBoxSideColour ? run + 1 : 0;
      if (run > runLength[x]) {
        runLength[x] = run;
        runMiddle[x] = y - run / 2;
      }
    }
    longest = std::max(longest, runLength[x]);
  }
  for (int x = 0; x < image.Width(); ++x) {
    if (runLength[x] < std::max(kShortestSide, longest / 2)) continue;
    if (!picture.sidesFound) picture.minDurationX = x;
    picture.sidesFound = true;
    picture.maxDurationX = x;
    picture.sideMiddleY = runMiddle[x];
  }
  // The rightmost pixel of a classified point, and its marker around it.
  auto classified = [&](int x, int y) {
    const COLORREF colour = image.Pixel(x, y);
    return colour == kPointInsideBox || colour == kPointOutsideBox;
  };
  for (int x = image.Width() - 1; x >= 0 && !picture.pointFound; --x)
    for (int y = 0; y < image.Height() && !picture.pointFound; ++y)
      if (classified(x, y)) {
        picture.pointFound = true;
        picture.point = {x, y};
        picture.pointColour = image.Pixel(x, y);
      }
  if (!picture.pointFound) return picture;
  const int right = picture.point.x, row = picture.point.y;
  int top = row, bottom = row, left = right;
  for (int y = std::max(0, row - kMarkerReach * 2); y <= std::min(image.Height() - 1, row + kMarkerReach * 2); ++y)
    for (int x = std::max(0, right - kMarkerReach * 2); x <= right; ++x)
      if (image.Pixel(x, y) == picture.pointColour) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
      }
  picture.point = {(left + right) / 2, (top + bottom) / 2};
  return picture;
}

// The document's settings as the host file saves them, or null when it saves none.
std::unique_ptr<DocumentSettings> SavedSettings(ZefStandIn::HostFileChain& chain) {
  std::vector<std::vector<BYTE>> streams;
  if (FAILED(chain.File().SaveRegistered(streams)) || streams.empty()) return nullptr;
  try {
    return std::make_unique<DocumentSettings>(streams.back());
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

// Logs the stored duration limits of the box and whether every cycle counts, and the box and
// a point as the view shows them.
BoxPicture LogClassifierBox(ZefStandIn::CallLog& log, ZefStandIn::HostFileChain& chain, HWND graph) {
  if (std::unique_ptr<DocumentSettings> settings = SavedSettings(chain)) {
    std::wostringstream stored;
    stored.precision(12);
    stored << settings->Double("boxMinDuration") << L' ' << settings->Double("boxMaxDuration") << L' '
           << settings->Int("classifyAllGood");
    log.Add(L"host.classifier-box", stored.str());
  } else {
    log.Add(L"host.classifier-box-missing");
  }
  const BoxPicture picture = ReadBoxPicture(ZefStandIn::WindowImage(graph));
  if (picture.sidesFound) {
    log.Add(L"host.classifier-sides",
            std::to_wstring(picture.minDurationX) + L' ' + std::to_wstring(picture.maxDurationX));
  }
  if (picture.pointFound) {
    log.Add(L"host.classifier-point", std::to_wstring(picture.point.x) + L' ' + std::to_wstring(picture.point.y) +
                                          L' ' + ZefStandIn::HexText(picture.pointColour));
  }
  return picture;
}

// Drags the maximum-duration side from the right of the rightmost point to just left of it,
// with a press, a move and a release posted to the window under the pointer.
void WorkClassifierView(ZefStandIn::CallLog& log, ZefStandIn::HostFileChain& chain, ZefStandIn::OpenedView& view) {
  HWND graph = WindowAtMiddle(view.Window());
  const BoxPicture before = LogClassifierBox(log, chain, graph);
  const int target = before.point.x - kMarkerReach;
  if (!before.sidesFound || !before.pointFound || target <= before.minDurationX || before.maxDurationX <= target) {
    log.Add(L"host.classifier-drag-impossible");
    return;
  }
  const POINT press = {before.maxDurationX + kPressBesideSide, before.sideMiddleY};
  const POINT release = {target + kPressBesideSide, before.sideMiddleY};
  log.Add(L"host.classifier-drag", std::to_wstring(press.x) + L' ' + std::to_wstring(release.x));
  ::PostMessageW(graph, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  ZefStandIn::RunWaitingMessages();
  ::PostMessageW(graph, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(release.x, release.y));
  ZefStandIn::RunWaitingMessages();
  ::PostMessageW(graph, WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
  ZefStandIn::RunWaitingMessages();
  LogClassifierBox(log, chain, graph);
}

// The persistence object that a document gives the host which loads it (interface 2 of kind
// 0), held by the document; null when it gives none.
IUnknown* PersistenceOf(ZEF::ICustomDocument* document) {
  ZEF::ICustomDocument2* full = nullptr;
  if (!document || FAILED(document->QueryInterface(IID_ICustomDocument2, reinterpret_cast<void**>(&full))))
    return nullptr;
  IUnknown* first = nullptr;
  IUnknown* persistence = nullptr;
  full->GetInterface(0, 2, &first, &persistence);
  full->Release();
  return persistence;
}

// Opens the document again over the same host file, loads its saved stream and analyses it,
// then logs the row of the Table View with the same row header as `row`.
void ReportReopenedTable(HostSession& session, ZefStandIn::HostFileChain& chain, const std::vector<BYTE>& stream,
                         const std::wstring& row) {
  ZefStandIn::ZefHost& host = session.host();
  std::unique_ptr<ZefStandIn::ModuleDocument> document = session.OpenDocument(chain.HostDocumentInterface());
  IUnknown* persistence = document ? PersistenceOf(document->Document()) : nullptr;
  if (!persistence) {
    host.log().Add(L"host.table-reopen-failed");
    return;
  }
  const HRESULT loaded = ZefStandIn::HostFileDocument::LoadFrom(persistence, stream);
  host.log().Add(L"host.table-loaded", ZefStandIn::HexText(static_cast<ULONG>(loaded)));
  document->SendAutomationMessage(L"VS_Analyze");
  if (ZefStandIn::OpenedView* table = OpenView(host, *document, kTableViewCommand)) {
    table->SendHostMessage(ZEF::kMessageCopy);
    const std::wstring header = row.substr(0, row.find(L'|') + 1);
    std::wstring found;
    for (const std::wstring& line : ClipboardLines())
      if (!header.empty() && Fields(line).compare(0, header.size(), header) == 0) found = Fields(line);
    host.log().Add(L"host.table-reopened", found);
  }
  document->Close();
}

}  // namespace

void ReportViews(HostSession& session, ZefStandIn::HostFileChain& chain) {
  ZefStandIn::ZefHost& host = session.host();
  ZefStandIn::HostMainWindow main;
  host.application().SetMainWindow(main.Handle());
  if (std::unique_ptr<ZefStandIn::ModuleDocument> document = session.OpenDocument(chain.HostDocumentInterface())) {
    document->SendAutomationMessage(L"VS_Analyze");
    ZefStandIn::OpenedView* analysis = OpenView(host, *document, kAnalysisViewCommand);
    if (analysis) WorkAnalysisView(host, chain, *analysis);
    if (ZefStandIn::OpenedView* classifier = OpenView(host, *document, kClassifierViewCommand))
      WorkClassifierView(host.log(), chain, *classifier);
    std::wstring formattedRow;
    if (ZefStandIn::OpenedView* table = OpenView(host, *document, kTableViewCommand))
      formattedRow = WorkTableView(host, chain, *table, analysis ? analysis->Window() : nullptr);
    // The column formats go with the document: saved, then loaded into the document opened
    // again, whose Table View shows the row as formatted.
    std::vector<std::vector<BYTE>> streams;
    const HRESULT save = chain.File().SaveRegistered(streams);
    host.log().Add(L"host.table-saved", ZefStandIn::HexText(static_cast<ULONG>(save)) + L' ' +
                                               std::to_wstring(streams.size()));
    const bool saved = SUCCEEDED(save) && !streams.empty();
    document->Close();
    document.reset();
    if (saved) ReportReopenedTable(session, chain, streams.back(), formattedRow);
  }
  host.application().SetMainWindow(nullptr);
}

}  // namespace Kymora
