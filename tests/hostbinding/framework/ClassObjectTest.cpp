// The document class base against the stand-in's document-class registration and command
// binding, and the enumerator of interface ids that class objects hand out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostbinding/framework/FrameworkServices.h"
#include "hostbinding/framework/IterEnum.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "hostbinding/docview/ZEFDocumentClassBase.h"
#include "platform/atl/ComModule.h"
#include "platform/zef/CommandServices.h"
#include "platform/zef/CommandState.h"
#include "tests/hostbinding/ComIdentity.h"
#include "tests/support/HostFixture.h"

namespace {

using DocumentClassId = MsgIdClass<&Vasora::CVPDocGUID, 0>;
using Help = MsgIdClass<&Vasora::CVPDocGUID, 12>;
using Unbound = MsgIdClass<&Vasora::CVPDocGUID, 13>;
// The command that the host's own handler takes, unlike Help and Unbound, which it leaves to the
// class.
constexpr ULONG kHostPrint = ZEF::kCommandPrint;

ZefStandIn::CallLog& Log() { return HostFixture::Host().log(); }

// A document class that records what it is bound to, writes to the log when its command runs, and
// reports its own destruction. The using declaration makes the base's BindMenu callable from the
// tests, while the override with two arguments below stays protected and is reached through it.
class TestDocumentClass : public ZEFDocumentClassBase {
 public:
  explicit TestDocumentClass(bool* destroyed = nullptr)
      : ZEFDocumentClassBase(L"Vasora Document", &Vasora::CVPDocGUID, &ZEF::CATID_DocumentClasses,
                             DocumentClassId::Id(), 1, 0),
        destroyed_(destroyed) {}
  // The flag belongs to the creator and must outlive the object; null means that nobody wants to
  // know.
  ~TestDocumentClass() override {
    if (destroyed_) *destroyed_ = true;
  }
  HRESULT STDMETHODCALLTYPE CreateDocument(IUnknown*, IUnknown*, ULONG, ZEF::ICustomDocument**, ULONG) override {
    return E_NOTIMPL;
  }
  // Logged in the same place as the host handler's lines, so the tests can see which of the two
  // was asked first.
  void Help() { Log().Add(L"class.help"); }
  using ZEFDocumentClassBase::BindMenu;

  ZEF::IZEFCommandHandler* boundHandler = nullptr;
  IUnknown* boundHost = nullptr;

 protected:
  void BindMenu(ZEF::IZEFCommandHandler* handler, IUnknown* hostObject) override {
    boundHandler = handler;
    boundHost = hostObject;
    // Adopt takes over the reference that BindCommandHandler returns. The binding has to be kept,
    // because commands are routed only while it exists.
    HeldInterface() = MVN::COMPtr<IUnknown>::Adopt(BindCommandHandler(&Vasora::CVPDocGUID, handler, hostObject));
  }

 private:
  bool* destroyed_;
  ZEF_DECLARE_EVENT_MAP(TestDocumentClass, ZEFEventHandlerBase)
};

// Before "::" the compiler looks for types and namespaces only, so Help::GetId means the command
// id alias although the class has a method Help.
ZEF_EVENT_MAP(TestDocumentClass, ZEFEventHandlerBase, ZEFExecute<&TestDocumentClass::Help>(Help::GetId))

class ClassObjectTest : public ::testing::Test {
 protected:
  // The order matters: the host must exist before the constructor registers the class with it, and
  // the log is cleared in between so that it shows this registration alone.
  void SetUp() override {
    HostFixture::Host();
    Log().Clear();
    classObject = new TestDocumentClass(&destroyed);
    classObject->AddRef();
  }
  // A count of zero shows that neither the host nor a binding still holds the class object, and
  // the flag that the last release deleted it.
  void TearDown() override {
    EXPECT_EQ(classObject->Release(), 0u);
    EXPECT_TRUE(destroyed);
  }
  // The class-object lines of the log, in order.
  static std::vector<std::wstring> ClassLines() {
    std::vector<std::wstring> lines;
    // The lengths 14 and 6 are those of the prefixes including the dot and must change with them.
    // Both are compared at the start of the line, so "class." does not match inside
    // "documentclass.".
    for (const std::wstring& line : Log().Lines())
      if (line.compare(0, 14, L"documentclass.") == 0 || line.compare(0, 6, L"class.") == 0) lines.push_back(line);
    return lines;
  }

  bool destroyed = false;
  TestDocumentClass* classObject = nullptr;
};

TEST_F(ClassObjectTest, RegistersAndDescribesTheClass) {
  EXPECT_EQ(Log().LinesOf(L"documentclass.register"),
            std::vector<std::wstring>{L"documentclass.register Vasora Document flag 0"});
  EXPECT_NE(classObject->RegistrationDocumentInterface(), nullptr);

  ZEF::ICustomDocClass* custom = classObject;
  ULONG id = 0;
  EXPECT_EQ(custom->GetId(&id), S_OK);
  EXPECT_EQ(id, DocumentClassId::Id());
  // The low half of an id is the number within its class, here 0; the high half is the class id
  // given out for the GUID.
  EXPECT_EQ(id & 0xFFFF, 0u);
  const GUID* category = nullptr;
  custom->GetCategory(&category);
  // Compares addresses: the getter returns the very pointer given to the constructor, not a copy
  // of the GUID.
  EXPECT_EQ(category, &ZEF::CATID_DocumentClasses);
  using NameGetter = HRESULT (STDMETHODCALLTYPE ZEF::ICustomDocClass::*)(BSTR*);
  // Both getters have the same signature and give the same text for this class, so one loop calls
  // them through a member pointer.
  for (NameGetter name : {NameGetter(&ZEF::ICustomDocClass::GetName), NameGetter(&ZEF::ICustomDocClass::GetDisplayName)}) {
    // The getters free the text they find in the variable, so it must hold a real BSTR or null,
    // never an uninitialised pointer.
    BSTR text = SysAllocString(L"freed first");
    EXPECT_EQ((custom->*name)(&text), S_OK);
    EXPECT_EQ(std::wstring(text), L"Vasora Document");
    SysFreeString(text);
  }
  const GUID equal = ZEF::CATID_DocumentClasses;
  struct Case {
    const GUID* asked;
    HRESULT answer;
  };
  const Case cases[] = {
      {&ZEF::CATID_DocumentClasses, S_OK},
      {&equal, S_OK},  // the same GUID at another address
      {&ZEF::CATID_ViewClasses, S_FALSE},
      {nullptr, S_FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(custom->IsCategory(c.asked), c.answer);
  ULONG value = 0;
  EXPECT_EQ(custom->GetClassValue(&value), S_OK);
  EXPECT_EQ(value, 1u);
  const GUID* guid = nullptr;
  EXPECT_EQ(custom->GetClassGuid(&guid), S_OK);
  EXPECT_EQ(guid, &Vasora::CVPDocGUID);
  EXPECT_EQ(custom->Slot10(), E_NOTIMPL);
  EXPECT_EQ(custom->Slot12(), S_OK);

  ExpectOneIdentity(custom, {&IID_IZEFClassObject, &IID_ICustomDocClass, &IID_IZEFCommandHandler, &IID_IObserver,
                             &IID_IMessageHandler});
}

TEST_F(ClassObjectTest, TheHostsHandlerAnswersACommandFirstThenTheClassesMap) {
  ZEF::IZEFCommandHandler* commands = classObject;
  struct Case {
    ULONG id;
    HRESULT result;
    // The log lines expected, in order. For Help the host's handler comes first and leaves the
    // command, then the class's method runs; for Unbound the map has no entry either, which gives
    // S_FALSE.
    std::vector<std::wstring> lines;
  };
  const Case cases[] = {
      {kHostPrint, S_OK, {L"documentclass.execute 0x80170000 taken"}},
      {Help::Id(), S_OK, {L"documentclass.execute " + ZefStandIn::HexText(Help::Id()) + L" left", L"class.help"}},
      {Unbound::Id(), S_FALSE, {L"documentclass.execute " + ZefStandIn::HexText(Unbound::Id()) + L" left"}},
  };
  for (const Case& c : cases) {
    Log().Clear();
    EXPECT_EQ(commands->Execute(c.id), c.result) << std::hex << c.id;
    EXPECT_EQ(ClassLines(), c.lines) << std::hex << c.id;
  }
  MVN::COMPtr<ZefStandIn::CommandState> state(new ZefStandIn::CommandState);
  EXPECT_EQ(commands->QueryEnable(kHostPrint, state.get()), S_OK);  // the host enabled it
  EXPECT_TRUE(state->enabled);
  // A fresh state, so that the enabling by the host above cannot pass for an answer from the map.
  state = MVN::COMPtr<ZefStandIn::CommandState>(new ZefStandIn::CommandState);
  EXPECT_EQ(commands->QueryEnable(Help::Id(), state.get()), S_OK);  // the map: an executable command
  EXPECT_TRUE(state->enabled);
  EXPECT_EQ(commands->Invoke(kHostPrint, 6, 0, 0), S_OK);
  EXPECT_EQ(commands->Invoke(Help::Id(), 6, 0, 0), S_FALSE);  // no kind-6 entry
}

TEST_F(ClassObjectTest, BindingTheMenuHandsTheClassesOwnHandlerToTheBinding) {
  // The cast fixes which of the framework's interfaces stands for it as IUnknown, so that the
  // pointer can be compared below.
  IUnknown* host = static_cast<ZEF::IZEFFrameWork*>(&HostFixture::Host().framework());
  EXPECT_EQ(classObject->BindMenu(host), S_OK);
  EXPECT_EQ(classObject->boundHandler, static_cast<ZEF::IZEFCommandHandler*>(classObject));
  EXPECT_EQ(classObject->boundHost, host);

  // The host's menu reaches the class through the binding, the host's handler first.
  auto* bindings = HostFixture::Host().framework().ServiceObject<ZefStandIn::CommandBindingService>(
      ZEF::kServiceCommandBinding);
  // Removes the lines written so far, leaving those of the one command that follows.
  Log().Clear();
  EXPECT_EQ(bindings->Execute(Help::Id()), S_OK);
  EXPECT_EQ(ClassLines(), (std::vector<std::wstring>{
                              L"documentclass.execute " + ZefStandIn::HexText(Help::Id()) + L" left", L"class.help"}));
}

// The enumerators hand out the pointers stored here, not copies of the ids. The array is therefore
// static, and its order gives the positions used below.
const GUID* const kViewInterfaces[] = {&IID_IHostDocument, &IID_IDocumentCreationObject, &IID_IHostDataObject};

TEST(InterfaceEnum, NextSkipResetAndCloneOverAStaticList) {
  // Other objects may hold module locks too, so the counts are compared with this starting value.
  LONG locks = ATL::comModule.GetLockCount();
  MVN::COMPtr<ZEF::IEnumInterface> enumerator;
  ASSERT_EQ(CreateInterfaceEnum(std::begin(kViewInterfaces), std::end(kViewInterfaces), enumerator.Out()), S_OK);
  EXPECT_EQ(ATL::comModule.GetLockCount(), locks + 1);

  struct Case {
    ULONG count;
    bool withFetched;
    HRESULT result;
    ULONG fetched;
    size_t first;  // index of the first id expected
  };
  // The cases share one enumerator and depend on their order. Its position is 1 after the first,
  // still 1 after the refused call, 2 after the third and 3, the end, after the fourth.
  const Case cases[] = {
      {1, false, S_OK, 1, 0},           // one without a fetched count is allowed
      {2, false, E_POINTER, 0, 0},      // more than one needs it
      {1, true, S_OK, 1, 1},
      {5, true, S_FALSE, 1, 2},         // fewer than asked
      {1, true, S_FALSE, 0, 3},         // at the end
  };
  for (const Case& c : cases) {
    const GUID* ids[5] = {};
    // No case expects 99, so Next must write the count itself, even when it is zero.
    ULONG fetched = 99;
    EXPECT_EQ(enumerator->Next(c.count, ids, c.withFetched ? &fetched : nullptr), c.result) << c.count;
    if (c.withFetched) {
      EXPECT_EQ(fetched, c.fetched);
    }
    for (ULONG i = 0; i < c.fetched; ++i) EXPECT_EQ(ids[i], kViewInterfaces[c.first + i]);
  }
  EXPECT_EQ(enumerator->Next(1, nullptr, nullptr), E_POINTER);

  EXPECT_EQ(enumerator->Reset(), S_OK);
  // From the start this leads to position 2, with one id left. The clone is taken here, so the
  // failing Skip below must not move it.
  EXPECT_EQ(enumerator->Skip(2), S_OK);
  MVN::COMPtr<ZEF::IEnumInterface> clone;
  ASSERT_EQ(enumerator->Clone(clone.Out()), S_OK);
  EXPECT_EQ(ATL::comModule.GetLockCount(), locks + 2);
  EXPECT_EQ(enumerator->Skip(2), S_FALSE);  // one was left
  const GUID* id = nullptr;
  EXPECT_EQ(clone->Next(1, &id, nullptr), S_OK);  // the clone kept the position
  EXPECT_EQ(id, kViewInterfaces[2]);
  EXPECT_EQ(clone->Clone(nullptr), E_POINTER);

  // Released by hand and not at the end of the scope, because the lock count is compared
  // afterwards.
  clone.Release();
  enumerator.Release();
  EXPECT_EQ(ATL::comModule.GetLockCount(), locks);
}

TEST(InterfaceEnum, AnOwnerLivesAsLongAsAnyEnumeratorOverItsArray) {
  // The pointer takes a reference of its own on an object that starts with none, so the count is 1
  // here. The enumerator and its clone add one each, and the AddRef used to read the count makes
  // 4.
  MVN::COMPtr<ZefStandIn::CommandState> owner(new ZefStandIn::CommandState);
  auto* enumerator = new MVNCOM::InterfaceIdEnum(std::begin(kViewInterfaces), std::end(kViewInterfaces), owner.get());
  enumerator->AddRef();
  ZEF::IEnumInterface* clone = nullptr;
  ASSERT_EQ(enumerator->Clone(&clone), S_OK);
  EXPECT_EQ(owner->AddRef(), 4u);  // ours, the enumerator's, the clone's and this one
  owner->Release();
  enumerator->Release();
  clone->Release();
  // With both enumerators gone the owner's own reference is left, and this AddRef makes 2.
  EXPECT_EQ(owner->AddRef(), 2u);
  owner->Release();
}

}  // namespace
