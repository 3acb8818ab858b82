#pragma once
// The context menu of a graph window: items bound to message receivers, asked before the menu
// shows and told when they are chosen.
#include <windows.h>

#include <string>
#include <vector>

#include "graph/MessageSystem.h"

namespace MGraph1 {

// What a receiver may change in its answer to PreDisplayMenuMessage.
struct MenuItemState {
  bool shown = true;
  bool enabled = true;
  bool checked = false;
};

struct GraphMenuItem {
  ULONG id = 0;  // 0: a separator
  MessSys::MessageReceiver* receiver = nullptr;
  MenuItemState state;
  std::wstring text;
};

class GraphMenu {
 public:
  // Command ids of the popup: the item's position plus this.
  static constexpr UINT kFirstCommand = 100;

  virtual ~GraphMenu() = default;

  // An item (id 0: a separator; otherwise the receiver is required). False for an item with
  // an id and no receiver.
  bool Append(ULONG id, MessSys::MessageReceiver* receiver, const std::wstring& text, bool shown = true,
              bool enabled = true, bool checked = false);
  // Shows the menu at the screen point for the owner; true when an item was chosen (its
  // receiver got OnMenuItemMessage).
  bool Show(HWND owner, int x, int y);
  const std::vector<GraphMenuItem>& Items() const { return items_; }

 private:
  std::vector<GraphMenuItem> items_;
};

}  // namespace MGraph1
