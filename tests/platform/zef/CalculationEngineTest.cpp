// The calculation engine end to end: formula text parsed, functions made through their class
// objects with a host context, set up over a recording's readers, started and pulled; its
// errors; and the parameter text each of the module's six function descriptors is loaded with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostString.h"
#include "platform/zef/engine/Calculation.h"
#include "tests/platform/zef/TestFunctionClass.h"

namespace {

using ZefStandIn::Engine::Calculation;
using ZefStandIn::Rec::RecordingData;

constexpr double kPi = 3.14159265358979323846;

// Pull gives Next a plain array of these and counts its room as 16 bytes a record (LONG 4, float
// 4, double 8), so field order and size must match what the event output writes.
struct PeakRecord {
  LONG sample;
  float fraction;
  double value;
};
static_assert(sizeof(PeakRecord) == 16, "the peak event");

// One channel of f(t) at a rate, as a recording.
template <class F>
RecordingData OneChannel(F f, double rate, size_t count) {
  RecordingData data;
  // The samples are filled in below as channel 0, which formulas call Ch1.
  data.channels.push_back({"Pressure", "mmHg"});
  ZefStandIn::Rec::Record record;
  record.sampleInterval = 1.0 / rate;
  record.samples.assign(1, std::vector<float>(count));
  // Sample i is f at i / rate seconds: at a rate of 1000, sample 157 is f(0.157). The rate is a
  // double, so the division keeps its fraction.
  for (size_t i = 0; i < count; ++i) record.samples[0][i] = static_cast<float>(f(i / rate));
  data.records.push_back(std::move(record));
  return data;
}

// A framework with test functions, a recording, and calculations over it.
class Engine : public testing::Test {
 protected:
  void SetUp() override {
    framework_ = new ZefStandIn::Framework;
    framework_->AddRef();
  }
  // Gives back only the fixture's own references. Calculations and readers go later, when the
  // members are destroyed, so whatever they still use by then must be kept alive by references of
  // their own.
  void TearDown() override {
    for (auto* f : classes_) f->Release();
    if (recording_) static_cast<ZEF::IHostDataObject*>(recording_)->Release();
    framework_->Release();
  }
  // The class object gets one reference for the test, given back in TearDown, so the returned
  // object can be asked what it has seen until the test ends. Register before loading a formula
  // that names the function.
  EngineTest::TestFunctionClass& AddFunction(EngineTest::Descriptor descriptor) {
    auto* f = new EngineTest::TestFunctionClass(std::move(descriptor));
    f->AddRef();
    classes_.push_back(f);
    framework_->RegisterClassObject(static_cast<ZEF::ICalcEnumClass2*>(f));
    return *f;
  }
  // Call it once per test and before Reader: recording_ holds a single pointer, and TearDown
  // releases only the one it finds there.
  void UseRecording(RecordingData data) {
    recording_ = new ZefStandIn::HostRecording(std::move(data));
    static_cast<ZEF::IHostDataObject*>(recording_)->AddRef();
  }
  IUnknown* DataObject() const { return static_cast<ZEF::IHostDataObject*>(recording_); }
  // A loaded calculation (held by the test until it ends).
  Calculation* Load(const std::wstring& formula, IUnknown* context, HRESULT* result = nullptr) {
    ZEF::ICalcEnum* made = nullptr;
    EXPECT_EQ(ZefStandIn::CreateFormulaCalculation(*framework_, context, &made), S_OK);
    // The tests need Error() and ChannelCount() of the engine's own class, so the cast relies on
    // CreateFormulaCalculation making exactly that class.
    auto* calculation = static_cast<Calculation*>(made);
    // Takes over the reference that came with the creation; callers must not release the returned
    // pointer.
    calculations_.emplace_back(calculation);
    auto* text = new ZefStandIn::HostString(formula);
    text->AddRef();
    HRESULT loaded = calculation->Load(text, nullptr);
    // The text is let go straight after loading, so nothing later in a test keeps it alive on the
    // calculation's behalf.
    text->Release();
    // A failed load is not reported as a test failure here, and the calculation is returned all
    // the same, because the tests of bad formulas go on to examine it.
    if (result) *result = loaded;
    return calculation;
  }
  // A reader of channel c of record r.
  IUnknown* Reader(LONG channel, LONG record = 0) {
    IUnknown* reader = nullptr;
    // From the start of the record to the largest LONG, so the reader covers the record whatever
    // its length.
    ZEF::SamplePosition from = {0, record}, to = {0x7FFFFFFF, record};
    EXPECT_EQ(static_cast<ZEF::IHostChannelData*>(recording_)->CreateSource(0, channel, &from, &to, 0, &reader),
              S_OK);
    readers_.emplace_back(reader);
    return reader;
  }
  // Every event of an event output, pulled in batches of n records.
  static std::vector<PeakRecord> Pull(ZEF::IEnumEventEx* events, ULONG n = 8) {
    std::vector<PeakRecord> all;
    std::vector<PeakRecord> batch(n);
    // The cap on rounds makes an output that never ends show up as a wrong result instead of
    // hanging the test.
    for (int guard = 0; guard < 100000; ++guard) {
      ULONG count = 0;
      LONG position = 0;
      HRESULT result = events->Next(n * 16, 0x7FFFFFFF, batch.data(), &count, &position);
      // Appended before the result is looked at, since the call that reports the end may still
      // have delivered a last, partly filled batch.
      all.insert(all.end(), batch.begin(), batch.begin() + count);
      if (result != S_OK) break;
    }
    return all;
  }

  // Lets unique_ptr hold counted objects: it gives back one reference where the default would
  // delete the object.
  struct Releaser {
    void operator()(IUnknown* object) const {
      if (object) object->Release();
    }
  };
  ZefStandIn::Framework* framework_ = nullptr;
  ZefStandIn::HostRecording* recording_ = nullptr;
  std::vector<EngineTest::TestFunctionClass*> classes_;
  std::vector<std::unique_ptr<IUnknown, Releaser>> readers_;
  // Declared after readers_ and therefore destroyed first, so the calculations let go before the
  // test drops its readers.
  std::vector<std::unique_ptr<ZEF::ICalcEnum, Releaser>> calculations_;
};

// Six parameters of which two are sources, leaving four numbers: in TestRegion(Ch1,
// PeakCyc(Ch1,0.5),0,0,0,26123) the class is loaded with "0 0 0 26123".
EngineTest::Descriptor RegionLike() { return {L"TestRegion", L"TestRgn", 6, 2, 0, ZEF::kKindEventChannel}; }

TEST_F(Engine, RunsTheSelfTestFormulaOverASineAndFindsEveryPeak) {
  EngineTest::TestFunctionClass& region = AddFunction(RegionLike());
  // The last sample is number 26122, at 26.122 s; with a period of 2 pi / 10, about 0.628 s, that
  // makes room for 42 maxima.
  const size_t count = 26123;
  UseRecording(OneChannel([](double t) { return 5 * std::sin(10 * t); }, 1000, count));
  Calculation* calculation = Load(L"TestRegion(Ch1, PeakCyc(Ch1,0.5),0,0,0,26123)", DataObject());
  ASSERT_EQ(calculation->Error(), L"");
  // Ch1 occurs twice in the formula but takes a single source.
  IUnknown* sources[] = {Reader(0)};
  // The interval of 0.001 s is that of the recording made at a rate of 1000.
  ASSERT_EQ(calculation->Setup(0, 1, sources, nullptr, 0.001, 0), S_OK);
  ASSERT_EQ(calculation->Start(0), S_OK);
  ZEF::IEnumEventEx* events = nullptr;
  ASSERT_EQ(calculation->QueryInterface(IID_IEnumEventEx, reinterpret_cast<void**>(&events)), S_OK);
  ZEF::IEnumFloatEx* values = nullptr;
  // The root of the formula is an event function, so the calculation offers events and refuses
  // sample values.
  EXPECT_EQ(calculation->QueryInterface(IID_IEnumFloatEx, reinterpret_cast<void**>(&values)), E_NOINTERFACE);
  // Batches of three are far smaller than the 42 peaks, so the pull has to carry on correctly from
  // one call to the next.
  std::vector<PeakRecord> peaks = Pull(events, 3);
  events->Release();

  // Maxima of 5 sin(10 t) at t = (pi/2 + 2 pi k) / 10.
  std::vector<double> expected;
  for (int k = 0;; ++k) {
    double at = (kPi / 2 + 2 * kPi * k) / 10 * 1000;
    // A maximum at or beyond the last sample cannot be seen falling again. k = 41 gives 25918.1
    // and counts; k = 42 gives 26546.4 and ends the loop.
    if (at >= count - 1) break;
    expected.push_back(at);
  }
  // Has to stop the test when the sizes differ, because the loop below indexes expected by the
  // peaks' count.
  ASSERT_EQ(peaks.size(), expected.size());
  EXPECT_EQ(peaks.size(), 42u);
  for (size_t i = 0; i < peaks.size(); ++i) {
    // A position is the nearest sample plus a signed fraction of at most half a sample: the first
    // maximum, at 157.08, is sample 157 and about 0.08.
    EXPECT_NEAR(peaks[i].sample + peaks[i].fraction, expected[i], 0.05) << i;
    EXPECT_NEAR(peaks[i].value, 5.0, 1e-3) << i;
    EXPECT_LE(std::fabs(peaks[i].fraction), 0.5f) << i;
  }
  // The region function got its numbers without a name index, a host context with the
  // recording, both sources, and the start.
  EXPECT_EQ(region.seen().loadTexts, std::vector<std::wstring>{L"0 0 0 26123"});
  ASSERT_EQ(region.seen().contexts.size(), 1u);
  EXPECT_NE(region.seen().contexts[0], nullptr);
  EXPECT_TRUE(region.seen().contextGaveData[0]);
  EXPECT_EQ(region.seen().sourcesGiven, (std::vector<std::vector<bool>>{{true, true}}));
  EXPECT_EQ(region.seen().starts, std::vector<LONG>{0});
  EXPECT_EQ(calculation->Stop(), S_OK);
  // One Stop of the calculation reaches the function inside it exactly once.
  EXPECT_EQ(region.seen().stops, 1);
}

TEST_F(Engine, LoadsEachOfTheModulesFunctionsWithTheNumbersItsParserExpects) {
  // The six descriptors of the module's catalogue: name, other name, parameters, sources,
  // kind words; and a formula with each name.
  struct Case {
    EngineTest::Descriptor descriptor;
    const wchar_t* mainFormula;
    const wchar_t* mainText;
    const wchar_t* otherFormula;
    const wchar_t* otherText;
  };
  const ULONG v = ZEF::kKindSampleChannel, e = ZEF::kKindEventChannel;
  // Where the first kind word is v, the text begins with -1 for the main name and 0 for the other
  // name; where it is 0, only the formula's numbers appear. Arguments in source places are left
  // out, even a plain number: VSAnalysisV(Ch1, 0, 4, ...) loads "-1 4 ...", without the 0 of its
  // second place. The odd spacing and the lower-case peakcyc check that neither matters to the
  // parser.
  const Case cases[] = {
      {{L"VSAlignV", L"VSAlignA", 2, 2, v, e}, L"VSAlignV(Ch1, PeakCyc(Ch1, 20))", L"-1",
       L"VSAlignA(Ch1, PeakCyc(Ch1, 20))", L"0"},
      {{L"VSAverage", L"VSAvg", 7, 2, v, e}, L"VSAverage(Ch1, PeakCyc(Ch1, 20), 3, 10, 200, 0.2, 2)",
       L"-1 3 10 200 0.2 2", L"VSAvg(Ch1, PeakCyc(Ch1, 20), 1, 0, -1, 0, 600)", L"0 1 0 -1 0 600"},
      {{L"VSShowAverage", L"VSShowAvg", 1, 1, v, e}, L"VSShowAverage(PeakCyc(Ch1, 20))", L"-1",
       L"VSShowAvg(PeakCyc(Ch1, 20))", L"0"},
      {{L"VSAnalysisV", L"VSAnalysisA", 9, 2, v, e}, L"VSAnalysisV(Ch1, 0, 4, 1, 1, 5, 0, 1, 0.05)",
       L"-1 4 1 1 5 0 1 0.05", L"VSAnalysisA(Ch1 , 0 ,  4 , 1 , 1 , 5 , 0, 1, 0.05 )", L"0 4 1 1 5 0 1 0.05"},
      {{L"VSRegion", L"VSRgn", 6, 2, 0, e}, L"VSRegion(Ch1, PeakCyc(Ch1,0.5),0,0,0,26123)", L"0 0 0 26123",
       L"VSRgn(Ch1, PeakCyc(Ch1,0.5),0,-1,2,1000)", L"0 -1 2 1000"},
      {{L"VSComment", L"VSCom", 3, 1, 0, e}, L"VSComment(PeakCyc(Ch1, 20), 3, 1)", L"3 1",
       L"EventInterp(VSCom(peakcyc( Ch1 , 20), 3, 1 ),1)", L"3 1"},
  };
  // Ten zero samples are enough, as these calculations are loaded but not set up or pulled.
  UseRecording(OneChannel([](double) { return 0.0; }, 100, 10));
  for (const Case& c : cases) {
    EngineTest::TestFunctionClass& f = AddFunction(c.descriptor);
    for (const wchar_t* formula : {c.mainFormula, c.otherFormula}) {
      Calculation* calculation = Load(formula, DataObject());
      EXPECT_EQ(calculation->Error(), L"") << std::wstring(formula);
    }
    // Both formulas went to the same class object, so it holds the two texts in the order they
    // were loaded.
    EXPECT_EQ(f.seen().loadTexts, (std::vector<std::wstring>{c.mainText, c.otherText})) << c.descriptor.name;
  }
}

TEST_F(Engine, BadFormulasMakeNoCalculationAndSayWhy) {
  // The last two values bound the numbers the function accepts, which is why 40000 is refused
  // below.
  AddFunction({L"TestRegion", L"TestRgn", 6, 2, 0, ZEF::kKindEventChannel, -10, 30000});
  UseRecording(OneChannel([](double t) { return std::sin(t); }, 100, 100));
  struct Case {
    const wchar_t* formula;
    const char* says;  // part of the error
  };
  // Each error is recognised by one phrase, so a new case should be wrong in one way only. 1e400
  // is beyond what a double can hold, and so fails as a number before any limit of PeakCyc
  // matters.
  const Case cases[] = {
      {L"PeakCyc(Ch1, 0.5", "ends too early"},
      {L"Ch1 + 1", "unexpected"},
      {L"NoSuchFunction(Ch1)", "unknown function"},
      {L"PeakCyc(Ch1)", "takes 2 to 3 arguments"},
      {L"PeakCyc(Ch1, 1, 2, 3)", "takes 2 to 3 arguments"},
      {L"TestRegion(Ch1, PeakCyc(Ch1,0.5),0,0,0)", "takes 6 arguments"},
      {L"TestRegion(Ch1, PeakCyc(Ch1,0.5),0,0,0,40000)", "out of range"},
      {L"PeakCyc(Ch1, -1)", "out of range"},
      {L"SmoothSec(PeakCyc(Ch1, 1), 0.1)", "which it does not take"},
      {L"PeakCyc(0, 1)", "a number stands"},
      {L"PeakCyc(Ch1, Ch2)", "must be a number"},
      {L"TestRegion(Ch1, Ch1,0,0,0,1)", "which it does not take"},
      {L"42", "a number stands"},
      {L"PeakCyc(Ch1, 1e400)", "out of range"},
  };
  for (const Case& c : cases) {
    HRESULT result = S_OK;
    Calculation* calculation = Load(c.formula, DataObject(), &result);
    EXPECT_TRUE(FAILED(result)) << std::wstring(c.formula);
    // Narrowed character by character, which suits plain ASCII messages. The two iterators come
    // from separate calls, so Error() must keep returning a reference to the same string.
    std::string error(calculation->Error().begin(), calculation->Error().end());
    EXPECT_NE(error.find(c.says), std::string::npos) << std::wstring(c.formula) << ": " << error;
    // Without a valid formula there is no output of any kind, so all three interfaces are refused.
    for (const IID* iid : {&IID_IEnumEventEx, &IID_IEnumEventObjectEx, &IID_IEnumFloatEx}) {
      void* out = nullptr;
      EXPECT_EQ(calculation->QueryInterface(*iid, &out), E_NOINTERFACE) << std::wstring(c.formula);
    }
    IUnknown* sources[] = {Reader(0)};
    EXPECT_EQ(calculation->Setup(0, 1, sources, nullptr, 0.01, 0), E_FAIL);
    EXPECT_EQ(calculation->Start(0), E_FAIL);
    // Stop succeeds even though nothing was set up or started, so a host can call it whatever
    // happened before.
    EXPECT_EQ(calculation->Stop(), S_OK);
  }
  EXPECT_FALSE(framework_->Log().LinesOf(L"engine.error").empty());
}

TEST_F(Engine, ASetupWithoutTheFormulasSourcesFailsAndLeavesNoOutput) {
  UseRecording(OneChannel([](double t) { return std::sin(t); }, 100, 100));
  Calculation* calculation = Load(L"PeakCyc(SmoothSec(Ch2, 0.1), Ch1)", DataObject());
  EXPECT_NE(calculation->Error(), L"");  // a channel in a number's place
  calculation = Load(L"EventInterp(PeakCyc(SmoothSec(Ch3, 0.1), 1))", DataObject());
  ASSERT_EQ(calculation->Error(), L"");
  // Counts the channels the formula uses, not the highest number: Ch3 alone needs one source.
  EXPECT_EQ(calculation->ChannelCount(), 1u);
  void* out = nullptr;
  ASSERT_EQ(calculation->QueryInterface(IID_IEnumFloatEx, &out), S_OK);  // the output is the root's ...
  static_cast<IUnknown*>(out)->Release();
  // No sources for a formula that needs one is a bad argument, and it also leaves an error text
  // where there was none.
  EXPECT_EQ(calculation->Setup(0, 0, nullptr, nullptr, 0.01, 0), E_INVALIDARG);
  EXPECT_NE(calculation->Error(), L"");
  EXPECT_EQ(calculation->QueryInterface(IID_IEnumFloatEx, &out), E_NOINTERFACE);  // ... until a setup fails
  // A valid object that is no reader of samples: the count is right, so the setup gets further and
  // fails with E_FAIL instead of E_INVALIDARG.
  IUnknown* notValues[] = {static_cast<ZEF::IHostDataObject*>(recording_)};
  calculation = Load(L"SmoothSec(Ch1, 0.1)", DataObject());
  EXPECT_EQ(calculation->Setup(0, 1, notValues, nullptr, 0.01, 0), E_FAIL);
  // A fresh calculation each time, since a failed setup has already taken away the output of the
  // one before.
  calculation = Load(L"SmoothSec(Ch1, 0.1)", DataObject());
  IUnknown* sources[] = {Reader(0)};
  // A sample interval of zero is refused although the source is good.
  EXPECT_EQ(calculation->Setup(0, 1, sources, nullptr, 0.0, 0), E_INVALIDARG);
  // Records outside the recording.
  for (LONG record : {1, -1, 0x7FFFFFFF}) {
    calculation = Load(L"SmoothSec(Ch1, 0.1)", DataObject());
    // The recording has a single record, number 0, so 1 is the first index past its end.
    EXPECT_EQ(calculation->Setup(record, 1, sources, nullptr, 0.01, 0), E_INVALIDARG) << record;
    EXPECT_EQ(calculation->QueryInterface(IID_IEnumFloatEx, &out), E_NOINTERFACE) << record;
  }
}

TEST_F(Engine, FunctionsOfACalculationWithoutDataGetAContextThatGivesNone) {
  EngineTest::TestFunctionClass& region = AddFunction(RegionLike());
  UseRecording(OneChannel([](double t) { return std::sin(t); }, 100, 100));
  // With no data object the formula still loads; the function gets a context all the same, but one
  // that yields no recording.
  Calculation* calculation = Load(L"TestRegion(Ch1, PeakCyc(Ch1, 1), 0, 0, 0, 10)", nullptr);
  EXPECT_EQ(calculation->Error(), L"");
  ASSERT_EQ(region.seen().contexts.size(), 1u);
  EXPECT_NE(region.seen().contexts[0], nullptr);
  EXPECT_FALSE(region.seen().contextGaveData[0]);
}

TEST_F(Engine, EveryOccurrenceOfAChannelReadsItsOwnClone) {
  // Ch2 is the first channel of the text, so it takes source 0; Ch1 source 1.
  RecordingData data = OneChannel([](double t) { return t < 0.5 ? 0.0 : 10.0 * std::sin(20 * t); }, 100, 200);
  data.channels.push_back({"Other", "V"});
  // Ch2 is a constant 3, so PeakCyc would find no peaks if the two sources were mixed up.
  data.records[0].samples.push_back(std::vector<float>(200, 3.0f));
  UseRecording(std::move(data));
  EngineTest::TestFunctionClass& f = AddFunction(RegionLike());
  Calculation* calculation = Load(L"TestRegion(Ch2, PeakCyc(Ch1, 1), 0, 0, 0, 1000)", DataObject());
  // Reader counts channels from 0, so Reader(1) is Ch2 and Reader(0) is Ch1.
  IUnknown* sources[] = {Reader(1), Reader(0)};
  ASSERT_EQ(calculation->Setup(0, 2, sources, nullptr, 0.01, 0), S_OK);
  ZEF::IEnumFloatEx* given = nullptr;
  // Another interface of the very reader handed in for Ch1, kept to look at its position after the
  // pull.
  sources[1]->QueryInterface(IID_IEnumFloatEx, reinterpret_cast<void**>(&given));
  ZEF::IEnumEventEx* events = nullptr;
  ASSERT_EQ(calculation->QueryInterface(IID_IEnumEventEx, reinterpret_cast<void**>(&events)), S_OK);
  std::vector<PeakRecord> peaks = Pull(events);
  events->Release();
  EXPECT_FALSE(peaks.empty());
  // Ch1 is flat for its first 0.5 s, which is 50 samples at 100 a second, so no peak can lie
  // before sample 50.
  for (const PeakRecord& peak : peaks) EXPECT_GE(peak.sample, 50);
  // Starts at -1 so that a position that was never written cannot pass for 0.
  LONG position = -1;
  given->GetPosition(&position);
  EXPECT_EQ(position, 0);  // the source given stays where it was
  given->Release();
  EXPECT_EQ(f.seen().sourcesGiven.size(), 1u);
}

TEST_F(Engine, TheHostFormulaClassAndThePreviewServiceMakeEngineCalculations) {
  UseRecording(OneChannel([](double t) { return std::sin(t); }, 100, 50));
  auto* document = new ZefStandIn::HostDocument(recording_, new ZefStandIn::HostView);
  document->AddRef();
  ZEF::IPreviewCalculationService* preview = nullptr;
  ASSERT_EQ(framework_->GetService(framework_->FrameworkId(ZEF::GUID_HostPreviewServices, 1),
                                   IID_IPreviewCalculationService, reinterpret_cast<void**>(&preview)),
            S_OK);
  ZEF::ICalcEnum* calculation = nullptr;
  ASSERT_EQ(preview->CreateCalculation(static_cast<ZEF::IHostDocument*>(document), &calculation), S_OK);
  auto* text = new ZefStandIn::HostString(L"SmoothSec(Ch1, 0.03)");
  text->AddRef();
  ULONG flags = 0;
  EXPECT_EQ(calculation->Load(text, &flags), S_OK);
  // Load reports the kind of the formula's output through the flags; the fixture passes null there
  // and does without it.
  EXPECT_EQ(flags, ZEF::kKindSampleChannel);
  ULONG kind = 0;
  EXPECT_EQ(calculation->GetOutputKind(&kind), S_OK);
  EXPECT_EQ(kind, ZEF::kOutputValues);
  text->Release();
  // Released by hand, as this calculation did not come from the fixture's Load.
  calculation->Release();
  EXPECT_EQ(preview->CreateCalculation(nullptr, &calculation), E_INVALIDARG);
  // The pointer still held the calculation released above, so this shows that the service clears
  // it on failure.
  EXPECT_EQ(calculation, nullptr);
  preview->Release();
  document->Release();
}

}  // namespace
