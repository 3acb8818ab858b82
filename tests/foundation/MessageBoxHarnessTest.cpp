// The test harness fails a test for a message box it did not expect, and each test starts
// with no boxes recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/hostbinding/ChildProcess.h"

namespace {

bool HasLine(const std::vector<std::wstring>& lines, const std::wstring& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
}

TEST(MessageBoxHarness, AnUnexpectedBoxFailsTheTestThatRaisedItOnly) {
  const ChildProcess::Result result = ChildProcess::Run(ChildProcess::BuildPath(MESSAGE_BOX_PROBE_EXE), L"");
  for (const std::wstring& line : result.lines) std::printf("  %ls\n", line.c_str());
  EXPECT_NE(result.exitCode, 0u);
  EXPECT_TRUE(HasLine(result.lines, L"unexpected message box \"Probe: surprise\""));
  EXPECT_TRUE(HasLine(result.lines, L"[  FAILED  ] Probe.RaisesABoxItDoesNotTake"));
  EXPECT_TRUE(HasLine(result.lines, L"[       OK ] Probe.StartsWithNoBoxes"));
  EXPECT_TRUE(HasLine(result.lines, L"[       OK ] Probe.TakesTheBoxItRaises"));
  EXPECT_TRUE(HasLine(result.lines, L"1 FAILED TEST"));
}

}  // namespace
