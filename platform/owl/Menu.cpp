/*
 * Wraps menu handles and builds popups, either empty or filled by a recursive copy of another
 * menu. A popup owns the handle it creates and destroys it with itself, and a copy shares no
 * submenu with its source. Showing one goes through the trackPopupMenu pointer when that is set,
 * else straight to the system.
 */
#include "platform/owl/Menu.h"

#include <vector>

namespace OWL {
namespace {

TTrackPopupMenuFunction trackPopupMenu = nullptr;

void CopyItems(HMENU from, HMENU to) {
  const int count = ::GetMenuItemCount(from);
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    item.dwTypeData = text;
    item.cch = 511;
    if (!::GetMenuItemInfoW(from, i, TRUE, &item)) continue;
    if (item.hSubMenu) {
      HMENU copy = ::CreatePopupMenu();
      // A submenu is copied into a menu of its own because DestroyMenu also destroys submenus: a
      // shared handle would go with whichever menu was destroyed first.
      CopyItems(item.hSubMenu, copy);
      item.hSubMenu = copy;
    }
    item.dwTypeData = text;
    ::InsertMenuItemW(to, i, TRUE, &item);
  }
}

}  // namespace

TMenu::~TMenu() {
  if (owned_ && handle_) ::DestroyMenu(handle_);
}

std::wstring TMenu::GetMenuString(UINT position, int maxChars) const {
  std::vector<wchar_t> buffer(maxChars + 1, L'\0');
  int length = ::GetMenuStringW(handle_, position, buffer.data(), maxChars, MF_BYPOSITION);
  return std::wstring(buffer.data(), length > 0 ? length : 0);
}

TPopupMenu::TPopupMenu() : TMenu(::CreatePopupMenu(), true) {}

TPopupMenu::TPopupMenu(HMENU menu) : TMenu(::CreatePopupMenu(), true) {
  if (menu) CopyItems(menu, handle_);
}

BOOL TPopupMenu::TrackPopupMenu(UINT flags, int x, int y, HWND owner, const TPMPARAMS* exclusion) const {
  if (trackPopupMenu) return trackPopupMenu(handle_, flags, x, y, owner, exclusion);
  return ::TrackPopupMenuEx(handle_, flags, x, y, owner, const_cast<TPMPARAMS*>(exclusion));
}

TTrackPopupMenuFunction SetTrackPopupMenuFunction(TTrackPopupMenuFunction function) {
  TTrackPopupMenuFunction previous = trackPopupMenu;
  trackPopupMenu = function;
  return previous;
}

}  // namespace OWL
