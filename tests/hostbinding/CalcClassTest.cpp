// The class-object bases of formula functions and of the channel calculation, and the base
// of a running function, against the stand-in's id registry and class registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostbinding/CalcClassBases.h"
#include "hostbinding/CalcEnumBase.h"
#include "hostbinding/ComPtr.h"
#include "hostbinding/FrameworkIds.h"
#include "hostbinding/ModuleGuids.h"
#include "tests/hostbinding/ComIdentity.h"
#include "tests/support/HostFixture.h"

namespace {

constexpr GUID kTestFunctions = {0x3b9e07a4, 0x52d1, 0x4f6b, {0x8e, 0x20, 0x7c, 0x14, 0x9a, 0x63, 0xd5, 0x01}};
constexpr ULONG kNoInterfaceYet = 0;

// A running function with event output; only the shared operations matter here.
class TestEnum : public CalcEnums::CalcEnumEventBase {
 public:
  using CalcEnums::CalcEnumEventBase::CalcEnumOutputBase;
  // The stubs only make the class concrete. What the tests call, such as GetClassId, GetOutputKind
  // and GetTimebase, comes from the base.
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString*, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Setup(LONG, ULONG, IUnknown**, ZEF::IUnitName**, double, ULONG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Start(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE QueryFlags(ULONG, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot12() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetDescription(double*, ZEF::IUnitName**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCapabilities(ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Next(ULONG, LONG, void*, ULONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPosition(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Skip(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumEventEx**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG*) override { return E_NOTIMPL; }
};

class TestFunctionClass : public CalcEnums::CalcEnumClassBase2 {
 public:
  using CalcEnumClassBase2::CalcEnumClassBase2;
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override {
    *flags = Descriptor().flags;
    return S_OK;
  }
  // The out pointer is cleared before failing, as COM expects, so a caller never releases a
  // leftover value. The other creating methods that only fail do the same.
  HRESULT STDMETHODCALLTYPE Slot10(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, ZEF::ICalcEnum** out) override {
    // The new object starts with a count of zero. AddRef makes it 1, a successful QueryInterface
    // makes it 2 and Release brings it back to 1, the caller's reference. If QueryInterface fails,
    // Release takes the count to zero and the object goes away, so the result can be returned
    // without cleaning up.
    auto* made = new TestEnum(this);
    made->AddRef();
    HRESULT result = made->QueryInterface(IID_ICalcEnum, reinterpret_cast<void**>(out));
    made->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE CreateAggregated(IUnknown*, IUnknown*, IUnknown** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
};

// The channel calculation's class objects; the calculation class owns one reference to
// its settings class, made while it is built.
class TestSettingsClass : public CalcSettingClassBase {
 public:
  using CalcSettingClassBase::CalcSettingClassBase;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateFromStream(ULONG, MVN::IBinInStream*, ZEF::IPersistObject** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
};

class TestCalculationClass : public CalcClassBase {
 public:
  // The base is built before settings_, so the calculation class enters the list of class objects
  // ahead of its settings class. The settings class starts at zero references, and the AddRef in
  // the body takes the one that the destructor gives back.
  explicit TestCalculationClass(ChannelCalcDescriptor& descriptor)
      : CalcClassBase(descriptor), settings_(new TestSettingsClass(descriptor)) {
    settings_->AddRef();
  }
  ~TestCalculationClass() override { settings_->Release(); }
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override {
    *flags = Descriptor().flags;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EditSettings(HWND, ZEF::IHostApplication*, IUnknown*, IUnknown*, LONG, ULONG,
                                         ZEF::IPersistObject*, ZEF::IPersistObject**) override {
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE CreateCalculation(ULONG, ULONG, IUnknown*, IUnknown** out) override {
    *out = nullptr;
    return E_FAIL;
  }
  TestSettingsClass* Settings() const { return settings_; }

 private:
  TestSettingsClass* settings_;
};

// Built by the static initialisers, in the reverse of their registration order.
CalcFunctionDescriptor regionDescriptor{L"VSRegion", L"Limits calculation to the given region.", 0, &kTestFunctions,
                                        11, kNoInterfaceYet};
// Defined after its descriptor on purpose: objects of one source file are initialised in the order
// of their definitions, and the class is built from the descriptor. The same holds for the channel
// pair below.
TestFunctionClass regionClass(regionDescriptor);
ChannelCalcDescriptor channelDescriptor{L"Vasora", L"Show measurements from the Vasora extension in a channel",
                                        0, &Vasora::ChanCalcGUID, 0, 1, 0, 0};
TestCalculationClass channelClass(channelDescriptor);

// Takes over the BSTR and frees it, so a string may be passed only once. A null BSTR gives an
// empty string, and the length comes from SysStringLen, so embedded zeros are kept.
std::wstring Text(BSTR text) {
  std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return result;
}

// The class objects exist before main runs, but the host does not. Fetching it here makes sure it
// is up before a test asks for an id.
class CalcClassTest : public ::testing::Test {
 protected:
  void SetUp() override { HostFixture::Host(); }
};

TEST_F(CalcClassTest, AFunctionsIdIsComputedOnceFromItsGroupAndNumber) {
  ZefStandIn::CallLog& log = HostFixture::Host().log();
  std::wstring asked = L"registry.classid " + ZefStandIn::GuidText(kTestFunctions);
  ULONG id = 0, again = 0;
  EXPECT_EQ(regionClass.GetId(&id), S_OK);
  EXPECT_EQ(regionClass.GetId(&again), S_OK);
  EXPECT_EQ(id, again);
  // The low 16 bits are the function's number and the high 16 bits come from the registry's answer
  // for the group. If the group were given 5, the id would be 0x0005000B.
  EXPECT_EQ(id & 0xFFFF, 11u);
  EXPECT_NE(id >> 16, 0u);
  // The computed id is kept in the descriptor, which is why the second GetId needs no further
  // question to the registry.
  EXPECT_EQ(regionDescriptor.frameworkId, id);
  EXPECT_EQ(log.LinesOf(asked).size(), 1u);
}

TEST_F(CalcClassTest, AFunctionClassDescribesItselfAndCountsNothing) {
  ZEF::ICalcEnumClass2* functions = &regionClass;
  const GUID* category = nullptr;
  functions->GetCategory(&category);
  // Compares addresses: the getter hands out the constant itself and not a copy.
  EXPECT_EQ(category, &ZEF::CATID_FormulaFunctionClasses);
  // A copy at another address, so IsCategory has to compare the GUID's contents and not the
  // pointer. A null pointer counts as no match and is not an error.
  const GUID equal = ZEF::CATID_FormulaFunctionClasses;
  EXPECT_EQ(functions->IsCategory(&equal), S_OK);
  EXPECT_EQ(functions->IsCategory(&ZEF::CATID_CalculationClasses), S_FALSE);
  EXPECT_EQ(functions->IsCategory(nullptr), S_FALSE);
  // name goes in already holding a string, to show that the getter replaces what it finds. Text
  // then frees only what comes back.
  BSTR name = SysAllocString(L"freed first");
  EXPECT_EQ(functions->GetName(&name), S_OK);
  EXPECT_EQ(Text(name), L"VSRegion");
  MVN::String text;
  EXPECT_EQ(functions->GetNameString(MVN::StringInterfaceOut(text)), S_OK);
  EXPECT_EQ(text, L"VSRegion");
  EXPECT_EQ(functions->GetDescription(MVN::StringInterfaceOut(text)), S_OK);
  EXPECT_EQ(text, L"Limits calculation to the given region.");
  // Both calls answer 1, since regionClass is a static object whose lifetime does not depend on
  // references. A real count would have given different numbers.
  EXPECT_EQ(functions->AddRef(), 1u);
  EXPECT_EQ(functions->Release(), 1u);
  ExpectOneIdentity(functions, {&IID_IZEFClassObject, &IID_ICalcEnumClass2});
  // A value that is not null, so the check below can see that a refused QueryInterface clears the
  // out pointer.
  IUnknown* other = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(functions->QueryInterface(IID_ICalcNumericParamsFuncClass, reinterpret_cast<void**>(&other)),
            E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

TEST_F(CalcClassTest, TheChannelCalculationsClassesNameTheirIdsAndCategories) {
  struct Case {
    ZEF::IZEFClassObject* classObject;
    const wchar_t* name;
    ULONG number;
    const GUID* category;
  };
  // Both rows come from one descriptor. They differ in name, in category and in the number put
  // into the id: 0 for the calculation class, 1 for its settings class.
  const Case cases[] = {
      {static_cast<ZEF::ICalculationClass*>(&channelClass), L"Vasora", 0, &ZEF::CATID_CalculationClasses},
      {static_cast<ZEF::IPersistClassObject*>(channelClass.Settings()), L"VasoraSettings", 1,
       &ZEF::CATID_SettingsClasses},
  };
  for (const Case& c : cases) {
    BSTR name = nullptr;
    EXPECT_EQ(c.classObject->GetName(&name), S_OK);
    EXPECT_EQ(Text(name), c.name);
    ULONG id = 0;
    EXPECT_EQ(c.classObject->GetId(&id), S_OK);
    using ChannelClassId = MsgIdClass<&Vasora::ChanCalcGUID, 0>;
    // The number is joined to the group's id by OR, so the settings class has the id of the
    // calculation class with the lowest bit set.
    EXPECT_EQ(id, ChannelClassId::Id() | c.number) << c.name;
    const GUID* category = nullptr;
    c.classObject->GetCategory(&category);
    EXPECT_EQ(category, c.category);
    EXPECT_EQ(c.classObject->IsCategory(c.category), S_OK);
    ExpectOneIdentity(c.classObject, {&IID_IZEFClassObject, &IID_IGenericClassObject});
  }
  MVN::String description;
  channelClass.GetDescription(MVN::StringInterfaceOut(description));
  EXPECT_EQ(description, L"Show measurements from the Vasora extension in a channel");
  EXPECT_EQ(channelClass.AddRef(), 1u);
  // The settings class counts: ours and the calculation class's.
  EXPECT_EQ(channelClass.Settings()->AddRef(), 2u);
  // Back at 1, the reference that channelClass holds until its destructor runs. Releasing once
  // more here would take that one away.
  EXPECT_EQ(channelClass.Settings()->Release(), 1u);
}

TEST_F(CalcClassTest, TheFirstListRegistersTheSettingsClassFirst) {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  // The log is shared by all tests on the host, so earlier lines are dropped before the
  // registrations are read.
  host.log().Clear();
  RegisterLinkedClassObjects();
  std::vector<std::wstring> registered = host.log().LinesOf(L"framework.register");
  std::vector<std::wstring> names;
  // Keeps the last word of each line, the class name. If a line had no blank, rfind would return
  // npos, npos + 1 wraps to 0, and the whole line would be kept.
  for (const std::wstring& line : registered) names.push_back(line.substr(line.rfind(L' ') + 1));
  // The exact reverse of construction: regionClass came first, then the base of channelClass, and
  // last the settings class made inside its constructor. Moving the static objects above, or
  // adding one, changes this list.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"VasoraSettings", L"Vasora", L"VSRegion"}));
  host.framework().ReleaseModuleObjects();
}

TEST_F(CalcClassTest, ARunningFunctionSharesTheOperationsOfTheBase) {
  // Measured against the count at the start, because other objects may hold module locks already.
  LONG locks = ATL::comModule.GetLockCount();
  MVN::COMPtr<ZEF::ICalcEnum> function;
  ASSERT_EQ(regionClass.CreateInstance(nullptr, function.Out()), S_OK);
  EXPECT_EQ(ATL::comModule.GetLockCount(), locks + 1);

  ULONG id = 0, classId = 0;
  EXPECT_EQ(function->GetClassId(&id), S_OK);
  regionClass.GetId(&classId);
  EXPECT_EQ(id, classId);
  MVN::COMPtr<IUnknown> classObject;
  EXPECT_EQ(function->GetClassObject(classObject.Out()), S_OK);
  // COM identity is a comparison of IUnknown pointers, so the expected one is reached through
  // ICalcEnumClass2. A cast by way of another base could give a different address for the same
  // object.
  EXPECT_EQ(classObject.get(), static_cast<IUnknown*>(static_cast<ZEF::ICalcEnumClass2*>(&regionClass)));
  ULONG kind = 0;
  EXPECT_EQ(function->GetOutputKind(&kind), S_OK);
  EXPECT_EQ(kind, ZEF::kOutputEvents);

  // The output's time base is the function's: {1, 1, 0.0}.
  auto events = MVN::COMPtr<ZEF::IEnumEventEx>::Query(function.get());
  ASSERT_TRUE(events);
  ZEF::Timebase ofFunction = {}, ofOutput = {};
  EXPECT_EQ(function->GetTimebase(&ofFunction), S_OK);
  EXPECT_EQ(events->GetTimebase(&ofOutput), S_OK);
  for (const ZEF::Timebase& timebase : {ofFunction, ofOutput}) {
    EXPECT_EQ(timebase.a, 1);
    EXPECT_EQ(timebase.b, 1);
    EXPECT_EQ(timebase.offset, 0.0);
  }
  ExpectOneIdentity(function.get(), {&IID_ICalcEnum, &IID_IEnumEventEx});
  IUnknown* other = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(function->QueryInterface(IID_IEnumFloatEx, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
  // Both pointers keep the one object alive, so the lock count falls only after the second
  // Release. classObject is still held at the check, which does no harm because regionClass is not
  // counted.
  events.Release();
  function.Release();
  EXPECT_EQ(ATL::comModule.GetLockCount(), locks);
}

}  // namespace
