/*
 * Checks how the module finds the host's ids and services, and how class objects defined as
 * statics get registered. An id has 32 bits: the class id that the registry gives out for a GUID
 * in the high half, a fixed number in the low half. It is looked up once and then kept. The tests
 * share one host, which the first call of HostFixture::Host() sets up, so the order of the tests
 * matters: the first one needs a process without a host and skips itself otherwise.
 */
#include <gtest/gtest.h>

#include "hostbinding/framework/ClassObjectList.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "tests/support/HostFixture.h"

namespace {

using ZefStandIn::GuidText;

// Counts the logged requests for this GUID's class id; more than one would mean that the id was
// not kept after the first lookup.
int RegistryCallsFor(const GUID& guid) {
  return static_cast<int>(HostFixture::Host().log().LinesOf(L"registry.classid " + GuidText(guid)).size());
}

// Runs first: no framework is registered yet and OLE is already initialised on this thread,
// so starting the framework fails. Startup code gets the bare number without an exception,
// and the ids stay unresolved until the registry can be reached.
TEST(FrameworkIds, WithoutFrameworkStartupIdsAreBareAndRetriedLater) {
  if (HostFixture::Exists()) GTEST_SKIP() << "needs to run before any test registers the host";
  using Analyze = MsgIdClass<&Vasora::CVPDocGUID, 2>;
  // A bare number has zero in its high half: number 2 of the class gives just 2 until the class id
  // is known.
  EXPECT_EQ(Analyze::LoadTimeId(), 2u);
  EXPECT_FALSE(GuidClassId<&Vasora::CVPDocGUID>::Resolved());
  // Starting the framework fails: OLE answers S_FALSE on this thread, which counts as failure.
  try {
    // Unlike LoadTimeId, Id lets the failure out as an exception, so the next line is reached only
    // when that did not happen.
    Analyze::Id();
    ADD_FAILURE() << "no exception";
  } catch (const XMVN& error) {
    EXPECT_EQ(error.Code(), S_FALSE);
  }

  HostFixture::Host();
  // The same call as at the start now gives a full id, so the earlier failure was not kept as a
  // result.
  ULONG id = Analyze::LoadTimeId();
  EXPECT_NE(id >> 16, 0u);
  EXPECT_EQ(id & 0xFFFF, 2u);
}

TEST(FrameworkIds, OneClassIdPerGuidAskedOnce) {
  HostFixture::Host();
  ULONG command2 = MsgIdClass<&Vasora::CVPDocGUID, 2>::Id();
  ULONG message1 = MsgIdClass<&Vasora::CVPDocGUID, 1>::Id();
  ULONG tableClass = MsgIdClass<&Vasora::GUID_VSTableViewEx, 1>::Id();
  ULONG tabulon = MsgIdClass<&Vasora::GUID_VSTableViewEx, 0>::Id();
  // Ids from one GUID share the high half whatever their number; ids from different GUIDs do not.
  EXPECT_EQ(command2 >> 16, message1 >> 16);
  EXPECT_EQ(tableClass >> 16, tabulon >> 16);
  EXPECT_NE(command2 >> 16, tableClass >> 16);
  EXPECT_EQ(tabulon & 0xFFFF, 0u);
  EXPECT_EQ(tableClass & 0xFFFF, 1u);
  EXPECT_EQ(RegistryCallsFor(Vasora::CVPDocGUID), 1);
  EXPECT_EQ(RegistryCallsFor(Vasora::GUID_VSTableViewEx), 1);

  USHORT eventClass = 0;
  // Writes into the caller's variable and returns its address. The variable is a USHORT, as it
  // takes the class id alone without a number.
  EXPECT_EQ(GetHostEventClassId(&eventClass), &eventClass);
  EXPECT_NE(eventClass, 0);
  EXPECT_EQ(eventClass, HostFixture::Host().framework().Registry().ClassIdOf(ZEF::GUID_HostEventClass));
  // ConstantId is called in the same way, but its value is the template argument, so no registry
  // is asked.
  ULONG constant = 0;
  EXPECT_EQ(*ConstantId<0x80170004>(&constant), 0x80170004u);
}

TEST(FrameworkAccess, GettersReturnTheHostsObjectsAndCache) {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  ZEF::IZEFFrameWork* framework = GetZEFFrameWork();
  ASSERT_NE(framework, nullptr);
  // The framework implements several interfaces in one object, so each comparison casts to the one
  // that the getter returns.
  EXPECT_EQ(framework, static_cast<ZEF::IZEFFrameWork*>(&host.framework()));
  EXPECT_EQ(GetZEFFrameWork(), framework);
  EXPECT_EQ(GetGuidIdMap(), static_cast<ZEF::IGuidIdMap*>(&host.framework()));
  EXPECT_EQ(GetFrameworkSubject(), static_cast<ZEF::ISubjectService*>(&host.framework()));
  EXPECT_EQ(GetMessageRouter(), static_cast<ZEF::IMessageRouter*>(&host.framework()));
  EXPECT_EQ(GetMessageFactory(), static_cast<ZEF::IMessageFactory*>(&host.framework()));
  EXPECT_EQ(GetObjectDebugSubject(), static_cast<ZEF::IObjectDebugSubject*>(&host.framework()));
  EXPECT_EQ(GetHostApplication(), static_cast<ZEF::IHostApplication*>(&host.application()));
  EXPECT_EQ(GetUnitTestRegistry(), static_cast<ZEF::IUnitTestRegistry*>(&host.unitTests()));
}

// Class objects of the first static list, as the module's formula functions are: statics
// whose AddRef and Release return 1.
class ListedClass : public ZEF::IZEFClassObject, public ZEFClassObject {
 public:
  ListedClass(const wchar_t* name, USHORT number) : name_(name), number_(number) {}
  IUnknown* GetClassObject() override { return this; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZEFClassObject)) {
      *out = static_cast<ZEF::IZEFClassObject*>(this);
      // No AddRef is needed, since these statics keep no count.
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // The id is worked out when asked for and not in the constructor: statics are constructed before
  // a host exists, and Id would throw then.
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override {
    *id = MsgIdClass<&Vasora::CVPDocGUID, 0>::Id() | number_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCategory(const GUID** category) override {
    *category = &ZEF::CATID_FormulaFunctionClasses;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
    *name = SysAllocString(name_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsCategory(const GUID*) override { return S_FALSE; }

 private:
  // Kept as a pointer without a copy, so the text must live as long as the object, as a literal
  // does.
  const wchar_t* name_;
  USHORT number_;
};

// Defined in the reverse of the registration order.
ListedClass third(L"third", 3);
// Statics of one source file are constructed from top to bottom: third, second, first. The list
// starts with the object constructed last, so it is registered as first, second, third.
ListedClass second(L"second", 2);
ListedClass first(L"first", 1);

TEST(ClassObjectList, RegistersHeadFirstThatIsReverseConstructionOrder) {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  RegisterLinkedClassObjects();
  std::vector<std::wstring> registered = host.log().LinesOf(L"framework.register");
  ASSERT_EQ(registered.size(), 3u);
  EXPECT_NE(registered[0].find(L" first"), std::wstring::npos);
  EXPECT_NE(registered[1].find(L" second"), std::wstring::npos);
  EXPECT_NE(registered[2].find(L" third"), std::wstring::npos);
  EXPECT_EQ(host.framework().ClassObjects().size(), 3u);
  EXPECT_EQ(host.framework().ClassObjects()[0], static_cast<IUnknown*>(static_cast<ZEF::IZEFClassObject*>(&first)));
}

}  // namespace
