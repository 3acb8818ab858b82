#include "platform/kymora/batch/ViewOutputs.h"

#include <windows.h>

#include <utility>

#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/OutputSet.h"
#include "platform/kymora/SystemPaths.h"
#include "platform/kymora/batch/DialogAnswers.h"
#include "platform/kymora/batch/PictureEncodings.h"
#include "platform/zef/CommandServices.h"
#include "platform/zef/HostWindows.h"
#include "platform/zef/include/ZefIds.h"

namespace Kymora {
namespace {

constexpr wchar_t kAnalysisViewCommand[] = L"Pressure|&Analysis View";
constexpr wchar_t kClassifierViewCommand[] = L"Pressure|&Classifier View";
constexpr wchar_t kTableViewCommand[] = L"Pressure|&Table View";
// The Table View's button and the title of the save dialog it opens.
constexpr wchar_t kExportButtonText[] = L"Export...";
constexpr wchar_t kExportDialogTitle[] = L"Export Vasora Table View Data";
// Copies tried before the batch gives up on a clipboard that other programs keep open or
// take, and the first wait between two of them (doubled after each), about 3 s in all.
constexpr int kCopyAttempts = 7;
constexpr DWORD kFirstCopyWaitMs = 50;
// The lock that runs side by side take turns at the clipboard with (one for all programs of
// the system, under Wine of the prefix), and how long a run waits for its turn: long enough
// for every copy of many runs, each tried for its 3 s.
constexpr wchar_t kClipboardTurnName[] = L"Kymora batch clipboard turn";
constexpr DWORD kClipboardTurnWaitMs = 120000;

// The main window of the views: out of sight. The views opened here go, and the application
// forgets the main window, before the window itself goes.
class HiddenMainWindow {
 public:
  explicit HiddenMainWindow(ZefStandIn::ZefHost& host) : host_(host) {
    if (!window_.Handle()) throw NoDisplay("no window can be made (is there a display?)");
    // Shown, since the views lay out what they draw when they are first painted, but out of
    // the screen's sight and never activated.
    RECT place = {};
    ::GetWindowRect(window_.Handle(), &place);
    ::SetWindowPos(window_.Handle(), HWND_BOTTOM, ::GetSystemMetrics(SM_XVIRTUALSCREEN) - (place.right - place.left) * 2,
                   0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    host_.application().SetMainWindow(window_.Handle());
  }
  ~HiddenMainWindow() {
    host_.CloseViewsOf(nullptr);
    host_.application().SetMainWindow(nullptr);
  }
  HiddenMainWindow(const HiddenMainWindow&) = delete;
  HiddenMainWindow& operator=(const HiddenMainWindow&) = delete;

 private:
  ZefStandIn::ZefHost& host_;
  ZefStandIn::HostMainWindow window_;
};

// A run's turn at the clipboard, from its view's Copy until the picture is read back, so that
// no other run's copy comes between. Messages go on meanwhile.
class ClipboardTurn {
 public:
  ClipboardTurn() : lock_(::CreateMutexW(nullptr, FALSE, kClipboardTurnName)) {
    if (!lock_)
      throw std::runtime_error("the clipboard's turns cannot be taken (" + SystemReason(::GetLastError()) + ")");
    const DWORD start = ::GetTickCount();
    for (DWORD waited = 0; waited < kClipboardTurnWaitMs; waited = ::GetTickCount() - start) {
      // An abandoned lock is a run that ended in its turn: the turn is ours.
      const DWORD woken = ::MsgWaitForMultipleObjects(1, &lock_, FALSE, kClipboardTurnWaitMs - waited, QS_ALLINPUT);
      if (woken == WAIT_OBJECT_0 || woken == WAIT_ABANDONED_0) return;
      if (woken != WAIT_OBJECT_0 + 1) break;
      ZefStandIn::RunWaitingMessages();
    }
    ::CloseHandle(lock_);
    throw std::runtime_error("another run kept the clipboard for " + std::to_string(kClipboardTurnWaitMs / 1000) +
                             " s");
  }
  ~ClipboardTurn() {
    ::ReleaseMutex(lock_);
    ::CloseHandle(lock_);
  }
  ClipboardTurn(const ClipboardTurn&) = delete;
  ClipboardTurn& operator=(const ClipboardTurn&) = delete;

 private:
  HANDLE lock_;
};

// The view a menu command of the document opened, its client area fitted to the size.
ZefStandIn::OpenedView& OpenView(ZefStandIn::ZefHost& host, ZefStandIn::ModuleDocument& document,
                                 const wchar_t* command, const ViewPictureRequest& request) {
  auto* commands = host.framework().ServiceObject<ZefStandIn::CommandBindingService>(ZEF::kServiceCommandBinding);
  const ULONG id = commands ? commands->CommandAt(command) : 0;
  const size_t opened = host.DocumentViews().size();
  const std::string name = Utf8(command);
  if (!id || FAILED(document.Execute(id))) throw std::runtime_error("the module's command " + name + " failed");
  // The view is sized before its first paint: it lays out and draws once, at the picture's size.
  if (host.DocumentViews().size() == opened) ZefStandIn::RunWaitingMessages();
  if (host.DocumentViews().size() == opened) throw std::runtime_error("the command " + name + " opened no view");
  ZefStandIn::OpenedView& view = *host.DocumentViews().back().view;
  HWND frame = view.Frame().FrameHandle();
  RECT outer = {0, 0, request.width, request.height};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongW(frame, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongW(frame, GWL_EXSTYLE)));
  // Without the frame's own limits on its size (the screen's, and the least a caption needs):
  // the picture may be larger than the screen or smaller than a frame a user drags.
  ::SetWindowPos(frame, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  ZefStandIn::RunWaitingMessages();
  RECT client = {};
  ::GetClientRect(view.Window(), &client);
  if (client.right != request.width || client.bottom != request.height)
    throw std::runtime_error("the view of " + name + " is " + std::to_string(client.right) + " x " +
                             std::to_string(client.bottom) + " pixels, not the picture size");
  return view;
}

// The Analysis View's status bar, whose first part names the current group.
constexpr int kAnalysisStatusBarId = 101;

std::wstring StatusText(const ZefStandIn::OpenedView& view) {
  wchar_t text[256] = {};
  if (HWND bar = ::GetDlgItem(view.Window(), kAnalysisStatusBarId)) ::GetWindowTextW(bar, text, 256);
  return text;
}

// Home, then Right group - 1 times, as a user walks to a group.
void MakeGroupCurrent(ZefStandIn::OpenedView& view, int group) {
  HWND window = view.Window();
  HWND keys = ::GetFocus();
  if (keys != window && !::IsChild(window, keys)) keys = window;
  const auto press = [&](UINT key) {
    ::PostMessageW(keys, WM_KEYDOWN, key, 1);
    ::PostMessageW(keys, WM_KEYUP, key, 0xC0000001);
    ZefStandIn::RunWaitingMessages();
  };
  press(VK_HOME);
  for (int i = 1; i < group; ++i) press(VK_RIGHT);
}

struct Metafile {
  HENHMETAFILE handle = nullptr;
  ~Metafile() {
    if (handle) ::DeleteEnhMetaFile(handle);
  }
};

// The view's own copy on the clipboard: the clipboard's owner is the view (or a window in
// it) and nothing else was put there between the Copy and the read.
bool TakeCopy(HWND window, DWORD copied, Metafile& picture) {
  if (!::OpenClipboard(window)) return false;
  HWND owner = ::GetClipboardOwner();
  if ((owner == window || ::IsChild(window, owner)) && ::GetClipboardSequenceNumber() == copied) {
    if (HANDLE data = ::GetClipboardData(CF_ENHMETAFILE))
      picture.handle = ::CopyEnhMetaFileW(static_cast<HENHMETAFILE>(data), nullptr);
  }
  ::CloseClipboard();
  return picture.handle != nullptr;
}

std::string MetafileBytes(HENHMETAFILE picture) {
  std::string bytes(::GetEnhMetaFileBits(picture, 0, nullptr), '\0');
  if (bytes.empty() || ::GetEnhMetaFileBits(picture, static_cast<UINT>(bytes.size()),
                                            reinterpret_cast<BYTE*>(bytes.data())) != bytes.size())
    throw std::runtime_error("the view's picture cannot be read from the clipboard");
  return bytes;
}

// The view's picture through the host's Copy, in both files: the PNG one's bytes come when
// the encodings finish.
void AddPictures(ZefStandIn::OpenedView& view, const std::wstring& stem, const ViewPictureRequest& request,
                 std::vector<ViewOutput>& pictures, PictureEncodings& encodings) {
  Metafile picture;
  {
    ClipboardTurn turn;
    for (int attempt = 0; attempt < kCopyAttempts && !picture.handle; ++attempt) {
      if (attempt) {
        ::Sleep(kFirstCopyWaitMs << (attempt - 1));
        ZefStandIn::RunWaitingMessages();
      }
      // A view that finds the clipboard open elsewhere says so in a message box (which the
      // batch answers) and copies nothing.
      if (view.SendHostMessage(ZEF::kMessageCopy) == 1)
        TakeCopy(view.Window(), ::GetClipboardSequenceNumber(), picture);
    }
  }
  if (!picture.handle)
    throw std::runtime_error("copying " + Utf8(stem) + ": the clipboard did not keep the view's picture");
  pictures.push_back({stem + L".emf", MetafileBytes(picture.handle)});
  pictures.push_back({stem + L".png", {}});
  encodings.Start(std::exchange(picture.handle, nullptr), request.width, request.height, pictures.size() - 1);
}

// A child window of the view by its text, as a user finds a button.
struct TextSearch {
  const wchar_t* text;
  HWND found;
};

BOOL CALLBACK MatchText(HWND child, LPARAM context) {
  auto& search = *reinterpret_cast<TextSearch*>(context);
  wchar_t shown[64] = {};
  ::GetWindowTextW(child, shown, 64);
  if (std::wstring(shown) != search.text) return TRUE;
  search.found = child;
  return FALSE;
}

HWND ChildWithText(HWND parent, const wchar_t* text) {
  TextSearch search = {text, nullptr};
  ::EnumChildWindows(parent, &MatchText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring CurrentFolder() {
  std::wstring folder(::GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return folder;
}

// A file's bytes; the system's error code, or 0.
DWORD ReadWhole(const std::wstring& path, std::string& bytes) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError();
  LARGE_INTEGER size = {};
  DWORD error = ::GetFileSizeEx(file, &size) ? 0 : ::GetLastError();
  if (!error) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
      error = ::GetLastError() ? ::GetLastError() : ERROR_READ_FAULT;
  }
  ::CloseHandle(file);
  return error;
}

// One export through the Table View's Export button, as a user saves it under `name`: the host
// names a scratch file of that extension for the save dialog (a module that shows the dialog
// all the same has it answered with that file), which is read back and removed. Under Wine each
// save dialog costs more than the export itself writes; the view asks the host first.
void AddExport(ZefStandIn::ZefHost& host, ZefStandIn::OpenedView& view, DialogAnswers& dialogs,
               const std::wstring& name, std::vector<ViewOutput>& outputs) {
  HWND button = ChildWithText(view.Window(), kExportButtonText);
  if (!button) throw std::runtime_error("the Table View shows no Export button");
  // Without a folder of its own for the scratch file, the export would go to the current one.
  const std::wstring temporary = TemporaryFolder();
  if (temporary.empty())
    throw ExportFailed("the Table View's export of " + Utf8(name) +
                       " needs the folder for temporary files, which the system does not give (" +
                       SystemReason(::GetLastError()) + ")");
  const size_t dot = name.rfind(L'.');
  const std::wstring scratch = temporary + L"." + name.substr(0, dot) + L"." +
                               std::to_wstring(::GetCurrentProcessId()) + L".tmp" + name.substr(dot);
  ::DeleteFileW(scratch.c_str());
  const std::wstring folder = CurrentFolder();
  host.application().AnswerSaveFile(kExportDialogTitle, scratch);
  dialogs.ExpectSaveDialog(kExportDialogTitle, scratch);
  ::SendMessageW(button, BM_CLICK, 0, 0);
  ZefStandIn::RunWaitingMessages();
  ::SetCurrentDirectoryW(folder.c_str());
  const bool named = host.application().SaveFileAnswerTaken();
  host.application().AnswerSaveFile({}, {});
  if (!named && !dialogs.SaveDialogCame())
    throw std::runtime_error("exporting " + Utf8(name) + ": the Table View asked for no file (no save dialog \"" +
                             Utf8(kExportDialogTitle) + "\" came)");
  std::string bytes;
  const DWORD error = ReadWhole(scratch, bytes);
  ::DeleteFileW(scratch.c_str());
  if (error || bytes.empty())
    throw ExportFailed("the Table View's export wrote no " + Utf8(name) + " (" +
                       (error ? SystemReason(error) : std::string("the file is empty")) + ")");
  outputs.push_back({name, std::move(bytes)});
}

}  // namespace

ViewOutputs MakeViewOutputs(HostSession& session, ZefStandIn::ModuleDocument& document, DialogAnswers& dialogs,
                            const ViewPictureRequest& request) {
  ZefStandIn::ZefHost& host = session.host();
  HiddenMainWindow main(host);
  PictureEncodings encodings;
  ViewOutputs views;
  std::vector<ViewOutput>& outputs = views.files;
  ZefStandIn::OpenedView& analysis = OpenView(host, document, kAnalysisViewCommand, request);
  MakeGroupCurrent(analysis, request.group);
  views.analysisStatus = StatusText(analysis);
  AddPictures(analysis, L"analysis-view", request, outputs, encodings);
  // A pictured view is closed as a user closes its frame: left behind the next ones, it would
  // still paint again what its Copy invalidated.
  host.CloseViewFrame(analysis.Frame().FrameHandle());
  ZefStandIn::OpenedView& classifier = OpenView(host, document, kClassifierViewCommand, request);
  AddPictures(classifier, L"classifier-view", request, outputs, encodings);
  host.CloseViewFrame(classifier.Frame().FrameHandle());
  ZefStandIn::OpenedView& table = OpenView(host, document, kTableViewCommand, request);
  AddExport(host, table, dialogs, L"table-view.txt", outputs);
  AddExport(host, table, dialogs, L"table-view.csv", outputs);
  encodings.Finish(outputs);
  return views;
}

}  // namespace Kymora
