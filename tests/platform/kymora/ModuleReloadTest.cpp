// The module loaded, used and unloaded twice in one host process: its static initialisers,
// its entry point and its documents work again after an unload, and each unload really
// lets go of the library.
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>

#include "platform/kymora/HostSession.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostRecording.h"
#include "tests/hostbinding/ChildProcess.h"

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

}  // namespace
