/*
 * Keeps the clipboard open for the lifetime of an object and copies Unicode text in and out. If
 * opening failed, open_ stays false and the operations here report failure or return nothing.
 */
#include "platform/owl/Clipboard.h"

#include <cstring>

namespace OWL {

TClipboard::TClipboard(HWND owner) : open_(::OpenClipboard(owner) != FALSE) {}

TClipboard::~TClipboard() { CloseClipboard(); }

void TClipboard::CloseClipboard() {
  if (open_) ::CloseClipboard();
  // Keeps the destructor from closing a second time after an explicit call.
  open_ = false;
}

HANDLE TClipboard::SetClipboardData(UINT format, HANDLE data) const {
  return open_ ? ::SetClipboardData(format, data) : nullptr;
}

bool TClipboard::PutTextOnClipboard(const std::wstring& text) const {
  if (!open_) return false;
  // The terminator is stored too: "ab" takes 3 * 2 = 6 bytes.
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return false;
  if (void* memory = ::GlobalLock(block)) {
    std::memcpy(memory, text.c_str(), bytes);
    ::GlobalUnlock(block);
    // Once this succeeds the system owns the block, so only the failure paths reach GlobalFree.
    if (EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block)) return true;
  }
  ::GlobalFree(block);
  return false;
}

std::wstring TClipboard::GetText() const {
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  if (!block) return std::wstring();
  std::wstring text;
  if (const auto* memory = static_cast<const wchar_t*>(::GlobalLock(block))) {
    // The block may be larger than its text; the text ends at its terminator.
    size_t capacity = ::GlobalSize(block) / sizeof(wchar_t);
    text.assign(memory, wcsnlen(memory, capacity));
    ::GlobalUnlock(block);
  }
  return text;
}

}  // namespace OWL
