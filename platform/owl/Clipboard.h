#pragma once
// The clipboard, open for a window while the object lives.
#include <windows.h>

#include <string>

namespace OWL {

class TClipboard {
 public:
  // Tries to open the clipboard for the window; IsOpen tells whether it could (another
  // program may hold it).
  explicit TClipboard(HWND owner);
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;
  ~TClipboard();  // closes it

  bool IsOpen() const { return open_; }
  explicit operator bool() const { return open_; }
  void CloseClipboard();

  bool EmptyClipboard() const { return open_ && ::EmptyClipboard(); }
  // Hands the data to the clipboard, which owns it from then on (null on failure).
  HANDLE SetClipboardData(UINT format, HANDLE data) const;
  HANDLE GetClipboardData(UINT format) const { return open_ ? ::GetClipboardData(format) : nullptr; }
  static bool IsClipboardFormatAvailable(UINT format) { return ::IsClipboardFormatAvailable(format) != FALSE; }

  // Unicode text (CF_UNICODETEXT): PutTextOnClipboard replaces the clipboard's contents with it.
  bool PutTextOnClipboard(const std::wstring& text) const;
  std::wstring GetText() const;  // empty when there is none

 private:
  bool open_;
};

}  // namespace OWL
