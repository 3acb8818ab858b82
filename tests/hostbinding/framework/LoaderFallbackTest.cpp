/*
 * Runs copies of the probe program in scratch folders and compares each child's exit code and
 * printed lines with the expected text. The library is loaded and released in the child, so its
 * effects at process exit can be seen from outside.
 */
#include <gtest/gtest.h>

#include "tests/hostbinding/ChildProcess.h"

namespace {

using ChildProcess::BuildPath;
using ChildProcess::ScratchFolder;

const std::wstring probe = BuildPath(LOADER_PROBE_EXE);
const std::wstring library = BuildPath(ZEF_DLL);

std::vector<std::wstring> Expected(std::initializer_list<std::wstring> lines) { return lines; }

// Runs a copy of the probe in the folder, with or without the framework library beside it.
ChildProcess::Result RunProbe(ScratchFolder& folder, bool withLibrary, const wchar_t* mode) {
  std::wstring copy = folder.Copy(probe);
  if (withLibrary) folder.Copy(library);
  return ChildProcess::Run(copy, mode);
}

TEST(LoaderFallback, LoadsTheLibraryBesideTheProgramAndUndoesItAtExit) {
  ScratchFolder folder;
  ChildProcess::Result result = RunProbe(folder, true, L"load");
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(result.lines, Expected({L"path " + folder.Path() + L"\\Zef.dll", L"registry found library loaded",
                                    L"classid 1 same yes", L"exit library freed ole uninitialised"}));
}

TEST(LoaderFallback, AMissingLibraryEndsTheProcessAfterOneMessageBox) {
  ScratchFolder folder;
  ChildProcess::Result result = RunProbe(folder, false, L"load");
  EXPECT_EQ(result.exitCode, 0xFFFFFFFFu);
  ASSERT_GE(result.lines.size(), 2u);
  EXPECT_EQ(result.lines[1], L"messagebox Kymo load failed|Kymo failed to load " + folder.Path() + L"\\Zef.dll");
  // The probe prints its registry line after GetGuidIdMap returns, so its absence shows that the
  // process ended inside that call.
  for (size_t i = 2; i < result.lines.size(); ++i) EXPECT_EQ(result.lines[i].find(L"registry"), std::wstring::npos);
}

TEST(LoaderFallback, OleAlreadyInitialisedFailsWithCode1AndLeavesTheCountBalanced) {
  ScratchFolder folder;
  ChildProcess::Result result = RunProbe(folder, true, L"initialised");
  EXPECT_EQ(result.exitCode, 0u);
  // An attempt that left OLE initialised would turn "balanced yes" into "no" after the probe's
  // single OleUninitialize.
  EXPECT_EQ(result.lines, Expected({L"attempt 1 failed 0x00000001", L"attempt 2 failed 0x00000001",
                                    L"balanced yes library absent"}));
}

}  // namespace
