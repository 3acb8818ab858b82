#pragma once
// Framework event maps: static tables that bind command ids and id ranges, notification ids
// and message ids to member functions of the class that owns the table.
//
// An entry keeps the 32-bit id (and range end) beside the pointer-sized getter that yields
// it: the getters run once, when the map is first searched or walked. Handlers are called
// through a static thunk generated per entry from the member function, so no member pointer
// is ever cast to another class's type.
//
// A class declares its map with ZEF_DECLARE_EVENT_MAP(Class, Base) in its body and defines
// it with ZEF_EVENT_MAP(Class, Base, entries...) in one source file; Base is the nearest base
// class with a map (ZEFEventHandlerBase at the root). Lookups search the class's own map
// first, then its bases' maps towards the root. Entries:
//   ZEFExecute<&C::Handler>(idGetter)                    void Handler()
//   ZEFExecuteRange<&C::Handler>(firstGetter, endGetter) void Handler(), first <= id < end
//   ZEFEnable<&C::Enabler>(idGetter)                     void Enabler(ZEFCommandEnabler&)
//   ZEFEnableRange<&C::Enabler>(firstGetter, endGetter)
//   ZEFObserver<&C::Handler>(idGetter)                   void Handler(w0 .. w3): 0 to 4 words
//   ZEFMessage<&C::Handler>(idGetter, mask = 0xFFFF)     LONG Handler() or LONG Handler(w0 .. w3)
//   ZEFCommandEvent<&C::Handler>(kind, idGetter)         LONG Handler(ULONG id, ULONG v1, ULONG v2)
// Word arguments are integral or enumeration types read from the 32-bit words of the
// parameter block. A message handler without arguments is called document style; one with
// arguments first asks the message for its parameter block (window style). A message
// handler answers 0 when it consumed the message; any other answer lets it go on.
#include <windows.h>

#include <tuple>
#include <type_traits>
#include <utility>

#include "hostbinding/framework/FrameworkIds.h"
#include "platform/zef/include/Zef.h"

enum ZEFEntryKind : UCHAR {
  kZEFTerminator = 0,
  kZEFHeader = 1,
  kZEFExecute = 2,
  kZEFEnable = 3,
  kZEFObserver = 4,
  kZEFMessage = 5,
  kZEFCommandEvent6 = 6,
  kZEFCommandEvent7 = 7,
};

// Header flag: the ids have not been resolved yet.
constexpr UCHAR kZEFUnresolved = 2;
// Qualifier of command entries.
constexpr USHORT kZEFSingleId = 0;
constexpr USHORT kZEFIdRange = 1;

// The holder of the host's command state that enablers receive.
class ZEFCommandEnabler {
 public:
  explicit ZEFCommandEnabler(ZEF::IZEFCommandState* state) : state_(state) {}
  ZEF::IZEFCommandState* State() const { return state_; }
  void SetText(MVN::IMVNString* text) const { state_->SetText(text); }
  void Enable(bool enabled) const { state_->Enable(enabled ? VARIANT_TRUE : VARIANT_FALSE); }
  void SetCheck(bool checked) const { state_->SetCheck(checked ? 1 : 0, 3); }

 private:
  ZEF::IZEFCommandState* state_;
};

// What a dispatch hands to an entry's thunk; each thunk reads what its kind carries.
struct ZEFEventArguments {
  ULONG id = 0;
  ULONG value1 = 0;
  ULONG value2 = 0;
  ZEF::IZEFCommandState* state = nullptr;
  const void* parameters = nullptr;
  ZEF::IMessage* message = nullptr;
};

using ZEFEventThunk = LONG (*)(void* object, const ZEFEventArguments& arguments);

struct ZEFEventMapEntry {
  UCHAR kind;
  UCHAR flags;
  USHORT qualifier;
  ULONG id;
  ULONG rangeEnd;
  IdGetter idGetter;
  IdGetter rangeEndGetter;
  ZEFEventThunk thunk;
};

class EventTrigger {
 public:
  virtual UCHAR Kind() const = 0;
  virtual bool Matches(const ZEFEventMapEntry& entry) const = 0;

 protected:
  ~EventTrigger() = default;
};

class CommandTrigger final : public EventTrigger {
 public:
  CommandTrigger(ULONG id, UCHAR kind) : id_(id), kind_(kind) {}
  UCHAR Kind() const override { return kind_; }
  bool Matches(const ZEFEventMapEntry& entry) const override;

 private:
  ULONG id_;
  UCHAR kind_;
};

class ObserverEventTrigger final : public EventTrigger {
 public:
  explicit ObserverEventTrigger(ULONG id) : id_(id) {}
  UCHAR Kind() const override { return kZEFObserver; }
  bool Matches(const ZEFEventMapEntry& entry) const override { return entry.id == id_; }

 private:
  ULONG id_;
};

class MsgEventTrigger final : public EventTrigger {
 public:
  MsgEventTrigger(ULONG id, ULONG flags) : id_(id), flags_(flags) {}
  UCHAR Kind() const override { return kZEFMessage; }
  bool Matches(const ZEFEventMapEntry& entry) const override {
    ULONG mask = 0xFFFF0000u | entry.qualifier;
    return (id_ & mask) == (entry.id & mask);
  }
  ULONG Flags() const { return flags_; }

 private:
  ULONG id_;
  ULONG flags_;
};

class TableEntryAction {
 public:
  virtual void Apply(const ZEFEventMapEntry& entry) = 0;

 protected:
  ~TableEntryAction() = default;
};

// Registers the observer for every observer entry with the subject (no cookie).
class RegisterAction final : public TableEntryAction {
 public:
  RegisterAction(ZEF::ISubject* subject, ZEF::IObserver* observer) : subject_(subject), observer_(observer) {}
  void Apply(const ZEFEventMapEntry& entry) override {
    if (entry.kind == kZEFObserver) subject_->RegisterObserver(observer_, entry.id, nullptr);
  }

 private:
  ZEF::ISubject* subject_;
  ZEF::IObserver* observer_;
};

// One class's table: header, entries, terminator.
class ZEFEventMap {
 public:
  // entries points at the header.
  explicit ZEFEventMap(ZEFEventMapEntry* entries) : entries_(entries) {}
  // The first entry of the trigger's kind that matches, or null.
  const ZEFEventMapEntry* Find(const EventTrigger& trigger);
  void ForEach(TableEntryAction& action);

 private:
  void Resolve();
  ZEFEventMapEntry* entries_;
};

// Entry builders.
namespace ZEFEventMapDetail {

template <class Member>
struct MemberTraits;
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Arguments = std::tuple<A...>;
  static constexpr size_t kArity = sizeof...(A);
};

template <class T>
T FromWord(ULONG word) {
  static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "event arguments are 32-bit words");
  return static_cast<T>(word);
}

template <auto Member, class Arguments>
struct WordCaller;
template <auto Member, class... A>
struct WordCaller<Member, std::tuple<A...>> {
  using Class = typename MemberTraits<decltype(Member)>::Class;
  template <size_t... I>
  static auto Call(Class* object, const ULONG* words, std::index_sequence<I...>) {
    return (object->*Member)(FromWord<A>(words ? words[I] : 0)...);
  }
};

// Calls the handler with the words of a parameter block (zeros when there is none).
template <auto Member>
auto CallWithBlock(void* object, const void* block) {
  using Traits = MemberTraits<decltype(Member)>;
  static_assert(Traits::kArity <= 4, "event handlers take at most four words");
  return WordCaller<Member, typename Traits::Arguments>::Call(static_cast<typename Traits::Class*>(object),
                                                              static_cast<const ULONG*>(block),
                                                              std::make_index_sequence<Traits::kArity>{});
}

template <auto Member>
LONG ExecuteThunk(void* object, const ZEFEventArguments&) {
  (static_cast<typename MemberTraits<decltype(Member)>::Class*>(object)->*Member)();
  return 0;
}

template <auto Member>
LONG EnableThunk(void* object, const ZEFEventArguments& arguments) {
  ZEFCommandEnabler enabler(arguments.state);
  (static_cast<typename MemberTraits<decltype(Member)>::Class*>(object)->*Member)(enabler);
  return 0;
}

template <auto Member>
LONG ObserverThunk(void* object, const ZEFEventArguments& arguments) {
  CallWithBlock<Member>(object, arguments.parameters);
  return 0;
}

template <auto Member>
LONG MessageThunk(void* object, const ZEFEventArguments& arguments) {
  using Traits = MemberTraits<decltype(Member)>;
  if constexpr (Traits::kArity == 0) {
    return static_cast<LONG>((static_cast<typename Traits::Class*>(object)->*Member)());
  } else {
    const void* block = nullptr;
    arguments.message->GetParameters(&block);
    return static_cast<LONG>(CallWithBlock<Member>(object, block));
  }
}

template <auto Member>
LONG CommandEventThunk(void* object, const ZEFEventArguments& arguments) {
  return static_cast<LONG>((static_cast<typename MemberTraits<decltype(Member)>::Class*>(object)->*Member)(
      arguments.id, arguments.value1, arguments.value2));
}

constexpr ZEFEventMapEntry MakeEntry(UCHAR kind, USHORT qualifier, IdGetter id, IdGetter end, ZEFEventThunk thunk) {
  return ZEFEventMapEntry{kind, 0, qualifier, 0, 0, id, end, thunk};
}

}  // namespace ZEFEventMapDetail

template <auto Member>
constexpr ZEFEventMapEntry ZEFExecute(IdGetter id) {
  return ZEFEventMapDetail::MakeEntry(kZEFExecute, kZEFSingleId, id, nullptr,
                                      ZEFEventMapDetail::ExecuteThunk<Member>);
}
template <auto Member>
constexpr ZEFEventMapEntry ZEFExecuteRange(IdGetter first, IdGetter end) {
  return ZEFEventMapDetail::MakeEntry(kZEFExecute, kZEFIdRange, first, end, ZEFEventMapDetail::ExecuteThunk<Member>);
}
template <auto Member>
constexpr ZEFEventMapEntry ZEFEnable(IdGetter id) {
  return ZEFEventMapDetail::MakeEntry(kZEFEnable, kZEFSingleId, id, nullptr, ZEFEventMapDetail::EnableThunk<Member>);
}
template <auto Member>
constexpr ZEFEventMapEntry ZEFEnableRange(IdGetter first, IdGetter end) {
  return ZEFEventMapDetail::MakeEntry(kZEFEnable, kZEFIdRange, first, end, ZEFEventMapDetail::EnableThunk<Member>);
}
template <auto Member>
constexpr ZEFEventMapEntry ZEFObserver(IdGetter id) {
  return ZEFEventMapDetail::MakeEntry(kZEFObserver, 0, id, nullptr, ZEFEventMapDetail::ObserverThunk<Member>);
}
template <auto Member>
constexpr ZEFEventMapEntry ZEFMessage(IdGetter id, USHORT mask = 0xFFFF) {
  return ZEFEventMapDetail::MakeEntry(kZEFMessage, mask, id, nullptr, ZEFEventMapDetail::MessageThunk<Member>);
}
template <auto Member>
constexpr ZEFEventMapEntry ZEFCommandEvent(UCHAR kind, IdGetter id) {
  return ZEFEventMapDetail::MakeEntry(kind, kZEFSingleId, id, nullptr, ZEFEventMapDetail::CommandEventThunk<Member>);
}

constexpr ZEFEventMapEntry ZEFMapHeader() { return ZEFEventMapEntry{kZEFHeader, kZEFUnresolved, 0, 0, 0, nullptr, nullptr, nullptr}; }
constexpr ZEFEventMapEntry ZEFMapTerminator() { return ZEFEventMapEntry{kZEFTerminator, 0, 0, 0, 0, nullptr, nullptr, nullptr}; }

// Declares the map of Class (in its body). Base is the nearest base with a map.
#define ZEF_DECLARE_EVENT_MAP(Class, Base)                                                         \
 public:                                                                                          \
  const ZEFEventMapEntry* FindEntry(const EventTrigger& trigger, void** object) override;         \
  void ForEach(TableEntryAction& action) override;                                                \
                                                                                                  \
 private:                                                                                         \
  static ZEFEventMap& EventMapOf##Class();

// Defines the map of Class: its entries, searched in order before Base's.
#define ZEF_EVENT_MAP(Class, Base, ...)                                                            \
  ZEFEventMap& Class::EventMapOf##Class() {                                                        \
    static ZEFEventMapEntry entries[] = {ZEFMapHeader(), __VA_ARGS__, ZEFMapTerminator()};         \
    static ZEFEventMap map(entries);                                                               \
    return map;                                                                                    \
  }                                                                                                \
  const ZEFEventMapEntry* Class::FindEntry(const EventTrigger& trigger, void** object) {           \
    if (const ZEFEventMapEntry* entry = EventMapOf##Class().Find(trigger)) {                       \
      *object = static_cast<Class*>(this);                                                         \
      return entry;                                                                                \
    }                                                                                              \
    return Base::FindEntry(trigger, object);                                                       \
  }                                                                                                \
  void Class::ForEach(TableEntryAction& action) {                                                  \
    EventMapOf##Class().ForEach(action);                                                           \
    Base::ForEach(action);                                                                         \
  }
