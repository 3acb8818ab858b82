#include "platform/owl/Edit.h"

#include <algorithm>
#include <string>

namespace OWL {
namespace {

// Set while an edit reports its invalid text and takes the focus back: the focus moves of
// the report (to the message box, back to the edit) start no report of their own, so two
// invalid edits never hand the focus back and forth.
bool reportingInvalidText = false;

}  // namespace

TEdit::TEdit(TWindow* parent, int id, const wchar_t* text, int x, int y, int width, int height, UINT textLimit,
             bool multiline, TModule* module)
    : TStatic(parent, id, text, x, y, width, height, textLimit, module) {
  Attr.Style = (Attr.Style & ~SS_LEFT) | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
  if (multiline) Attr.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
}

void TEdit::SetupWindow() {
  TStatic::SetupWindow();
  if (GetTextLimit() > 0) LimitText(GetTextLimit() - 1);
}

DEFINE_RESPONSE_TABLE1(TEdit, TStatic)
  EV_WM_CHAR,
  EV_WM_KILLFOCUS,
  EV_MESSAGE(WM_CHILDINVALID, EvChildInvalid),
END_RESPONSE_TABLE;

TEdit::~TEdit() { delete validator_; }

void TEdit::SetValidator(TValidator* validator) {
  if (validator == validator_) return;
  delete validator_;
  validator_ = validator;
}

bool TEdit::IsValid(bool reportError) {
  if (!validator_) return true;
  std::wstring text = GetWindowText();
  return reportError ? validator_->Valid(text.c_str(), this) : validator_->IsValid(text.c_str());
}

void TEdit::EvChar(UINT key, UINT repeatCount, UINT flags) {
  if (validator_ && key >= L' ') {
    // The text as it would be with the character in place of the selection.
    std::wstring text = GetWindowText();
    int start = 0, end = 0;
    GetSelection(start, end);
    start = std::min<int>(start, static_cast<int>(text.size()));
    end = std::clamp<int>(end, start, static_cast<int>(text.size()));
    text.replace(start, end - start, 1, static_cast<wchar_t>(key));
    if (!validator_->IsValidInput(text.data(), false)) {
      ::MessageBeep(0);
      return;
    }
  }
  TStatic::EvChar(key, repeatCount, flags);
}

void TEdit::EvKillFocus(HWND getsFocus) {
  TStatic::EvKillFocus(getsFocus);
  if (!validator_ || reportingInvalidText || !getsFocus || ::GetDlgCtrlID(getsFocus) == IDCANCEL ||
      ::GetAncestor(getsFocus, GA_ROOT) != ::GetAncestor(GetHandle(), GA_ROOT) || IsValid(false))
    return;
  // Reported once the focus has moved, from the message loop.
  PostMessage(WM_CHILDINVALID, reinterpret_cast<WPARAM>(GetHandle()));
}

LRESULT TEdit::EvChildInvalid(WPARAM, LPARAM) {
  const bool wasReporting = reportingInvalidText;
  reportingInvalidText = true;
  if (validator_) validator_->Error(this);
  SetFocus();
  reportingInvalidText = wasReporting;
  return 0;
}

bool TEdit::CanClose() { return IsValid(true) && TStatic::CanClose(); }

void TEdit::GetSelection(int& start, int& end) const {
  DWORD first = 0, last = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
  start = static_cast<int>(first);
  end = static_cast<int>(last);
}

}  // namespace OWL
