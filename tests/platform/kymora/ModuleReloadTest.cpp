// The module loaded, used and unloaded twice in one host process: its static initialisers,
// its entry point, its documents and its views work again after an unload, and each unload
// really lets go of the library.
#include <gtest/gtest.h>

#include <objbase.h>

#include <filesystem>
#include <string>

#include "platform/kymora/HostSession.h"
#include "platform/kymora/interactive/InteractiveMode.h"
#include "platform/kymora/interactive/ProgramWindow.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostRecording.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/kymora/ProgramMenus.h"
#include "tests/platform/kymora/SampleRecording.h"

namespace {

constexpr double kInterval = 0.001;  // seconds per sample of the host's recording

// Opens and closes a document of every registered class over a host recording; the number of
// documents made.
int OpenAndCloseDocuments(Kymora::HostSession& session) {
  ZefStandIn::CallLog& log = session.host().log();
  ZefStandIn::HostFileChain chain(log, new ZefStandIn::HostRecording(std::vector<LONG>{1000, 1000}, kInterval),
                                  &session.host().framework());
  log.Clear();
  session.OpenAndCloseDocuments(chain.HostDocumentInterface());
  int made = 0;
  for (const std::wstring& line : log.Lines())
    if (line == L"host.create-document 0x00000000") ++made;
  return made;
}

TEST(ModuleReload, LoadUnloadLoadKeepsTheModuleWorking) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  const std::wstring path = ChildProcess::BuildPath(VASORA_DLL);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first load" : "second load");
    Kymora::HostSession session;
    ASSERT_TRUE(session.LoadModule(path));
    EXPECT_FALSE(session.host().framework().ClassObjects().empty());
    EXPECT_GE(OpenAndCloseDocuments(session), 1);
    session.Shutdown();
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "the library stayed loaded";
  }
  OleUninitialize();
}

// The module's three views, opened from its menu in the host program over an analysed
// recording, with their controls live, then the recording closed and the module unloaded:
// nothing of the module is left, and the next load opens them all again.
TEST(ModuleReload, LoadUnloadLoadWithTheViewsOpen) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  const std::wstring path = ChildProcess::BuildPath(VASORA_DLL);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vasora-reload-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path header = SampleRecording::Write(folder, "reload", 10.0);
  const wchar_t* const views[] = {L"MVN::Vasora Analysis View", L"MVN::Vasora Classifier View", L"Vasora Table View"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first load" : "second load");
    Kymora::HostSession session;
    ASSERT_TRUE(session.LoadModule(path));
    {
      Kymora::ProgramWindow program(session, false);
      ASSERT_TRUE(program.OpenRecordingFile(header.wstring()));
      for (const wchar_t* item : {L"A&nalyze", L"&Analysis View", L"&Classifier View", L"&Table View"}) {
        EXPECT_TRUE(ProgramMenus::Choose(program.Handle(), item)) << "no menu item " << item;
        for (int i = 0; i < 3; ++i) Kymora::RunWaitingProgramMessages(program);
      }
      for (const wchar_t* view : views) {
        bool open = false;
        for (const auto& opened : session.host().DocumentViews())
          open = open || (opened.view->IsOpen() && ProgramMenus::ClassOf(opened.view->Window()) == view);
        EXPECT_TRUE(open) << "no window of the class " << std::filesystem::path(view).string();
      }
    }
    session.Shutdown();
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "the library stayed loaded";
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  OleUninitialize();
}

}  // namespace
