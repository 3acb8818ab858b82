#pragma once
// Menus: an owning wrapper of a menu handle, and popup menus, made empty or as a copy of an
// existing menu's items. Showing a popup runs the system's modal menu loop; that one call
// goes through a function that tests can replace (they choose an entry, or none, without a
// real menu on screen).
#include <windows.h>

#include <string>

namespace OWL {

class TMenu {
 public:
  TMenu(HMENU handle, bool owned) : handle_(handle), owned_(owned) {}
  TMenu(const TMenu&) = delete;
  TMenu& operator=(const TMenu&) = delete;
  virtual ~TMenu();

  HMENU GetHandle() const { return handle_; }
  operator HMENU() const { return handle_; }
  int GetMenuItemCount() const { return ::GetMenuItemCount(handle_); }
  // The text of an item by position (at most maxChars characters); empty when none.
  std::wstring GetMenuString(UINT position, int maxChars = 512) const;
  bool AppendMenu(UINT flags, UINT_PTR id, const wchar_t* text) {
    return ::AppendMenuW(handle_, flags, id, text) != FALSE;
  }

 protected:
  HMENU handle_;
  bool owned_;
};

class TPopupMenu : public TMenu {
 public:
  TPopupMenu();
  // A popup with copies of the items of menu (submenus copied too).
  explicit TPopupMenu(HMENU menu);

  // Shows the popup; the system's answer (the command with TPM_RETURNCMD, else whether it
  // was shown).
  BOOL TrackPopupMenu(UINT flags, int x, int y, HWND owner, const TPMPARAMS* exclusion = nullptr) const;
};

using TTrackPopupMenuFunction = BOOL (*)(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// Replaces the call that shows popup menus (null: TrackPopupMenuEx); returns the one before.
TTrackPopupMenuFunction SetTrackPopupMenuFunction(TTrackPopupMenuFunction function);

}  // namespace OWL
