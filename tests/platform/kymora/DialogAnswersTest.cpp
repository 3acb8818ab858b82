// The batch's answers to dialogs on its thread, with real message boxes and the system's save
// dialog on the display: each message box ends with its default button and its text is kept,
// the expected save dialog is answered with the path, and nothing waits for a user.
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>

#include <string>

#include "platform/kymora/batch/DialogAnswers.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(DialogAnswers, MessageBoxesEndWithTheirDefaultButtonAndTheirTextsAreKept) {
  const struct {
    const char* name;
    UINT flags;
    int answer;
  } cases[] = {
      {"OK", MB_OK | MB_ICONERROR, IDOK},
      {"OK and Cancel", MB_OKCANCEL, IDOK},
      {"Yes and No, No the default", MB_YESNO | MB_DEFBUTTON2, IDNO},
      {"Retry and Cancel", MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDRETRY},
  };
  TestSupport::AllowDialogs dialogs;
  Kymora::DialogAnswers answers;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(::MessageBoxW(nullptr, L"Unable to copy to the clipboard", L"Vasora", c.flags), c.answer);
    std::vector<Kymora::AnsweredDialog> answered = answers.TakeAnswered();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_TRUE(answered[0].messageBox);
    EXPECT_EQ(answered[0].caption, L"Vasora");
    EXPECT_EQ(answered[0].text, L"Unable to copy to the clipboard");
  }
}

TEST(DialogAnswers, TheExpectedSaveDialogGetsThePathAndSaves) {
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"vasora-dialog-answer.csv";
  TestSupport::AllowDialogs dialogs;
  Kymora::DialogAnswers answers;
  answers.ExpectSaveDialog(L"Export Vasora Table View Data", path);
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.lpstrFilter = L"Text (*.txt)\0*.txt\0CSV (*.csv)\0*.csv\0";
  request.lpstrFile = file;
  request.nMaxFile = MAX_PATH;
  request.lpstrTitle = L"Export Vasora Table View Data";
  request.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  request.lpstrDefExt = L"txt";
  ASSERT_TRUE(::GetSaveFileNameW(&request)) << std::hex << ::CommDlgExtendedError();
  EXPECT_TRUE(answers.SaveDialogCame());
  EXPECT_EQ(std::wstring(file), path);
  EXPECT_TRUE(answers.TakeAnswered().empty());
  // Another dialog, not expected, is cancelled and kept.
  file[0] = L'\0';
  EXPECT_FALSE(::GetSaveFileNameW(&request));
  std::vector<Kymora::AnsweredDialog> answered = answers.TakeAnswered();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_FALSE(answered[0].messageBox);
  EXPECT_EQ(answered[0].caption, L"Export Vasora Table View Data");
}

}  // namespace
