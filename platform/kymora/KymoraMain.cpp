// Kymora.exe, the host program: it starts OLE on its user-interface thread, registers the
// framework's class objects, loads the module, calls its entry point and shuts down in
// order (every module object released before the module unloads).
//
//   Kymora.exe [RECORDING]           runs with a main window until it is closed, the
//                                    recording opened at start (InteractiveMode.h), with
//                                    Vasora.dll beside the program (VASORA_MODULE names another)
//   Kymora.exe --report [module]     loads the module (Vasora.dll beside the program when no
//                                    path is given), writes what the framework recorded to
//                                    standard output, one line per call, and exits
//   Kymora.exe --selftest [module]   the same after running every self-test the module
//                                    registered; exits with 3 when any failed
//   Kymora.exe --document [module [recording]]
//                                    the same after opening and closing a document of every
//                                    registered document class over the recording (two
//                                    records of zeros when none is given), then opening a
//                                    document again, analysing it and working its Analysis
//                                    and Classifier Views (ViewReport.h)
//   Kymora.exe analyze RECORDING --channel N --type arterial|ventricular [--set NAME=VALUE]...
//              [--interval SECONDS] [--no-views] [--picture-size WxH] [--group N] --out DIR
//                                    analyses a channel of a recording with Vasora.dll beside
//                                    the program (VASORA_MODULE names another) and writes the
//                                    table, the document, the pictures of the Analysis and
//                                    Classifier Views and a summary into DIR
//
// Every mode exits with the codes of ExitCodes.h.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/kymora/BatchAnalysis.h"
#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/ExitCodes.h"
#include "platform/kymora/HostSession.h"
#include "platform/kymora/RunInterruption.h"
#include "platform/kymora/SystemPaths.h"
#include "platform/kymora/ViewReport.h"
#include "platform/kymora/GdiplusSession.h"
#include "platform/kymora/batch/RunDesktop.h"
#include "platform/kymora/batch/StopEvent.h"
#include "platform/kymora/interactive/InteractiveMode.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/recording/RecordingReader.h"

namespace {

// The report's documents without a recording of the user's: records of these lengths at 1 kHz.
constexpr double kReportInterval = 0.001;

void OpenReportDocuments(Kymora::HostSession& session, ZefStandIn::HostRecording* recording) {
  ZefStandIn::CallLog& log = session.host().log();
  ZefStandIn::HostFileChain chain(log, recording, &session.host().framework(), &session.host().framework());
  session.OpenAndCloseDocuments(chain.HostDocumentInterface());
  log.Add(L"host.sinks-left", std::to_wstring(chain.Site().Sinks().size()));
  Kymora::ReportViews(session, chain);
}

// documents: the recording the documents are opened over (not counted yet: the documents'
// file chain takes it), or null.
int RunReport(Kymora::HostSession& session, const std::wstring& modulePath, bool selfTests,
              ZefStandIn::HostRecording* documents) {
  bool loaded = session.LoadModule(modulePath);
  int failed = loaded && selfTests ? session.RunSelfTests() : 0;
  if (loaded && documents) OpenReportDocuments(session, documents);
  if (!loaded) delete documents;
  session.Shutdown();
  for (const std::wstring& line : session.host().log().Lines()) std::printf("%ls\n", line.c_str());
  std::fflush(stdout);
  if (!loaded) return Kymora::kInternalFailure;
  return failed ? Kymora::kSelfTestsFailed : Kymora::kDone;
}

// The module of the batch and the interactive mode: VASORA_MODULE when set, whatever its
// length, else the one beside the program.
std::wstring ProgramModulePath() {
  const std::wstring named = Kymora::EnvironmentValue(L"VASORA_MODULE");
  return named.empty() ? Kymora::HostSession::DefaultModulePath() : named;
}

// A batch run that draws the views; false for one whose options are refused (the batch says why).
bool DrawsViews(const std::vector<std::wstring>& batchArguments) {
  try {
    return Kymora::ParseBatchOptions(batchArguments).drawViews;
  } catch (const Kymora::BadInput&) {
    return false;
  }
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> arguments(argv + std::min(argc, 1), argv + argc);
  LocalFree(argv);
  std::wstring mode = arguments.empty() ? L"" : arguments[0];
  bool batch = mode == L"analyze" || mode == L"--analyze";
  // Ctrl-C, held from the program's load for a batch run's stop (StopEvent.h), ends every
  // other mode as the system ends a program.
  if (!batch) Kymora::ReleaseCtrlC();
  bool selfTests = mode == L"--selftest";
  bool documents = mode == L"--document";
  bool report = mode == L"--report" || selfTests || documents;
  // Any other first argument is the recording of the interactive mode, unless it is an option.
  bool option = !mode.empty() && mode[0] == L'-';
  if (option && !batch && !report) {
    std::fprintf(stderr, "Kymora: unknown mode %ls; the modes are --report, --selftest, --document and analyze\n",
                 mode.c_str());
    return Kymora::kBadInput;
  }
  if (!batch && !report && arguments.size() > 1) {
    std::fprintf(stderr, "Kymora: one recording at most; %ls is one more\n", arguments[1].c_str());
    return Kymora::kBadInput;
  }
  std::wstring modulePath = arguments.size() > 1 ? arguments[1] : Kymora::HostSession::DefaultModulePath();
  ZefStandIn::HostRecording* reportRecording = nullptr;
  if (documents) {
    try {
      reportRecording = arguments.size() > 2
                            ? new ZefStandIn::HostRecording(ZefStandIn::Rec::ReadRecordingFile(arguments[2]))
                            : new ZefStandIn::HostRecording(std::vector<LONG>{1000, 1000}, kReportInterval);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "Kymora: %s\n", error.what());
      return Kymora::kBadInput;
    }
  }

  const std::vector<std::wstring> batchArguments(arguments.begin() + std::min<size_t>(arguments.size(), 1),
                                                 arguments.end());
  // What the program that started this one on its desktop passes on, taken before this one
  // may start another.
  const HANDLE starterStop = batch ? Kymora::FollowStarter() : nullptr;
  // A views run draws on a desktop of its own, in this program started again there; where the
  // system refuses, on the shared desktop as before.
  int ownDesktopResult = 0;
  if (batch && !Kymora::OnDesktopOfItsOwn() && DrawsViews(batchArguments) &&
      Kymora::RunOnDesktopOfItsOwn(ownDesktopResult)) {
    Kymora::TellStarterTheRunEnded();
    return ownDesktopResult;
  }
  // The run itself stops in order when told to, also by the program that started it on its
  // desktop, which tells apart an end of the run's own from a kill (RunInterruption.h).
  if (batch) Kymora::RunInterruption::Install(starterStop);
  // A batch without views opens no window: COM in the multithreaded apartment, which unlike
  // OLE's single-threaded one makes no window, so Wine does not start the desktop for it.
  const bool windowless = batch && !DrawsViews(batchArguments);
  if (batch && !windowless) Kymora::WaitForDesktopShell();
  const HRESULT started = windowless ? CoInitializeEx(nullptr, COINIT_MULTITHREADED) : OleInitialize(nullptr);
  if (started != S_OK) {
    std::fprintf(stderr, "Kymora: internal failure: %s failed (0x%08lX)\n", windowless ? "CoInitializeEx" : "OleInitialize",
                 static_cast<unsigned long>(started));
    if (batch) Kymora::TellStarterTheRunEnded();
    return Kymora::kInternalFailure;
  }
  int result;
  {
    // The batch's pictures and the interactive mode's pages saved as pictures: GDI+
    // outlives the session, which unloads the modules.
    std::unique_ptr<Kymora::GdiplusSession> gdiplus;
    if (!report && !windowless) gdiplus = std::make_unique<Kymora::GdiplusSession>();
    Kymora::HostSession session;
    if (batch)
      result = Kymora::RunBatchAnalysis(session, ProgramModulePath(), batchArguments);
    else if (report)
      result = RunReport(session, modulePath, selfTests, reportRecording);
    else
      result = Kymora::RunInteractive(session, ProgramModulePath(), mode);
  }
  if (windowless)
    CoUninitialize();
  else
    OleUninitialize();
  if (batch) Kymora::TellStarterTheRunEnded();
  return result;
}
