// The channel-calculation base against the stand-in's feeder, host context, formula
// calculation and recording: the output scaling, the aggregated feeder, creating the
// calculation and computing a range.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hostbinding/calc/CalcClassBases.h"
#include "hostbinding/calc/ChannelCalcBase.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/HostRecording.h"
#include "tests/hostbinding/ComIdentity.h"
#include "tests/support/HostFixture.h"

namespace {

using FormulaClass = MsgIdClass<&ZEF::GUID_HostFormulaClass, ZEF::kHostFormulaCalculation>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The log belongs to the host and is shared by the tests, so each test clears it before it
// compares lines.
ZefStandIn::CallLog& Log() { return HostFixture::Host().log(); }

// The smallest concrete calculation: it fills in the operations the base leaves open, mostly by
// refusing them, and opens some protected members to the tests. What it records is the settings it
// was given and its own destruction.
class TestChannelCalc : public ChannelCalcBase {
 public:
  TestChannelCalc(IUnknown* context, IUnknown* classObject, ULONG value2, ULONG value3, bool* destroyed = nullptr)
      : ChannelCalcBase(context, classObject, value2, value3), destroyed_(destroyed) {}
  // The flag belongs to the test and must outlive the calculation. It is the only way to see the
  // destruction, since the object can't be asked afterwards.
  ~TestChannelCalc() override {
    if (destroyed_) *destroyed_ = true;
  }
  HRESULT STDMETHODCALLTYPE Describe(LONG, ULONG, ULONG, IUnknown**, ZEF::Timebase*, ULONG, ULONG*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Configure(ZEF::IPersistObject*, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ApplySettings(ULONG, ZEF::IPersistObject* settings) override {
    // Only the address is kept, without a reference, because the tests merely compare it.
    applied = settings;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSettings(ZEF::IPersistObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override {
    *flags = 0x10000000;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Slot8(ULONG, IUnknown** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  using ChannelCalcBase::CalculationContext;
  using ChannelCalcBase::Feeder;
  using ChannelCalcBase::HeldInterface;
  // Static because the range computation creates its calculation itself and destroys it before it
  // returns, so the test never holds an instance it could ask.
  static inline ZEF::IPersistObject* applied = nullptr;

 private:
  bool* destroyed_;
};

// The channel calculation's class object, which the range computation makes a calculation of.
class TestChannelCalcClass : public CalcClassBase {
 public:
  using CalcClassBase::CalcClassBase;
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override {
    *flags = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EditSettings(HWND, ZEF::IHostApplication*, IUnknown*, IUnknown*, LONG, ULONG,
                                         ZEF::IPersistObject*, ZEF::IPersistObject**) override {
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE CreateCalculation(ULONG value1, ULONG value2, IUnknown* context, IUnknown** out) override {
    *out = nullptr;
    // The out pointer is set to null before this check, so a caller never finds an old value in it
    // after a failure.
    if (!context) return E_FAIL;
    // The two creation values pass through unchanged and come out again when the calculation is
    // handed to the feeder.
    auto* calculation = new TestChannelCalc(context, static_cast<ZEF::ICalculationClass*>(this), value1, value2);
    // The query takes the caller's reference. Dropping the creation reference afterwards leaves
    // the caller as sole owner, or destroys the calculation if the query failed.
    HRESULT result = calculation->QueryInterface(IID_IChannelCalc, reinterpret_cast<void**>(out));
    calculation->Release();  // the creation reference
    return result;
  }
};

ChannelCalcDescriptor descriptor{L"Vasora", L"Show measurements from the Vasora extension in a channel", 0,
                                 &Vasora::ChanCalcGUID, 0, 1, 0, 0};
// One class object with static storage serves all the tests, so it outlives the calculations that
// are given a pointer to it.
TestChannelCalcClass calculationClass(descriptor);

// Carries no data: the tests only check that this very object reaches ApplySettings.
class Settings : public MVN::SimpleUnknownImp1<ZEF::IPersistObject> {
 public:
  HRESULT STDMETHODCALLTYPE Load(MVN::IBinInStream*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Save(MVN::IBinOutStream*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override {
    *id = 0;
    return S_OK;
  }
};

class ChannelCalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostFixture::Host();
    Log().Clear();
  }
  // The cast names the interface through which the host object is turned into an IUnknown, so the
  // same pointer is passed each time.
  IUnknown* Context() const { return static_cast<ZEF::IChannelCalcHost*>(host.get()); }
  MVN::COMPtr<ZefStandIn::ChannelCalcHost> host{new ZefStandIn::ChannelCalcHost(Log())};
};

// The output runs from -32000 to 32000, so the scale is the span divided by 64000 and the offset
// is bottom / scale + 32000. For 500 to 0 that is 500 / 64000 = 0.0078125 and 32000. For the
// clamped range from -1e24 to 1e24, bottom / scale is -32000 and the offset becomes 0.
TEST_F(ChannelCalcTest, OutputRangesScaleOntoTheOutputAndNeverBecomeInfiniteOrUndefined) {
  TestChannelCalc* calculation = new TestChannelCalc(Context(), &calculationClass, 0, 0);
  // Equal ends would give a scale of 0 and an infinite reciprocal. The expected scale is that of a
  // span of FLT_MAX, which is so large that bottom / scale vanishes and the offset stays 32000.
  const double unusable = FLT_MAX / 64000.0;
  struct Case {
    float top;
    float bottom;
    double scale;
    double offset;
  };
  const Case cases[] = {
      {500, 0, 0.0078125, 32000},
      {1e30f, -1e30f, 2e24 / 64000, 0},  // both ends clamped to 1e24
      {kNaN, 0, 1e24 / 64000, 32000},    // not a number is the upper end
      {100, 100, unusable, 32000},       // a flat measurement
      {kNaN, kNaN, unusable, 32000},     // both ends the same upper end
      {kInfinity, kInfinity, unusable, 32000},
      {-kInfinity, -kInfinity, unusable, 32000},
  };
  for (const Case& c : cases) {
    // Set anew for every case, so that the check below proves the call lets the held interface go.
    calculation->HeldInterface() = MVN::COMPtr<IUnknown>(Context());
    double out[2] = {};
    calculation->SetOutputRange(c.top, c.bottom, 5, out);
    // The tolerance is relative because the expected scales run from below 0.01 to above 1e33.
    EXPECT_NEAR(calculation->Scale(), c.scale, c.scale * 1e-6) << c.top << " " << c.bottom;
    EXPECT_NEAR(calculation->Offset(), c.offset, 1e-3) << c.top << " " << c.bottom;
    EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1])) << c.top << " " << c.bottom;
    EXPECT_DOUBLE_EQ(out[0], 1 / calculation->Scale());
    // The two results turn the formula around: the first is the factor 1 / scale, the second the
    // negated product of scale and offset. For 500 to 0 they are 128 and -(0.0078125 * 32000) =
    // -250.
    EXPECT_DOUBLE_EQ(out[1], -(calculation->Scale() * calculation->Offset()));
    EXPECT_FALSE(calculation->HeldInterface());
    EXPECT_EQ(calculation->OutputMode(), 5u);
    EXPECT_EQ(calculation->RangeValid(), 1u);
    EXPECT_EQ(calculation->SixteenBitFlag(), 0);
    // Smallest starts at plus infinity and largest at minus infinity, so the first value seen
    // replaces both.
    EXPECT_EQ(calculation->SmallestSeen(), kInfinity);
    EXPECT_EQ(calculation->LargestSeen(), -kInfinity);
  }
  double out[2] = {};
  calculation->SetOutputRange(500, 0, 2, out);
  EXPECT_EQ(out[0], 128.0);
  EXPECT_EQ(out[1], -250.0);
  // Bottom and top of the range are the ends of the output.
  EXPECT_DOUBLE_EQ(0 / calculation->Scale() - calculation->Offset(), -32000);
  // 500 / 0.0078125 is 64000, and less the offset of 32000 that gives the upper end.
  EXPECT_DOUBLE_EQ(500 / calculation->Scale() - calculation->Offset(), 32000);
  calculation->Release();
}

// The feeder is created as an inner object of the calculation, so a client sees one COM object:
// asking either interface for the other, or for IUnknown, has to lead to the same identity.
TEST_F(ChannelCalcTest, TheFeederIsAggregatedAndAnswersForTheCalculation) {
  bool destroyed = false;
  TestChannelCalc* calculation = new TestChannelCalc(Context(), &calculationClass, 7, 8, &destroyed);
  EXPECT_EQ(Log().LinesOf(L"feeder.create"), std::vector<std::wstring>{L"feeder.create aggregated"});
  EXPECT_EQ(calculation->CalculationContext(), static_cast<ZEF::ICalculationContext*>(&host->Context()));
  // The count of 2 shows that creating the feeder left no extra reference on the calculation,
  // which would keep it alive for good.
  EXPECT_EQ(calculation->AddRef(), 2u);  // the creation reference and this one
  calculation->Release();

  ZEF::IChannelCalc* channel = calculation;
  ExpectOneIdentity(channel, {&IID_IChannelCalc, &IID_IChannelFeeder});
  MVN::COMPtr<ZEF::IChannelFeeder> feeder;
  ASSERT_EQ(channel->QueryInterface(IID_IChannelFeeder, feeder.OutVoid()), S_OK);
  EXPECT_EQ(feeder.get(), calculation->Feeder());
  // An invalid non-null pointer goes in, so a null afterwards proves that the failed query wrote
  // it.
  IUnknown* other = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(channel->QueryInterface(IID_ICalcEnum, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  MVN::IMVNString* title = reinterpret_cast<MVN::IMVNString*>(1);
  EXPECT_EQ(channel->GetOutputTitle(0, &title), E_NOTIMPL);
  EXPECT_EQ(title, nullptr);
  EXPECT_EQ(channel->Slot10(0), S_OK);
  // A reference to the aggregated feeder counts on the calculation. It has to go first, or the
  // release below would not reach 0.
  feeder.Release();

  EXPECT_EQ(channel->Release(), 0u);
  EXPECT_TRUE(destroyed);
  // The feeder goes exactly once, together with its calculation.
  EXPECT_EQ(Log().LinesOf(L"feeder.destroy").size(), 1u);

  // Without a host context there is no calculation context; the feeder is there all the same.
  calculation = new TestChannelCalc(nullptr, &calculationClass, 0, 0);
  EXPECT_EQ(calculation->CalculationContext(), nullptr);
  EXPECT_NE(calculation->Feeder(), nullptr);
  calculation->Release();
}

TEST_F(ChannelCalcTest, CreatingTheCalculationHandsItToTheFeederWithTheCreationValues) {
  TestChannelCalc* calculation = new TestChannelCalc(Context(), &calculationClass, 7, 8);
  EXPECT_EQ(calculation->CreateCalculation(FormulaClass::Id()), S_OK);
  EXPECT_EQ(calculation->CalculationClassId(), FormulaClass::Id());
  EXPECT_EQ(Log().LinesOf(L"formula.create").size(), 1u);
  // The 7 and 8 are the values given to the constructor, handed on along with the class.
  EXPECT_EQ(Log().LinesOf(L"feeder.calculation"), std::vector<std::wstring>{L"feeder.calculation class 7 8"});
  // A class the framework does not have.
  constexpr ULONG kNoSuchClass = 0x7FFF0001;
  // The creation fails, but the id asked for is kept all the same, as the next line checks.
  EXPECT_EQ(calculation->CreateCalculation(kNoSuchClass), E_FAIL);
  EXPECT_EQ(calculation->CalculationClassId(), kNoSuchClass);
  calculation->Release();
}

// The computation makes its own calculation from the class object, applies the settings, runs the
// formula through the feeder and hands back the largest value first, then the smallest. The log
// shows the order of these steps and that the calculation is gone at the end.
TEST_F(ChannelCalcTest, TheRangeComputationRunsTheFormulaOverTheSelectionInANewCalculation) {
  // The formula's values, the channel's own: 1 but for 7 and -2 inside the selection, a gap,
  // and 100 and -50 outside it.
  const wchar_t formula[] = L"Ch1";
  // The selection runs from 10 to 500, so 7 at 20 and -2 at 30 count, while 100 at 5 and -50 at
  // 600 count only without a selection. The undefined value at 40 must not spoil either result.
  std::vector<float> values(1000, 1.0f);
  values[20] = 7;
  values[30] = -2;
  values[40] = kNaN;
  values[5] = 100;
  values[600] = -50;
  ZefStandIn::Rec::RecordingData samples;
  samples.channels.push_back({"Pressure", "mmHg"});
  samples.records.push_back({0.001, 0.0, {values}});
  MVN::COMPtr<ZefStandIn::HostRecording> recording(new ZefStandIn::HostRecording(samples));
  MVN::COMPtr<ZefStandIn::CalcSelection> selection(new ZefStandIn::CalcSelection({10, 0}, {500, 0}));
  MVN::COMPtr<Settings> settings(new Settings);
  // The log line for the sources shows their number followed by these three fields, so the
  // expected text has to change along with this entry.
  const std::vector<CalcEnums::CCalcEnumSourceInfo> sources = {{0, 0xC0001000, ZEF::kKindSampleChannel}};
  MVN::String text(formula);
  IUnknown* data = static_cast<ZEF::IHostDataObject*>(recording.get());

  struct Case {
    const char* what;
    IUnknown* selection;
    const wchar_t* formula;
    ULONG calculationClassId;
    HRESULT result;
    float first, second;
    std::vector<std::wstring> feeder;
  };
  const std::wstring formulaLine = std::wstring(L"feeder.formula ") + formula;
  // Without a selection the range sent to the feeder is 0:2147483647 to 0:0, which takes in the
  // whole channel, including 100 and -50. The last two cases separate a formula without any usable
  // value, S_FALSE, from a real failure, E_FAIL. Their numbers and log lines are placeholders that
  // are not compared.
  const Case cases[] = {
      {"the selection", selection.get(), formula, FormulaClass::Id(), S_OK, 7, -2,
       {L"feeder.create aggregated", L"feeder.calculation class 5 6", formulaLine,
        L"feeder.sources 1 0,0xC0001000,0x80000000", L"feeder.compute 0:10 0:500", L"feeder.finish 7.000000 -2.000000",
        L"feeder.destroy"}},
      {"no selection: the whole channel", nullptr, formula, FormulaClass::Id(), S_OK, 100, -50,
       {L"feeder.create aggregated", L"feeder.calculation class 5 6", formulaLine,
        L"feeder.sources 1 0,0xC0001000,0x80000000", L"feeder.compute 0:2147483647 0:0",
        L"feeder.finish 100.000000 -50.000000", L"feeder.destroy"}},
      {"a formula that gives nothing", nullptr, L"Ch1*0/0", FormulaClass::Id(), S_FALSE, 0, 0, {}},
      {"no such calculation class", nullptr, formula, 0x7FFF0001, E_FAIL, 0, 0, {}},
  };
  for (const Case& c : cases) {
    Log().Clear();
    // Reset for each case, so that the check below can't pass on the settings of the case before.
    TestChannelCalc::applied = nullptr;
    float first = 1, second = 1;
    MVN::String caseFormula(c.formula);
    EXPECT_EQ(ChannelCalcBase::ComputeOutputRange(data, c.selection, sources, &calculationClass, c.calculationClassId,
                                                  settings.get(), caseFormula.Interface(), &first, &second, 5, 6),
              c.result)
        << c.what;
    // The settings are applied before the calculation class is looked up, so this holds for the
    // failing cases too.
    EXPECT_EQ(TestChannelCalc::applied, settings.get()) << c.what;
    if (c.result != S_OK) continue;
    EXPECT_EQ(first, c.first) << c.what;
    EXPECT_EQ(second, c.second) << c.what;
    std::vector<std::wstring> feeder;
    // The shared log also gets lines from other objects, such as the formula's creation; only the
    // feeder's are compared, in their order.
    for (const std::wstring& line : Log().Lines())
      if (line.compare(0, 7, L"feeder.") == 0) feeder.push_back(line);
    EXPECT_EQ(feeder, c.feeder) << c.what;
  }
  // Without a data object the computation gives up with an error, here even with null result
  // pointers.
  EXPECT_EQ(ChannelCalcBase::ComputeOutputRange(nullptr, nullptr, sources, &calculationClass, FormulaClass::Id(),
                                                settings.get(), text.Interface(), nullptr, nullptr, 5, 6),
            E_FAIL);
}

}  // namespace
