/*
 * Runs the main window: menus, a workspace of child frames and a status line around one open
 * recording. Messages enter through Procedure, which finds the object in the window's user data;
 * Handle offers a command to the module's menu bar first, and RunCommand takes what is left.
 * Recordings and documents open through OpenRecordingToLoad, which first has CloseRecording ask
 * about losses, and modules are told their documents are ready only after loading. Idle brings the
 * notice, the selection text and the other windows up to date between messages, by comparing
 * remembered state with the present one.
 */
#include "platform/kymora/interactive/ProgramWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/HostDocumentFile.h"
#include "platform/kymora/HostSession.h"
#include "platform/kymora/interactive/AnalysisStatus.h"
#include "platform/kymora/interactive/ChannelCommands.h"
#include "platform/kymora/interactive/FileDialogs.h"
#include "platform/kymora/interactive/WindowClass.h"
#include "platform/zef/CommandServices.h"
#include "platform/zef/CommandState.h"
#include "platform/zef/HostWindows.h"

namespace Kymora {

namespace {

// The step of cascaded frames, in pixels.
constexpr int kCascadeStep = 26;
// The status line's first part (the selection), in pixels; the notice takes the rest.
constexpr int kSelectionPartWidth = 360;
// In characters, the ending zero included, so 255 are left for text; longer captions and module
// strings are cut.
constexpr UINT kMenuTextCapacity = 256;
// The Window menu's own items before the list of frames.
constexpr int kWindowMenuItems = 3;

// Sampling's speeds: the item and how many times real time it plays.
constexpr std::pair<UINT, int> kSpeeds[] = {{kSpeedRealTime, 1}, {kSpeedTenTimes, 10}, {kSpeedHundredTimes, 100}};

// The module's texts for the commands its menu builder leaves to the host.
constexpr UINT kHelpTextId = 2160;
constexpr UINT kTableViewOptionsTextId = 2080;
// These numbers mean something only within the module's menu class: ModuleCommand joins them to it
// before they are run or compared.
constexpr USHORT kModuleHelpCommand = 12;
constexpr USHORT kModuleTableViewOptionsCommand = 13;
// The module's Reselect Analyzed Data and Analyze, after which the status line says what the
// analysis of the range found, changed or not, and its Settings, after whose OK it says so too.
constexpr USHORT kModuleSettingsCommand = 2;
constexpr USHORT kModuleReselectCommand = 9;
constexpr USHORT kModuleAnalyzeCommand = 11;

// The host's view commands: the message each sends, and the command state that names and
// enables it.
struct ViewCommand {
  UINT item;
  ULONG message;
  ULONG state;
  const wchar_t* text;
};
// The part after the tab is the shortcut shown. WithShortcut keeps it when a view gives its own
// text, so it must agree with the accelerator keys made in the constructor.
constexpr ViewCommand kViewCommands[] = {
    {kCopy, ZEF::kMessageCopy, ZEF::kCommandCopy, L"&Copy\tCtrl+C"},
    {kPrint, ZEF::kMessagePrint, ZEF::kCommandPrint, L"&Print...\tCtrl+P"},
    {kPrintPreview, ZEF::kMessagePrintOther, ZEF::kCommandViewEnabler, L"Print Pre&view"},
    {kSelectAll, ZEF::kMessageView0E, ZEF::kCommandTableViewEnabler, L"Select &All\tCtrl+A"},
};

// Null tells RunCommand that the item is no view command and has to be looked up among the others.
const ViewCommand* ViewCommandOf(UINT item) {
  for (const ViewCommand& command : kViewCommands)
    if (command.item == item) return &command;
  return nullptr;
}

std::wstring TextOfWindow(HWND window) {
  wchar_t text[kMenuTextCapacity] = {};
  ::GetWindowTextW(window, text, kMenuTextCapacity);
  return text;
}

// The frames of the workspace, top of the z-order first.
std::vector<HWND> FramesOf(HWND workspace) {
  std::vector<HWND> frames;
  for (HWND child = ::GetWindow(workspace, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    frames.push_back(child);
  return frames;
}

// Whether a frame covers exactly the client area the workspace had.
bool FillsArea(HWND frame, HWND workspace, const RECT& area) {
  // The frame's rectangle comes in screen coordinates and is mapped into the workspace, because
  // the area compared with it starts at 0, 0 of the workspace's client area.
  RECT place;
  ::GetWindowRect(frame, &place);
  ::MapWindowPoints(nullptr, workspace, reinterpret_cast<POINT*>(&place), 2);
  return ::EqualRect(&place, &area) != FALSE;
}

// A text for a menu item with the shortcut after a tab kept from the host's own text.
std::wstring WithShortcut(const std::wstring& text, const wchar_t* hostText) {
  // The pointer found starts at the tab itself, so adding it brings tab and shortcut together:
  // "Copy Table" with "&Copy\tCtrl+C" gives "Copy Table\tCtrl+C". A text that has a tab of its own
  // stays as it is.
  const wchar_t* tab = std::wcschr(hostText, L'\t');
  return tab && text.find(L'\t') == std::wstring::npos ? text + tab : text;
}

// A recording's file name without its folder.
std::wstring FileNameOf(const std::string& source) { return Wide(source.substr(source.find_last_of("\\/") + 1)); }

// Whether a file may take a document: there is none of that name, or it is a host document
// file already (never a recording or another file that saving would destroy).
bool MayHoldDocument(const std::wstring& path) {
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  try {
    const HostDocumentFile file = ReadHostDocumentFile(path);
    // A damaged host part still counts as a document, and so does a file without one that holds
    // module documents. A file the reader throws on is refused.
    return file.hostPart != HostDocumentFile::HostPart::kMissing || !file.documents.empty();
  } catch (const std::exception&) {
    return false;
  }
}

// The open view of a module document in that frame, or null.
const ZefStandIn::ZefHost::DocumentView* ViewOfFrame(const ZefStandIn::ZefHost& host, HWND frame) {
  // A null frame matches nothing, so an empty workspace, whose top child is null, gives no view.
  // IsOpen is asked before the frame is touched.
  for (const ZefStandIn::ZefHost::DocumentView& view : host.DocumentViews())
    if (frame && view.view->IsOpen() && view.view->Frame().FrameHandle() == frame) return &view;
  return nullptr;
}

// Whether a view enables a command (its state asked as the menu asks it); state takes its
// text too.
bool Enables(const ZefStandIn::OpenedView& view, ULONG command, ZefStandIn::CommandState& state) {
  // A view without a command handler enables nothing. The handler must also have set the enabled
  // flag itself: a successful answer that leaves the state untouched counts as disabled.
  auto handler = ZefStandIn::HostPtr<ZEF::IZEFCommandHandler>::Query(view.View());
  return handler && SUCCEEDED(handler->QueryEnable(command, &state)) && state.enabledSet && state.enabled;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  // The windows are only listed during the enumeration; Idle sends its messages afterwards, when a
  // window that closes another cannot disturb the walk.
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

LRESULT CALLBACK WorkspaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The order matters: the windows come first, since the host is given them as main window and frame
// parent, and Layout runs once the workspace and the status line both exist. The window is shown
// last, with or without taking the focus.
ProgramWindow::ProgramWindow(HostSession& session, bool activate)
    : session_(session), menuBar_(session.host().framework()) {
  // The status line's window class belongs to the common controls and must be registered before
  // that window is created.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterProgramClass(kClassName, Procedure, COLOR_3DFACE);
  RegisterProgramClass(L"KymoraWorkspace", WorkspaceProc, COLOR_APPWORKSPACE);
  // The main window opens over the whole work area of the screen (all of it but the task bars).
  RECT screen = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
  // The object goes along as the creation parameter. Procedure stores it at WM_NCCREATE, so
  // messages sent while this call is still running already reach Handle.
  window_ = ::CreateWindowExW(0, kClassName, L"Kymora", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, screen.left, screen.top,
                              screen.right - screen.left, screen.bottom - screen.top, nullptr, nullptr, instance, this);
  // Created without a size: Layout gives the workspace and the status line their places.
  workspace_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"KymoraWorkspace", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                 0, 0, 0, 0, window_, nullptr, instance, nullptr);
  status_ = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"Ready", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                              window_, nullptr, instance, nullptr);
  // A copy of what the first part shows, so that Idle writes to the status line only when the text
  // changes.
  statusText_ = L"Ready";
  playback_ = std::make_unique<OnlinePlayback>();
  printing_ = std::make_unique<ProgramPrinting>(session_.host().application(), window_);
  ZefStandIn::ZefHost& host = session_.host();
  host.application().SetMainWindow(window_);
  host.views().SetFrameParent(workspace_);
  BuildMenus();
  ACCEL keys[] = {
      {FVIRTKEY | FCONTROL, 'C', static_cast<WORD>(kCopy)},
      {FVIRTKEY | FCONTROL, 'P', static_cast<WORD>(kPrint)},
      {FVIRTKEY | FCONTROL, 'A', static_cast<WORD>(kSelectAll)},
      {FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(kOpenRecording)},
      {FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(kSaveDocument)},
  };
  accelerators_ = ::CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
  Layout();
  ::ShowWindow(window_, activate ? SW_SHOW : SW_SHOWNA);
  ::UpdateWindow(window_);
}

ProgramWindow::~ProgramWindow() {
  // Playback ends before the recording it plays into is released, and the host forgets both
  // windows before they are destroyed.
  playback_.reset();
  recording_.reset();
  session_.host().CloseViewsOf(nullptr);
  session_.host().views().SetFrameParent(nullptr);
  session_.host().application().SetMainWindow(nullptr);
  if (accelerators_) ::DestroyAcceleratorTable(accelerators_);
  // After a normal close the window is gone already. Otherwise the user data is cleared first, so
  // that messages sent by the destruction go to the default procedure and not to an object half
  // taken down; no quit message is posted on this path.
  if (::IsWindow(window_)) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

void ProgramWindow::BuildMenus() {
  // The modules' popups first (the bar builds the menu), then the host's around them.
  menuBar_.Attach(window_);
  HMENU bar = menuBar_.Menu();
  // An item number of 0 makes a separator; its text is ignored.
  auto popup = [](std::initializer_list<std::pair<UINT, std::wstring>> items) {
    HMENU menu = ::CreatePopupMenu();
    for (const auto& [item, text] : items)
      ::AppendMenuW(menu, item ? MF_STRING : MF_SEPARATOR, item, item ? text.c_str() : nullptr);
    return menu;
  };
  HMENU file = popup({{kOpenRecording, L"&Open Recording...\tCtrl+O"},
                      {kOpenDocument, L"Open &Document..."},
                      {kSaveDocument, L"&Save Document\tCtrl+S"},
                      {kSaveDocumentAs, L"Save Document &As..."},
                      {kCloseRecording, L"&Close"},
                      {0, L""},
                      {kPrint, L"&Print...\tCtrl+P"},
                      {kPrintPreview, L"Print Pre&view"},
                      {0, L""},
                      {kExit, L"E&xit"}});
  HMENU edit = popup({{kCopy, L"&Copy\tCtrl+C"}, {kSelectAll, L"Select &All\tCtrl+A"}});
  HMENU send = popup({{kSendAnalyze, L"VS_Analyze"},
                      {kSendClearAnalysis, L"VS_ClearAnalysis"},
                      {kSendCopyToTabulon, L"VS_TableView_CopyToTabulon"}});
  HMENU view = popup({{kZoomIn, L"Zoom &In\t+"},
                      {kZoomOut, L"Zoom &Out\t-"},
                      {0, L""},
                      {kTableViewOptions, ModuleText(kTableViewOptionsTextId, L"Table &View Options...")}});
  ::AppendMenuW(view, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(send), L"Send &Message");
  ::AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(view, MF_STRING, kDisplayPreferences, L"Display &Preferences...");
  HMENU channel = popup({{kAddFormulaChannel, L"Add &Formula Channel..."}});
  // This menu, the one for removing channels and the Window menu are kept as members, because
  // WM_INITMENUPOPUP recognises them by handle and fills them anew each time they open.
  calculationsMenu_ = ::CreatePopupMenu();
  ::AppendMenuW(channel, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(calculationsMenu_), L"Add &Calculation");
  ListCalculations(calculationsMenu_);
  removeChannelMenu_ = ::CreatePopupMenu();
  ::AppendMenuW(channel, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(removeChannelMenu_), L"&Remove Channel");
  ListAddedChannels(removeChannelMenu_, nullptr, kFirstAddedChannel, kLastAddedChannel);
  HMENU sampling = popup({{kSamplingStart, L"&Start"},
                          {kSamplingStop, L"S&top"},
                          {0, L""},
                          {kSpeedRealTime, L"&Real Time"},
                          {kSpeedTenTimes, L"&10 Times Faster"},
                          {kSpeedHundredTimes, L"&100 Times Faster"}});
  // The number of items here must equal kWindowMenuItems: ListFrames deletes everything after that
  // many and would otherwise remove a command or keep stale frames.
  windowMenu_ = popup({{kCascade, L"&Cascade"}, {kTile, L"&Tile"}, {kTabulon, L"Ta&bulon"}});
  HMENU help = popup({{kVasoraHelp, ModuleText(kHelpTextId, L"&Vasora Help")}, {0, L""}, {kAbout, L"&About Kymora"}});
  // The five popups go in at positions 0 to 4, which pushes the modules' popups to the right;
  // Window and Help are then appended behind those.
  UINT at = 0;
  for (auto [menu, title] : {std::pair<HMENU, const wchar_t*>{file, L"&File"},
                             {edit, L"&Edit"},
                             {view, L"&View"},
                             {channel, L"&Channel"},
                             {sampling, L"&Sampling"}})
    ::InsertMenuW(bar, at++, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu), title);
  ::AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(windowMenu_), L"&Window");
  ::AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(help), L"&Help");
  ::DrawMenuBar(window_);
}

// The first loaded module that has the string wins. LoadStringW returns 0 where it is absent, and
// the host's own wording serves when no module has it.
std::wstring ProgramWindow::ModuleText(UINT id, const wchar_t* fallback) const {
  for (HMODULE module : session_.Modules()) {
    wchar_t text[kMenuTextCapacity] = {};
    int length = ::LoadStringW(module, id, text, kMenuTextCapacity);
    if (length > 0) return std::wstring(text, static_cast<size_t>(length));
  }
  return fallback;
}

LRESULT CALLBACK ProgramWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* program = reinterpret_cast<ProgramWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE has stored the object; they get the default treatment.
  if (!program) return ::DefWindowProcW(window, message, wParam, lParam);
  // CreateWindowExW has not returned yet when the first messages come, so the handle is set here
  // for the code that handles them.
  if (!program->window_) program->window_ = window;
  // An exception must not travel through the system's window code, which called this procedure; it
  // ends here as a message and the program goes on.
  try {
    return program->Handle(message, wParam, lParam);
  } catch (const std::exception& failure) {
    program->ShowError(L"The command failed: " + Wide(failure.what()));
  } catch (...) {
    program->ShowError(L"The command failed.");
  }
  return 0;
}

LRESULT ProgramWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Every frame of the workspace is the program's: one whose view refuses stays open.
  if (message == ZefStandIn::FrameCloseMessage()) {
    // Answering 1 tells the frame that the program has dealt with the request, even when the user
    // chose to keep the frame open.
    CloseFrame(reinterpret_cast<HWND>(wParam));
    return 1;
  }
  if (message == ZefStandIn::FrameDestroyedMessage()) {
    // The presenter does not exist until the constructor has made it, hence the test.
    if (printing_) printing_->ClosePreviewsOfView(reinterpret_cast<HWND>(wParam));
    return 0;
  }
  if (message == PrintPreviewWindow::PrintMessage()) {
    PrintPreviewedView(reinterpret_cast<HWND>(wParam));
    return 0;
  }
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_INITMENUPOPUP: {
      HMENU popup = reinterpret_cast<HMENU>(wParam);
      // Every popup passes through here just before it shows. The host's items are set by looking
      // for them in whichever popup it is, and the modules' own items follow through Dispatch.
      UpdateHostPopup(popup);
      if (popup == windowMenu_) ListFrames(popup);
      if (popup == calculationsMenu_) ListCalculations(popup);
      if (popup == removeChannelMenu_)
        ListAddedChannels(popup, recording_ ? &recording_->Added() : nullptr, kFirstAddedChannel, kLastAddedChannel);
      ZefStandIn::HostMenuBar::Dispatch(window_, message, wParam, lParam);
      return 0;
    }
    case WM_COMMAND:
      // The high word is 0 for a menu item and 1 for an accelerator; other values are
      // notifications from controls and fall through to the default procedure.
      if (HIWORD(wParam) == 0 || HIWORD(wParam) == 1) {
        // Taken before the command runs, because the difference afterwards is what tells an OK in
        // Settings from a Cancel.
        const int changesTold = recording_ ? recording_->AnalysisChangesTold() : 0;
        if (ZefStandIn::HostMenuBar::Dispatch(window_, message, wParam, lParam)) {
          const ULONG command = menuBar_.CommandOf(LOWORD(wParam));
          // Settings' OK tells the analysis manager the analysis changed, its Cancel nothing.
          const bool settingsTaken = command == ModuleCommand(kModuleSettingsCommand) && recording_ &&
                                     recording_->AnalysisChangesTold() != changesTold;
          // An analysis the user asked for is reported even when its result is the same as before.
          // Other commands go through FollowAnalysis, which speaks only when the analysis differs
          // from the one last reported.
          if (command == ModuleCommand(kModuleAnalyzeCommand) || settingsTaken)
            ReportAnalysis(true);
          else if (command == ModuleCommand(kModuleReselectCommand))
            ReportAnalysis();
          else
            FollowAnalysis();
          return 0;
        }
        RunCommand(LOWORD(wParam));
        FollowAnalysis();
        return 0;
      }
      break;
    case WM_CLOSE:
      // The window is destroyed only after the recording has agreed to close, so a Cancel in any
      // of its questions keeps the program running.
      if (CloseRecording()) ::DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

void ProgramWindow::Layout() {
  // Size messages can come while the constructor is still creating the children.
  if (!status_ || !workspace_) return;
  ::SendMessageW(status_, WM_SIZE, 0, 0);
  // The old client area is read before the workspace moves: only against that can be seen whether
  // the recording's frame filled it. With a client height of 700 and a status line of 22 the
  // workspace becomes 678 high.
  RECT area, status, before;
  ::GetClientRect(window_, &area);
  ::GetWindowRect(status_, &status);
  ::GetClientRect(workspace_, &before);
  ::MoveWindow(workspace_, 0, 0, area.right, area.bottom - (status.bottom - status.top), TRUE);
  // The values are right edges, and -1 runs to the window's border. The notice is written after
  // the parts are set, since its part exists only from then on.
  const int parts[] = {kSelectionPartWidth, -1};
  ::SendMessageW(status_, SB_SETPARTS, std::size(parts), reinterpret_cast<LPARAM>(parts));
  ::SendMessageW(status_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(notice_.c_str()));
  // A recording's frame that filled the workspace goes on filling it.
  if (recording_ && FillsArea(recording_->Trace().Frame(), workspace_, before)) FillWorkspace(recording_->Trace().Frame());
}

// The frame is sized to the area, not maximised, so it does not follow the workspace by itself;
// Layout repeats this after a resize.
void ProgramWindow::FillWorkspace(HWND frame) const {
  RECT area;
  ::GetClientRect(workspace_, &area);
  ::MoveWindow(frame, 0, 0, area.right, area.bottom, TRUE);
}

ULONG ProgramWindow::ModuleCommand(USHORT number) const {
  // The number is put into the low 16 bits of the first menu class, which must be free there: a
  // class of 0x50000 and number 12 would give 0x5000C. Without any class the result is 0.
  const std::vector<ULONG>& classes = menuBar_.MenuClasses();
  return classes.empty() ? 0 : classes.front() | number;
}

ZefStandIn::OpenedView* ProgramWindow::ActiveView() const {
  // The top child of the workspace counts as the active frame. The result is null when that frame
  // holds no open module view, and the view commands are then greyed.
  const ZefStandIn::ZefHost::DocumentView* active = ViewOfFrame(session_.host(), ::GetWindow(workspace_, GW_CHILD));
  return active ? active->view.get() : nullptr;
}

void ProgramWindow::UpdateHostPopup(HMENU popup) {
  ZefStandIn::OpenedView* active = ActiveView();
  for (const ViewCommand& command : kViewCommands) {
    // GetMenuState gives -1 for an item this popup lacks. Skipping it spares the view a question
    // about a command that is not on show.
    if (::GetMenuState(popup, command.item, MF_BYCOMMAND) == static_cast<UINT>(-1)) continue;
    // The state is a counted object on the stack. The extra reference keeps a handler's own AddRef
    // and Release from bringing the count to 0, where the object would try to free itself.
    ZefStandIn::CommandState state;
    state.AddRef();  // lives on the stack
    const bool enabled = active && Enables(*active, command.state, state);
    // The view may name the command after what it would act on; the host's wording returns as soon
    // as the view gives none.
    std::wstring text = state.textSet ? WithShortcut(state.text, command.text) : command.text;
    ::ModifyMenuW(popup, command.item, MF_BYCOMMAND | MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), command.item,
                  text.c_str());
  }
  const bool open = recording_ != nullptr;
  // Two levels: some commands need only an open recording, while those sent to the module also
  // need a document that a module made over it.
  const bool documents = open && recording_->FirstDocument();
  // No test for presence is needed here: EnableMenuItem does nothing for an item the popup does
  // not have.
  for (UINT item :
       {kCloseRecording, kZoomIn, kZoomOut, kSaveDocument, kSaveDocumentAs, kAddFormulaChannel, kDisplayPreferences})
    ::EnableMenuItem(popup, item, MF_BYCOMMAND | (open ? MF_ENABLED : MF_GRAYED));
  const bool playing = playback_->Playing();
  ::EnableMenuItem(popup, kSamplingStart, MF_BYCOMMAND | (open && !playing ? MF_ENABLED : MF_GRAYED));
  ::EnableMenuItem(popup, kSamplingStop, MF_BYCOMMAND | (playing ? MF_ENABLED : MF_GRAYED));
  for (const auto& [item, speed] : kSpeeds)
    ::CheckMenuItem(popup, item, MF_BYCOMMAND | (speed == speed_ ? MF_CHECKED : MF_UNCHECKED));
  for (UINT item : {kTableViewOptions, kSendAnalyze, kSendClearAnalysis, kSendCopyToTabulon, kVasoraHelp})
    ::EnableMenuItem(popup, item, MF_BYCOMMAND | (documents ? MF_ENABLED : MF_GRAYED));
}

void ProgramWindow::ListFrames(HMENU popup) {
  while (::GetMenuItemCount(popup) > kWindowMenuItems) ::DeleteMenu(popup, kWindowMenuItems, MF_BYPOSITION);
  std::vector<HWND> frames = FramesOf(workspace_);
  // Without frames the separator stays away too.
  if (frames.empty()) return;
  ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  // In the order they were opened (the bottom of the z-order first), the active one checked.
  UINT item = kFirstFrame;
  for (auto frame = frames.rbegin(); frame != frames.rend() && item <= kLastFrame; ++frame, ++item) {
    ::AppendMenuW(popup, MF_STRING | (*frame == frames.front() ? MF_CHECKED : 0), item, TextOfWindow(*frame).c_str());
  }
}

void ProgramWindow::ListCalculations(HMENU popup) {
  while (::GetMenuItemCount(popup) > 0) ::DeleteMenu(popup, 0, MF_BYPOSITION);
  // Items are numbered in the order CalculationClasses gives, and RunCommand turns the number back
  // into an index into a fresh list, so both must use the same order. Classes beyond
  // kLastCalculation get no item.
  UINT item = kFirstCalculation;
  const UINT state = recording_ ? MF_ENABLED : MF_GRAYED;
  for (const CalculationClass& calculation : CalculationClasses(session_.host().framework()))
    if (item <= kLastCalculation) ::AppendMenuW(popup, MF_STRING | state, item++, (calculation.name + L"...").c_str());
  // The placeholder has item number 0 and is greyed, so it cannot be chosen.
  if (item == kFirstCalculation) ::AppendMenuW(popup, MF_STRING | MF_GRAYED, 0, L"(no calculations)");
}

void ProgramWindow::ShowNewChannel(LONG channel) {
  // The caller makes sure that a recording is open.
  TraceView& trace = recording_->Trace();
  // A calculated channel is shown over the range its calculation declared; any other new
  // channel over its data.
  double top = 0, bottom = 0;
  // Anything but S_OK means that no range was declared, and the trace then fits the range to the
  // channel's data.
  if (recording_->Chain().Recording().GetDisplayRange(channel, 0, &top, &bottom) != S_OK) trace.FitRange(channel);
  trace.Refresh();
  ::InvalidateRect(trace.Window(), nullptr, FALSE);
}

// Returns the new channel's number, or -1. With refusal given, the reason goes back to the caller
// and no box is shown, which lets the formula dialog show it in its own way; without it the user
// is told here.
LONG ProgramWindow::AddFormulaChannel(const std::wstring& formula, const std::wstring& unit, std::wstring* refusal) {
  if (!recording_) return -1;
  std::wstring error;
  // The namespace is written out because this method has the same name and would hide the free
  // function.
  LONG channel = Kymora::AddFormulaChannel(session_.host().framework(), recording_->Chain(), formula, unit, error);
  if (channel < 0) {
    if (refusal)
      *refusal = error;
    else
      ShowError(L"The formula \"" + formula + L"\" cannot make a channel: " + error);
    return -1;
  }
  // The formula and unit are noted with the channel, and the recording counts as changed from here
  // on, so closing it asks about saving.
  recording_->Added().AddFormula(channel, formula, unit);
  recording_->MarkChanged();
  ShowNewChannel(channel);
  return channel;
}

bool ProgramWindow::RemoveChannel(LONG channel) {
  if (!recording_) return false;
  std::wstring refusal;
  // The list of added channels decides whether a channel may go. A refusal leaves the recording
  // unmarked, so it causes no question about saving later.
  if (!recording_->Added().Remove(channel, refusal)) {
    ShowError(refusal);
    return false;
  }
  recording_->MarkChanged();
  recording_->Trace().Refresh();
  ::InvalidateRect(recording_->Trace().Window(), nullptr, FALSE);
  return true;
}

bool ProgramWindow::StartSampling() {
  if (!recording_ || playback_->Playing()) return false;
  // An empty text means that playback has started; anything else is the reason it could not.
  std::wstring refusal = playback_->Start(recording_->Chain().Site(), speed_);
  if (!refusal.empty()) {
    ShowError(refusal);
    return false;
  }
  // This stays set until FollowSampling notices that playback has ended, which is how the end gets
  // reported although no message announces it.
  sampling_ = true;
  stopAsked_ = false;
  // Kept for comparison at the end, so that the closing notice mentions an analysis only if
  // sampling changed it.
  analysisBeforeSampling_ = AnalysisKey(*recording_);
  recording_->Trace().FollowNewest();
  FollowSampling();
  return true;
}

// Runs at the start, after a stop and on every idle pass. While playback runs it renews the
// progress text; the first call after the end writes the closing notice, and later calls return at
// once.
void ProgramWindow::FollowSampling() {
  if (!sampling_ || !recording_) return;
  const bool playing = playback_->Playing();
  wchar_t recorded[64];
  std::swprintf(recorded, 64, L"%.1f s recorded", recording_->Chain().Recording().EndTime());
  if (playing) {
    SetNotice((speed_ == 1 ? std::wstring(L"Sampling at real time")
                           : L"Sampling at " + std::to_wstring(speed_) + L" times real time") +
              L": " + recorded);
    return;
  }
  // Cleared before the rest, so the end is told once.
  sampling_ = false;
  std::wstring said = (stopAsked_ ? std::wstring(L"Sampling stopped: ")
                                  : std::wstring(L"Sampling ended: the recording has played through, ")) +
                      recorded;
  // The online analysis changed the document's analysis: what it found follows.
  reportedAnalysis_ = AnalysisKey(*recording_);
  // The key was stored as reported just before. FollowAnalysis, which comes next in Idle,
  // therefore finds nothing new and leaves this longer notice standing.
  if (reportedAnalysis_ != analysisBeforeSampling_)
    if (const std::optional<std::wstring> found = AnalysisFound(session_, *recording_); found && !found->empty())
      said += L". " + *found;
  SetNotice(said);
  // The module refreshes its tables at most once a second while it samples: the host's
  // table-refresh event lets them show every row the sampling added.
  session_.host().RefreshTables();
}

void ProgramWindow::ReportAnalysis(bool asked) {
  if (!recording_) return;
  // Stored first, so that FollowAnalysis does not report the same analysis again.
  reportedAnalysis_ = AnalysisKey(*recording_);
  // Empty when the document holds no analysis (cleared, or nothing to analyse): the notice
  // goes with it, unless an analysis asked for had no selection to analyse.
  std::optional<std::wstring> found = AnalysisFound(session_, *recording_);
  if (asked && found && found->empty()) found = NoSelectionAnalysed(*recording_);
  // Three outcomes: no value leaves the notice as it is, an empty text clears it, and any other
  // text replaces it.
  if (found) SetNotice(*found);
}

void ProgramWindow::FollowAnalysis() {
  // While sampling goes on the notice is the sampling's; its end says what the online
  // analysis found.
  if (!recording_ || sampling_ || AnalysisKey(*recording_) == reportedAnalysis_) return;
  ReportAnalysis();
}

void ProgramWindow::SetNotice(const std::wstring& text) {
  // Idle passes come often, and most find the same text; leaving early avoids needless redrawing
  // of the status line.
  if (text == notice_) return;
  notice_ = text;
  ::SendMessageW(status_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(notice_.c_str()));
}

void ProgramWindow::ActivateFrame(HWND frame) {
  ZefStandIn::ActivateFrame(frame);
  // Bringing the frame forward is not enough for a module's view, which is also told that it is
  // active. Frames without such a view only come forward.
  for (const ZefStandIn::ZefHost::DocumentView& view : session_.host().DocumentViews())
    if (view.view->IsOpen() && view.view->Frame().FrameHandle() == frame) view.view->View()->Activate();
}

void ProgramWindow::ArrangeFrames(bool tile) {
  // The frames shown as windows, the first opened first; the icons stay where they are.
  std::vector<HWND> frames;
  // Inserting at the front reverses the list, which FramesOf gives from the top of the z-order
  // down.
  for (HWND frame : FramesOf(workspace_))
    if (!::IsIconic(frame)) frames.insert(frames.begin(), frame);
  RECT area;
  ::GetClientRect(workspace_, &area);
  const int count = static_cast<int>(frames.size());
  if (count == 0) return;
  // Each frame takes its place as a normal window: a maximised one is maximised no more (its
  // caption's button shows it).
  const auto place = [](HWND frame, int left, int top, int width, int height) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    ::GetWindowPlacement(frame, &placement);
    placement.flags = 0;
    // Shows the frame at its normal size without activating it, so arranging several frames does
    // not pass the focus from one to the next.
    placement.showCmd = SW_SHOWNOACTIVATE;
    placement.rcNormalPosition = {left, top, left + width, top + height};
    ::SetWindowPlacement(frame, &placement);
  };
  if (tile) {
    // The smallest square grid that holds all frames, less the rows it does not need. Five frames
    // give 3 columns and (5 + 2) / 3 = 2 rows; the frame with index 4 lands in column 1, row 1,
    // and the sixth cell stays empty.
    int columns = 1;
    while (columns * columns < count) ++columns;
    int rows = (count + columns - 1) / columns;
    int width = area.right / columns, height = area.bottom / rows;
    for (int i = 0; i < count; ++i) place(frames[i], (i % columns) * width, (i / columns) * height, width, height);
    return;
  }
  // Each further frame takes one step off the size, so that the last still ends at the border: in
  // an area 1000 wide, four frames are 1000 - 78 = 922 wide and the last starts at 78. The sizes
  // stop at 200 by 150, and beyond that frames run over the edge.
  int width = std::max(200L, area.right - kCascadeStep * (count - 1));
  int height = std::max(150L, area.bottom - kCascadeStep * (count - 1));
  for (int i = 0; i < count; ++i) {
    // Each frame is put on top in turn, so the last and furthest offset one ends in front and the
    // captions of those behind stay visible.
    place(frames[i], i * kCascadeStep, i * kCascadeStep, width, height);
    ::SetWindowPos(frames[i], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

bool ProgramWindow::CloseFrame(HWND frame) {
  // The trace's frame stands for the recording itself, so closing it closes the recording, with
  // its questions and all that hangs on it.
  if (recording_ && frame == recording_->Trace().Frame()) return CloseRecording();
  if (tabulon_ && frame == tabulon_->Frame()) {
    tabulon_->Close();
    return true;
  }
  return session_.host().CloseViewFrame(frame);
}

bool ProgramWindow::OpenRecordingFile(const std::wstring& path) {
  // Made whole now, against the folder it was named from: the recording keeps that path for
  // its title and the documents saved of it, whatever folder a dialog makes current later.
  std::wstring whole;
  try {
    whole = UserPath::Resolve(path).absolute;
  } catch (const BadInput& refusal) {
    ShowError(L"The recording cannot be opened:\n" + Wide(refusal.what()));
    return false;
  }
  // Read first: a file the reader refuses leaves the recording that is open.
  ZefStandIn::HostRecording* recording = ReadRecordingForUser(window_, whole);
  if (!recording) return false;
  return OpenRecording(recording);
}

bool ProgramWindow::OpenRecording(ZefStandIn::HostRecording* recording) {
  // Loading and telling the documents they are ready are separate steps, because OpenDocumentFile
  // has to fill the documents in between.
  if (!OpenRecordingToLoad(recording)) return false;
  recording_->NotifyDocumentsReady();
  return true;
}

bool ProgramWindow::OpenRecordingToLoad(ZefStandIn::HostRecording* recording) {
  if (!CloseRecording(FileNameOf(recording->Data().source))) {
    // The pair leaves the count where it was, but its Release ends a recording that nobody else
    // holds. Simply returning would leave a refused one behind.
    recording->AddRef();  // let go: the open recording's views keep it
    recording->Release();
    return false;
  }
  // Given before the views over the recording are made, so that they start out with the user's
  // choice.
  if (displayPreferences_) GiveDisplayPreferences(*recording, *displayPreferences_);
  recording_ = std::make_unique<OpenedRecording>(session_, recording, workspace_);
  // What the user agreed to lose was said of the previous recording; for this one the questions
  // start from nothing.
  acquiredToldRecords_ = 0;
  acquiredToldSeconds_ = 0;
  // The analysis a recording opens with counts as reported, so the next idle pass does not
  // announce it as news.
  reportedAnalysis_ = AnalysisKey(*recording_);
  printing_->Present(recording_->Chain().Document().PrintDocument());
  FillWorkspace(recording_->Trace().Frame());
  ZefStandIn::ActivateFrame(recording_->Trace().Frame());
  const std::wstring title = L"Kymora - " + FileNameOf(recording_->Chain().Recording().Data().source);
  ::SetWindowTextW(window_, title.c_str());
  // The recording stays open all the same, with its trace; only the commands that need a document
  // are greyed.
  if (recording_->Documents().empty()) ShowError(L"No module made a document over the recording.");
  return true;
}

bool ProgramWindow::CloseRecording(const std::wstring& opening) {
  // Nothing open counts as closed, so callers can go straight on to opening or ending.
  if (!recording_) return true;
  // Both may refuse, and both are asked before anything is taken down: after a no the recording is
  // exactly as it was.
  if (!recording_->ViewsMayClose() || !LossesAgreed(opening)) return false;
  // From here on nothing can refuse. Playback is closed while the recording it feeds still exists,
  // and clearing the flag keeps FollowSampling from announcing an end.
  playback_->Close();
  sampling_ = false;
  // The print service is reached through the recording, so it must be given back, and the previews
  // of its documents closed, before the recording is released.
  printing_->Withdraw(recording_->Chain().Document().PrintDocument());
  for (const OpenedRecording::Document& document : recording_->Documents())
    printing_->ClosePreviewsOf(document.document->Document());
  recording_.reset();
  // The next recording must not be saved over this one's document: with an empty path, saving asks
  // for a name.
  documentPath_.clear();
  SetNotice(std::wstring());  // what it said was of the recording
  ::SetWindowTextW(window_, L"Kymora");
  return true;
}

// Called with a recording open. True lets it close: there was nothing to lose, the user accepted
// the loss, or the document was saved.
bool ProgramWindow::LossesAgreed(const std::wstring& opening) {
  const std::optional<AcquiredData> acquired = UnagreedAcquiredData();
  const bool changed = recording_->Modified();
  if (!acquired && !changed) return true;
  // Which recording it asks of, and why now: a question that comes after the user chose a
  // file to open is not taken for part of the opening. The sampling goes on meanwhile.
  const std::wstring name = FileNameOf(recording_->Chain().Recording().Data().source);
  const std::wstring closes = L"Opening " + opening + L" closes " + name;
  const std::wstring data = acquired ? L"data acquired by sampling (" + acquired->amount + L")" +
                                           (acquired->analysisGoes ? L" and the analysis of them" : L"")
                                     : std::wstring();
  // With the document unchanged, saving could rescue nothing, so the choice is only between
  // closing and staying.
  if (!changed) {
    const std::wstring text =
        (opening.empty() ? L"The " + data + L" are lost when " + name + L" closes"
                         : closes + L", and the " + data + L" are lost with it") +
        L": the document does not keep them, and the recording opens again as it was read, without them.\n\nClose " +
        name + L" without them?";
    return ::MessageBoxW(window_, text.c_str(), kProgramCaption, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
  }
  std::wstring text;
  if (opening.empty()) {
    text = L"The document of " + name + L" has changed since it was saved" +
           (acquired ? L", and the " + data + L" are lost when it closes, saved or not: the document does not keep "
                                          L"them.\n\n"
                     : std::wstring(L". ")) +
           L"Save the document?";
  } else {
    text = closes + L", whose document has changed since it was saved" +
           (acquired ? L"; the " + data + L" are lost with it, saved or not: the document does not keep them.\n\n"
                     : std::wstring(L". ")) +
           L"Save the document of " + name + L" first?";
  }
  const int answer = ::MessageBoxW(window_, text.c_str(), kProgramCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
  // A Yes saves without asking again of the data the question named.
  return answer == IDNO || (answer == IDYES && SaveDocument(false, acquired.has_value()));
}

bool ProgramWindow::SaveDocument(bool ask, bool acquiredDataAgreed) {
  if (!recording_) return false;
  std::wstring path = documentPath_;
  // Asked when the caller wants a new name or there is none yet; the present path is handed to the
  // dialog. An empty answer saves nothing and returns false.
  if (ask || path.empty()) path = AskDocumentFile(window_, true, path);
  return !path.empty() && SaveDocumentFile(path, acquiredDataAgreed);
}

bool ProgramWindow::SaveDocumentFile(const std::wstring& path, bool acquiredDataAgreed) {
  if (!recording_) return false;
  // Tested before anything is written, since the move at the end would replace whatever file
  // stands there.
  if (!MayHoldDocument(path)) {
    ShowError(L"The file " + path +
              L" is not a Kymora document (a recording, perhaps): the document is not saved over it. Choose "
              L"another name.");
    return false;
  }
  if (!acquiredDataAgreed && !AcquiredDataMayGo()) return false;
  try {
    Problems problems;
    // The bytes are collected with false, which leaves the documents counting as unsaved. They are
    // marked as saved only after the file is in place, so a failure on the way still leads to a
    // question at closing.
    std::string bytes = HostDocumentFileBytes(recording_->HostPart(path, problems), recording_->SaveDocuments(false));
    // Written beside under another name and moved over the file: an old document is never
    // left half overwritten.
    const std::wstring temporary = path + L".saving";
    // CREATE_ALWAYS takes over a temporary file left by an earlier attempt.
    HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) throw HostDocumentFileError("the file cannot be created");
    DWORD written = 0;
    BOOL wrote = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    BOOL closed = ::CloseHandle(file);
    // The move is tried only when every byte was written and the handle closed without error;
    // otherwise the old document is untouched and the temporary file is deleted. The length test
    // also catches a size too large for the DWORD it was cast to.
    if (!wrote || !closed || written != bytes.size() ||
        !::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ::DeleteFileW(temporary.c_str());
      throw HostDocumentFileError("the file cannot be written");
    }
    recording_->SaveDocuments(true);  // now they count as saved
    documentPath_ = path;
    // Problems met while describing the host's part do not stop the save; they are told once the
    // file is in place.
    if (!problems.Empty()) ShowError(L"The document " + path + L" is saved, but:\n" + problems.Text());
    return true;
  } catch (const std::exception& failure) {
    ShowError(L"The document " + path + L" cannot be saved: " + Wide(failure.what()));
    return false;
  }
}

bool ProgramWindow::OpenDocumentFile(const std::wstring& path) {
  HostDocumentFile file;
  try {
    file = ReadHostDocumentFile(path);
  } catch (const std::exception& failure) {
    ShowError(L"The document " + path + L" cannot be opened: " + Wide(failure.what()));
    return false;
  }
  // Left empty, this means that the user has to point out the recording: when the stored path
  // leads nowhere, when the host part is damaged, or, without a word, when the file has no host
  // part.
  std::wstring recordingPath;
  if (file.hostPart == HostDocumentFile::HostPart::kPresent) {
    recordingPath = ResolvedRecordingPath(path, file.host.recording);
    if (::GetFileAttributesW(recordingPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
      ShowError(L"The recording of the document, " + recordingPath + L", is missing. Choose the recording.");
      recordingPath.clear();
    }
  } else if (file.hostPart == HostDocumentFile::HostPart::kDamaged) {
    ShowError(L"The host part of the document " + path + L" is damaged. Choose its recording.");
  }
  if (recordingPath.empty()) recordingPath = AskRecordingFile(window_);
  if (recordingPath.empty()) return false;
  ZefStandIn::HostRecording* recording = ReadRecordingForUser(window_, recordingPath);
  // The recording open until now is closed in here, after its questions, so up to this point a
  // failure or a cancel changes nothing.
  if (!recording || !OpenRecordingToLoad(recording)) return false;
  // The channels first: a module document may read them as it loads.
  Problems problems;
  const std::vector<LONG> restored = recording_->Added().Restore(file.host, problems);
  if (!problems.Empty()) ShowError(L"The document " + path + L" is opened, but:\n" + problems.Text());
  // Returns the names of the parts that no module took. They are told at the end, and the rest of
  // the document stays open.
  std::vector<std::wstring> untaken = recording_->LoadDocuments(file.documents);
  // The status line tells of the analysis as the document was saved with it. Ready, a document
  // runs its stored range again over what the recording holds of it (one of data acquired by
  // sampling alone goes: what the status line said of it stays), and its views, its cycle
  // marks and the calculated channels computed again after it show what it found.
  ReportAnalysis();
  recording_->NotifyDocumentsReady();
  // Taken again because becoming ready may have changed the analysis; without it the next idle
  // pass would replace the notice written just above.
  reportedAnalysis_ = AnalysisKey(*recording_);
  recording_->Added().Recalculate(restored);
  for (LONG channel : restored) ShowNewChannel(channel);
  // Comes after ShowNewChannel, which may fit a channel's range to its data and would otherwise
  // overwrite the saved ranges.
  recording_->RestoreRanges(file.host);
  ::InvalidateRect(recording_->Trace().Window(), nullptr, FALSE);
  // Set only now, since closing the previous recording cleared it. Saving goes to this file from
  // here on.
  documentPath_ = path;
  for (const std::wstring& name : untaken)
    ShowError(L"The part \"" + name + L"\" of the document was not opened: no loaded module makes its documents.");
  return true;
}

std::optional<ProgramWindow::AcquiredData> ProgramWindow::UnagreedAcquiredData() {
  const LONG records = recording_->AcquiredRecords();
  const double seconds = recording_->AcquiredSeconds();
  // Only what goes beyond the amounts already agreed to counts. After an agreement at 3 records
  // and 2.0 s, the same state asks nothing, while a fourth record or a later end asks again.
  if (records <= acquiredToldRecords_ && seconds <= acquiredToldSeconds_) return std::nullopt;
  wchar_t amount[96];
  // Gives, for example, "1 record, 2.5 s" or "4 records, 7.0 s".
  std::swprintf(amount, 96, L"%ld record%ls, %.1f s", static_cast<long>(records), records == 1 ? L"" : L"s", seconds);
  // An analysis that reaches into them (the online analysis's) cannot come back without them.
  const std::optional<AnalysedRange> analysed = AnalysedRangeOf(*recording_);
  // The acquired records are the last ones. With 12 records of which 2 were acquired the first of
  // them is 10: an analysis ending at record 9 survives, one ending at 10 does not. A negative end
  // is treated as reaching into them.
  const LONG firstAcquired = recording_->Chain().Recording().RecordCount() - records;
  const bool analysisGoes = analysed && (analysed->endRecord < 0 || analysed->endRecord >= firstAcquired);
  return AcquiredData{amount, analysisGoes, records, seconds};
}

bool ProgramWindow::AcquiredDataMayGo() {
  const std::optional<AcquiredData> acquired = UnagreedAcquiredData();
  if (!acquired) return true;
  const std::wstring text = L"The data acquired by sampling (" + acquired->amount +
                            L") are not kept with the document" +
                            (acquired->analysisGoes ? L", and the analysis of them is lost with them" : L"") +
                            L": the document keeps the path of the recording " +
                            FileNameOf(recording_->Chain().Recording().Data().source) +
                            L", which opens again as it was read, without them.\n\nSave the document without them" +
                            (acquired->analysisGoes ? L" and their analysis?" : L"?");
  // A Cancel stops the save and remembers nothing, so the next attempt asks again.
  if (::MessageBoxW(window_, text.c_str(), kProgramCaption, MB_OKCANCEL | MB_ICONWARNING) != IDOK) return false;
  // What the question named; what sampling adds meanwhile is asked of again.
  acquiredToldRecords_ = acquired->records;
  acquiredToldSeconds_ = acquired->seconds;
  return true;
}

void ProgramWindow::SendToActiveView(ULONG message) {
  ZefStandIn::OpenedView* active = ActiveView();
  // Without an active module view the command has no addressee and is dropped.
  if (!active) return;
  active->SendHostMessage(message);
}

void ProgramWindow::PrintPreviewedView(HWND window) {
  PrintPreviewWindow* preview = printing_->PreviewOfWindow(window);
  // The request was posted, so the preview may have closed before it arrived.
  if (!preview) return;
  // The preview remembers only the frame's handle; the view is looked up again each time, because
  // it may have closed since.
  const ZefStandIn::ZefHost::DocumentView* shown = ViewOfFrame(session_.host(), preview->ViewFrame());
  // Told over the preview, which stays open.
  const auto refuse = [window](const std::wstring& text) {
    ::MessageBoxW(window, text.c_str(), kProgramCaption, MB_OK | MB_ICONEXCLAMATION);
  };
  if (!shown) {
    refuse(L"The view this preview shows has been closed: preview it again to print it.");
    return;
  }
  ZefStandIn::CommandState state;
  state.AddRef();  // lives on the stack
  // Asked before the preview is closed, so that a view that cannot print at the moment costs the
  // user nothing.
  if (!Enables(*shown->view, ZEF::kCommandPrint, state)) {
    refuse(L"The " + TextOfWindow(preview->ViewFrame()) + L" cannot print now.");
    return;
  }
  ::DestroyWindow(window);
  // The preview is gone by now, and the view prints as if the user had chosen Print in the menu.
  shown->view->SendHostMessage(ZEF::kMessagePrint);
}

void ProgramWindow::SendAutomation(const wchar_t* name) {
  ZefStandIn::ModuleDocument* document = recording_ ? recording_->FirstDocument() : nullptr;
  // Automation messages go to the recording's first document; without one nothing is sent or said.
  if (!document) return;
  HRESULT result = document->SendAutomationMessage(name);
  if (FAILED(result)) {
    wchar_t text[160];
    std::swprintf(text, 160, L"The message %ls was not taken (0x%08lX).", name, static_cast<unsigned long>(result));
    ShowError(text);
  }
}

void ProgramWindow::RunCommand(UINT item) {
  // View commands are looked up first, then the numbered ranges for calculations, added channels
  // and frames, and last the single items.
  if (const ViewCommand* command = ViewCommandOf(item)) {
    // The printouts a view hands over for one Print Preview go into one window, a preview of
    // that view.
    std::optional<ProgramPrinting::PreviewGathering> gathering;
    const HWND top = ::GetWindow(workspace_, GW_CHILD);
    if (const ZefStandIn::ZefHost::DocumentView* active = ViewOfFrame(session_.host(), top);
        item == kPrintPreview && active)
      gathering.emplace(*printing_, ProgramPrinting::PreviewedView{top, active->document});
    // The gathering outlives this call and is destroyed as the block is left. Only then does the
    // preview window open, with everything the view handed over during the message.
    SendToActiveView(command->message);
    return;
  }
  if (item >= kFirstCalculation && item <= kLastCalculation) {
    std::vector<CalculationClass> classes = CalculationClasses(session_.host().framework());
    size_t index = item - kFirstCalculation;
    // The list is read anew, so the index is checked again before it is used.
    if (!recording_ || index >= classes.size()) return;
    std::wstring error;
    LONG channel = AddCalculationChannel(window_, &session_.host().application(), recording_->Chain(),
                                         classes[index].object, error);
    // A negative channel with an empty error means that nothing was added and there is nothing to
    // tell.
    if (channel >= 0) {
      recording_->MarkChanged();
      ShowNewChannel(channel);
    }
    if (!error.empty()) ShowError(error);
    return;
  }
  if (item >= kFirstAddedChannel && item <= kLastAddedChannel) {
    // The item's offset is the channel's own number, not its place in the menu.
    RemoveChannel(static_cast<LONG>(item - kFirstAddedChannel));
    return;
  }
  if (item >= kFirstFrame && item <= kLastFrame) {
    std::vector<HWND> frames = FramesOf(workspace_);
    // Items were numbered from the bottom of the z-order, while this list starts at the top, so
    // the index is counted from the end: with three frames, index 0 is frames[2].
    size_t index = item - kFirstFrame;
    if (index >= frames.size()) return;
    // A frame chosen in the Window menu comes back from its icon, as a window of the menu does.
    HWND frame = frames[frames.size() - 1 - index];
    if (::IsIconic(frame)) ::ShowWindow(frame, SW_RESTORE);
    ActivateFrame(frame);
    return;
  }
  ZefStandIn::ModuleDocument* document = recording_ ? recording_->FirstDocument() : nullptr;
  switch (item) {
    case kOpenRecording: {
      std::wstring path = AskRecordingFile(window_);
      if (!path.empty()) OpenRecordingFile(path);
      break;
    }
    case kCloseRecording:
      CloseRecording();
      break;
    case kSaveDocument:
    case kSaveDocumentAs:
      SaveDocument(item == kSaveDocumentAs);
      break;
    case kOpenDocument: {
      std::wstring path = AskDocumentFile(window_, false);
      if (!path.empty()) OpenDocumentFile(path);
      break;
    }
    case kExit:
      ::PostMessageW(window_, WM_CLOSE, 0, 0);
      break;
    case kZoomIn:
      if (recording_) recording_->Trace().ZoomIn();
      break;
    case kZoomOut:
      if (recording_) recording_->Trace().ZoomOut();
      break;
    case kTableViewOptions:
    case kVasoraHelp:
      if (document) {
        HRESULT result =
            document->Execute(ModuleCommand(item == kVasoraHelp ? kModuleHelpCommand : kModuleTableViewOptionsCommand));
        if (FAILED(result)) ShowError(L"The module could not run the command.");
      }
      break;
    case kSendAnalyze:
      SendAutomation(L"VS_Analyze");
      // Said here because the user asked for it, even if the result did not change. Clearing sends
      // no report of its own: Handle calls FollowAnalysis after the command, which notices the
      // difference.
      ReportAnalysis(true);
      break;
    case kSendClearAnalysis:
      SendAutomation(L"VS_ClearAnalysis");
      break;
    case kSendCopyToTabulon:
      SendAutomation(L"VS_TableView_CopyToTabulon");
      break;
    case kAddFormulaChannel:
      // The lambda passes the reason for a refusal on to the dialog, so no error box appears over
      // it.
      if (recording_)
        AskFormulaChannel(window_, FormulaFunctionNames(session_.host().framework()),
                          [this](const std::wstring& formula, const std::wstring& unit, std::wstring& error) {
                            return AddFormulaChannel(formula, unit, &error) >= 0;
                          });
      break;
    case kSamplingStart:
      StartSampling();
      break;
    case kSamplingStop:
      // Read before the stop, when it still tells whether playback was running: a recording that
      // had already played through is then reported as ended, not as stopped.
      stopAsked_ = playback_->Playing();
      playback_->Stop();
      FollowSampling();
      break;
    case kSpeedRealTime:
    case kSpeedTenTimes:
    case kSpeedHundredTimes:
      for (const auto& [speedItem, speed] : kSpeeds)
        if (speedItem == item) speed_ = speed;
      break;
    case kTabulon:
      // Made at first use and kept for later. It is handed a null pointer when no recording is
      // open.
      if (!tabulon_) tabulon_ = std::make_unique<TabulonWindow>(workspace_);
      tabulon_->Show(recording_.get());
      break;
    case kDisplayPreferences:
      // A choice made here is also remembered for recordings opened later; leaving the dialog
      // without one keeps the earlier choice.
      if (recording_)
        if (auto chosen = EditDisplayPreferences(window_, session_.host(), recording_->Chain().Recording()))
          displayPreferences_ = chosen;
      break;
    case kCascade:
      ArrangeFrames(false);
      break;
    case kTile:
      ArrangeFrames(true);
      break;
    case kAbout:
      ::MessageBoxW(window_, L"Kymora, the host program of the Vasora module.", kProgramCaption,
                    MB_OK | MB_ICONINFORMATION);
      break;
    default:
      break;
  }
}

void ProgramWindow::Idle(WPARAM pass) {
  if (recording_) recording_->Trace().Refresh();
  // Before FollowAnalysis on purpose: the end of sampling settles which analysis counts as
  // reported.
  FollowSampling();
  FollowAnalysis();
  if (tabulon_) tabulon_->Follow(recording_.get());
  // The status line names the selection.
  std::wstring status = L"Ready";
  if (recording_) {
    TraceView& trace = recording_->Trace();
    ZefStandIn::HostView& view = recording_->Chain().View();
    double from = trace.TimeOf(view.SelectionStart()), to = trace.TimeOf(view.SelectionEnd());
    wchar_t text[128];
    // An empty or reversed selection has no length to show, so the scale of the trace takes its
    // place.
    if (to > from)
      std::swprintf(text, 128, L"Selection %.3f s to %.3f s (%.3f s)", from, to, to - from);
    else
      std::swprintf(text, 128, L"%g samples per pixel", trace.Compression());
    status = text;
  }
  // Compared with the copy kept, because setting the text on each pass would redraw the status
  // line for nothing.
  if (status != statusText_) {
    statusText_ = status;
    ::SetWindowTextW(status_, status.c_str());
  }
  // The module's copies of the window layer run their idle actions: each hears the pass
  // through its windows (the views in their frames, the top-level windows of this thread).
  static const UINT idle = ::RegisterWindowMessageW(L"OWL.RunIdle");
  // The views' windows are added by hand, since EnumThreadWindows lists top-level windows only and
  // these sit inside frames.
  std::vector<HWND> windows;
  for (const ZefStandIn::ZefHost::DocumentView& view : session_.host().DocumentViews())
    if (view.view->IsOpen() && view.view->Window()) windows.push_back(view.view->Window());
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
  // A window told earlier in the loop may have destroyed a later one, so each is tested just
  // before its turn. The main window is left out.
  for (HWND window : windows)
    if (window != window_ && ::IsWindow(window)) ::SendMessageW(window, idle, pass, 0);
}

void ProgramWindow::ShowError(const std::wstring& text) const {
  ::MessageBoxW(window_, text.c_str(), kProgramCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace Kymora
