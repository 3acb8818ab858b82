/*
 * Drives the host framework through its interfaces: it hands out ids for GUIDs, delivers
 * notifications, builds and routes messages, and creates objects by id. Most tests share a fixture
 * that holds one counted framework, on which they build subjects, observers and handlers of their
 * own. The observers write into one common list, which a test clears before a step and then
 * compares in order. Two further tests reach the framework from outside, through class objects
 * registered with COM and through the entry point of a loaded DLL. Many outputs start with a wrong
 * value, so a call that leaves them untouched is noticed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/String.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostString.h"
#include "platform/zef/HostSubject.h"
#include "platform/zef/MessageHandlerOf.h"
#include "platform/zef/ZefHost.h"

namespace {

using ZefStandIn::Framework;

// The two GUIDs differ only in their last byte, so a lookup that compared less than the whole GUID
// would give both the same id.
constexpr GUID kFirst = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr GUID kSecond = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};

// Holds one reference to the framework for the whole test, so references given back in a test body
// cannot destroy it early. It is counted, so the destructor releases it instead of deleting it.
class FrameworkTest : public ::testing::Test {
 protected:
  FrameworkTest() { framework->AddRef(); }
  ~FrameworkTest() override { framework->Release(); }
  Framework* framework = new Framework;
};

TEST_F(FrameworkTest, RegistryGivesStableDistinctNonZeroIds) {
  USHORT first = 0, second = 0, again = 0;
  ASSERT_EQ(framework->GetClassId(&kFirst, &first), S_OK);
  ASSERT_EQ(framework->GetClassId(&kSecond, &second), S_OK);
  ASSERT_EQ(framework->GetClassId(&kFirst, &again), S_OK);
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first, again);
  // The next test shifts a class id into the upper half of a 32-bit id; one below 0x8000 leaves
  // the top bit clear there.
  EXPECT_LT(second, 0x8000);
  const GUID* back = nullptr;
  ASSERT_EQ(framework->GetGuid(second, &back), S_OK);
  EXPECT_TRUE(IsEqualGUID(*back, kSecond));
  // No call here has handed out 0x7000. The pointer still holds the GUID from the call before, so
  // the null check proves that a failing lookup clears it.
  EXPECT_EQ(framework->GetGuid(0x7000, &back), E_INVALIDARG);
  EXPECT_EQ(back, nullptr);
}

TEST_F(FrameworkTest, IdTextsRoundTripThroughModuleAndHostStrings) {
  USHORT classId = 0;
  framework->GetClassId(&kFirst, &classId);
  // Three kinds of id: one whose upper half is a registered class, one whose upper half this test
  // never registered, and a small one whose upper half is 0. Each must survive the trip to text
  // and back.
  for (ULONG id : {(static_cast<ULONG>(classId) << 16) | 2ul, 0x80170004ul, 7ul}) {
    // The string goes in and out: IdToText replaces what it is given, so the variable must hold
    // null or a real BSTR before the call.
    BSTR text = SysAllocString(L"old text the callee frees");
    ASSERT_EQ(framework->IdToText(0, id, &text), S_OK);
    MVN::String moduleText(text);
    auto* hostText = new ZefStandIn::HostString(text);
    hostText->AddRef();
    // TextToId has to read both implementations of the string interface. The cast gives the two
    // list entries one type, without which the loop would not compile.
    for (MVN::IMVNString* form : {moduleText.Interface(), static_cast<MVN::IMVNString*>(hostText)}) {
      // None of the three ids has this value, so an output that was never written cannot pass.
      ULONG back = 0xFFFFFFFF;
      EXPECT_EQ(framework->TextToId(0, form, &back), S_OK) << text;
      EXPECT_EQ(back, id) << text;
    }
    hostText->Release();
    SysFreeString(text);
  }
  BSTR text = nullptr;
  framework->IdToText(0, (static_cast<ULONG>(classId) << 16) | 2u, &text);
  // For a registered class the text is the GUID, a colon and the lower half of the id, here 2.
  EXPECT_EQ(std::wstring(text), ZefStandIn::GuidText(kFirst) + L":2");
  SysFreeString(text);

  // The last text has a well-formed GUID, but 70000 is above 65535, the most that the lower half
  // of an id can hold. The id starts as 5 to show that a refusal sets it to 0.
  for (const wchar_t* malformed : {L"", L"{not a guid}:2", L"0x12", L"{11111111-2222-3333-4444-555555555555}:70000"}) {
    MVN::String bad(malformed);
    ULONG id = 5;
    EXPECT_EQ(framework->TextToId(0, bad.Interface(), &id), E_INVALIDARG) << malformed;
    EXPECT_EQ(id, 0u) << malformed;
  }
}

// Shared by all listeners and kept between tests, so a test has to clear it before it counts on
// the contents.
std::vector<std::string> heard;

// Writes each notification as name, id and, if there are parameters, their first word: id 4 with
// {42} gives "every 4 42", id 5 with null gives "every 5". The parameters are read as ULONGs, so a
// non-null pointer must lead to at least one.
class Listener : public ZefStandIn::HostObject<ZEF::IObserver> {
 public:
  Listener(const char* name, Framework* framework) : name_(name), framework_(framework) {}
  HRESULT STDMETHODCALLTYPE AttachToSubject(ZEF::ISubject*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Notify(IUnknown*, ULONG id, LONG, const void* parameters) override {
    const ULONG* words = static_cast<const ULONG*>(parameters);
    heard.push_back(name_ + " " + std::to_string(id) + (words ? " " + std::to_string(words[0]) : ""));
    // This runs inside the callback, so the set of observers changes while the subject is still in
    // the middle of a delivery.
    if (forgetOther) framework_->ForgetObserver(forgetOther);
    return S_OK;
  }
  ZEF::IObserver* forgetOther = nullptr;

 private:
  std::string name_;
  Framework* framework_;
};

TEST_F(FrameworkTest, SubjectsDeliverByIdUntilObserversAreForgotten) {
  heard.clear();
  auto* subject = new ZefStandIn::HostSubject(*framework);
  subject->AddRef();
  Listener every("every", framework), one("one", framework);
  // Attach subscribes to every id and RegisterObserver to a single one, so id 5 reaches only the
  // first listener. The expected list also fixes the order: the observer attached first hears
  // first.
  subject->Attach(&every);
  EXPECT_EQ(subject->RegisterObserver(&one, 4, nullptr), S_OK);  // a null cookie is fine
  const ULONG words[] = {42};
  subject->Notify(4, words);
  subject->Notify(5, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"every 4 42", "one 4 42", "every 5"}));

  // An observer forgotten during a delivery is not notified afterwards, not even in that one.
  heard.clear();
  every.forgetOther = &one;
  subject->Notify(4, words);
  subject->Notify(4, words);
  // Two deliveries leave two entries and none from the other listener: it was forgotten in the
  // first delivery before its turn came.
  EXPECT_EQ(heard, (std::vector<std::string>{"every 4 42", "every 4 42"}));
  EXPECT_FALSE(framework->Subjects().Knows(&one));
  every.forgetOther = nullptr;
  subject->Detach(&every);
  heard.clear();
  subject->Notify(4, words);
  EXPECT_TRUE(heard.empty());
  subject->Release();
}

TEST_F(FrameworkTest, AHostWideEventReachesEveryObserverOnceWhateverItHears) {
  heard.clear();
  auto* first = new ZefStandIn::HostSubject(*framework);
  auto* second = new ZefStandIn::HostSubject(*framework);
  first->AddRef();
  second->AddRef();
  Listener both("both", framework), byId("by-id", framework), other("other", framework);
  first->Attach(&both);
  second->Attach(&both);
  second->RegisterObserver(&byId, 8, nullptr);
  first->RegisterObserver(&other, 9, nullptr);
  // The result counts observers, not subscriptions. The one attached to both subjects is told
  // once, the one registered for id 8 is told too, and the one registered for id 9 is left out,
  // which makes 2.
  EXPECT_EQ(framework->Subjects().NotifyEveryObserver(8, nullptr), 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"both 8", "by-id 8"}));
  EXPECT_EQ(framework->Subjects().SubjectsHeardBy(&both),
            (std::vector<ZEF::ISubject*>{static_cast<ZEF::ISubject*>(first), static_cast<ZEF::ISubject*>(second)}));
  EXPECT_TRUE(framework->Subjects().SubjectsHeardBy(&byId) ==
              std::vector<ZEF::ISubject*>{static_cast<ZEF::ISubject*>(second)});
  // The listeners are locals and still subscribed; the test gives up its subjects while they are
  // alive.
  first->Release();
  second->Release();
}

// Counts the messages it gets and gives each the same answer: 0 declines the message, 1 takes it.
class Receiver : public ZefStandIn::MessageHandlerOf<ZefStandIn::HostObject<ZEF::IMessageHandler>> {
 public:
  explicit Receiver(LONG answer) : answer_(answer) {}
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage*) override {
    ++received;
    return answer_;
  }
  int received = 0;

 private:
  LONG answer_;
};

TEST_F(FrameworkTest, MessagesCarryTheirDataTargetAndSender) {
  // The first word is the size of the data in bytes: 8 covers 101 and 102, and 0xBAD lies beyond
  // it. GetParameters then points past the size, so block[0] is 101.
  const ULONG data[] = {8, 101, 102, 0xBAD};
  ZEF::IMessage* message = nullptr;
  ASSERT_EQ(framework->CreateMessage(0x80010000, 0x40, 9, 1, 0, data, &message), S_OK);
  const ULONG* block = nullptr;
  message->GetParameters(reinterpret_cast<const void**>(&block));
  EXPECT_EQ(block[0], 101u);
  EXPECT_EQ(block[1], 102u);
  ZEF::IViewTarget* target = nullptr;
  ASSERT_EQ(message->QueryInterface(IID_IViewTarget, reinterpret_cast<void**>(&target)), S_OK);
  ULONG targetId = 0;
  target->GetTargetId(&targetId);
  EXPECT_EQ(targetId, 9u);
  target->Release();
  // Starts as true, so the false answer must really be written: a message without a sender does
  // not count as sent by null.
  VARIANT_BOOL sent = VARIANT_TRUE;
  message->IsSentBy(nullptr, &sent);
  EXPECT_EQ(sent, VARIANT_FALSE);
  // Both calls cast to the same interface, so the message is given one and the same pointer to
  // compare.
  message->SetSender(static_cast<ZEF::IZEFFrameWork*>(framework));
  message->IsSentBy(static_cast<ZEF::IZEFFrameWork*>(framework), &sent);
  EXPECT_EQ(sent, VARIANT_TRUE);
  // A count of 0 shows that the target's reference was given back and that nothing else holds the
  // message.
  EXPECT_EQ(message->Release(), 0u);

  // A size of 0 means no data. The target id is 0 as well, and such a message does not offer
  // IViewTarget.
  const ULONG none[] = {0};
  ASSERT_EQ(framework->CreateMessage(2, 0, 0, 0, 0, none, &message), S_OK);
  void* noTarget = reinterpret_cast<void*>(1);
  EXPECT_EQ(message->QueryInterface(IID_IViewTarget, &noTarget), E_NOINTERFACE);
  EXPECT_EQ(noTarget, nullptr);

  auto* declines = new Receiver(0);
  auto* takes = new Receiver(1);
  declines->AddRef();
  takes->AddRef();
  // The handler passed in declines and no other is registered yet, so nobody takes the message and
  // the result is S_FALSE.
  EXPECT_EQ(framework->Route(message, declines), S_FALSE);
  framework->AddRouteTarget(declines);
  framework->AddRouteTarget(takes);
  // Without a handler of its own, the message goes to the registered ones: the first declines, the
  // second takes it. The declining one now stands at 2, one direct call and one from the list.
  EXPECT_EQ(framework->Route(message, nullptr), S_OK);
  EXPECT_EQ(declines->received, 2);
  EXPECT_EQ(takes->received, 1);
  framework->RemoveRouteTarget(takes);
  EXPECT_EQ(framework->Route(message, nullptr), S_FALSE);
  // Both handlers leave the list before the test gives up its references to them.
  framework->RemoveRouteTarget(declines);
  message->Release();
  takes->Release();
  declines->Release();

  // The size claims almost 2 GB although the array holds nothing but the size itself, so the
  // message must be refused before any data is copied.
  const ULONG huge[] = {0x7FFFFFFF};
  EXPECT_EQ(framework->CreateMessage(2, 0, 0, 0, 0, huge, &message), E_INVALIDARG);
  EXPECT_EQ(message, nullptr);
}

TEST_F(FrameworkTest, AMessagesCloneHasItsIdDataTargetAndFlagsButNoSender) {
  const ULONG data[] = {8, 101, 102};
  ZEF::IMessage* message = nullptr;
  ASSERT_EQ(framework->CreateMessage(0x80010000, 0x40, 9, 1, 0, data, &message), S_OK);
  message->SetSender(static_cast<ZEF::IZEFFrameWork*>(framework));
  // TestFlags answers -1 when the tested flag is set, and 0 for an empty mask.
  EXPECT_EQ(message->TestFlags(0x40), -1);
  EXPECT_EQ(message->TestFlags(0), 0);
  ZEF::IMessage* copy = nullptr;
  ASSERT_EQ(message->Clone(&copy), S_OK);
  ASSERT_NE(copy, message);
  ULONG id = 0, typeId = 0, kind = 0;
  copy->GetId(&id);
  copy->GetTypeId(&typeId);
  copy->GetPersistKind(&kind);
  // The id given to CreateMessage comes back both as id and as type id, and its fourth argument,
  // 1, as the persist kind.
  EXPECT_EQ(std::vector<ULONG>({id, typeId, kind}), std::vector<ULONG>({0x80010000u, 0x80010000u, 1u}));
  const ULONG* block = nullptr;
  copy->GetParameters(reinterpret_cast<const void**>(&block));
  EXPECT_EQ(block[1], 102u);
  ZEF::IViewTarget* target = nullptr;
  ASSERT_EQ(copy->QueryInterface(IID_IViewTarget, reinterpret_cast<void**>(&target)), S_OK);
  target->Release();
  VARIANT_BOOL sent = VARIANT_TRUE;
  copy->IsSentBy(static_cast<ZEF::IZEFFrameWork*>(framework), &sent);
  // The sender was set on the original before cloning, so this shows that it is left behind.
  EXPECT_EQ(sent, VARIANT_FALSE);
  // Flags set on the copy are its own.
  copy->SetFlags(0);
  ULONG flags = 1;
  copy->GetFlags(&flags);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(message->TestFlags(0x40), -1);
  EXPECT_EQ(copy->Load(nullptr), E_NOTIMPL);
  EXPECT_EQ(copy->Save(nullptr), E_NOTIMPL);
  // The copy goes first and the original can still be released after it, each with a count of its
  // own.
  EXPECT_EQ(copy->Release(), 0u);
  EXPECT_EQ(message->Release(), 0u);
}

TEST_F(FrameworkTest, ServicesAndRegisteredClassObjects) {
  IUnknown* service = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(framework->GetService(0x80000099, IID_IUnknown, reinterpret_cast<void**>(&service)), E_NOINTERFACE);
  EXPECT_EQ(service, nullptr);
  ZEF::IUnitsService* units = nullptr;
  // The id is built at run time from the class GUID and the service's number, since class ids are
  // handed out by the registry.
  ULONG unitsId = framework->FrameworkId(ZEF::GUID_HostUnitsClass, ZEF::kHostUnitsService);
  ASSERT_EQ(framework->GetService(unitsId, IID_IUnitsService, reinterpret_cast<void**>(&units)), S_OK);
  units->Release();

  auto* classObject = new Receiver(0);
  classObject->AddRef();
  framework->RegisterClassObject(classObject);
  EXPECT_EQ(framework->ClassObjects().size(), 1u);
  EXPECT_EQ(framework->Log().LinesOf(L"framework.register"), std::vector<std::wstring>{L"framework.register ?"});
  framework->ReleaseModuleObjects();  // the framework's own reference goes
  EXPECT_TRUE(framework->ClassObjects().empty());
  // Reaching 0 here proves that the framework had dropped its reference; otherwise one would be
  // left.
  EXPECT_EQ(classObject->Release(), 0u);
}

TEST(ZefHost, ClassObjectsAnswerEveryFrameworkInterfaceThroughCom) {
  // COM must be running before class objects are registered. The inner block makes sure the host
  // is destroyed before OleUninitialize.
  ASSERT_EQ(OleInitialize(nullptr), S_OK);
  {
    ZefStandIn::ZefHost host;
    ASSERT_EQ(host.RegisterClassObjects(), S_OK);
    const IID* iids[] = {&IID_IUnknown,       &IID_IZEFFrameWork,   &IID_IGuidIdMap,
                         &IID_ISubjectService, &IID_IMessageFactory, &IID_IObjectDebugSubject,
                         &IID_IMessageRouter};
    for (const IID* iid : iids) {
      IUnknown* object = nullptr;
      EXPECT_EQ(CoGetClassObject(ZEF::CLSID_ZEFFrameWork, 0x17, nullptr, *iid, reinterpret_cast<void**>(&object)),
                S_OK);
      // A failed expectation does not stop the loop, so the pointer may still be null here.
      if (object) object->Release();
    }
    ZEF::IHostApplication* application = nullptr;
    ASSERT_EQ(CoGetClassObject(ZEF::CLSID_HostApplication, 0x17, nullptr, IID_IHostApplication,
                               reinterpret_cast<void**>(&application)),
              S_OK);
    LANGID language = 0;
    EXPECT_EQ(application->GetLanguage(&language), S_OK);
    EXPECT_EQ(application->QueryPreReleaseNotice(), S_OK);  // no notice by default
    application->Release();
    // COM keeps references to registered class objects, so they are revoked while the host still
    // exists.
    host.RevokeClassObjects();
  }
  OleUninitialize();
}

TEST(ZefLibrary, ExportsTheFrameworkClassObject) {
  std::wstring path;
  // LoadLibraryW gets a Windows path: slashes become backslashes, and Z: is the drive on which
  // Wine shows the root of the Unix file system.
  for (const char* c = ZEF_DLL; *c; ++c) path += static_cast<wchar_t>(*c == '/' ? '\\' : *c);
  HMODULE library = LoadLibraryW((L"Z:" + path).c_str());
  ASSERT_NE(library, nullptr);
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
  ASSERT_NE(get, nullptr);
  ZEF::IGuidIdMap* registry = nullptr;
  ASSERT_EQ(get(ZEF::CLSID_ZEFFrameWork, IID_IGuidIdMap, reinterpret_cast<void**>(&registry)), S_OK);
  USHORT id = 0;
  EXPECT_EQ(registry->GetClassId(&kFirst, &id), S_OK);
  // This is the first GUID asked of the DLL's registry, and counting starts at 1, as 0 is not a
  // usable class id.
  EXPECT_EQ(id, 1);
  registry->Release();
  IUnknown* other = reinterpret_cast<IUnknown*>(1);
  // The DLL hands out the framework's class only; another class is refused and the output set to
  // null.
  EXPECT_EQ(get(ZEF::CLSID_HostApplication, IID_IUnknown, reinterpret_cast<void**>(&other)), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(other, nullptr);
  // The registry had to be released first, because its code lives in the library being unloaded.
  FreeLibrary(library);
}

// A module's settings class: its objects are plain counted IPersistObjects.
class SettingsClass : public ZefStandIn::HostObject<ZEF::IPersistClassObject> {
 public:
  explicit SettingsClass(ULONG id) : id_(id) {}
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override { return *id = id_, S_OK; }
  HRESULT STDMETHODCALLTYPE GetCategory(const GUID** category) override {
    *category = &ZEF::CATID_SettingsClasses;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override { return ZefStandIn::ReplaceBstr(name, L"S"), S_OK; }
  HRESULT STDMETHODCALLTYPE IsCategory(const GUID*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    // Counted before the aggregation check, so a refused call counts too.
    ++made;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* object = new ZefStandIn::HostObject<IUnknown>;
    // This temporary reference keeps the object alive through QueryInterface. The Release below
    // leaves it to the caller's reference or, if the interface was refused, destroys it.
    object->AddRef();
    HRESULT result = object->QueryInterface(iid, out);
    object->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE CreateFromStream(ULONG, MVN::IBinInStream*, ZEF::IPersistObject** out) override {
    return *out = nullptr, E_NOTIMPL;
  }
  int made = 0;

 private:
  ULONG id_;
};

TEST_F(FrameworkTest, MakesHostObjectsAndModuleObjectsByFrameworkId) {
  // The host's channel-calculation message.
  IUnknown* object = nullptr;
  ULONG messageId = framework->FrameworkId(ZEF::GUID_HostServiceClass, ZEF::kHostServiceChannelCalcRefresh);
  ASSERT_EQ(framework->CreateObject(messageId, nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)),
            S_OK);
  ZEF::IChannelCalcMessage* message = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IChannelCalcMessage, reinterpret_cast<void**>(&message)), S_OK);
  EXPECT_EQ(message->Set(0x12340000, 3, nullptr), S_OK);
  // The channel is read from the concrete class. The cast is valid because the framework created
  // this object in the same process.
  EXPECT_EQ(static_cast<ZefStandIn::ChannelCalcMessage*>(message)->Channel(), 3);
  message->Release();
  object->Release();
  // An object of a module's registered class, by the class's id.
  auto* settings = new SettingsClass(0x00420001);
  settings->AddRef();
  framework->RegisterClassObject(settings);
  ASSERT_EQ(framework->CreateObject(0x00420001, nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)),
            S_OK);
  EXPECT_EQ(settings->made, 1);
  object->Release();
  // Only the lower half differs from the registered 0x00420001, so the lookup must match the whole
  // id. The pointer still has its old value, which shows that the failure clears it.
  EXPECT_EQ(framework->CreateObject(0x00420002, nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  framework->ReleaseModuleObjects();
  settings->Release();
}

}  // namespace
