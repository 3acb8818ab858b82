/*
 * Builds a fresh popup from the stored items at every showing, asking the receivers first and
 * telling the chosen one afterwards. Both messages go straight to the item's own receiver, not
 * through a sender's list.
 */
#include "graph/GraphMenu.h"

#include "graph/GraphMessages.h"

namespace MGraph1 {

bool GraphMenu::Append(ULONG id, MessSys::MessageReceiver* receiver, const std::wstring& text, bool shown,
                       bool enabled, bool checked) {
  if (id != 0 && !receiver) return false;
  items_.push_back({id, receiver, {shown, enabled, checked}, text});
  return true;
}

bool GraphMenu::Show(HWND owner, int x, int y) {
  HMENU menu = ::CreatePopupMenu();
  for (size_t i = 0; i < items_.size(); ++i) {
    GraphMenuItem& item = items_[i];
    if (item.id == 0) {
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // The receiver writes into the stored item, so a state set here is still there at the next
    // showing.
    PreDisplayMenuMessage ask(item.id, &item.state);
    item.receiver->Receive(&ask);
    if (!item.state.shown) continue;
    const UINT flags = MF_STRING | (item.state.checked ? MF_CHECKED : 0) | (item.state.enabled ? 0 : MF_GRAYED);
    ::AppendMenuW(menu, flags, kFirstCommand + i, item.text.c_str());
  }
  const int chosen = static_cast<int>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, owner, nullptr));
  ::DestroyMenu(menu);
  if (chosen <= 0) return false;
  // A returned 102 is position 2. Commands start above 0 because TrackPopupMenu returns 0 when
  // nothing was chosen.
  const size_t position = static_cast<size_t>(chosen) - kFirstCommand;
  if (position >= items_.size() || !items_[position].receiver) return false;
  OnMenuItemMessage told(items_[position].id);
  items_[position].receiver->Receive(&told);
  return true;
}

}  // namespace MGraph1
