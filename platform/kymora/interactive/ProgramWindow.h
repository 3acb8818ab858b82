#pragma once
// The host program's main window in its interactive mode: the menu bar (File, Edit, View,
// Channel, Sampling, the modules' menus as their bindings built them, Window, Help), the
// workspace that holds the frames of the trace view and of the modules' views, and the
// status line. It opens one recording at a time and routes the user's commands: its own, the
// modules' (through the host's command routing), and the view commands (Copy, Print, Print
// Preview, Select All) as host messages to the active view, a print preview's Print to the
// view it shows. The previews close with the recording. It opens over the screen's work
// area, and the recording's frame fills the workspace (and follows it while it does). No
// command drops the data sampling acquired, or a changed document, without asking first.
//
// Every call into a module is checked and no exception leaves a handler: a module's
// failure shows a message and leaves the program running.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/kymora/interactive/DisplayPreferences.h"
#include "platform/kymora/interactive/OnlinePlayback.h"
#include "platform/kymora/interactive/OpenedRecording.h"
#include "platform/kymora/interactive/ProgramPrinting.h"
#include "platform/kymora/interactive/TabulonWindow.h"
#include "platform/zef/HostMenuBar.h"

namespace ZefStandIn {
class OpenedView;
}

namespace Kymora {

class HostSession;

// The host's own menu commands.
enum HostCommand : UINT {
  kOpenRecording = 100,
  kOpenDocument,
  kSaveDocument,
  kSaveDocumentAs,
  kCloseRecording,
  kPrint,
  kPrintPreview,
  kExit,
  kCopy,
  kSelectAll,
  kZoomIn,
  kZoomOut,
  kTableViewOptions,
  kSendAnalyze,
  kSendClearAnalysis,
  kSendCopyToTabulon,
  kCascade,
  kTile,
  kVasoraHelp,
  kAbout,
  kAddFormulaChannel,
  kSamplingStart,
  kSamplingStop,
  kSpeedRealTime,
  kSpeedTenTimes,
  kSpeedHundredTimes,
  kTabulon,
  kDisplayPreferences,
  // Channel > Remove Channel > the added channels, from the recording's first added one.
  kFirstAddedChannel = 0x0C00,
  kLastAddedChannel = 0x0CFF,
  // Channel > Add Calculation > the calculation classes, in their order of registration.
  kFirstCalculation = 0x0D00,
  kLastCalculation = 0x0DFF,
  // Window > the frames, in their order in the workspace.
  kFirstFrame = 0x0E00,
  kLastFrame = 0x0EFF,
};

class ProgramWindow {
 public:
  // The window, shown (activated when interactive), with the session's modules' menus.
  ProgramWindow(HostSession& session, bool activate);
  ~ProgramWindow();
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;

  static constexpr wchar_t kClassName[] = L"KymoraProgramMain";

  HWND Handle() const { return window_; }
  HWND Workspace() const { return workspace_; }
  // The status line: its first part names the selection (or the zoom), the second what the
  // program last did for the user (sampling at a speed, its end, what an analysis found).
  HWND StatusLine() const { return status_; }
  std::wstring Notice() const { return notice_; }
  HMENU Menu() const { return menuBar_.Menu(); }
  HACCEL Accelerators() const { return accelerators_; }
  HostSession& Session() const { return session_; }
  // The recording open, or null.
  OpenedRecording* Recording() const { return recording_.get(); }

  // Opens a recording file as File > Open Recording... does with the file picked: once it
  // is read, the open recording is closed and the new one opened; false when nothing was
  // opened (the reader refused, or the open recording's views would not close). A relative
  // path (the command line's) is made whole against the current folder first, and the
  // recording keeps the whole one.
  bool OpenRecordingFile(const std::wstring& path);
  // Opens a recording read already (not counted yet: the program takes it), its module
  // documents new.
  bool OpenRecording(ZefStandIn::HostRecording* recording);
  // Closes the recording as File > Close does (and Open Recording, Open Document, Exit and
  // the main window's close before they go on): the views are asked, then the user, in one
  // question, when the data acquired by sampling would be lost with it (unless agreed to at a
  // Save with nothing acquired since) or a module document changed since it was saved (offered
  // to save; told why when it is for opening the recording of that name); sampling goes on
  // while the question is open. Then the sampling stops and the views, the documents and the
  // recording close; false when a view or the user kept it open, all of it as it was.
  bool CloseRecording(const std::wstring& opening = std::wstring());
  // The host document file: saved with the recording's parts (false, with a message, when
  // it cannot be written or the file there is not a host document file, a recording say),
  // and opened: its recording (asked for when the file names none or it is missing), each
  // module document loaded from its stream, the channels restored. A save asks first whether
  // the data acquired by sampling may go, unless acquiredDataAgreed: the question that led to
  // the save asked it already.
  bool SaveDocumentFile(const std::wstring& path, bool acquiredDataAgreed = false);
  bool OpenDocumentFile(const std::wstring& path);
  // The document file last saved or opened (empty: none yet).
  const std::wstring& DocumentPath() const { return documentPath_; }
  // A menu command, as the menu or an accelerator gives it.
  void RunCommand(UINT item);
  // Channel > Add Formula Channel... with the dialog answered: the new channel in the trace
  // view, or nothing added and the engine's error shown (in refusal, when given, instead);
  // the channel's index or -1.
  LONG AddFormulaChannel(const std::wstring& formula, const std::wstring& unit, std::wstring* refusal = nullptr);
  // Channel > Remove Channel with the channel chosen: its strip gone, or why not shown;
  // false when it stays.
  bool RemoveChannel(LONG channel);
  // Sampling > Start: plays the open recording as live data at the speed chosen in the menu
  // (a refusal of a module is shown); false when nothing plays.
  bool StartSampling();
  OnlinePlayback& Playback() { return *playback_; }
  // The Tabulon window, once Window > Tabulon made it (null before).
  TabulonWindow* Tabulon() const { return tabulon_.get(); }
  ProgramPrinting& Printing() { return *printing_; }
  // The view of the frame on top of the workspace, or null (the trace view, or none).
  ZefStandIn::OpenedView* ActiveView() const;
  // Idle work when the queue is empty: the trace view takes the module's changes, the
  // status line follows, and the module's windows run their idle actions (pass: the idle
  // pass, never 0).
  void Idle(WPARAM pass);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void BuildMenus();
  void UpdateHostPopup(HMENU popup);
  void ListFrames(HMENU popup);
  void ListCalculations(HMENU popup);
  // OpenRecording without telling the module documents they are ready: a document file loads
  // them first.
  bool OpenRecordingToLoad(ZefStandIn::HostRecording* recording);
  // The trace view takes a channel added to the recording.
  void ShowNewChannel(LONG channel);
  void Layout();
  // Makes a frame of the workspace as large as the workspace's client area.
  void FillWorkspace(HWND frame) const;
  void ArrangeFrames(bool tile);
  void ActivateFrame(HWND frame);
  bool CloseFrame(HWND frame);
  // The module command of the first module menu's class with this number (0: none).
  ULONG ModuleCommand(USHORT number) const;
  void SendToActiveView(ULONG message);
  // A preview's Print: the view it shows prints, whichever is active, and the preview closes;
  // or the user is told over the preview why that view cannot print.
  void PrintPreviewedView(HWND preview);
  void SendAutomation(const wchar_t* name);
  void ShowError(const std::wstring& text) const;
  void SetNotice(const std::wstring& text);
  // The status line says what the module's analysis found (nothing once it is cleared); asked:
  // the user asked for an analysis (Analyze, OK in Settings), and one of the selection that had
  // none to analyse says so and how to go on.
  void ReportAnalysis(bool asked = false);
  // It says so again whenever the document's analysis changed (Analyze, Settings, Clear
  // Analysis, the Classifier View's box, a document opened, ...).
  void FollowAnalysis();
  // What the status line says of the sampling as it goes and when it has ended.
  void FollowSampling();
  // Save Document (asks for a file when there is none yet, or asked is set).
  bool SaveDocument(bool ask, bool acquiredDataAgreed = false);
  // The data acquired by sampling (which the document does not keep) that the user has not
  // agreed to lose: how much, as the questions name it ("6 records, 195.1 s") and counted,
  // and whether the analysis reaches into them and goes with them; nothing when none were
  // acquired since the user last agreed.
  struct AcquiredData {
    std::wstring amount;
    bool analysisGoes;
    LONG records;
    double seconds;
  };
  std::optional<AcquiredData> UnagreedAcquiredData();
  // Before a save: the data acquired by sampling may go, the user told so plainly and
  // agreeing; true at once when there are none the user has not agreed to lose.
  bool AcquiredDataMayGo();
  // Before the recording closes: the user agrees to lose what would be lost with it (the
  // acquired data, the changes of its document, which a Yes saves first), in one question.
  bool LossesAgreed(const std::wstring& opening);
  std::wstring ModuleText(UINT id, const wchar_t* fallback) const;

  HostSession& session_;
  HWND window_ = nullptr;
  HWND workspace_ = nullptr;
  HWND status_ = nullptr;
  HACCEL accelerators_ = nullptr;
  ZefStandIn::HostMenuBar menuBar_;
  HMENU windowMenu_ = nullptr;
  HMENU calculationsMenu_ = nullptr;
  std::unique_ptr<ProgramPrinting> printing_;  // outlives the recording's print service
  HMENU removeChannelMenu_ = nullptr;
  std::unique_ptr<OpenedRecording> recording_;
  std::unique_ptr<OnlinePlayback> playback_;
  int speed_ = 1;
  // Sampling started and its end not told yet; the user asked it to stop.
  bool sampling_ = false;
  bool stopAsked_ = false;
  // The acquired data the user agreed to save without: records, and seconds (a record grows
  // while it is sampled).
  LONG acquiredToldRecords_ = 0;
  double acquiredToldSeconds_ = 0;
  // What the analysis the status line told of depends on (AnalysisKey), and the analysis's
  // before sampling started.
  std::optional<std::wstring> reportedAnalysis_, analysisBeforeSampling_;
  std::wstring statusText_;
  std::wstring notice_;
  std::wstring documentPath_;
  std::unique_ptr<TabulonWindow> tabulon_;
  std::optional<DisplayPreferences> displayPreferences_;  // the user's, once chosen
};

}  // namespace Kymora
