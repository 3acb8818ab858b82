/*
 * Turns the framework's command bindings into a window menu and carries a chosen item back to its
 * command. Attach rebuilds the menu, fills commands_, where an index plus kFirstItem is the item
 * id, and leaves a pointer to the bar on the window. Dispatch finds the bar through that pointer,
 * refreshes a popup as it opens and runs the chosen command. The window property is a plain
 * pointer, so the bar must live for as long as the window still sends messages here.
 */
#include "platform/zef/HostMenuBar.h"

#include "platform/zef/CommandServices.h"
#include "platform/zef/CommandState.h"
#include "platform/zef/Framework.h"

namespace ZefStandIn {

namespace {

// Menu item ids of the commands: kFirstItem + index.
constexpr UINT kFirstItem = 0x1000;
constexpr wchar_t kMenuBarProperty[] = L"KymoraMenuBar";
constexpr wchar_t kLevelSeparator = L'|';
constexpr wchar_t kRootMarker = L'^';
constexpr UINT kMenuTextCapacity = 256;

// Splits at each bar and drops one empty level at the end, so "Pressure|Show|" gives "Pressure"
// and "Show", and an empty path gives no levels. Empty levels in the middle are kept.
std::vector<std::wstring> Levels(const std::wstring& path) {
  std::vector<std::wstring> levels;
  std::wstring::size_type start = 0;
  while (start <= path.size()) {
    std::wstring::size_type end = path.find(kLevelSeparator, start);
    if (end == std::wstring::npos) end = path.size();
    levels.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (!levels.empty() && levels.back().empty()) levels.pop_back();
  return levels;
}

}  // namespace

HostMenuBar::HostMenuBar(Framework& framework) : framework_(framework) {}

HostMenuBar::~HostMenuBar() {
  // A window destroys the menu set on it when it is destroyed itself, so the handle may already be
  // dead here.
  if (menu_ && !::IsMenu(menu_)) menu_ = nullptr;
  if (menu_) ::DestroyMenu(menu_);
}

CommandBindingService* HostMenuBar::Service() const {
  return framework_.ServiceObject<CommandBindingService>(ZEF::kServiceCommandBinding);
}

// Reuses a popup of the same title under this parent, so that entries sharing a level land
// together. A plain item with that title has no submenu and is passed over.
HMENU HostMenuBar::PopupFor(HMENU parent, const std::wstring& title) {
  int count = ::GetMenuItemCount(parent);
  for (int i = 0; i < count; ++i) {
    wchar_t text[kMenuTextCapacity] = {};
    ::GetMenuStringW(parent, static_cast<UINT>(i), text, kMenuTextCapacity, MF_BYPOSITION);
    HMENU sub = ::GetSubMenu(parent, i);
    if (sub && title == text) return sub;
  }
  HMENU popup = ::CreatePopupMenu();
  ::AppendMenuW(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), title.c_str());
  return popup;
}

void HostMenuBar::Attach(HWND window) {
  if (menu_) ::DestroyMenu(menu_);
  menu_ = ::CreateMenu();
  // Item ids start again at kFirstItem with each build, so the old tables must go together with
  // the old menu.
  commands_.clear();
  menuClasses_.clear();
  if (CommandBindingService* service = Service()) {
    for (CommandBinding* binding : service->Bindings()) {
      // The class keeps the high word; the entry's number is or'ed into the low word to make the
      // command.
      ULONG classId = framework_.FrameworkId(binding->CommandClass(), 0) & 0xFFFF0000u;
      HMENU root = nullptr;
      std::wstring rootName;
      for (const HostCommand* command : binding->Entries()) {
        if (!command) continue;
        const HostCommand::Entry& entry = command->MenuEntry();
        std::wstring::size_type marker = entry.path.find(kRootMarker);
        // The root entry has to come before the class's other entries, because they are skipped
        // until root is set.
        if (entry.isCommand && entry.number == 0 && marker != std::wstring::npos) {
          rootName = entry.path.substr(0, marker);
          root = PopupFor(menu_, rootName);
          menuClasses_.push_back(classId);
          continue;
        }
        std::vector<std::wstring> levels = Levels(entry.path);
        // The items' paths begin with the root's name: the root popup is that level.
        std::size_t first = !levels.empty() && levels.front() == rootName ? 1 : 0;
        if (!root || levels.size() <= first) continue;
        HMENU parent = root;
        for (std::size_t i = first; i + 1 < levels.size(); ++i) parent = PopupFor(parent, levels[i]);
        if (levels.back() == L"-") {
          ::AppendMenuW(parent, MF_SEPARATOR, 0, nullptr);
        } else if (entry.isCommand) {
          // The id is taken before the command is appended: with two commands in the table, the
          // third gets 0x1002.
          UINT item = kFirstItem + static_cast<UINT>(commands_.size());
          commands_.push_back(classId | entry.number);
          ::AppendMenuW(parent, MF_STRING, item, levels.back().c_str());
        }
      }
    }
  }
  ::SetPropW(window, kMenuBarProperty, this);
  ::SetMenu(window, menu_);
}

bool HostMenuBar::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM) {
  auto* bar = static_cast<HostMenuBar*>(::GetPropW(window, kMenuBarProperty));
  if (!bar) return false;
  switch (message) {
    case WM_INITMENUPOPUP:
      bar->UpdatePopup(reinterpret_cast<HMENU>(wParam));
      return true;
    case WM_COMMAND:
      // A high word of 0 marks a menu choice. A command that ran and failed still counts as taken;
      // only S_FALSE leaves the message to the window.
      return HIWORD(wParam) == 0 && bar->Choose(LOWORD(wParam)) != S_FALSE;
    case WM_DESTROY:
      ::RemovePropW(window, kMenuBarProperty);
      return false;
    default:
      return false;
  }
}

ULONG HostMenuBar::CommandOf(UINT item) const {
  if (item < kFirstItem || item - kFirstItem >= commands_.size()) return 0;
  return commands_[item - kFirstItem];
}

UINT HostMenuBar::ItemOf(ULONG command) const {
  for (std::size_t i = 0; i < commands_.size(); ++i)
    if (commands_[i] == command) return kFirstItem + static_cast<UINT>(i);
  return 0;
}

void HostMenuBar::UpdatePopup(HMENU popup) {
  CommandBindingService* service = Service();
  if (!service) return;
  // Without a document the commands reach only their class, which cannot act on a
  // recording: an item shows enabled only when its class says so itself.
  const bool document = framework_.ActiveDocument() != nullptr;
  int count = ::GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    // Separators and submenus give ids outside the table, which CommandOf answers with 0.
    UINT item = ::GetMenuItemID(popup, i);
    ULONG command = CommandOf(item);
    if (!command) continue;
    CommandState* state = new CommandState;
    state->AddRef();
    service->QueryEnable(command, state);
    // The text first: ModifyMenu sets the item's state afresh.
    if (state->textSet) ::ModifyMenuW(popup, item, MF_BYCOMMAND | MF_STRING, item, state->text.c_str());
    const bool enabled = state->enabledSet ? state->enabled : document;
    ::EnableMenuItem(popup, item, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    ::CheckMenuItem(popup, item, MF_BYCOMMAND | (state->check == 1 ? MF_CHECKED : MF_UNCHECKED));
    state->Release();
  }
}

HRESULT HostMenuBar::Choose(UINT item) {
  ULONG command = CommandOf(item);
  CommandBindingService* service = Service();
  if (!command || !service) return S_FALSE;
  return service->Execute(command);
}

}  // namespace ZefStandIn
