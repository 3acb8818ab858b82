#pragma once
// The host program's menu bar over the framework's command bindings. Each bound class that
// gave a root path ("Pressure^EXTENSION|") gets a popup titled with the path's first level
// ("Pressure"); the class's entries go under it by their paths (levels joined by "|", the
// first the root's name, the last the item's text; "-" a separator). A popup asks
// every item's state through the host's command routing when it opens (enabled, check mark,
// text), and a chosen item runs its command the same way.
#include <windows.h>

#include <string>
#include <vector>

namespace ZefStandIn {

class Framework;
class CommandBindingService;

class HostMenuBar {
 public:
  explicit HostMenuBar(Framework& framework);
  ~HostMenuBar();
  HostMenuBar(const HostMenuBar&) = delete;
  HostMenuBar& operator=(const HostMenuBar&) = delete;

  // Builds the menu from the bindings as they are now and puts it on the window (which then
  // hands this its WM_INITMENUPOPUP and WM_COMMAND).
  void Attach(HWND window);
  // The menu bar's handling of a window message; true when it took it.
  static bool Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HMENU Menu() const { return menu_; }
  // The id classes (high words) of the bindings that gave a root path, in menu order: the
  // host places a module's commands that its menu builder leaves out under these.
  const std::vector<ULONG>& MenuClasses() const { return menuClasses_; }
  // The command of a menu item (0: none), and the item of a command (0: none).
  ULONG CommandOf(UINT item) const;
  UINT ItemOf(ULONG command) const;
  // Asks the state of every command item of a popup and shows it.
  void UpdatePopup(HMENU popup);
  // Runs the command of a menu item; S_FALSE when the item has none.
  HRESULT Choose(UINT item);

 private:
  CommandBindingService* Service() const;
  HMENU PopupFor(HMENU parent, const std::wstring& title);

  Framework& framework_;
  HMENU menu_ = nullptr;
  std::vector<ULONG> commands_;  // by item id - kFirstItem
  std::vector<ULONG> menuClasses_;
};

}  // namespace ZefStandIn
