/*
 * Turns the list calls into CB_ messages; the entries and their data live in the system control.
 * The constructor only records the style and text limit, since the limit can be sent only once the
 * window exists.
 */
#include "platform/owl/ComboBox.h"

namespace OWL {

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int width, int height, DWORD style, UINT textLimit,
                     TModule* module)
    : TControl(parent, id, nullptr, x, y, width, height, module), textLimit_(textLimit) {
  Attr.Style |= WS_VSCROLL | style;
}

void TComboBox::SetupWindow() {
  TControl::SetupWindow();
  // The limit counts the terminator: 21 lets the user type 20 characters, and 0 leaves the
  // control's own limit.
  if (textLimit_ > 0) SendMessage(CB_LIMITTEXT, textLimit_ - 1);
}

// Index -1 appends; unlike CB_ADDSTRING, this message does not sort.
int TComboBox::InsertString(const wchar_t* text, int index) {
  return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), Text(text)));
}

std::wstring TComboBox::GetString(int index) const {
  LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (length == CB_ERR) return std::wstring();
  // The reported length leaves out the terminator that the control also writes: "abc" needs 4
  // elements, and the resize below trims them to 3.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  LRESULT copied = SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
  return text;
}

bool TComboBox::SetItemData(int index, LPARAM data) {
  return SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), data) != CB_ERR;
}

COMBOBOXINFO TComboBox::Parts() const {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!GetHandle() || !::GetComboBoxInfo(GetHandle(), &info)) info = COMBOBOXINFO{};
  // A drop-down list has no edit field; some systems answer the combo box itself for it.
  if (info.hwndItem == GetHandle()) info.hwndItem = nullptr;
  return info;
}

}  // namespace OWL
