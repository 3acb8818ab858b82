// The batch's answers to dialogs on its thread, with real message boxes and the system's save
// dialog on the display: each message box ends with its default button and its text is kept,
// the expected save dialog is answered with the path, and nothing waits for a user.
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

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

// A dialog of the program's own, made from a template in memory: a static text, an edit that
// the dialog's procedure fills as it starts, OK and Cancel.
constexpr int kFieldId = 100;
constexpr wchar_t kOwnDialogTitle[] = L"Column Format";

class OwnDialogTemplate {
 public:
  OwnDialogTemplate() {
    Add(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 4, 0, 0, 160, 80);
    words_.insert(words_.end(), {0, 0});  // no menu, the dialog class
    Text(kOwnDialogTitle);
    Item(SS_LEFT | WS_VISIBLE, 10, 10, 140, 10, -1, 0x0082, L"Figures:");
    Item(ES_LEFT | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 10, 24, 140, 12, kFieldId, 0x0081, L"");
    Item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 30, 56, 50, 14, IDOK, 0x0080, L"OK");
    Item(BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 90, 56, 50, 14, IDCANCEL, 0x0080, L"Cancel");
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Add(DWORD style, DWORD extended, WORD items, short x, short y, short cx, short cy) {
    words_.insert(words_.end(), {LOWORD(style), HIWORD(style), LOWORD(extended), HIWORD(extended), items,
                                 static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx),
                                 static_cast<WORD>(cy)});
  }
  void Text(const wchar_t* text) {
    for (; *text; ++text) words_.push_back(static_cast<WORD>(*text));
    words_.push_back(0);
  }
  // A control of a predefined class (0x0080 button, 0x0081 edit, 0x0082 static).
  void Item(DWORD style, short x, short y, short cx, short cy, int id, WORD kind, const wchar_t* text) {
    if (words_.size() % 2) words_.push_back(0);  // each item on a DWORD boundary
    style |= WS_CHILD;
    words_.insert(words_.end(), {LOWORD(style), HIWORD(style), 0, 0, static_cast<WORD>(x), static_cast<WORD>(y),
                                 static_cast<WORD>(cx), static_cast<WORD>(cy), static_cast<WORD>(id), 0xFFFF, kind});
    Text(text);
    words_.push_back(0);  // no creation data
  }
  std::vector<WORD> words_;
};

// The field's text as the dialog closes, and the button that closed it.
struct OwnDialogEnd {
  INT_PTR button = 0;
  std::wstring field;
};

INT_PTR CALLBACK OwnDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* end = reinterpret_cast<OwnDialogEnd*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ::SetDlgItemTextW(dialog, kFieldId, L"2");
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      wchar_t text[32] = {};
      ::GetDlgItemTextW(dialog, kFieldId, text, 32);
      end->field = text;
      ::EndDialog(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

TEST(DialogAnswers, TheProgramsOwnDialogsAreAnsweredAfterTheyStartUnicodeOrNot) {
  const OwnDialogTemplate dialogTemplate;
  const struct {
    const char* name;
    bool unicode;
    bool expected;
    INT_PTR button;
    const wchar_t* field;
  } cases[] = {
      // The expected dialog's field holds the caller's text over the dialog's own.
      {"expected, Unicode", true, true, IDOK, L"3"},
      {"expected, ANSI", false, true, IDOK, L"3"},
      {"not expected, Unicode", true, false, IDCANCEL, L"2"},
      {"not expected, ANSI", false, false, IDCANCEL, L"2"},
  };
  TestSupport::AllowDialogs dialogs;
  Kymora::DialogAnswers answers;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.expected) answers.ExpectDialog(kOwnDialogTitle, {{kFieldId, L"3"}});
    OwnDialogEnd end;
    end.button = c.unicode ? ::DialogBoxIndirectParamW(nullptr, dialogTemplate.Get(), nullptr, &OwnDialogProcedure,
                                                       reinterpret_cast<LPARAM>(&end))
                           : ::DialogBoxIndirectParamA(nullptr, dialogTemplate.Get(), nullptr, &OwnDialogProcedure,
                                                       reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end.button, c.button);
    EXPECT_EQ(end.field, c.field);
    std::vector<Kymora::AnsweredDialog> answered = answers.TakeAnswered();
    if (c.expected) {
      EXPECT_TRUE(answers.DialogCame());
      EXPECT_TRUE(answered.empty());
    } else {
      ASSERT_EQ(answered.size(), 1u);
      EXPECT_FALSE(answered[0].messageBox);
      EXPECT_EQ(answered[0].caption, kOwnDialogTitle);
      EXPECT_EQ(answered[0].text, L"Figures:");
    }
  }
}

}  // namespace
