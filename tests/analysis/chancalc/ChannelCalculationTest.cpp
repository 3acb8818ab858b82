// The module's channel calculation in the host's channel container: each measurement of the
// analysis as a calculated channel of a synthetic recording, against the recording's known
// beats; its settings text through real binary streams; its dialog, run modally by the
// settings edit and driven on the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/chancalc/ChanCalc.h"
#include "analysis/chancalc/ChanCalcDialog.h"
#include "analysis/measure/CycleMeasurements.h"
#include "analysis/document/Doc.h"
#include "analysis/document/DocumentClasses.h"
#include "analysis/document/HostQueries.h"
#include "analysis/functions/VSCoordinator.h"
#include "foundation/StorageStream.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "platform/zef/CalculatedChannel.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostRecording.h"
#include "resources/DialogIds.h"
#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/analysis/functions/EngineFunctions.h"
#include "tests/support/HostFixture.h"
#include "tests/support/ModalScript.h"
#include "tests/support/SyntheticPressure.h"
#include "tests/support/TestStreams.h"
#include "tests/support/TestSupport.h"

namespace {

// Both objects are built at file scope, before a test runs, and the descriptor stands first
// because the class is constructed from it. The tests use this one class object in two ways:
// directly, for settings and editing, and through the recording, which makes calculated channels
// from it.
ChannelCalcDescriptor chanCalcDescriptor{L"Vasora", L"Show measurements from the Vasora extension in a channel", 0,
                                         &Vasora::ChanCalcGUID, 0, 1, 0, 0};
CalcClass<Vasora::ChanCalc> chanCalcClass(chanCalcDescriptor);

using Vasora::ChanCalcSettings;
using Vasora::ChanCalcValues;

constexpr double kRate = 1000.0;
constexpr double kRecordSeconds = 8.0;
// 1000 samples per second for 8 seconds gives 8000 samples in each record. The document's range
// end and the checks on channel length rest on this number.
constexpr LONG kRecordLength = static_cast<LONG>(kRate * kRecordSeconds);

// Auto scale is off unless asked for, while a default-made ChanCalcValues has it on, so tests that
// use this helper get exactly the range they pass. decimalPlaces is not a parameter and keeps its
// default of 4.
MVN::COMPtr<ChanCalcSettings> SettingsFor(std::int32_t index, bool autoScale = false, double from = 0,
                                          double to = 500) {
  ChanCalcValues values;
  values.measurementIndex = index;
  values.autoScale = autoScale;
  values.scaleFrom = from;
  values.scaleTo = to;
  return MVN::COMPtr<ChanCalcSettings>(new ChanCalcSettings(values));
}

// ---------------------------------------------------------------------------------------------
// The settings text.

std::vector<std::uint8_t> Saved(ChanCalcSettings& settings) {
  // The stream is a raw pointer with one reference held here. The writer lives in an inner scope
  // so that it is gone before the bytes are copied out, and the stream is released only after the
  // copy.
  IStream* stream = TestStreams::MemoryStream();
  {
    MVN::StorageBinOStreamLite out(stream);
    EXPECT_EQ(settings.Save(&out), S_OK);
  }
  std::vector<std::uint8_t> bytes = TestStreams::Contents(stream);
  stream->Release();
  return bytes;
}

// Feeds Load an arbitrary text in the binary form of an MVN::String, so malformed settings reach
// the parser through a real stream. The bytes are moved to a second stream, which lets the reader
// start at the beginning instead of where the writer stopped.
HRESULT LoadText(ChanCalcSettings& settings, const std::wstring& text) {
  IStream* stream = TestStreams::MemoryStream();
  {
    MVN::StorageBinOStreamLite out(stream);
    out << MVN::String(text.c_str());
  }
  std::vector<std::uint8_t> bytes = TestStreams::Contents(stream);
  stream->Release();
  stream = TestStreams::MemoryStream(bytes);
  HRESULT result;
  {
    MVN::StorageBinIStreamLite in(stream);
    result = settings.Load(&in);
  }
  stream->Release();
  return result;
}

TEST(ChannelCalculationSettings, DefaultsAreSavedAsTheSevenFieldsSeparatedByTabs) {
  HostFixture::Host();  // the type id is a framework id
  MVN::COMPtr<ChanCalcSettings> settings(new ChanCalcSettings);
  // In order: version 1, measurement 4, auto scale on, range 0 to 500, 4 decimal places and the
  // end value. This is the stored form, so a change of order or separator makes settings already
  // saved unreadable.
  EXPECT_STREQ(settings->Text().c_str(), L"1\t4\t1\t0\t500\t4\t918247");
  ULONG type = 0;
  EXPECT_EQ(settings->GetTypeId(&type), S_OK);
  // Only the low word is compared with a fixed number below; the id as a whole is compared with
  // what TypeId returns in this process.
  EXPECT_EQ(type, ChanCalcSettings::TypeId());
  EXPECT_EQ(type & 0xFFFF, 1u);

  // What Save writes, Load reads back: the same fields, through a real stream.
  settings->values = {12, false, -2.5, 1e+30, 6};
  const std::vector<std::uint8_t> bytes = Saved(*settings.get());
  MVN::COMPtr<ChanCalcSettings> read(new ChanCalcSettings);
  IStream* stream = TestStreams::MemoryStream(bytes);
  {
    MVN::StorageBinIStreamLite in(stream);
    EXPECT_EQ(read->Load(&in), S_OK);
  }
  stream->Release();
  EXPECT_EQ(read->values.measurementIndex, 12);
  EXPECT_FALSE(read->values.autoScale);
  EXPECT_EQ(read->values.scaleFrom, -2.5);
  // Compared for exact equality: the text has to carry enough digits for the same double to come
  // back, at a large exponent as well as for -2.5.
  EXPECT_EQ(read->values.scaleTo, 1e+30);
  EXPECT_EQ(read->values.decimalPlaces, 6);
}

// Each row gives a text, the result of Load and the values left afterwards, also when Load fails.
// Fields are taken from left to right, so a failing text can still have changed the fields before
// the fault: "1 5 0 1" sets index 5, manual scale and start 1, then leaves the end at 500 and the
// decimals at 4.
TEST(ChannelCalculationSettings, TextsReadBackAreCheckedFieldByField) {
  struct Case {
    const wchar_t* text;
    HRESULT result;
    ChanCalcValues values;
  };
  // The default-made values, {4, true, 0, 500, 4}. Rows that expect d say that Load took nothing
  // from the text.
  const ChanCalcValues d;
  const Case cases[] = {
      {L"1\t-1\t0\t-5\t5\t2\t918247", S_OK, {4, false, -5, 5, 2}},
      // Another version reads no field; the number after it is taken as the end value.
      {L"2\t7\t0\t1\t2\t3\t918247", E_FAIL, d},
      {L"1\t7\t1\t0\t100\t3\t918247", S_OK, {7, true, 0, 100, 3}},
      // Values the channel cannot show keep their defaults.
      {L"1\t-8\t1\t0\t100\t7\t918247", S_OK, {4, true, 0, 100, 4}},
      {L"1\t3\t1\t0\t100\t-1\t918247", S_OK, {3, true, 0, 100, 4}},
      {L"1\t99\t1\t0\t100\t2\t918247", S_OK, {4, true, 0, 100, 2}},
      // A wrong or missing end value fails; what was read before stays.
      {L"1\t5\t0\t1\t2\t3\t1", E_FAIL, {5, false, 1, 2, 3}},
      {L"1\t5\t0\t1", E_FAIL, {5, false, 1, 500, 4}},
      {L"1\t5\tx\t1\t2\t3\t918247", E_FAIL, {5, true, 0, 500, 4}},
      {L"", E_FAIL, d},
      {L"garbage", E_FAIL, d},
      // White space of any kind separates the fields.
      {L" 1  6 1\n10 20 0 918247 ", S_OK, {6, true, 10, 20, 0}},
  };
  for (const Case& c : cases) {
    // The object starts with values that differ from the defaults in every field. Load must
    // therefore put the defaults back before it parses: the empty text has to leave measurement 4,
    // not the 9 set here.
    MVN::COMPtr<ChanCalcSettings> settings(new ChanCalcSettings({9, false, 1, 2, 1}));
    EXPECT_EQ(LoadText(*settings.get(), c.text), c.result) << c.text;
    EXPECT_EQ(settings->values.measurementIndex, c.values.measurementIndex) << c.text;
    EXPECT_EQ(settings->values.autoScale, c.values.autoScale) << c.text;
    EXPECT_EQ(settings->values.scaleFrom, c.values.scaleFrom) << c.text;
    EXPECT_EQ(settings->values.scaleTo, c.values.scaleTo) << c.text;
    EXPECT_EQ(settings->values.decimalPlaces, c.values.decimalPlaces) << c.text;
  }
}

TEST(ChannelCalculationSettings, TheSettingsClassMakesDefaultsOrReadsAStream) {
  MVN::COMPtr<ZEF::IPersistObject> made;
  EXPECT_EQ(chanCalcClass.Settings()->CreateInstance(nullptr, IID_IPersistObject, made.OutVoid()), S_OK);
  ASSERT_TRUE(made);
  EXPECT_EQ(ChanCalcSettings::Of(made.get())->values.measurementIndex, 4);
  // Starts as a non-null pointer so that the check for null below proves the refused call cleared
  // its output. Asking for an outer object is what makes the call fail, since the class does not
  // support aggregation.
  void* refused = reinterpret_cast<void*>(1);
  EXPECT_EQ(chanCalcClass.Settings()->CreateInstance(made.get(), IID_IUnknown, &refused), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(refused, nullptr);

  MVN::COMPtr<ChanCalcSettings> source = SettingsFor(9, false, 3, 4);
  const std::vector<std::uint8_t> bytes = Saved(*source.get());
  IStream* stream = TestStreams::MemoryStream(bytes);
  MVN::COMPtr<ZEF::IPersistObject> read;
  {
    // The stream holds only what Save wrote, without a type id before it, so the class creates its
    // own settings type and lets that object read the fields.
    MVN::StorageBinIStreamLite in(stream);
    EXPECT_EQ(chanCalcClass.Settings()->CreateFromStream(0, &in, read.Out()), S_OK);
  }
  stream->Release();
  ASSERT_TRUE(ChanCalcSettings::Of(read.get()));
  EXPECT_EQ(ChanCalcSettings::Of(read.get())->values.scaleTo, 4);
}

TEST(ChannelCalculationUnits, EachMeasurementHasItsUnit) {
  struct Case {
    std::int32_t index;
    bool arterial;
    const wchar_t* unit;
    bool sourceUnits;
  };
  // The same index is a different measurement in each pressure type: 12 is mmHg.s for ventricular
  // pressure and "?" for arterial, whose list ends at 10. The index just past the known units, 16
  // or 11, gives a single space. The last column is true where the unit is built from the
  // channel's own unit.
  const Case cases[] = {
      {0, false, L"mmHg", true},  {4, false, L"BPM", false},  {5, false, L"mmHg/s", true},
      {7, false, L"mmHg", true},  {9, false, L"s", false},    {12, false, L"mmHg.s", true},
      {13, false, L"1/s", false}, {14, false, L"mmHg/s", true}, {15, false, L"?", false},
      {16, false, L" ", false},   {-1, false, L"?", false},   {3, true, L"mmHg", true},
      {4, true, L"BPM", false},   {8, true, L"s", false},     {10, true, L"mmHg", true},
      {11, true, L" ", false},    {12, true, L"?", false},
  };
  // Supplies the "mmHg" that the source-unit rows expect. The ten samples only make the record
  // valid to ask about; their values play no part in the units.
  ZefStandIn::Rec::RecordingData data;
  data.channels.push_back({"P", "mmHg"});
  data.records.push_back({0.001, 0, {std::vector<float>(10)}});
  MVN::COMPtr<ZefStandIn::HostRecording> recording(new ZefStandIn::HostRecording(std::move(data)));
  IUnknown* dataObject = static_cast<ZEF::IHostDataObject*>(recording.get());
  for (const Case& c : cases) {
    EXPECT_STREQ(Vasora::MeasurementUnitText(dataObject, 0, 0, c.index, c.arterial).c_str(), c.unit)
        << c.index << (c.arterial ? " arterial" : " ventricular");
    EXPECT_EQ(Vasora::IsSourceUnitMeasurement(c.index, c.arterial), c.sourceUnits) << c.index;
  }
}

// ---------------------------------------------------------------------------------------------
// Calculated channels over a synthetic arterial recording of two records.

class ChannelCalculationTest : public testing::Test {
 protected:
  // GoogleTest calls this inherited function once for each suite derived from the fixture, before
  // its first test. The analysis functions have to be registered by then because adding a channel
  // runs the calculation at once.
  static void SetUpTestSuite() { EngineFunctions::Register(); }
  void SetUp() override {
    ZefStandIn::Rec::RecordingData data;
    data.channels.push_back({"Artery", "mmHg"});
    // The second record carries on where the first ends: r * kRecordSeconds starts record 0 at 0 s
    // and record 1 at 8 s of the waveform. Both records then have the same known beats but begin
    // at different points of a cycle.
    for (int r = 0; r < 2; ++r) {
      ZefStandIn::Rec::Record record;
      record.sampleInterval = 1 / kRate;
      record.samples.push_back(Synthetic::Sample(artery_, kRate, r * kRecordSeconds, kRecordSeconds));
      data.records.push_back(std::move(record));
    }
    // Held as a raw pointer with a reference of its own, so that TearDown can look at the count
    // that remains after the last Release.
    recording_ = new ZefStandIn::HostRecording(std::move(data));
    recording_->AddRef();
    // The document's settings, as an analysis over both records leaves them.
    MVN::COMPtr<VSEnums::VSCoordinator> coordinator = VSEnums::VSCoordinator::GetOrCreate(DataObject());
    // The coordinator is found by the data object, so the settings filled in here are the ones
    // Document() returns and the ones the channel calculation works from. They must be in place
    // before a channel is added.
    ASSERT_TRUE(coordinator);
    Vasora::AnalysisSettings& s = coordinator->Settings();
    s.pressureType = Vasora::kArterialPressure;
    s.channel = 0;
    s.rangeStart = {0, 0};
    // Sample position and record index: the range runs from sample 0 of record 0 to position 8000
    // of record 1, which is the end of the recording.
    s.rangeEnd = {kRecordLength, 1};
    s.analysisPresent = true;
  }
  void TearDown() override {
    // The calculations go first, while the recording they belong to still exists. The count must
    // then fall to zero, so a reference kept by a calculation, a document or a test shows up as a
    // failure here.
    recording_->RemoveCalculations();
    EXPECT_EQ(recording_->Release(), 0u);
  }
  IUnknown* DataObject() const { return static_cast<ZEF::IHostDataObject*>(recording_); }
  Vasora::AnalysisSettings& Document() {
    // Gives the live settings, not a copy: tests assign through it to change the pressure type or
    // source channel that the module sees next.
    return VSEnums::VSCoordinator::GetOrCreate(DataObject())->Settings();
  }
  // A new calculated channel of the measurement; its index.
  LONG AddChannel(std::int32_t index, double from = 0, double to = 500) {
    // Starts as a failure so that a container that never sets the result fails the check. Auto
    // scale is passed as off, which makes from and to the range of the new channel.
    HRESULT result = E_FAIL;
    LONG channel = recording_->AddCalculatedChannel(&chanCalcClass, SettingsFor(index, false, from, to).get(), &result);
    EXPECT_EQ(result, S_OK) << index;
    return channel;
  }
  std::wstring Title(LONG channel) {
    MVN::String title;
    static_cast<ZEF::IHostChannelInfo*>(recording_)->GetChannelTitle(0xC0000000, channel, 0xC0000000,
                                                                     MVN::StringInterfaceOut(title));
    return title.c_str();
  }
  std::wstring Unit(LONG channel) {
    MVN::String unit;
    Vasora::GetChannelUnits(static_cast<ZEF::IHostChannelData*>(recording_), channel, 0, false, unit);
    return unit.c_str();
  }

  Synthetic::ArterialWaveform artery_{Synthetic::HumanArtery()};
  ZefStandIn::HostRecording* recording_ = nullptr;
};

// Adds one channel for each of the eleven arterial measurements and looks at its title, unit and
// samples in both records. Where the waveform gives a known answer the samples are compared with
// it; the other measurements are checked only for producing values over most of the record.
TEST_F(ChannelCalculationTest, EachMeasurementBecomesAChannelOfEveryRecord) {
  const Synthetic::ArterialTruth& truth = artery_.Truth();
  struct Known {
    std::int32_t index;
    double value;
    double tolerance;
  };
  const Known known[] = {
      {Vasora::kSystolicPressure, truth.systolic.value, 0.1},
      {Vasora::kDiastolicPressure, truth.diastolic.value, 0.5},
      {Vasora::kPulsePressure, truth.systolic.value - truth.diastolic.value, 0.5},
      {Vasora::kArterialHeartRate, artery_.HeartRate(), 0.3},
      {Vasora::kArterialCycleDuration, artery_.Period(), 0.003},
      {Vasora::kArterialMeanPressure, artery_.Mean(0, artery_.Period()), 0.5},
  };
  // A copy taken before the loop, so the expected names come from the settings as SetUp left them.
  const Vasora::AnalysisSettings document = Document();
  for (std::int32_t index = 0; index <= 10; ++index) {
    SCOPED_TRACE(testing::Message() << "measurement " << index);
    const LONG channel = AddChannel(index);
    // Channel 0 is the recorded pressure, so a calculated channel has to be 1 or higher.
    ASSERT_GE(channel, 1);
    EXPECT_EQ(Title(channel), std::wstring(L"Vasora, ") + document.MeasurementName(index).c_str());
    EXPECT_STREQ(Unit(channel).c_str(), Vasora::MeasurementUnitText(DataObject(), 0, 0, index, true).c_str());
    // Stays null for an index that is not in the table, which turns off the comparison of values
    // below but not the count of finite samples.
    const Known* expected = nullptr;
    for (const Known& k : known) {
      if (k.index == index) expected = &k;
    }
    for (LONG record = 0; record < 2; ++record) {
      const std::vector<float>& values = *recording_->Samples(record, channel);
      ASSERT_EQ(values.size(), static_cast<size_t>(kRecordLength));
      // Missing before the first group of the record, then each group's value held.
      size_t first = 0;
      while (first < values.size() && std::isnan(values[first])) ++first;
      EXPECT_LT(first, static_cast<size_t>(2 * artery_.Period() * kRate)) << "record " << record;
      size_t finite = 0;
      for (size_t i = first; i < values.size(); ++i) {
        // A gap after the first value is allowed, so missing samples are passed over here. The
        // count after the loop keeps this from hiding an empty channel: more than 4000 of the 8000
        // samples must hold a number.
        if (std::isnan(values[i])) continue;
        ++finite;
        if (expected) {
          ASSERT_NEAR(values[i], expected->value, expected->tolerance) << "record " << record << " " << i;
        }
      }
      EXPECT_GT(finite, values.size() / 2) << "record " << record;
    }
  }
  // The calculations described every record to the calculation context.
  EXPECT_EQ(recording_->Preparations().size(), 11u * 2u);
  EXPECT_EQ(recording_->Preparations()[1], L"0 1 0");
}

TEST_F(ChannelCalculationTest, TheOutputRangeOfTheSettingsScalesTheChannel) {
  const LONG channel = AddChannel(Vasora::kSystolicPressure, 50, 150);
  // The container's own view of the calculated channel. CalculationOf gives null for a channel
  // without a calculation, hence the check before it is used.
  ZefStandIn::CalculatedChannel* calculated = recording_->CalculationOf(channel);
  ASSERT_NE(calculated, nullptr);
  const ZefStandIn::OutputDescription* output = calculated->Host().LastOutput();
  ASSERT_NE(output, nullptr);
  // 50 at -32000 and 150 at +32000.
  EXPECT_DOUBLE_EQ(output->scale, 100.0 / 64000);
  // A stored count c stands for (c + offset) * scale. With scale 100 / 64000 = 0.0015625, 50 is
  // 32000 units and 150 is 96000; an offset of 64000 puts them at -32000 and +32000.
  EXPECT_DOUBLE_EQ(50 / output->scale - output->offset, -32000);
  EXPECT_DOUBLE_EQ(150 / output->scale - output->offset, 32000);
  EXPECT_EQ(output->unit, L"mmHg");

  // The container hands out the calculation as the module's, and it recalculates the channel.
  MVN::COMPtr<IUnknown> object;
  ASSERT_EQ(static_cast<ZEF::IHostChannelContainer*>(recording_)->GetCalculation(0xC0000000, channel, object.Out()),
            S_OK);
  auto type = MVN::COMPtr<ZEF::IHostCalculationType>::Query(object.get());
  ASSERT_TRUE(type);
  ULONG id = 0;
  type->GetTypeId(&id);
  EXPECT_EQ(id, (MsgIdClass<&Vasora::ChanCalcGUID, 0>::Id()));
  // Emptied first, so that the values found afterwards can only come from Recalculate and not from
  // the computation made when the channel was added.
  recording_->ClearChannel(0, channel);
  auto recalculation = MVN::COMPtr<ZEF::IHostChannelCalculation>::Query(object.get());
  ASSERT_TRUE(recalculation);
  EXPECT_EQ(recalculation->Recalculate(channel, VARIANT_FALSE), S_OK);
  const std::vector<float>& again = *recording_->Samples(0, channel);
  EXPECT_GT(std::count_if(again.begin(), again.end(), [](float v) { return !std::isnan(v); }),
            static_cast<std::ptrdiff_t>(again.size() / 2));

  // The settings come back as a copy; foreign settings are refused.
  MVN::COMPtr<ZEF::IPersistObject> copy;
  EXPECT_EQ(calculated->Calculation()->GetSettings(copy.Out()), S_OK);
  ASSERT_TRUE(ChanCalcSettings::Of(copy.get()));
  // 50 is the start value this test chose; the default of 0 would mean that the copy was made from
  // fresh settings.
  EXPECT_EQ(ChanCalcSettings::Of(copy.get())->values.scaleFrom, 50);
  // An object of another class that reports the very type id of the real settings. Refusing it
  // shows that the calculation does not go by the id alone before it treats the object as
  // ChanCalcSettings.
  class Foreign : public MVN::SimpleUnknownImp1<ZEF::IPersistObject> {
   public:
    HRESULT STDMETHODCALLTYPE Load(MVN::IBinInStream*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Save(MVN::IBinOutStream*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override { return *id = ChanCalcSettings::TypeId(), S_OK; }
  };
  MVN::COMPtr<Foreign> foreign(new Foreign);
  EXPECT_EQ(calculated->Calculation()->ApplySettings(0, foreign.get()), E_INVALIDARG);
  EXPECT_EQ(calculated->Calculation()->Configure(foreign.get(), VARIANT_FALSE), E_INVALIDARG);
  EXPECT_EQ(calculated->Calculation()->Configure(nullptr, VARIANT_FALSE), E_INVALIDARG);
}

// Index 12 exists for ventricular pressure, but the arterial list ends at 10. The calculation
// falls back to index 0 instead of failing, and both its current values and the channel title have
// to show that.
TEST_F(ChannelCalculationTest, AnIndexThePressureTypeDoesNotListIsTheFirstMeasurement) {
  const LONG channel = AddChannel(12);
  ZefStandIn::CalculatedChannel* calculated = recording_->CalculationOf(channel);
  ASSERT_NE(calculated, nullptr);
  // The cast holds because the calculation was made by chanCalcClass, whose calculations are
  // ChanCalc objects.
  EXPECT_EQ(static_cast<Vasora::ChanCalc*>(calculated->Calculation())->Current().measurementIndex, 0);
  EXPECT_EQ(Title(channel), std::wstring(L"Vasora, ") + Document().MeasurementName(0).c_str());
}

TEST_F(ChannelCalculationTest, CreationNeedsAHostContext) {
  MVN::COMPtr<IUnknown> calculation;
  EXPECT_EQ(chanCalcClass.CreateCalculation(0, 0, nullptr, calculation.Out()), E_FAIL);
  EXPECT_FALSE(calculation);
  // Set to 1 beforehand, so that reading 0 proves GetFlags wrote the value.
  ULONG flags = 1;
  EXPECT_EQ(chanCalcClass.GetFlags(&flags), S_OK);
  EXPECT_EQ(flags, 0u);
}

// ---------------------------------------------------------------------------------------------
// Editing the settings: the dialog, run modally and driven while it is shown.

// Runs an action on the channel calculation's dialog once it shows (inside its modal loop).
class WhenDialogShows {
 public:
  // Arms a timer without a window. Its callback is called when a message loop dispatches WM_TIMER,
  // and that includes the dialog's modal loop, so the test can act while EditSettings has not yet
  // returned. Create the object before the call that opens the dialog and keep it alive until that
  // call returns.
  explicit WhenDialogShows(std::function<void(Vasora::ChanCalcDialog&)> action) {
    Action() = std::move(action);
    // With no window, Windows picks the timer's id and ignores the one passed, so the returned id
    // must be kept for KillTimer.
    timer_ = SetTimer(nullptr, 0, kPollMilliseconds, &Tick);
  }
  ~WhenDialogShows() {
    // The timer is stopped before the action is cleared. An action that never ran is dropped here
    // and cannot run against the dialog of a later test.
    KillTimer(nullptr, timer_);
    Action() = nullptr;
  }
  static bool Ran() { return ran_; }

 private:
  static constexpr UINT kPollMilliseconds = 20;
  // A timer callback gets no pointer of the caller's, so the action has to be reachable
  // statically. That allows one pending action at a time: a second object would replace the action
  // of the first.
  static std::function<void(Vasora::ChanCalcDialog&)>& Action() {
    static std::function<void(Vasora::ChanCalcDialog&)> action;
    return action;
  }
  // Polls every 20 ms until the dialog on display is a ChanCalcDialog. No dialog, a window of
  // another class or an action already taken makes this a tick without effect, and the timer goes
  // on.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND window = TestSupport::FindDialog();
    auto* dialog = window ? dynamic_cast<Vasora::ChanCalcDialog*>(OWL::GetWindowPtr(window)) : nullptr;
    if (!dialog || !Action()) return;
    // Taken out and cleared before it is called, because the action can open a message loop of its
    // own and let the timer fire again; that nested tick then finds nothing to run. The explicit
    // null is needed since a moved-from std::function is left in an unspecified state.
    auto action = std::move(Action());
    Action() = nullptr;
    ran_ = true;
    action(*dialog);
  }
  UINT_PTR timer_;
  static inline bool ran_ = false;
};

// Sends what a button sends its parent when clicked: the id in the low word, BN_CLICKED in the
// high word and the control's handle. SendMessage returns only after the dialog has handled it, so
// results can be checked on the next line.
void Press(OWL::TWindow& dialog, int id) {
  ::SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
}

// A plain window of the host, without a window object of the module.
class HostParentWindow {
 public:
  // The window is visible but does not activate when clicked, and it belongs to no OWL object.
  // EditSettings therefore has to manage with a bare window handle as its parent.
  HostParentWindow()
      : handle_(CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr)) {}
  ~HostParentWindow() { DestroyWindow(handle_); }
  HWND Handle() const { return handle_; }

 private:
  HWND handle_;
};

// Starts from systolic pressure with the manual range 0 to 500, then picks heart rate and auto
// scale in the dialog. The accepted settings must carry the new choice and a range measured from
// the data, in an object separate from the current one.
TEST_F(ChannelCalculationTest, AcceptedSettingsWithAutoScaleTakeTheRangeOfTheData) {
  TestSupport::AllowDialogs dialogsAllowed;
  HostParentWindow parent;
  MVN::COMPtr<ChanCalcSettings> current = SettingsFor(Vasora::kSystolicPressure, false, 0, 500);
  MVN::COMPtr<ZEF::IPersistObject> accepted;
  {
    WhenDialogShows run([](Vasora::ChanCalcDialog& dialog) {
      EXPECT_EQ(dialog.measurement->GetCount(), 11);
      EXPECT_EQ(dialog.measurement->GetSelIndex(), Vasora::kSystolicPressure);
      // Setting a combo box selection from code sends no CBN_SELCHANGE, so the notification is
      // sent by hand; without it the dialog would not learn of the choice and the unit would not
      // change to BPM.
      dialog.measurement->SetSelIndex(Vasora::kArterialHeartRate);
      ::SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_CHANCALC_MEASUREMENT, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(dialog.measurement->GetHandle()));
      EXPECT_EQ(dialog.unit->GetWindowText(), L"BPM");
      ::SendMessageW(dialog.autoScale->GetHandle(), BM_CLICK, 0, 0);
      Press(dialog, IDOK);
    });
    // Does not return until the dialog closes, which the scripted press of OK brings about. 5 is
    // the output channel, one that the pressure source does not depend on.
    EXPECT_EQ(chanCalcClass.EditSettings(parent.Handle(), &HostFixture::Host().application(), DataObject(), nullptr,
                                         5, 0, current.get(), accepted.Out()),
              S_OK);
    EXPECT_TRUE(WhenDialogShows::Ran());
  }
  ChanCalcSettings* settings = ChanCalcSettings::Of(accepted.get());
  ASSERT_NE(settings, nullptr);
  EXPECT_NE(settings, current.get());
  EXPECT_EQ(settings->values.measurementIndex, Vasora::kArterialHeartRate);
  EXPECT_TRUE(settings->values.autoScale);
  // The heart rate of every beat, from the whole channel.
  EXPECT_NEAR(settings->values.scaleTo, artery_.HeartRate(), 0.3);
  // The synthetic beats are equally long, so the smallest and the largest rate both lie close to
  // the true one. The range may be very narrow, but its ends must not be swapped.
  EXPECT_NEAR(settings->values.scaleFrom, artery_.HeartRate(), 0.3);
  EXPECT_LE(settings->values.scaleFrom, settings->values.scaleTo);
  // The current settings were not touched.
  EXPECT_EQ(current->values.measurementIndex, Vasora::kSystolicPressure);
  // The data interface heard that the output channel's settings were accepted.
  EXPECT_EQ(recording_->Log().LinesOf(L"recording.settings-accepted"),
            std::vector<std::wstring>{L"recording.settings-accepted 817 5 32000.000000 -32000.000000"});
}

TEST_F(ChannelCalculationTest, CancelKeepsNoSettings) {
  TestSupport::AllowDialogs dialogsAllowed;
  HostParentWindow parent;
  MVN::COMPtr<ZEF::IPersistObject> accepted;
  WhenDialogShows run([](Vasora::ChanCalcDialog& dialog) { Press(dialog, IDCANCEL); });
  // Also covers the optional arguments: no application and no current settings are passed, and the
  // dialog still opens. Cancelling is reported as S_FALSE, a success code, so a caller has to test
  // for S_OK before using the output.
  EXPECT_EQ(chanCalcClass.EditSettings(parent.Handle(), nullptr, DataObject(), nullptr, 5, 0, nullptr,
                                       accepted.Out()),
            S_FALSE);
  EXPECT_FALSE(accepted);
}

TEST_F(ChannelCalculationTest, AChannelTheSourceDependsOnIsRefused) {
  // The pressure channel itself, and a channel the pressure source is calculated from.
  MVN::COMPtr<ZEF::IPersistObject> accepted;
  // Output channel 0 is the pressure source itself, so the result would overwrite its own input.
  // The refusal comes as a message box and S_FALSE, with no dialog shown.
  EXPECT_EQ(chanCalcClass.EditSettings(nullptr, nullptr, DataObject(), nullptr, 0, 0, nullptr, accepted.Out()),
            S_FALSE);
  const LONG derived = AddChannel(Vasora::kSystolicPressure);
  // Now the source is the derived channel, which is calculated from channel 0. Writing the output
  // to channel 0 would close a loop: 0 feeds derived, and derived feeds 0.
  Document().channel = derived;
  EXPECT_EQ(chanCalcClass.EditSettings(nullptr, nullptr, DataObject(), nullptr, 0, 0, nullptr, accepted.Out()),
            S_FALSE);
  EXPECT_FALSE(accepted);
  auto boxes = TestSupport::TakeMessageBoxes();
  // One box for each of the two refused calls.
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.caption, L"Vasora");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_NE(box.text.find(L"can't be used for a Vasora channel calculation"), std::wstring::npos);
  }
  // The first argument is the channel that depends and the second the one it is calculated from;
  // the line below swaps them to show that the relation has a direction.
  EXPECT_TRUE(Vasora::ChannelDependsOn(derived, 0, DataObject()));
  EXPECT_FALSE(Vasora::ChannelDependsOn(0, derived, DataObject()));
}

// The dialog on its own, made modeless over a test frame.
class ChannelCalculationDialogTest : public ChannelCalculationTest {
 protected:
  // Opens the dialog modeless, so a test can read and drive its controls directly. The caller
  // deletes the dialog, and must do so before calling Open again, because the frame that is its
  // parent is replaced here.
  Vasora::ChanCalcDialog* Open(std::int32_t index = 4, std::int32_t decimals = 4) {
    frame_ = std::make_unique<OwlTest::TestFrame>();
    EXPECT_TRUE(frame_->Create());
    // Kept in the fixture because the dialog writes into this object on OK; tests read the outcome
    // from settings_.
    settings_ = SettingsFor(index);
    settings_->values.decimalPlaces = decimals;
    auto* dialog = new Vasora::ChanCalcDialog(frame_.get(), DataObject(), settings_.get(), nullptr);
    EXPECT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOWNA);
    return dialog;
  }
  // Sends the notification an up-down control sends before it changes. iPos stays 0, so the new
  // number has to come from the text of the edit field and not from the control's position.
  static void Spin(Vasora::ChanCalcDialog& dialog, int delta) {
    NMUPDOWN change = {};
    change.hdr.hwndFrom = dialog.decimalsSpin->GetHandle();
    change.hdr.idFrom = IDC_CHANCALC_DECIMALS_SPIN;
    change.hdr.code = UDN_DELTAPOS;
    change.iDelta = delta;
    ::SendMessageW(dialog.GetHandle(), WM_NOTIFY, IDC_CHANCALC_DECIMALS_SPIN, reinterpret_cast<LPARAM>(&change));
  }
  std::unique_ptr<OwlTest::TestFrame> frame_;
  MVN::COMPtr<ChanCalcSettings> settings_;
};

TEST_F(ChannelCalculationDialogTest, ItListsTheMeasurementsOfThePressureTypeAndNamesTheChannel) {
  TestSupport::AllowDialogs dialogsAllowed;
  Vasora::ChanCalcDialog* dialog = Open();
  EXPECT_EQ(dialog->measurement->GetCount(), 11);
  // Channels count from 0 inside and from 1 in the title: channel 0 is shown as 1, and channel 2
  // further down as 3.
  EXPECT_EQ(dialog->GetWindowText(), L"Vasora - From Channel 1");
  EXPECT_EQ(dialog->measurement->GetString(4), Document().MeasurementName(4).c_str());
  EXPECT_EQ(dialog->unit->GetWindowText(), L"BPM");
  EXPECT_EQ(dialog->decimals->GetWindowText(), L"4");
  EXPECT_EQ(dialog->to->GetWindowText(), L"500");
  EXPECT_EQ(dialog->autoScale->GetCheck(), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(dialog->manualScale->GetCheck(), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(dialog->ok->GetWindowText(), L"OK");
  delete dialog;

  // Changed while no dialog is open. The list is filled from the document's settings when the
  // dialog is created, so the next one shows the 15 ventricular measurements instead of the 11
  // arterial ones.
  Document().pressureType = Vasora::kVentricularPressure;
  Document().channel = 2;
  dialog = Open();
  EXPECT_EQ(dialog->measurement->GetCount(), 15);
  EXPECT_EQ(dialog->GetWindowText(), L"Vasora - From Channel 3");
  delete dialog;
}

TEST_F(ChannelCalculationDialogTest, ItIsCentredOnTheDesktopWithAParentAndAt100WithoutOne) {
  TestSupport::AllowDialogs dialogsAllowed;
  Vasora::ChanCalcDialog* dialog = Open();
  RECT rect;
  GetWindowRect(dialog->GetHandle(), &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Centred on the primary screen, not on the parent frame: on a screen 1920 wide, a dialog of
  // width 400 would start at 760.
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  delete dialog;

  MVN::COMPtr<ChanCalcSettings> settings = SettingsFor(4);
  // The frame from Open still exists, but passing no parent is enough to select the fixed
  // position.
  dialog = new Vasora::ChanCalcDialog(nullptr, DataObject(), settings.get(), nullptr);
  ASSERT_TRUE(dialog->Create());
  GetWindowRect(dialog->GetHandle(), &rect);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 100);
  EXPECT_EQ(rect.right - rect.left, width);
  delete dialog;
}

TEST_F(ChannelCalculationDialogTest, TheDecimalPlacesStayWithinZeroToSix) {
  TestSupport::AllowDialogs dialogsAllowed;
  Vasora::ChanCalcDialog* dialog = Open(4, 6);
  struct Case {
    const wchar_t* text;
    int delta;
    const wchar_t* shown;
  };
  // A negative delta raises the number and a positive one lowers it, as the up arrow sends -1.
  // Empty text counts as 0, so it becomes 1. Text above the range is brought back into it: 9
  // lowered by one is 8, which is then cut to 6.
  const Case cases[] = {{L"6", -1, L"6"}, {L"0", 1, L"0"}, {L"", -1, L"1"}, {L"3", -1, L"4"}, {L"3", 1, L"2"},
                        {L"9", 1, L"6"}};
  for (const Case& c : cases) {
    dialog->decimals->SetWindowText(c.text);
    Spin(*dialog, c.delta);
    EXPECT_EQ(dialog->decimals->GetWindowText(), c.shown) << c.text << " " << c.delta;
  }

  // OK with 7 is refused and the dialog stays; 6 is taken.
  dialog->decimals->SetWindowText(L"7");
  Press(*dialog, IDOK);
  auto boxes = TestSupport::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"The number of decimal places is not in the range 0 to 6.");
  EXPECT_EQ(boxes[0].caption, L"Decimal Places Setting Invalid");
  EXPECT_EQ(boxes[0].owner, dialog->GetHandle());
  EXPECT_TRUE(IsWindow(dialog->GetHandle()));
  // Still the 6 that Open put there: a refused OK must leave the settings alone.
  EXPECT_EQ(settings_->values.decimalPlaces, 6);

  dialog->decimals->SetWindowText(L"2");
  dialog->from->SetWindowText(L"-12.5");
  dialog->to->SetWindowText(L"no number");
  // The same dialog accepts valid input after the refusal. It does not close the test's object,
  // which is why the delete at the end is still needed.
  Press(*dialog, IDOK);
  EXPECT_EQ(settings_->values.decimalPlaces, 2);
  EXPECT_EQ(settings_->values.scaleFrom, -12.5);
  // Text that is not a number is read as 0 without a message, unlike the decimal places, which are
  // checked.
  EXPECT_EQ(settings_->values.scaleTo, 0);
  EXPECT_FALSE(settings_->values.autoScale);
  EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty());
  delete dialog;
}

TEST_F(ChannelCalculationDialogTest, AutoScaleGreysTheRangeAndHelpAsksTheHost) {
  TestSupport::AllowDialogs dialogsAllowed;
  Vasora::ChanCalcDialog* dialog = Open();
  // Reads the enabled state of the five controls that belong to the manual range, so that one
  // comparison covers them all and a single control left behind fails the check.
  auto rangeEnabled = [&] {
    std::vector<bool> enabled;
    for (OWL::TWindow* control : std::initializer_list<OWL::TWindow*>{dialog->from, dialog->to, dialog->fromLabel,
                                                                      dialog->toLabel, dialog->unit})
      enabled.push_back(IsWindowEnabled(control->GetHandle()) != FALSE);
    return enabled;
  };
  EXPECT_EQ(rangeEnabled(), std::vector<bool>(5, true));
  ::SendMessageW(dialog->autoScale->GetHandle(), BM_CLICK, 0, 0);
  EXPECT_EQ(rangeEnabled(), std::vector<bool>(5, false));
  ::SendMessageW(dialog->manualScale->GetHandle(), BM_CLICK, 0, 0);
  EXPECT_EQ(rangeEnabled(), std::vector<bool>(5, true));

  // The host and its log are shared by the tests of this process, so earlier entries are removed
  // before the one help request is counted.
  HostFixture::Host().log().Clear();
  Press(*dialog, MVNControls::kHelpButtonId);
  EXPECT_EQ(HostFixture::Host().log().LinesOf(L"application.help"),
            std::vector<std::wstring>{L"application.help VasoraHelp vs_chanfuncdlg"});
  delete dialog;
}

// ---------------------------------------------------------------------------------------------
// The document bringing its channel calculations up to date.

class ChannelCalculationDocumentTest : public ChannelCalculationTest {
 protected:
  // Builds the host objects from the inside out, since each takes those made before it: recording
  // and view, host document, site, file document, and last the module's document on top. SetUp of
  // the base comes first because it makes the recording. Each raw pointer holds one reference,
  // which TearDown gives back.
  void SetUp() override {
    ChannelCalculationTest::SetUp();
    ZefStandIn::ZefHost& host = HostFixture::Host();
    view_ = new ZefStandIn::HostView;
    view_->AddRef();
    hostDocument_ = new ZefStandIn::HostDocument(recording_, view_);
    hostDocument_->AddRef();
    site_ = new ZefStandIn::RecordingSite(host.log(), DataObject());
    site_->AddRef();
    file_ = new ZefStandIn::HostFileDocument(host.log(), hostDocument_, site_);
    file_->AddRef();
    ZEF::ICustomDocument* document = nullptr;
    ASSERT_EQ(documentClass_.CreateDocument(static_cast<ZEF::IHostDocument*>(file_), nullptr, 0, &document, 0), S_OK);
    custom_ = document;
    ZEF::IDocInterface* marker = nullptr;
    // CreateDocument returns only a host interface. The marker interface is the way from there to
    // the Doc object itself, which the tests call directly.
    document->QueryInterface(IID_IDocInterface, reinterpret_cast<void**>(&marker));
    ASSERT_TRUE(marker);
    doc_ = Vasora::Doc::FromInterface(marker);
    // Only the marker's reference is given back. doc_ holds none of its own and stays valid for as
    // long as custom_ does.
    marker->Release();
    // The host's router offers messages without a target to the recording.
    host.framework().AddRouteTarget(static_cast<ZEF::IMessageHandler*>(recording_));
  }
  void TearDown() override {
    // The framework outlives the test, so it must forget the recording before the recording is
    // destroyed; otherwise it would offer later messages to a dead object.
    HostFixture::Host().framework().RemoveRouteTarget(static_cast<ZEF::IMessageHandler*>(recording_));
    ZEF::ICustomDocument2* document = nullptr;
    custom_->QueryInterface(IID_ICustomDocument2, reinterpret_cast<void**>(&document));
    // The document is detached while its file, site and view still exist, and only then are the
    // references released, in the reverse order of SetUp. The base comes last because it expects
    // the recording's count to reach zero.
    document->Detach();
    document->Release();
    custom_->Release();
    file_->Release();
    site_->Release();
    hostDocument_->Release();
    view_->Release();
    ChannelCalculationTest::TearDown();
  }
  // Returns -1 when the channel has no calculation or its settings are of another class. That
  // cannot be mistaken for a measurement, whose indices start at 0.
  std::int32_t MeasurementOf(LONG channel) {
    ZefStandIn::CalculatedChannel* calculated = recording_->CalculationOf(channel);
    ChanCalcSettings* settings = calculated ? ChanCalcSettings::Of(calculated->Settings()) : nullptr;
    return settings ? settings->values.measurementIndex : -1;
  }

  Vasora::ZEFDocumentClass<Vasora::Doc> documentClass_;
  ZefStandIn::HostView* view_ = nullptr;
  ZefStandIn::HostDocument* hostDocument_ = nullptr;
  ZefStandIn::RecordingSite* site_ = nullptr;
  ZefStandIn::HostFileDocument* file_ = nullptr;
  ZEF::ICustomDocument* custom_ = nullptr;
  Vasora::Doc* doc_ = nullptr;
};

TEST_F(ChannelCalculationDocumentTest, AfterARunEveryModuleCalculationRecalculatesItsChannel) {
  const LONG systolic = AddChannel(Vasora::kSystolicPressure);
  const LONG rate = AddChannel(Vasora::kArterialHeartRate);
  ZefStandIn::CallLog& log = recording_->Log();
  // Adding the channels has already computed each of them once. Clearing the log leaves only the
  // computations that UpdateViews starts, one for each channel in channel order.
  log.Clear();
  doc_->UpdateViews(false);
  EXPECT_EQ(log.LinesOf(L"calculated.compute"),
            (std::vector<std::wstring>{L"calculated.compute " + std::to_wstring(systolic),
                                       L"calculated.compute " + std::to_wstring(rate)}));
  EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty());
}

TEST_F(ChannelCalculationDocumentTest, ADraggedClassifierBoxAnalysesAgainAndRecalculatesTheChannels) {
  const LONG systolic = AddChannel(Vasora::kSystolicPressure);
  ZefStandIn::CallLog& log = recording_->Log();
  log.Clear();
  // No call to UpdateViews is made here: changing the limit has to run the analysis and bring the
  // channel up to date by itself, and exactly once.
  EXPECT_TRUE(doc_->SetClassifierLimit(2, 5.0, 0));
  EXPECT_EQ(log.LinesOf(L"calculated.compute"),
            std::vector<std::wstring>{L"calculated.compute " + std::to_wstring(systolic)});
}

TEST_F(ChannelCalculationDocumentTest, AChangedPressureTypeMapsEachMeasurementOrTurnsItsCalculationOff) {
  // The channels are made under ventricular pressure because index 11 is not in the arterial list
  // and would fall back to measurement 0 on creation.
  doc_->Settings().pressureType = Vasora::kVentricularPressure;
  const LONG mean = AddChannel(2);
  const LONG systolicDuration = AddChannel(8);
  const LONG tau = AddChannel(11);
  const LONG secondTau = AddChannel(11);
  doc_->Settings().pressureType = Vasora::kArterialPressure;
  // The assignment above changes only the settings. This call goes through the channels and maps
  // their measurements: 2 stays 2, 8 becomes 5, and 11 has no counterpart.
  doc_->UpdateViews(true);

  EXPECT_EQ(MeasurementOf(mean), 2);
  // Systolic Duration becomes Ejection Duration, and the channel is computed with it.
  EXPECT_EQ(MeasurementOf(systolicDuration), 5);
  EXPECT_EQ(Title(systolicDuration), std::wstring(L"Vasora, ") + Document().MeasurementName(5).c_str());
  // Tau has no arterial counterpart: both are turned off, their channels kept, one warning.
  EXPECT_EQ(recording_->CalculationOf(tau), nullptr);
  EXPECT_EQ(recording_->CalculationOf(secondTau), nullptr);
  // Turning off removes the calculation but not the data: the channel keeps its 8000 samples.
  EXPECT_EQ(recording_->Samples(0, tau)->size(), static_cast<size_t>(kRecordLength));
  auto boxes = TestSupport::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            L"One or more Vasora channel calculations are not available in this mode and have been turned off.");
  EXPECT_EQ(boxes[0].caption, L"Vasora");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_TASKMODAL | MB_ICONWARNING | MB_OK));
}

}  // namespace
