/*
 * Creates the grid's cell editors as child windows of the pane and moves values between a cell and
 * its control. A factory makes the window first and wraps it in an editor object; if the window
 * cannot be created it returns null. Transfer then works in both directions, kIntoEditor filling
 * the control and other directions reading it back into the value.
 */
#include "controls/auxgrid/CellEditors.h"

#include <utility>

namespace AuxGrid {

namespace {

constexpr int kEditorId = 0x7001;

// The child is made without WS_VISIBLE and with a token size of 10 by 10, so it must be placed and
// shown before use. For a child window the menu argument carries the control id.
HWND CreateChild(HWND pane, const wchar_t* className, DWORD style) {
  return ::CreateWindowExW(0, className, L"", WS_CHILD | style, 0, 0, 10, 10, pane,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)),
                           reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(pane, GWLP_HINSTANCE)), nullptr);
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)), L'\0');
  // The count passed includes the terminating null, which lands on the string's own terminator.
  if (!text.empty()) ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1);
  return text;
}

// Free text editor; loading a value also selects all of it, so that typing replaces it.
class TextEditor : public GridItemControl {
 public:
  explicit TextEditor(HWND window) : window_(window) {}
  void Transfer(int direction, CellValue& value) override {
    if (direction == kIntoEditor) {
      ::SetWindowTextW(window_, value.Get().c_str());
      ::SendMessageW(window_, EM_SETSEL, 0, -1);
    } else {
      value.Set(WindowText(window_));
    }
  }
  HWND GetHandle() const override { return window_; }

 private:
  HWND window_;
};

class ListEditor : public GridItemControl {
 public:
  ListEditor(HWND window, const std::vector<std::wstring>& choices) : window_(window) {
    for (const std::wstring& choice : choices)
      ::SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.c_str()));
  }
  void Transfer(int direction, CellValue& value) override {
    if (direction == kIntoEditor) {
      const std::wstring text = value.Get();
      // Starting at -1 searches the whole list, and the match ignores case. No match gives CB_ERR,
      // which is -1, the very index that clears the selection below, so no separate branch is
      // needed.
      const LRESULT found = ::SendMessageW(window_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(text.c_str()));
      ::SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return;
    }
    const LRESULT selected = ::SendMessageW(window_, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return;
    // The length excludes the terminator, which CB_GETLBTEXT writes over the string's own.
    std::wstring text(static_cast<size_t>(::SendMessageW(window_, CB_GETLBTEXTLEN, selected, 0)), L'\0');
    ::SendMessageW(window_, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
    value.Set(text);
  }
  HWND GetHandle() const override { return window_; }
  bool IsComboBox() const override { return true; }

 private:
  HWND window_;
};

}  // namespace

std::unique_ptr<GridItemControl> TextEditorFactory::CreateEditor(HWND pane) {
  // ES_AUTOHSCROLL lets the text grow wider than the control.
  HWND window = CreateChild(pane, L"EDIT", ES_AUTOHSCROLL | WS_BORDER);
  if (!window) return nullptr;
  return std::make_unique<TextEditor>(window);
}

std::unique_ptr<GridItemControl> ListEditorFactory::CreateEditor(HWND pane) {
  // No typing is possible in this style, and without CBS_SORT the choices keep the order given.
  HWND window = CreateChild(pane, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL);
  if (!window) return nullptr;
  return std::make_unique<ListEditor>(window, choices_);
}

}  // namespace AuxGrid
