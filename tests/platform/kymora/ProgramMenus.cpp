/*
 * Drives a window's menus with Win32 messages and reads windows and the clipboard back as strings.
 * Choose ties the menu half together: ItemWithText looks up a command ID, the popups are
 * announced, then the command goes out. Messages are sent, not posted, so their handlers have run
 * when a call returns. No state is kept between calls.
 */
#include "tests/platform/kymora/ProgramMenus.h"

#include <algorithm>

namespace ProgramMenus {

namespace {
constexpr UINT kTextCapacity = 256;
}

std::wstring MenuText(HMENU menu, UINT position) {
  // Zero-filled, so a failed call yields an empty string; text past 255 characters is cut.
  wchar_t text[kTextCapacity] = {};
  ::GetMenuStringW(menu, position, text, kTextCapacity, MF_BYPOSITION);
  return text;
}

// Depth first, the first match wins. The text must match exactly, "&" included, and a popup's own
// title is not compared.
UINT ItemWithText(HMENU menu, const std::wstring& text) {
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      if (UINT found = ItemWithText(sub, text)) return found;
    } else if (MenuText(menu, static_cast<UINT>(i)) == text) {
      return ::GetMenuItemID(menu, i);
    }
  }
  return 0;
}

HMENU PopupTitled(HMENU bar, const std::wstring& title) {
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i)
    if (MenuText(bar, static_cast<UINT>(i)) == title) return ::GetSubMenu(bar, i);
  return nullptr;
}

namespace {
// Opens the popups of a menu and, as the user reaches them, the popups within them.
void OpenPopupsOf(HWND window, HMENU menu) {
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
    if (HMENU popup = ::GetSubMenu(menu, i)) {
      ::SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), i);
      // Recursing after the message also reaches popups that its handler has just added.
      OpenPopupsOf(window, popup);
    }
}
}  // namespace

void OpenEveryPopup(HWND window) { OpenPopupsOf(window, ::GetMenu(window)); }

bool Choose(HWND window, const std::wstring& text) {
  UINT item = ItemWithText(::GetMenu(window), text);
  if (item == 0) return false;
  OpenEveryPopup(window);
  ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(item, 0), 0);
  return true;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[kTextCapacity] = {};
  ::GetClassNameW(window, name, kTextCapacity);
  return name;
}

std::wstring TextOf(HWND window) {
  // One extra place for the terminator: "Page 1 of 1" needs 12, and the resize trims back to the
  // 11 copied.
  std::wstring text(static_cast<size_t>(std::max(0, ::GetWindowTextLengthW(window))) + 1, L'\0');
  text.resize(static_cast<size_t>(std::max(0, ::GetWindowTextW(window, text.data(), static_cast<int>(text.size())))));
  return text;
}

std::vector<HWND> DescendantsOfClass(HWND window, const std::wstring& className) {
  struct Search {
    std::wstring className;
    std::vector<HWND> found;
  } search{className, {}};
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (ClassOf(child) == s.className) s.found.push_back(child);
        // TRUE keeps the enumeration going past a match.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring ClipboardText() {
  std::wstring text;
  if (::OpenClipboard(nullptr)) {
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
      // Copied while locked; the clipboard still owns the handle, so it is not freed.
      if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) text = chars;
      ::GlobalUnlock(data);
    }
    ::CloseClipboard();
  }
  return text;
}

}  // namespace ProgramMenus
