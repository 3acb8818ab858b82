#include <gtest/gtest.h>

#include <algorithm>

#include "hostbinding/framework/ModuleGuids.h"
#include "tests/hostbinding/ChildProcess.h"

namespace {

std::wstring TextOf(const GUID& guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

// The index of the first line that begins with prefix, or -1.
int IndexOf(const std::vector<std::wstring>& lines, const std::wstring& prefix) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  return -1;
}

TEST(KymoraStartup, TheModulesStaticInitialisersReachTheRegistryDuringLoadAndAllShutsDownInOrder) {
  using ChildProcess::BuildPath;
  ChildProcess::Result result = ChildProcess::Run(BuildPath(KYMORA_EXE), L"--report \"" + BuildPath(VASORA_DLL) + L"\"");
  ASSERT_EQ(result.exitCode, 0u);
  const std::vector<std::wstring>& lines = result.lines;
  for (const std::wstring& line : lines) std::printf("  %ls\n", line.c_str());

  EXPECT_EQ(IndexOf(lines, L"host.register-framework 0x00000000"), 0);
  int load = IndexOf(lines, L"host.load Vasora.dll");
  int loaded = IndexOf(lines, L"host.loaded Vasora.dll");
  int table = IndexOf(lines, L"registry.classid " + TextOf(Vasora::GUID_VSTableViewEx) + L" ");
  int document = IndexOf(lines, L"registry.classid " + TextOf(Vasora::CVPDocGUID) + L" ");
  ASSERT_GE(load, 0);
  // Both GUIDs are registered while the library loads, each once, in construction order.
  EXPECT_LT(load, table);
  EXPECT_LT(table, document);
  EXPECT_LT(document, loaded);
  EXPECT_EQ(std::count_if(lines.begin(), lines.begin() + loaded,
                          [](const std::wstring& l) { return l.compare(0, 17, L"registry.classid ") == 0; }),
            2);
  EXPECT_NE(lines[table].substr(lines[table].rfind(L' ')), lines[document].substr(lines[document].rfind(L' ')));

  int entry = IndexOf(lines, L"host.entry 0x00000000");
  int released = IndexOf(lines, L"host.released");
  int unloaded = IndexOf(lines, L"host.unloaded Vasora.dll");
  int revoked = IndexOf(lines, L"host.revoked");
  EXPECT_LT(loaded, entry);
  EXPECT_LT(entry, released);
  EXPECT_LT(released, unloaded);
  EXPECT_LT(unloaded, revoked);
  EXPECT_EQ(revoked, static_cast<int>(lines.size()) - 1);

  // The entry point registers the formula functions, head of their list first.
  const wchar_t* functions[] = {L"VSAnalysisV", L"VSRegion", L"VSShowAverage", L"VSAverage", L"VSAlignV", L"VSComment"};
  int previous = loaded;
  for (const wchar_t* name : functions) {
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::wstring& l) {
      return l.compare(0, 19, L"framework.register ") == 0 && l.size() > 30 && l.substr(30) == name;
    });
    ASSERT_NE(at, lines.end()) << name;
    EXPECT_GT(at - lines.begin(), previous) << name;
    previous = static_cast<int>(at - lines.begin());
  }

  // The entry point (logged when it returns) hands the three message classes to the message
  // factory, head of their list first.
  int analyze = IndexOf(lines, L"messagefactory.register ");
  ASSERT_GT(analyze, loaded);
  ASSERT_LT(analyze + 2, entry);
  const wchar_t* order[] = {L"VS_Analyze", L"VS_ClearAnalysis", L"VS_TableView_CopyToTabulon"};
  for (int i = 0; i < 3; ++i) {
    const std::wstring& line = lines[analyze + i];
    EXPECT_EQ(line.substr(line.rfind(L' ') + 1), order[i]) << line;
  }
}

}  // namespace
