#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/XMVN.h"
#include "hostbinding/messages/EventHandlers.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "platform/zef/CommandState.h"
#include "platform/zef/HostSubject.h"
#include "tests/support/HostFixture.h"

namespace {

// Shared by the handlers of this program's test classes. SetUp empties it, and tests that loop
// over cases empty it again for each case.
std::vector<std::string> calls;

using Cmd2 = MsgIdClass<&Vasora::CVPDocGUID, 2>;
using Cmd5 = MsgIdClass<&Vasora::CVPDocGUID, 5>;
using Cmd8 = MsgIdClass<&Vasora::CVPDocGUID, 8>;
using Cmd9 = MsgIdClass<&Vasora::CVPDocGUID, 9>;
using Msg1 = MsgIdClass<&Vasora::CVPDocGUID, 1>;
using TableMsg0 = MsgIdClass<&Vasora::GUID_VSTableViewEx, 0>;
constexpr ULONG kObserved = 0x80000000;
constexpr ULONG kTwoWords = 0x80000001;
constexpr ULONG kFourWords = 0x80000002;
constexpr ULONG kWindowMessage = 0x8001000D;
constexpr ULONG kConsumed = 0x8001000E;

// A class with a map over a base class with a map, at a non-zero offset in the object, so
// that handlers see their own class's object.
class Padding {
 public:
  // The virtual destructor and the array give this base a size of its own. As DerivedWindow's
  // first base it moves the BaseWindow part away from the start of the object.
  virtual ~Padding() = default;
  int padding[4] = {};
};

class BaseWindow : public ZEFCppEventHandler {
 public:
  void Print() { calls.push_back("base print"); }
  // Bound to Cmd2, which DerivedWindow binds as well. "base shadowed" in the list would mean that
  // the base map was searched before the derived one.
  void Shadowed() { calls.push_back("base shadowed"); }
  // Sets disabled and checked, the opposite of what an execute-only command reports, so the
  // enabler test can tell that this handler ran and not the default.
  void EnablePrint(ZEFCommandEnabler& enabler) {
    calls.push_back("base enable print");
    enabler.Enable(false);
    enabler.SetCheck(true);
  }
  void Seen(ULONG a, ULONG b) { calls.push_back("base seen " + std::to_string(a) + " " + std::to_string(b)); }
  const BaseWindow* self = this;
  ZEF_DECLARE_EVENT_MAP(BaseWindow, ZEFEventHandlerBase)
};

// 0x80170000 has both an execute and an enable entry. The lookup goes by kind as well as id, so
// the two don't hide each other.
ZEF_EVENT_MAP(BaseWindow, ZEFEventHandlerBase,
              ZEFExecute<&BaseWindow::Print>(ConstantId<0x80170000>),
              ZEFExecute<&BaseWindow::Shadowed>(Cmd2::GetId),
              ZEFEnable<&BaseWindow::EnablePrint>(ConstantId<0x80170000>),
              ZEFObserver<&BaseWindow::Seen>(ConstantId<kTwoWords>))

class DerivedWindow : public Padding, public BaseWindow {
 public:
  void Settings() {
    calls.push_back("settings");
    // Compares the object seen by the handler with the address stored at construction. A call
    // through the map that skipped the base-to-derived pointer adjustment would arrive with a
    // different address.
    EXPECT_EQ(static_cast<const void*>(this), derivedSelf);
  }
  // Has the same id as Settings but stands second in the map, so a Cmd2 command must not reach it.
  void SettingsAgain() { calls.push_back("settings again"); }
  void Range() { calls.push_back("range"); }
  LONG Custom(ULONG id, ULONG v1, ULONG v2) {
    // The low 16 bits hold the number within the GUID's class, so Cmd9 prints as 9 whatever class
    // id the registry gave out.
    calls.push_back("custom " + std::to_string(id & 0xFFFF) + " " + std::to_string(v1) + " " + std::to_string(v2));
    return 7;
  }
  void Observed() { calls.push_back("observed"); }
  // The parameter types differ on purpose: each word is converted to the type of its parameter, so
  // 0xFFFFFFFF arrives in the int as -1.
  void FourWords(int a, ULONG b, short c, ULONG d) {
    calls.push_back("four " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
                    std::to_string(d));
  }
  LONG ClassWide() {
    calls.push_back("class-wide");
    return 1;  // goes on
  }
  LONG Exact() {
    calls.push_back("exact");
    return 1;
  }
  // The two values are the words after the first one in the message data: {8, 21, 22} gives 21 and
  // 22.
  LONG Window(ULONG word0, ULONG word1) {
    calls.push_back("window " + std::to_string(word0) + " " + std::to_string(word1));
    return 0;  // consumed
  }
  LONG Consume() {
    calls.push_back("consume");
    return 0;
  }
  const void* derivedSelf = this;
  ZEF_DECLARE_EVENT_MAP(DerivedWindow, BaseWindow)
};

// Takes the same form as the GetId getters, so the map can ask for the end of the range as late as
// it asks for the start. The end is exclusive: with 5 as start and 8 as end, the numbers 5, 6 and
// 7 match.
ULONG* RangeEnd(ULONG* out) {
  *out = Cmd8::Id();
  return out;
}

// The order of entries matters, since the first match for an id wins. The 0 passed with ClassWide
// is a mask under which the number is ignored, while Exact uses the default mask and needs the
// full number.
ZEF_EVENT_MAP(DerivedWindow, BaseWindow,
              ZEFExecute<&DerivedWindow::Settings>(Cmd2::GetId),
              ZEFExecute<&DerivedWindow::SettingsAgain>(Cmd2::GetId),
              ZEFExecuteRange<&DerivedWindow::Range>(Cmd5::GetId, RangeEnd),
              ZEFCommandEvent<&DerivedWindow::Custom>(6, Cmd9::GetId),
              ZEFObserver<&DerivedWindow::Observed>(ConstantId<kObserved>),
              ZEFObserver<&DerivedWindow::FourWords>(ConstantId<kFourWords>),
              ZEFMessage<&DerivedWindow::Exact>(Msg1::GetId),
              ZEFMessage<&DerivedWindow::ClassWide>(TableMsg0::GetId, 0),
              ZEFMessage<&DerivedWindow::Window>(ConstantId<kWindowMessage>),
              ZEFMessage<&DerivedWindow::Consume>(ConstantId<kConsumed>))

ZEF::IZEFCommandHandler* CommandsOf(ZEFCppEventHandler& handler) { return handler.Proxy(); }

// The caller owns the returned reference and must release it. The default data is a single zero
// word, so handlers that read further words need data of their own.
ZEF::IMessage* NewMessage(ULONG id, ULONG flags, std::vector<ULONG> data = {0}) {
  ZEF::IMessage* message = nullptr;
  HostFixture::Host().framework().CreateMessage(id, flags, 0, 0, 0, data.data(), &message);
  return message;
}

class EventMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ids used by the tests come from the host's registry, so the host has to be there before
    // the first Id() call.
    HostFixture::Host();
    calls.clear();
  }
  // Built anew for each test, and before SetUp runs. That works because constructing a handler
  // doesn't yet need the ids in its map.
  DerivedWindow window;
};

// The only user of its GUID in this program.
using Fresh = MsgIdClass<&Vasora::GUID_VSAnalysisView, 1>;
struct Lazy : ZEFCppEventHandler {
  void Run() { calls.push_back("lazy"); }
  ZEF_DECLARE_EVENT_MAP(Lazy, ZEFEventHandlerBase)
};
ZEF_EVENT_MAP(Lazy, ZEFEventHandlerBase, ZEFExecute<&Lazy::Run>(Fresh::GetId))

TEST_F(EventMapTest, IdsResolveOnFirstLookupOnly) {
  // The map's getters have not run at start-up: the GUID is unknown to the registry.
  auto& log = HostFixture::Host().log();
  std::wstring line = L"registry.classid " + ZefStandIn::GuidText(Vasora::GUID_VSAnalysisView);
  // This check has to come before the first Fresh::Id(), which would itself ask the registry.
  EXPECT_TRUE(log.LinesOf(line).empty());
  Lazy lazy;
  EXPECT_EQ(lazy.ExecuteCommand(Fresh::Id()), S_OK);
  // Both the Fresh::Id() argument and the map's getter need the class id, yet one registry request
  // is logged. The answer is kept and shared, and the second command adds no request.
  EXPECT_EQ(log.LinesOf(line).size(), 1u);
  EXPECT_EQ(lazy.ExecuteCommand(Fresh::Id()), S_OK);
  EXPECT_EQ(log.LinesOf(line).size(), 1u);
}

TEST_F(EventMapTest, CommandsReachTheRightHandler) {
  struct Case {
    ULONG id;
    HRESULT result;
    std::vector<std::string> calls;
  };
  // The range cases sit at its edges: Cmd5 and Cmd5 + 2 (number 7) match, and number 8 doesn't.
  // S_FALSE tells the caller that no execute entry was found.
  const Case cases[] = {
      {Cmd2::Id(), S_OK, {"settings"}},              // own map before the base's, first entry wins
      {0x80170000, S_OK, {"base print"}},            // found in the base's map
      {Cmd5::Id(), S_OK, {"range"}},                 // first id of the range
      {Cmd5::Id() + 2, S_OK, {"range"}},             // inside the range
      {Cmd8::Id(), S_FALSE, {}},                     // the range end itself is outside
      {Cmd9::Id(), S_FALSE, {}},                     // only a kind-6 entry: not an execute
      {0x80170004, S_FALSE, {}},                     // no entry
  };
  for (const Case& c : cases) {
    calls.clear();
    EXPECT_EQ(CommandsOf(window)->Execute(c.id), c.result) << std::hex << c.id;
    EXPECT_EQ(calls, c.calls) << std::hex << c.id;
  }
}

TEST_F(EventMapTest, EnablersExecuteOnlyCommandsAndUnknownCommands) {
  // The result says whether the command is known at all. A check of -1 stands for a state on which
  // no check was set.
  struct Case {
    ULONG id;
    HRESULT result;
    bool enabledSet;
    bool enabled;
    LONG check;
  };
  const Case cases[] = {
      {0x80170000, S_OK, true, false, 1},  // the enable entry runs
      {Cmd2::Id(), S_OK, true, true, -1},  // only an execute entry: enabled
      {0x80170004, S_FALSE, false, false, -1},
  };
  for (const Case& c : cases) {
    auto* state = new ZefStandIn::CommandState;
    // The state is reference counted, so the test holds its own reference across the query and can
    // still read the fields afterwards.
    state->AddRef();
    EXPECT_EQ(CommandsOf(window)->QueryEnable(c.id, state), c.result);
    EXPECT_EQ(state->enabledSet, c.enabledSet);
    EXPECT_EQ(state->enabled, c.enabled);
    EXPECT_EQ(state->check, c.check);
    state->Release();
  }
}

TEST_F(EventMapTest, InvokePassesIdAndValuesOfTheKindAsked) {
  // The handler's own return value, 7, comes back to the caller. The same id asked with kind 7
  // finds no entry and gives S_FALSE, so id and kind must both match.
  EXPECT_EQ(CommandsOf(window)->Invoke(Cmd9::Id(), 6, 11, 12), 7);
  EXPECT_EQ(calls, std::vector<std::string>{"custom 9 11 12"});
  EXPECT_EQ(CommandsOf(window)->Invoke(Cmd9::Id(), 7, 0, 0), S_FALSE);
}

TEST_F(EventMapTest, NotificationsUnpackTheirWords) {
  ZEF::IObserver* observer = window.Proxy();
  const ULONG words[] = {0xFFFFFFFF, 2, 3, 4, 5};
  // The handler takes four parameters, so the fifth word is left unread.
  EXPECT_EQ(observer->Notify(nullptr, kFourWords, 0, words), S_OK);
  EXPECT_EQ(observer->Notify(nullptr, kTwoWords, 0, words + 1), S_OK);
  // Observed has no parameters, so no word is read and a null pointer is acceptable here.
  EXPECT_EQ(observer->Notify(nullptr, kObserved, 0, nullptr), S_OK);
  // An id without an entry still answers S_OK, so the result doesn't show whether an observer ran;
  // the list of calls does.
  EXPECT_EQ(observer->Notify(nullptr, 0x80000099, 0, words), S_OK);
  EXPECT_EQ(calls, (std::vector<std::string>{"four -1 2 3 4", "base seen 2 3", "observed"}));
}

TEST_F(EventMapTest, AttachToSubjectRegistersEveryObserverEntry) {
  auto* subject = new ZefStandIn::HostSubject(HostFixture::Host().framework());
  subject->AddRef();
  // One call subscribes the window for the entries of its own map and of the base's: kTwoWords is
  // declared in BaseWindow's map and kObserved in DerivedWindow's.
  EXPECT_EQ(window.Proxy()->AttachToSubject(subject), S_OK);
  const ULONG words[] = {5, 6};
  subject->Notify(kTwoWords, words);
  subject->Notify(kObserved, nullptr);
  subject->Notify(0x80000099, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"base seen 5 6", "observed"}));
  subject->Release();
}

TEST_F(EventMapTest, MessagesMatchUnderTheirMaskAndGoOnUnlessConsumed) {
  struct Case {
    ULONG id;
    std::vector<ULONG> data;
    // Reversed against the handler's result: a handler that returns 0 has consumed the message and
    // gives 1 here, while a handler that returns 1 lets it go on and gives 0.
    LONG handled;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {Msg1::Id(), {0}, 0, {"exact"}},            // handler answers 1: the message goes on
      {Msg1::Id() + 1, {0}, 0, {}},               // mask 0xFFFF: only the exact id
      {TableMsg0::Id() + 5, {0}, 0, {"class-wide"}},  // mask 0: any number of the class
      {kWindowMessage, {8, 21, 22}, 1, {"window 21 22"}},  // window style reads the fields
      {kConsumed, {0}, 1, {"consume"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    ZEF::IMessage* message = NewMessage(c.id, 0, c.data);
    EXPECT_EQ(window.Proxy()->HandleMessage(message), c.handled) << std::hex << c.id;
    EXPECT_EQ(calls, c.calls) << std::hex << c.id;
    message->Release();
  }
}

TEST_F(EventMapTest, AMessageMarkedNotToItsSenderSkipsTheSendingView) {
  ZEF::IMessage* message = NewMessage(kConsumed, ZEF::kMessageNotToOwnSender);
  // The flag alone doesn't block the message; it has to be combined with a sender equal to the
  // window's owner. With the sender cleared below, the same message is delivered and consumed.
  message->SetSender(window.Owner());
  EXPECT_EQ(window.Proxy()->HandleMessage(message), 0);
  EXPECT_TRUE(calls.empty());
  message->SetSender(nullptr);
  EXPECT_EQ(window.Proxy()->HandleMessage(message), 1);
  message->Release();
}

TEST_F(EventMapTest, SentMessagesReachTheTargetWithTheOwnerAsSender) {
  DerivedWindow target;
  // The first word is the message id, and the last two reach the handler as 31 and 32.
  const ULONG descriptor[] = {kWindowMessage, 0, 8, 31, 32};
  EXPECT_EQ(SendMsgIdMessage(descriptor, window, target.Proxy(), 0x100), S_OK);
  EXPECT_EQ(calls, std::vector<std::string>{"window 31 32"});
  std::vector<std::wstring> created = HostFixture::Host().log().LinesOf(L"message.create");
  ASSERT_FALSE(created.empty());
  // Earlier tests may have logged messages too, so the last line is the one to look at. The 0x100
  // given to the send call shows up as the message's flags.
  EXPECT_EQ(created.back(), L"message.create 0x8001000D 0x00000100");

  // The enabled state of the sending handler decides here: the target is unchanged, yet the send
  // fails.
  window.SetEnabled(false);
  EXPECT_EQ(SendMsgIdMessage(descriptor, window, target.Proxy(), 0), E_FAIL);
  window.SetEnabled(true);
}

TEST_F(EventMapTest, AProxyOutlivingItsHandlerAnswersAsDetached) {
  ZEFProxyEventHandlerBase* proxy = nullptr;
  {
    DerivedWindow shortLived;
    proxy = shortLived.Proxy();
    // This reference keeps the proxy alive when the handler is destroyed at the end of the block.
    // The cast picks one interface, because AddRef is reachable through several bases.
    static_cast<ZEF::IZEFCommandHandler*>(proxy)->AddRef();
  }
  ZEF::IZEFCommandHandler* commands = proxy;
  auto* subject = new ZefStandIn::HostSubject(HostFixture::Host().framework());
  subject->AddRef();
  // A detached proxy answers commands with S_OK without running anything, but refuses to attach to
  // a subject with S_FALSE.
  EXPECT_EQ(commands->Execute(Cmd2::Id()), S_OK);
  EXPECT_EQ(commands->Invoke(Cmd9::Id(), 6, 1, 2), S_OK);
  EXPECT_EQ(static_cast<ZEF::IObserver*>(proxy)->AttachToSubject(subject), S_FALSE);
  EXPECT_TRUE(calls.empty());

  // One COM identity across its interfaces, IUnknown included.
  IUnknown* unknown = nullptr;
  ZEF::IMessageHandler* messages = nullptr;
  IUnknown* unknownAgain = nullptr;
  // COM requires that asking any interface of an object for IUnknown gives the same pointer, which
  // is what makes pointers comparable as identities. Each successful query adds a reference that
  // is released below.
  ASSERT_EQ(commands->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  ASSERT_EQ(commands->QueryInterface(IID_IMessageHandler, reinterpret_cast<void**>(&messages)), S_OK);
  ASSERT_EQ(messages->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknownAgain)), S_OK);
  EXPECT_EQ(unknown, unknownAgain);
  unknownAgain->Release();
  messages->Release();
  unknown->Release();
  subject->Release();
  commands->Release();
}

// A COM object with the mixin: its own map, then its listeners.
class Document : public ZEFEventHandlerT<1> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // Several bases derive from IUnknown, so one of them has to be chosen and kept as the object's
    // identity. Other interfaces are left to the mixin.
    if (IsEqualIID(iid, IID_IUnknown)) {
      *out = static_cast<ZEF::IZEFCommandHandler*>(this);
      AddRef();
      return S_OK;
    }
    return QueryEventInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
  // Counts without deleting, because the tests create the document on the stack.
  ULONG STDMETHODCALLTYPE Release() override { return --count; }
  LONG Analyze() {
    calls.push_back("document analyze");
    return 1;  // the document's handlers let the message go on
  }
  // Starts at 1 for the test's own hold, so a final value of 1 shows that the references taken in
  // between were given back.
  LONG count = 1;
  ZEF_DECLARE_EVENT_MAP(Document, ZEFEventHandlerBase)
};

ZEF_EVENT_MAP(Document, ZEFEventHandlerBase, ZEFMessage<&Document::Analyze>(Cmd2::GetId))

TEST_F(EventMapTest, ADocumentOffersMessagesToItsListenersAfterItsMap) {
  Document document;
  ZEF::IMessageHandler* handler = &document;
  ZEF::IMessage* message = NewMessage(Cmd2::Id(), 0);
  EXPECT_EQ(handler->HandleMessage(message), 0);  // no listener took it
  EXPECT_EQ(calls, std::vector<std::string>{"document analyze"});

  calls.clear();
  ZEF::IMessageHandler* listener = window.Proxy();
  EXPECT_EQ(handler->AddListener(listener), S_OK);
  ZEF::IMessage* consumed = NewMessage(kConsumed, 0);
  // The document's map has no entry for kConsumed, so the message passes on to the window, whose
  // Consume handler takes it.
  EXPECT_EQ(handler->HandleMessage(consumed), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"consume"});
  // Three outcomes are told apart: null gives S_FALSE, a handler that was not added gives E_FAIL,
  // and a listed one is removed with S_OK.
  EXPECT_EQ(handler->RemoveListener(nullptr), S_FALSE);
  EXPECT_EQ(handler->RemoveListener(&document), E_FAIL);
  EXPECT_EQ(handler->RemoveListener(listener), S_OK);
  EXPECT_EQ(handler->HandleMessage(consumed), 0);
  consumed->Release();
  message->Release();
  EXPECT_EQ(document.count, 1);
}

TEST_F(EventMapTest, ListenersTakeTheirSourcesOwnerAsSender) {
  Document document;
  ZEFProxyEventHandler* listener = new ZEFProxyEventHandler;
  ZEF::IMessageHandler* listenerHandler = listener;
  listenerHandler->AddRef();
  static_cast<ZEF::IMessageHandler&>(document).AddListener(listenerHandler);
  IUnknown* owner = nullptr;
  // GetOwner hands out a counted pointer, hence the Release after each call. While listed, the
  // listener reports the document as owner; once removed, it reports itself again.
  listenerHandler->GetOwner(&owner);
  EXPECT_EQ(owner, static_cast<IUnknown*>(static_cast<ZEF::IMessageHandler*>(&document)));
  owner->Release();
  static_cast<ZEF::IMessageHandler&>(document).RemoveListener(listenerHandler);
  listenerHandler->GetOwner(&owner);
  EXPECT_EQ(owner, static_cast<IUnknown*>(listenerHandler));
  owner->Release();
  listenerHandler->Release();
  EXPECT_EQ(document.count, 1);
}

}  // namespace

namespace {

// Handlers that fail: no exception may cross the interface back into the host.
class Failing : public ZEFCppEventHandler {
 public:
  void OutOfMemory() { throw std::bad_alloc(); }
  void Carried() { throw XMVN(E_ACCESSDENIED); }
  // An int belongs to no exception class the map could know, so it stands for the catch-all case
  // and ends as E_FAIL.
  void Other() { throw 42; }
  void Notified() { throw std::bad_alloc(); }
  LONG Message() { throw XMVN(E_INVALIDARG); }
  ZEF_DECLARE_EVENT_MAP(Failing, ZEFEventHandlerBase)
};

ZEF_EVENT_MAP(Failing, ZEFEventHandlerBase, ZEFExecute<&Failing::OutOfMemory>(ConstantId<1>),
              ZEFExecute<&Failing::Carried>(ConstantId<2>), ZEFExecute<&Failing::Other>(ConstantId<3>),
              ZEFObserver<&Failing::Notified>(ConstantId<4>), ZEFMessage<&Failing::Message>(ConstantId<5>))

TEST_F(EventMapTest, ExceptionsOfHandlersBecomeResultCodes) {
  Failing failing;
  ZEF::IZEFCommandHandler* commands = failing.Proxy();
  // Memory failure has a fixed code, and an XMVN passes on the code it carries.
  EXPECT_EQ(commands->Execute(1), E_OUTOFMEMORY);
  EXPECT_EQ(commands->Execute(2), E_ACCESSDENIED);
  EXPECT_EQ(commands->Execute(3), E_FAIL);
  // A notification hides the failure behind S_OK, and below a failing message handler counts as
  // not having consumed the message, so the result is 0.
  EXPECT_EQ(static_cast<ZEF::IObserver*>(failing.Proxy())->Notify(nullptr, 4, 0, nullptr), S_OK);
  ZEF::IMessage* message = NewMessage(5, 0);
  EXPECT_EQ(failing.Proxy()->HandleMessage(message), 0);
  message->Release();
}

}  // namespace
