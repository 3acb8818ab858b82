#pragma once
// Response tables: each window class declares a static table of entries that bind a message,
// a command or a control notification to one of its member functions. A class's Find
// searches its own table and then its base classes' tables (its own first, so it can replace
// a base's entry); Find is virtual and may be written by hand.
//
// Every entry holds a static thunk generated for exactly one member function of its class
// (a template over the member pointer), which unpacks the message parameters and calls it.
// The table of class T is searched with the T* the object has in T::Find, so the thunk gets
// the right object without any conversion between member-pointer types.
//
//   class TMyWindow : public OWL::TWindow {
//     ...
//     void EvSize(UINT sizeType, const OWL::TSize& size);
//     void CmHelp();
//     DECLARE_RESPONSE_TABLE(TMyWindow);
//   };
//   DEFINE_RESPONSE_TABLE1(TMyWindow, OWL::TWindow)
//     EV_WM_SIZE,
//     EV_BN_CLICKED(9, CmHelp),
//   END_RESPONSE_TABLE;
//
// A hand-written Find (say, one that searches two bases in a chosen order) uses
// DEFINE_RESPONSE_TABLE_ENTRIES(TMyWindow) for the table alone and SearchEntries in its body.
#include <windows.h>

#include <cstdint>

namespace OWL {

// What an entry answers. Each kind reads Msg and Id its own way:
enum class TEventKind : uint8_t {
  End = 0,        // the terminator
  Message,        // window message Msg
  Command,        // WM_COMMAND with command id Id (menu, accelerator, or a button's BN_CLICKED)
  CommandEnable,  // command-enable request for command Id (see TCommandEnabler)
  Notify,         // WM_COMMAND notification code Msg from the control with id Id, at the parent
  ChildNotify,    // WM_COMMAND notification code Msg, at the control's own object
  NmNotify,       // WM_NOTIFY code Msg from the control with id Id, at the parent
};

template <class T>
struct TResponseTableEntry {
  using TDispatcher = LRESULT (*)(T& object, WPARAM wParam, LPARAM lParam);
  TEventKind Kind;
  UINT Msg;
  UINT Id;
  TDispatcher Dispatcher;
};

// The event looked for, and what Find found for it.
class TEventInfo {
 public:
  TEventInfo(TEventKind kind, UINT msg, UINT id = 0) : Kind(kind), Msg(msg), Id(id) {}

  const TEventKind Kind;
  const UINT Msg;
  const UINT Id;

  bool WasFound() const { return invoke_ != nullptr; }
  // Calls the found handler on the object it was found for.
  LRESULT Dispatch(WPARAM wParam, LPARAM lParam) const { return invoke_(entry_, object_, wParam, lParam); }

  template <class T>
  void Found(T* object, const TResponseTableEntry<T>* entry) {
    object_ = object;
    entry_ = entry;
    invoke_ = &Invoke<T>;
  }

 private:
  template <class T>
  static LRESULT Invoke(const void* entry, void* object, WPARAM wParam, LPARAM lParam) {
    return static_cast<const TResponseTableEntry<T>*>(entry)->Dispatcher(*static_cast<T*>(object), wParam, lParam);
  }

  void* object_ = nullptr;
  const void* entry_ = nullptr;
  LRESULT (*invoke_)(const void*, void*, WPARAM, LPARAM) = nullptr;
};

class TEventHandler {
 public:
  TEventHandler() = default;
  TEventHandler(const TEventHandler&) = delete;
  TEventHandler& operator=(const TEventHandler&) = delete;
  virtual ~TEventHandler() = default;

  // Looks the event up in this class's table, then in its bases'. The root has no entries.
  virtual bool Find(TEventInfo&) { return false; }

 protected:
  // Searches one table, first entry first; on a match records it with the object.
  template <class T>
  static bool SearchEntries(T* object, const TResponseTableEntry<T>* entries, TEventInfo& info) {
    for (const TResponseTableEntry<T>* entry = entries; entry->Kind != TEventKind::End; ++entry) {
      if (entry->Kind == info.Kind && entry->Msg == info.Msg && entry->Id == info.Id) {
        info.Found(object, entry);
        return true;
      }
    }
    return false;
  }
};

}  // namespace OWL

// In the class body. Leaves the access public.
#define DECLARE_RESPONSE_TABLE(cls)                                       \
 private:                                                                 \
  using TMyClass = cls;                                                   \
  static const ::OWL::TResponseTableEntry<cls> ResponseTableEntries[];   \
                                                                          \
 public:                                                                  \
  bool Find(::OWL::TEventInfo& info) override

#define DEFINE_RESPONSE_TABLE_ENTRIES(cls) const ::OWL::TResponseTableEntry<cls> cls::ResponseTableEntries[] = {

#define DEFINE_RESPONSE_TABLE1(cls, base)                                                          \
  bool cls::Find(::OWL::TEventInfo& info) {                                                        \
    return SearchEntries(this, ResponseTableEntries, info) || base::Find(info);                   \
  }                                                                                                \
  DEFINE_RESPONSE_TABLE_ENTRIES(cls)

#define DEFINE_RESPONSE_TABLE2(cls, base1, base2)                                                  \
  bool cls::Find(::OWL::TEventInfo& info) {                                                        \
    return SearchEntries(this, ResponseTableEntries, info) || base1::Find(info) || base2::Find(info); \
  }                                                                                                \
  DEFINE_RESPONSE_TABLE_ENTRIES(cls)

#define END_RESPONSE_TABLE \
  {}                       \
  }
