// main() of every test program: captures the module's message boxes, dismisses stray modal
// dialogs (a dialog waiting for a click would hang the run until its timeout), and fails
// the program when a test left a stray dialog unexplained.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {
namespace {

std::vector<MessageBoxRecord> capturedBoxes;
std::vector<std::wstring> strayDialogs;
int dialogsAllowed = 0;
HHOOK dialogHook = nullptr;

int CaptureMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
  capturedBoxes.push_back({owner, text ? text : L"", caption ? caption : L"", flags});
  UINT buttons = flags & MB_TYPEMASK;
  if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) return IDYES;
  return IDOK;
}

std::wstring WindowText(HWND window) {
  wchar_t buffer[1024] = {};
  GetWindowTextW(window, buffer, 1024);
  return buffer;
}

BOOL CALLBACK AppendStaticText(HWND child, LPARAM target) {
  wchar_t className[64] = {};
  GetClassNameW(child, className, 64);
  if (lstrcmpiW(className, L"Static") == 0) {
    std::wstring text = WindowText(child);
    if (!text.empty()) *reinterpret_cast<std::wstring*>(target) += L" " + text;
  }
  return TRUE;
}

// Every dialog gets WM_INITDIALOG, whether or not it ever becomes active (with several Wine
// processes starting at once, a new dialog may never be activated), so stray dialogs are
// dismissed right after it, before they are shown.
LRESULT CALLBACK DismissStrayDialogs(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_INITDIALOG && dialogsAllowed == 0) {
    HWND window = message->hwnd;
    std::wstring description = WindowText(window) + L":";
    EnumChildWindows(window, AppendStaticText, reinterpret_cast<LPARAM>(&description));
    strayDialogs.push_back(description);
    fwprintf(stderr, L"stray dialog dismissed: %ls\n", description.c_str());
    EndDialog(window, IDCANCEL);
  }
  return CallNextHookEx(dialogHook, code, wParam, lParam);
}

// Fails the program when a test ends with stray dialogs it did not take.
class StrayDialogCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (strayDialogs.empty()) return;
    fprintf(stderr, "FAILED: %s.%s left %u stray dialog(s)\n", test.test_suite_name(), test.name(),
            static_cast<unsigned>(strayDialogs.size()));
    strayDialogs.clear();
    failed = true;
  }
  bool failed = false;
};

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(size > 0 ? size : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], size, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
}

// Each test starts with no recorded message boxes, and fails when it ends with boxes it did
// not take: a box nobody expected. (gtest reports the end of a test to the listeners appended
// last first, while the test's result is still open, so the failure is the test's own.)
class MessageBoxCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { capturedBoxes.clear(); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const MessageBoxRecord& box : TakeMessageBoxes())
      ADD_FAILURE() << "unexpected message box \"" << Utf8(box.caption) << ": " << Utf8(box.text) << "\"";
  }
};

}  // namespace

std::vector<MessageBoxRecord> TakeMessageBoxes() {
  std::vector<MessageBoxRecord> taken;
  taken.swap(capturedBoxes);
  return taken;
}

std::vector<std::wstring> TakeStrayDialogs() {
  std::vector<std::wstring> taken;
  taken.swap(strayDialogs);
  return taken;
}

AllowDialogs::AllowDialogs() { ++dialogsAllowed; }
AllowDialogs::~AllowDialogs() { --dialogsAllowed; }

}  // namespace TestSupport

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  MVN::SetMessageBoxHandler(TestSupport::CaptureMessageBox);
  TestSupport::dialogHook =
      SetWindowsHookExW(WH_CALLWNDPROCRET, TestSupport::DismissStrayDialogs, nullptr, GetCurrentThreadId());
  auto* check = new TestSupport::StrayDialogCheck;
  ::testing::UnitTest::GetInstance()->listeners().Append(check);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestSupport::MessageBoxCheck);
  int result = RUN_ALL_TESTS();
  if (check->failed && result == 0) result = 1;
  if (TestSupport::dialogHook) UnhookWindowsHookEx(TestSupport::dialogHook);
  return result;
}
