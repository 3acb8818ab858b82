#include "platform/owl/Edit.h"

namespace OWL {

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

bool TEdit::IsValid(bool) { return true; }

bool TEdit::CanClose() { return IsValid(true) && TStatic::CanClose(); }

void TEdit::GetSelection(int& start, int& end) const {
  DWORD first = 0, last = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
  start = static_cast<int>(first);
  end = static_cast<int>(last);
}

}  // namespace OWL
