// The class-object bases of formula functions and of the channel calculation, and the base
// of a running function, against the stand-in's id registry and class registration; a
// function made by its class object and pulled as the host's engine pulls it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostbinding/calc/CalcClassBases.h"
#include "hostbinding/calc/CalcEnumBase.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/calc/EventCursor.h"
#include "hostbinding/calc/SampleCursor.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "platform/atl/ComModule.h"
#include "platform/zef/SampleSource.h"
#include "tests/hostbinding/ComIdentity.h"
#include "tests/support/HostFixture.h"

namespace {

constexpr GUID kTestFunctions = {0x3b9e07a4, 0x52d1, 0x4f6b, {0x8e, 0x20, 0x7c, 0x14, 0x9a, 0x63, 0xd5, 0x01}};
constexpr ULONG kNoInterfaceYet = 0;

// One event: where the channel rose through the threshold, and the value there.
struct Crossing {
  LONG position;
  float value;
};
// Next divides the buffer's bytes by this size and GetRecordSize reports it to the reader, so a
// change of layout has to reach both sides.
static_assert(sizeof(Crossing) == 8, "two 32-bit fields");

// Events where the channel (source 0) rises through a threshold.
class CrossingsFunction : public CalcEnums::CalcEnumEventBase {
 public:
  static constexpr float kThreshold = 5.0f;
  using CalcEnums::CalcEnumEventBase::CalcEnumOutputBase;

  // Uses the first source alone; the unit names and the numeric arguments play no part. A cursor
  // that holds no source after Attach makes the setup fail, so the later calls can rely on having
  // a channel.
  HRESULT STDMETHODCALLTYPE Setup(LONG, ULONG count, IUnknown** sources, ZEF::IUnitName**, double, ULONG) override {
    if (count < 1 || !sources) return E_INVALIDARG;
    channel_.Attach(sources[0]);
    return channel_.Source() ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE Start(LONG position) override {
    // The comparison in Next asks for a previous value strictly below the threshold. Starting at
    // sample 15 of a sawtooth 0 to 9, where the value is 5, therefore gives no event there, and
    // the first one comes at 25.
    previous_ = kThreshold;  // no crossing at the first sample
    return channel_.Seek(position);
  }
  // Scans the channel from where the last call stopped and writes a record for each rise, until
  // the buffer is full, the limit is reached or the data ends. Since previous_ and the cursor
  // outlive the call, a rise whose two samples fall into different calls is still found. S_FALSE
  // means that no event was written, which can also happen when the limit came first.
  HRESULT STDMETHODCALLTYPE Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) override {
    if (!count) return E_POINTER;
    *count = 0;
    auto* out = static_cast<Crossing*>(buffer);
    // Counts whole records only: a buffer of 20 bytes takes two, and one under 8 bytes takes none
    // and reads no sample.
    while (*count < bufferBytes / sizeof(Crossing)) {
      // An empty buffer after a read that came short is the end of the data.
      if (!channel_.HasSample() && (channel_.Result() != S_OK || !channel_.Refill())) break;
      LONG at = channel_.Position();
      // The limit is exclusive. The sample there is neither consumed nor stored in previous_, so a
      // later call with a higher limit judges it against the right predecessor.
      if (at >= limit) break;
      float value = channel_.Current();
      // Below before and at or above now: 4 to 5 counts, while 5 to 6 and the fall from 9 to 0 do
      // not. A channel that stays above the threshold gives a single event.
      if (previous_ < kThreshold && value >= kThreshold) out[(*count)++] = {at, value};
      previous_ = value;
      channel_.Advance(1);
    }
    // The next sample to be examined, not the place of the last event; GetPosition gives the same
    // value.
    if (position) *position = channel_.Position();
    return *count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override {
    if (!position) return E_POINTER;
    *position = channel_.Position();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) override {
    if (!bytes) return E_POINTER;
    *bytes = sizeof(Crossing);
    return S_OK;
  }

  // Reads nothing from the string, as the function has no parameters to restore; it only tells the
  // caller that the output is an event channel.
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString*, ULONG* flags) override {
    if (flags) *flags = ZEF::kKindEventChannel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE QueryFlags(ULONG, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot12() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetDescription(double*, ZEF::IUnitName**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCapabilities(ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Skip(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumEventEx**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG*) override { return E_NOTIMPL; }

 private:
  CalcEnums::SampleCursor channel_;
  float previous_ = kThreshold;
};

// Class object that makes CrossingsFunction objects. Name, description, id and category come from
// the base, which works from the descriptor passed to the inherited constructor.
class TestFunctionClass : public CalcEnums::CalcEnumClassBase2 {
 public:
  using CalcEnumClassBase2::CalcEnumClassBase2;
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override {
    *flags = Descriptor().flags;
    return S_OK;
  }
  // The out pointer is cleared before the failure is returned, so that a caller who looks at it
  // finds null and not an old value. The other creating methods that are not implemented here do
  // the same.
  HRESULT STDMETHODCALLTYPE Slot10(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, ZEF::ICalcEnum** out) override {
    auto* made = new CrossingsFunction(this);
    // Holds the new function during the query. A successful query adds the caller's own reference,
    // so the Release below leaves the caller as sole owner; after a failed one that Release drops
    // the last reference.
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
  // The base is constructed before settings_, so the settings class object comes into being after
  // the calculation class's base. Registration runs in the reverse order, which puts the settings
  // class ahead of the calculation that uses it.
  explicit TestCalculationClass(ChannelCalcDescriptor& descriptor)
      : CalcClassBase(descriptor), settings_(new TestSettingsClass(descriptor)) {
    settings_->AddRef();
  }
  // Gives back the reference taken in the constructor.
  ~TestCalculationClass() override { settings_->Release(); }
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override {
    *flags = Descriptor().flags;
    return S_OK;
  }
  // S_FALSE leaves the result pointer unwritten, so a caller may read it only after S_OK.
  HRESULT STDMETHODCALLTYPE EditSettings(HWND, ZEF::IHostApplication*, IUnknown*, IUnknown*, LONG, ULONG,
                                         ZEF::IPersistObject*, ZEF::IPersistObject**) override {
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE CreateCalculation(ULONG, ULONG, IUnknown*, IUnknown** out) override {
    *out = nullptr;
    return E_FAIL;
  }
  // Lends the pointer without adding a reference; it is good for as long as this object holds its
  // own.
  TestSettingsClass* Settings() const { return settings_; }

 private:
  TestSettingsClass* settings_;
};

// Built by the static initialisers, in the reverse of their registration order.
CalcFunctionDescriptor crossingsDescriptor{L"Crossings", L"Where a channel rises through 5.", 0, &kTestFunctions, 11,
                                           kNoInterfaceYet};
TestFunctionClass crossingsClass(crossingsDescriptor);
ChannelCalcDescriptor channelDescriptor{L"Vasora", L"Show measurements from the Vasora extension in a channel",
                                        0, &Vasora::ChanCalcGUID, 0, 1, 0, 0};
TestCalculationClass channelClass(channelDescriptor);

// Takes over the string and frees it, so the caller must not use or free it afterwards. Null gives
// an empty text, and the stored length is used, which keeps embedded zeros.
std::wstring Text(BSTR text) {
  std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return result;
}

class CalcClassTest : public ::testing::Test {
 protected:
  void SetUp() override { HostFixture::Host(); }
};

TEST_F(CalcClassTest, AFunctionsIdIsComputedOnceFromItsGroupAndNumber) {
  ZefStandIn::CallLog& log = HostFixture::Host().log();
  std::wstring asked = L"registry.classid " + ZefStandIn::GuidText(kTestFunctions);
  ULONG id = 0, again = 0;
  EXPECT_EQ(crossingsClass.GetId(&id), S_OK);
  EXPECT_EQ(crossingsClass.GetId(&again), S_OK);
  EXPECT_EQ(id, again);
  // The low 16 bits carry the function's number from the descriptor, the high 16 bits the id of
  // its group. A group id of 3 would give 0x3000B.
  EXPECT_EQ(id & 0xFFFF, 11u);
  EXPECT_NE(id >> 16, 0u);
  EXPECT_EQ(crossingsDescriptor.frameworkId, id);
  // Two calls of GetId but one question to the registry: the second answer comes from the id kept
  // in the descriptor.
  EXPECT_EQ(log.LinesOf(asked).size(), 1u);
}

TEST_F(CalcClassTest, AFunctionClassDescribesItselfAndCountsNothing) {
  ZEF::ICalcEnumClass2* functions = &crossingsClass;
  const GUID* category = nullptr;
  functions->GetCategory(&category);
  EXPECT_EQ(category, &ZEF::CATID_FormulaFunctionClasses);
  // A copy at another address, so IsCategory has to compare the contents of the GUID and not the
  // pointers.
  const GUID equal = ZEF::CATID_FormulaFunctionClasses;
  EXPECT_EQ(functions->IsCategory(&equal), S_OK);
  EXPECT_EQ(functions->IsCategory(&ZEF::CATID_CalculationClasses), S_FALSE);
  EXPECT_EQ(functions->IsCategory(nullptr), S_FALSE);
  BSTR name = SysAllocString(L"freed first");
  EXPECT_EQ(functions->GetName(&name), S_OK);
  EXPECT_EQ(Text(name), L"Crossings");
  MVN::String text;
  EXPECT_EQ(functions->GetNameString(MVN::StringInterfaceOut(text)), S_OK);
  EXPECT_EQ(text, L"Crossings");
  EXPECT_EQ(functions->GetDescription(MVN::StringInterfaceOut(text)), S_OK);
  EXPECT_EQ(text, L"Where a channel rises through 5.");
  // AddRef and Release both answer 1 because the object is a static one whose lifetime does not
  // depend on its references.
  EXPECT_EQ(functions->AddRef(), 1u);
  EXPECT_EQ(functions->Release(), 1u);
  ExpectOneIdentity(functions, {&IID_IZEFClassObject, &IID_ICalcEnumClass2});
  // Starts as a non-null value, so that the null found below shows that the failed query cleared
  // it.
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
    // Both classes share one group id and differ in the low bits: the calculation has number 0 and
    // so equals the group id itself, the settings class has number 1.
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
  EXPECT_EQ(channelClass.Settings()->Release(), 1u);
}

TEST_F(CalcClassTest, TheFirstListRegistersTheSettingsClassFirst) {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  // Drops earlier lines, so that the list below holds the registrations of this one call.
  host.log().Clear();
  RegisterLinkedClassObjects();
  std::vector<std::wstring> registered = host.log().LinesOf(L"framework.register");
  std::vector<std::wstring> names;
  // The name is the last word of a log line, which works because none of the three names contains
  // a space.
  for (const std::wstring& line : registered) names.push_back(line.substr(line.rfind(L' ') + 1));
  // The reverse of construction: crossingsClass was built first, then the base of channelClass,
  // and last the settings class inside that constructor.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"VasoraSettings", L"Vasora", L"Crossings"}));
  host.framework().ReleaseModuleObjects();
}

TEST_F(CalcClassTest, ARunningFunctionSharesTheOperationsOfTheBase) {
  // Compared with later counts and not with a fixed number, as other objects may hold locks too. A
  // living function adds one lock and returns it when it is destroyed.
  LONG locks = ATL::comModule.GetLockCount();
  MVN::COMPtr<ZEF::ICalcEnum> function;
  ASSERT_EQ(crossingsClass.CreateInstance(nullptr, function.Out()), S_OK);
  EXPECT_EQ(ATL::comModule.GetLockCount(), locks + 1);

  ULONG id = 0, classId = 0;
  EXPECT_EQ(function->GetClassId(&id), S_OK);
  crossingsClass.GetId(&classId);
  EXPECT_EQ(id, classId);
  MVN::COMPtr<IUnknown> classObject;
  EXPECT_EQ(function->GetClassObject(classObject.Out()), S_OK);
  // The casts choose the IUnknown reached through ICalcEnumClass2, since an object with several
  // interface bases can have more than one such address.
  EXPECT_EQ(classObject.get(), static_cast<IUnknown*>(static_cast<ZEF::ICalcEnumClass2*>(&crossingsClass)));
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
  // Both pointers hold a reference to the same function, so both have to go before the lock count
  // can fall back.
  events.Release();
  function.Release();
  EXPECT_EQ(ATL::comModule.GetLockCount(), locks);
}

TEST_F(CalcClassTest, TheEnginePullsAFunctionsEventsWhileItReadsItsChannelInBatches) {
  // A sawtooth 0, 1, .. 9, 0, 1, ..: it rises through 5 at 5, 15, .., 95.
  std::vector<float> sawtooth(100);
  for (size_t i = 0; i < sawtooth.size(); ++i) sawtooth[i] = static_cast<float>(i % 10);
  MVN::COMPtr<ZefStandIn::SampleSource> channel(new ZefStandIn::SampleSource(sawtooth));

  MVN::COMPtr<ZEF::ICalcEnum> function;
  ASSERT_EQ(crossingsClass.CreateInstance(nullptr, function.Out()), S_OK);
  IUnknown* sources[] = {static_cast<ZEF::IEnumFloatEx*>(channel.get())};
  ASSERT_EQ(function->Setup(0, 1, sources, nullptr, 0.001, 0), S_OK);

  // The engine reads the output through its own cursor, restarted at 12.
  CalcEnums::EventCursor events;
  events.Attach(function.get());
  EXPECT_EQ(events.RecordSize(), sizeof(Crossing));
  // Sample 12 has the value 2, so the first rise after it is at 15 and the one at 5 is left out.
  ASSERT_EQ(events.Seek(12), S_OK);
  std::vector<LONG> positions;
  // Fill brings the first batch of events and Step moves to the next record, so an output without
  // events would skip the loop.
  for (bool more = events.Fill(); more; more = events.Step()) {
    Crossing crossing;
    // Copies the bytes out, so the record need not be aligned in the cursor's buffer.
    std::memcpy(&crossing, events.Current(), sizeof crossing);
    EXPECT_EQ(crossing.value, 5.0f);
    positions.push_back(crossing.position);
  }
  EXPECT_EQ(positions, (std::vector<LONG>{15, 25, 35, 45, 55, 65, 75, 85, 95}));
  // The function's cursor read the 88 samples from 12 on in batches, to the end of the data.
  std::vector<std::wstring> reads;
  for (const std::wstring& call : channel->Calls())
    if (call.compare(0, 5, L"next ") == 0) reads.push_back(call);
  // The second number is what each read delivered: 32 + 32 + 24 + 0 makes the 88 samples from 12
  // to 99.
  EXPECT_EQ(reads, (std::vector<std::wstring>{L"next 32 32", L"next 32 32", L"next 32 24", L"next 32 0"}));
  // One past the last sample, 99: the function read on to the end of the data after its last event
  // at 95.
  EXPECT_EQ(events.SourcePosition(), 100);
}

}  // namespace
