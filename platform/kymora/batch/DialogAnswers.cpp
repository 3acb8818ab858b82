#include "platform/kymora/batch/DialogAnswers.h"

#include <dlgs.h>

namespace Kymora {
namespace {

thread_local DialogAnswers* answersOfThread = nullptr;

// The window procedure a dialog had before the answers' own, kept on the dialog.
constexpr wchar_t kOwnProcedureProperty[] = L"Kymora.DialogAnswers.Procedure";

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// What a dialog's children show: a message box holds only buttons and static texts (and its
// icon, a static without text).
struct Contents {
  bool onlyButtonsAndTexts = true;
  std::wstring texts;
};

Contents ContentsOf(HWND dialog) {
  Contents contents;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring kind = ClassOf(child);
    if (_wcsicmp(kind.c_str(), L"Static") == 0) {
      const std::wstring text = TextOf(child);
      if (!text.empty()) contents.texts += (contents.texts.empty() ? L"" : L" ") + text;
    } else if (_wcsicmp(kind.c_str(), L"Button") != 0) {
      contents.onlyButtonsAndTexts = false;
    }
  }
  return contents;
}

// Shown with its dialog: the dialog itself is not shown yet when it is initialised.
bool IsShownButton(HWND window) {
  return window && (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) && _wcsicmp(ClassOf(window).c_str(), L"Button") == 0;
}

// The button that Enter presses: the dialog's default one when it is shown (a message box
// keeps every kind of button and hides those it does not use), else the shown default push
// button, else the first shown button; 0 when none.
int DefaultButton(HWND dialog) {
  const LRESULT named = ::SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(named) == DC_HASDEFID && IsShownButton(::GetDlgItem(dialog, LOWORD(named)))) return LOWORD(named);
  int first = 0;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!IsShownButton(child)) continue;
    const int id = ::GetDlgCtrlID(child);
    if ((::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return id;
    if (!first) first = id;
  }
  return first;
}

void Press(HWND dialog, int button) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
}

}  // namespace

DialogAnswers::DialogAnswers() {
  if (answersOfThread) return;
  hook_ = ::SetWindowsHookExW(WH_CBT, &Hook, nullptr, ::GetCurrentThreadId());
  if (hook_) answersOfThread = this;
}

DialogAnswers::~DialogAnswers() {
  if (!hook_) return;
  ::UnhookWindowsHookEx(hook_);
  answersOfThread = nullptr;
}

void DialogAnswers::ExpectSaveDialog(std::wstring title, std::wstring path) {
  saveTitle_ = std::move(title);
  savePath_ = std::move(path);
  saveAnswered_ = false;
}

void DialogAnswers::ExpectDialog(std::wstring title, std::vector<std::pair<int, std::wstring>> fields) {
  filledTitle_ = std::move(title);
  filledFields_ = std::move(fields);
  filledAnswered_ = false;
}

std::vector<AnsweredDialog> DialogAnswers::TakeAnswered() {
  std::vector<AnsweredDialog> answered;
  answered.swap(answered_);
  return answered;
}

// A dialog being made gets the answers' window procedure in front of its own.
LRESULT CALLBACK DialogAnswers::Hook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && answersOfThread) {
    const auto window = reinterpret_cast<HWND>(wParam);
    if (ClassOf(window) == L"#32770") {
      const LONG_PTR own = ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogProcedure));
      ::SetPropW(window, kOwnProcedureProperty, reinterpret_cast<HANDLE>(own));
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// The dialog's own procedure first; once it has handled WM_INITDIALOG the dialog is filled.
LRESULT CALLBACK DialogAnswers::DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto own = reinterpret_cast<WNDPROC>(::GetPropW(dialog, kOwnProcedureProperty));
  if (message == WM_NCDESTROY) ::RemovePropW(dialog, kOwnProcedureProperty);
  const LRESULT result = own ? ::CallWindowProcW(own, dialog, message, wParam, lParam)
                             : ::DefDlgProcW(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG && answersOfThread) answersOfThread->Answer(dialog);
  return result;
}

// The answers are posted: the dialog's own modal loop takes them once it runs. A dialog's
// child dialogs (a file dialog's pane) are left to their parent's answer.
void DialogAnswers::Answer(HWND dialog) {
  if (::GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD) return;
  const std::wstring caption = TextOf(dialog);
  if (!saveTitle_.empty() && caption == saveTitle_) {
    // The file-name field: a plain edit, or the edit of a combo box in newer dialogs.
    HWND name = ::GetDlgItem(dialog, edt1);
    if (!name) name = ::GetDlgItem(dialog, cmb13);
    if (name) {
      ::SetWindowTextW(name, savePath_.c_str());
      Press(dialog, IDOK);
      saveTitle_.clear();
      saveAnswered_ = true;
      return;
    }
  }
  if (!filledTitle_.empty() && caption == filledTitle_) {
    for (const auto& [id, text] : filledFields_) ::SetDlgItemTextW(dialog, id, text.c_str());
    Press(dialog, IDOK);
    filledTitle_.clear();
    filledAnswered_ = true;
    return;
  }
  Contents contents = ContentsOf(dialog);
  const int button = DefaultButton(dialog);
  const bool messageBox = contents.onlyButtonsAndTexts && button;
  answered_.push_back({caption, std::move(contents.texts), messageBox});
  Press(dialog, messageBox ? button : IDCANCEL);
}

}  // namespace Kymora
