// The detection chain of the analysis through the host's engine: the module's region and
// alignment functions over the host's PeakCyc, on the self-test sine and on the real
// arterial recordings read from their files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/measure/AlignmentEvent.h"
#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSAlign.h"
#include "analysis/functions/VSAnalysis.h"
#include "analysis/functions/VSAverage.h"
#include "analysis/functions/VSShowAverage.h"
#include "analysis/functions/VSRegion.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostString.h"
#include "platform/zef/engine/Calculation.h"
#include "platform/zef/recording/RecordingReader.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using Vasora::AlignmentEvent;
using ZefStandIn::Rec::RecordingData;

// These class objects live at namespace scope because SetUpTestSuite hands the framework bare
// pointers from them; they must still exist whenever a later formula is loaded.
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAlign> alignClass(Vasora::kAlignInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSRegion> regionClass(Vasora::kRegionInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAverage> averageClass(Vasora::kAverageInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAnalysis> analysisClass(Vasora::kAnalysisInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSShowAverage> showAverageClass(Vasora::kShowAverageInfo);

// The memory layout of one peak event. Next copies raw bytes into an array of these, so field
// order and sizes are part of the contract: 4 bytes, 4 bytes, then a double at offset 8, 16 bytes
// in all. The peak's position is sample plus fraction, in samples.
struct PeakRecord {
  LONG sample;
  float fraction;
  double value;
};

// Drains an event enumerator through a small buffer, so that a formula's events cross several Next
// calls. The buffer is sized in bytes (5 peaks of 16 bytes are 80), while the count that comes
// back is in records. Record must match the layout of the events the formula gives.
template <class Record>
std::vector<Record> PullAll(ZEF::IEnumEventEx* events, ULONG batch = 5) {
  std::vector<Record> all;
  std::vector<Record> buffer(batch);
  // The guard ends the loop if an enumerator keeps answering S_OK without ever finishing.
  for (int guard = 0; guard < 1000000; ++guard) {
    ULONG count = 0;
    LONG position = 0;
    HRESULT result = events->Next(static_cast<ULONG>(batch * sizeof(Record)), 0x7FFFFFFF, buffer.data(), &count,
                                  &position);
    // Appended before the result is looked at, because the call that reports the end can still
    // deliver a last, partly filled batch.
    all.insert(all.end(), buffer.begin(), buffer.begin() + count);
    if (result != S_OK) break;
  }
  return all;
}

// Fixture that loads a formula over a recording in memory and collects its output. It holds one
// reference to the recording of the latest run, so a test can still inspect that recording after
// Run or Values returns.
class DetectionChain : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ZefStandIn::Framework& framework = HostFixture::Host().framework();
    // The framework is shared and outlives the suite, so a second run of the suite in the same
    // process would register the classes twice. Looking for the region class is enough, since the
    // five are registered together.
    if (std::find(framework.ClassObjects().begin(), framework.ClassObjects().end(),
                  static_cast<IUnknown*>(regionClass.GetClassObject())) == framework.ClassObjects().end()) {
      framework.RegisterClassObject(regionClass.GetClassObject());
      framework.RegisterClassObject(alignClass.GetClassObject());
      framework.RegisterClassObject(averageClass.GetClassObject());
      framework.RegisterClassObject(analysisClass.GetClassObject());
      framework.RegisterClassObject(showAverageClass.GetClassObject());
    }
  }
  void TearDown() override {
    if (recording_) static_cast<ZEF::IHostDataObject*>(recording_)->Release();
  }
  // The events of a formula over channel `channel` of record 0 of data.
  // refusal: what the recording answers an attach of child data (S_OK: it takes them).
  template <class Record>
  std::vector<Record> Run(RecordingData data, LONG channel, const std::wstring& formula, HRESULT refusal = S_OK) {
    // Drops the recording of an earlier call, as a test may call Run several times. The cast names
    // the interface whose reference count is used, the same one for AddRef and Release throughout
    // the fixture.
    if (recording_) static_cast<ZEF::IHostDataObject*>(recording_)->Release();
    recording_ = new ZefStandIn::HostRecording(std::move(data));
    static_cast<ZEF::IHostDataObject*>(recording_)->AddRef();
    // Set before the formula is created and loaded, so that its functions meet the refusal from
    // their first attempt to attach data.
    recording_->RefuseAttach(refusal);
    ZEF::ICalcEnum* calculation = nullptr;
    EXPECT_EQ(ZefStandIn::CreateFormulaCalculation(HostFixture::Host().framework(),
                                                   static_cast<ZEF::IHostDataObject*>(recording_), &calculation),
              S_OK);
    auto* text = new ZefStandIn::HostString(formula);
    text->AddRef();
    HRESULT loaded = calculation->Load(text, nullptr);
    text->Release();
    EXPECT_EQ(loaded, S_OK) << static_cast<ZefStandIn::Engine::Calculation*>(calculation)->Error();
    IUnknown* source = nullptr;
    ZEF::SamplePosition from = {0, 0}, to = {0x7FFFFFFF, 0};
    // The source spans the whole record: the end position is the largest LONG, beyond the samples
    // of these recordings. Channels count from 0 here but from 1 in formula text, so channel 0 is
    // Ch1.
    EXPECT_EQ(recording_->CreateSource(0xC0001100, channel, &from, &to, 0, &source), S_OK);
    double interval = recording_->Data().records[0].sampleInterval;
    std::vector<Record> events;
    ZEF::IEnumEventEx* output = nullptr;
    // The steps depend on each other and run in this order: Setup connects the source, Start
    // begins the calculation, and then the output is asked for. If one fails, the rest are skipped
    // and the events stay empty, which the callers notice by their counts; the clean-up below runs
    // either way.
    if (calculation->Setup(0, 1, &source, nullptr, interval, 0) == S_OK && calculation->Start(0) == S_OK &&
        SUCCEEDED(calculation->QueryInterface(IID_IEnumEventEx, reinterpret_cast<void**>(&output)))) {
      events = PullAll<Record>(output);
      output->Release();
    }
    calculation->Stop();
    calculation->Release();
    if (source) source->Release();
    return events;
  }
  // Every value of a value formula over channel 0 of record 0 of data, until the record's end.
  std::vector<float> Values(RecordingData data, const std::wstring& formula) {
    if (recording_) static_cast<ZEF::IHostDataObject*>(recording_)->Release();
    recording_ = new ZefStandIn::HostRecording(std::move(data));
    static_cast<ZEF::IHostDataObject*>(recording_)->AddRef();
    ZEF::ICalcEnum* calculation = nullptr;
    ZefStandIn::CreateFormulaCalculation(HostFixture::Host().framework(),
                                         static_cast<ZEF::IHostDataObject*>(recording_), &calculation);
    auto* text = new ZefStandIn::HostString(formula);
    text->AddRef();
    EXPECT_EQ(calculation->Load(text, nullptr), S_OK) << static_cast<ZefStandIn::Engine::Calculation*>(calculation)->Error();
    text->Release();
    IUnknown* source = nullptr;
    ZEF::SamplePosition from = {0, 0}, to = {0x7FFFFFFF, 0};
    recording_->CreateSource(0xC0001100, 0, &from, &to, 0, &source);
    std::vector<float> values;
    ZEF::IEnumFloatEx* output = nullptr;
    size_t length = recording_->Data().records[0].samples[0].size();
    if (calculation->Setup(0, 1, &source, nullptr, recording_->Data().records[0].sampleInterval, 0) == S_OK &&
        calculation->Start(0) == S_OK &&
        SUCCEEDED(calculation->QueryInterface(IID_IEnumFloatEx, reinterpret_cast<void**>(&output)))) {
      std::vector<float> batch(1000);
      for (int guard = 0; guard < 100000 && values.size() < length; ++guard) {
        ULONG written = 0;
        // The last request is cut to what is left: for 26123 samples there are 26 batches of 1000
        // and one of 123, so the result cannot grow longer than the record.
        ULONG want = static_cast<ULONG>(std::min<size_t>(batch.size(), length - values.size()));
        HRESULT result = output->Next(want, batch.data(), &written);
        values.insert(values.end(), batch.begin(), batch.begin() + written);
        if (result != S_OK || written == 0) break;
      }
      output->Release();
    }
    calculation->Stop();
    calculation->Release();
    if (source) source->Release();
    return values;
  }
  ZefStandIn::HostRecording* recording_ = nullptr;
};

// One channel of 5 sin(10 t) at 1 kHz. The period is 2 pi / 10 s, or 628.32 samples, and peak i
// lies at 157.08 + 628.32 i samples; the counts and rates expected in the tests follow from these
// two numbers.
RecordingData Sine(size_t count) {
  RecordingData data;
  data.channels.push_back({"Sine", "mmHg"});
  ZefStandIn::Rec::Record record;
  record.sampleInterval = 0.001;
  record.samples.assign(1, std::vector<float>(count));
  for (size_t i = 0; i < count; ++i) record.samples[0][i] = static_cast<float>(5 * std::sin(10 * (i * 0.001)));
  data.records.push_back(std::move(record));
  return data;
}

TEST_F(DetectionChain, TheSelfTestFormulaPassesEveryPeakOfTheSine) {
  std::vector<PeakRecord> peaks = Run<PeakRecord>(Sine(26123), 0, L"VSRegion(Ch1, PeakCyc(Ch1,0.5),0,0,0,26123)");
  // The last peak inside 26123 samples is number 41, at about 25918; the next would lie at 26546.
  // Counting from 0 that makes 42.
  ASSERT_EQ(peaks.size(), 42u);
  for (size_t i = 0; i < peaks.size(); ++i) {
    double expected = (3.14159265358979 / 2 + 2 * 3.14159265358979 * i) / 10 * 1000;
    // The tolerance is a twentieth of a sample, so the fraction has to be right as well: the whole
    // sample number alone would miss most of these positions.
    EXPECT_NEAR(peaks[i].sample + peaks[i].fraction, expected, 0.05) << i;
    EXPECT_NEAR(peaks[i].value, 5, 1e-3) << i;
  }
  // A region of the first ten seconds only.
  EXPECT_EQ(Run<PeakRecord>(Sine(26123), 0, L"VSRgn(Ch1, PeakCyc(Ch1,0.5),0,0,0,10000)").size(), 16u);
}

TEST_F(DetectionChain, TheArterialAlignmentOfTheSineGivesACycleBetweenEveryTwoPeaks) {
  std::vector<AlignmentEvent> cycles =
      Run<AlignmentEvent>(Sine(26123), 0, L"VSAlignA(Ch1 ,  VSRegion( Ch1 , PeakCyc( SmoothSec( Ch1 , 0.01) , 0.5 , 0.25) ,0 , 0 , 0 , 26123 ) )");
  // 42 peaks bound 41 cycles; the last peak opens no cycle because no peak follows it.
  ASSERT_EQ(cycles.size(), 41u);
  for (const AlignmentEvent& cycle : cycles) {
    EXPECT_EQ(cycle.sample, cycle.rangeStart);
    // The range ends are whole samples while the period is 628.32, so the length varies between
    // neighbouring whole numbers. The height is peak to trough, from -5 to 5.
    EXPECT_NEAR(cycle.rangeEnd - cycle.rangeStart, 628.3, 1.5);
    EXPECT_NEAR(cycle.height, 10.0, 0.05);
    EXPECT_GT(cycle.minimumSample, cycle.rangeStart);
    EXPECT_LT(cycle.minimumSample, cycle.rangeEnd);
  }
  // The mean cycle length comes from the outer ends of the whole run, so the rounding of single
  // cycles cancels: about 0.6283 s each, and 60 / 0.6283 gives 95.49 per minute.
  double seconds = (cycles.back().rangeEnd - cycles.front().rangeStart) * 0.001 / cycles.size();
  EXPECT_NEAR(60 / seconds, 95.49, 0.05);
  // A recording that refuses the result cache: the functions keep a cache of their own and
  // give the same cycles, and the recording holds no child data.
  EXPECT_EQ(Run<AlignmentEvent>(Sine(26123), 0, L"VSAlignA(Ch1, VSRegion(Ch1, PeakCyc(Ch1, 0.5), 0, 0, 0, 26123))",
                                E_OUTOFMEMORY)
                .size(),
            41u);
  // Looks at the recording of the refusing run just above, which the fixture still holds.
  EXPECT_TRUE(recording_->Children().empty());
}

TEST_F(DetectionChain, TheAnalysisAndAveragedWaveformOfTheSineComeThroughTheEventObjectPath) {
  const std::wstring detection = L"VSAlignA(Ch1 ,  VSRegion( Ch1 , PeakCyc( Ch1 , 0.5) ,0 , 0 , 0 , 26123 ) )";
  const std::wstring average = L"VSAverage( Ch1 , " + detection + L" , 1 , 0 , -1 , 0 , 600 )";
  // Heart rate (arterial output 4) held at every sample from the first measured cycle on.
  std::vector<float> rate =
      Values(Sine(26123), L"EventInterp( VSAnalysisA( " + average + L" ,  0 , 4 , 1 , 1 , 5 , 0, 1, 0.05 ) )");
  ASSERT_EQ(rate.size(), 26123u);
  size_t finite = 0;
  for (float value : rate)
    if (std::isfinite(value)) {
      ++finite;
      EXPECT_NEAR(value, 95.49, 0.1);
    }
  // The loop passes over values that are not finite, so an output of nothing but NaN would satisfy
  // it. This count rules that out; the cycles span roughly 25760 of the 26123 samples.
  EXPECT_GT(finite, 20000u);
  EXPECT_TRUE(std::isnan(rate[0]));  // before the first cycle
  // The averaged waveform of one cycle per group is the sine again where a group lies.
  std::vector<float> shown = Values(Sine(26123), L"VSShowAverage( " + average + L" )");
  ASSERT_EQ(shown.size(), 26123u);
  size_t covered = 0;
  for (size_t i = 0; i < shown.size(); ++i)
    if (std::isfinite(shown[i])) {
      ++covered;
      EXPECT_NEAR(shown[i], 5 * std::sin(10 * (i * 0.001)), 0.05) << i;
    }
  // Needed for the same reason as the count of finite rates: uncovered samples are skipped in the
  // comparison, so coverage has to be checked by itself.
  EXPECT_GT(covered, 20000u);
}

// A formula started again after its events were read: the engine starts every node, the
// smoothing under PeakCyc too, while PeakCyc's scan of the record has already read a batch of
// it. The scan reads on from where it stopped: the events are those of a single pass.
TEST_F(DetectionChain, PeakCycOverASmoothedChannelKeepsItsEventsWhenTheFormulaStartsAgain) {
  // Irregular beats over more than one batch of the scan: a shifted read would show.
  const size_t count = 30000;
  RecordingData data;
  data.channels.push_back({"ABP", "mmHg"});
  ZefStandIn::Rec::Record record;
  record.sampleInterval = 0.001;
  record.samples.assign(1, std::vector<float>(count));
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    phase += 0.001 / (0.7 + 0.3 * std::sin(i * 0.0007));  // periods from 0.4 to 1.0 s
    double p = std::fmod(phase, 1.0);
    // Each beat climbs in a straight line from 80 to 120 over the first 15 % of its period, then
    // decays to about 81.3 (exp(-3.4) is 0.033). The swing of nearly 39 is well above the 20 given
    // to PeakCyc.
    record.samples[0][i] = static_cast<float>(80 + 40 * (p < 0.15 ? p / 0.15 : std::exp(-(p - 0.15) * 4)));
  }
  data.records.push_back(std::move(record));
  const std::wstring formula = L"PeakCyc( SmoothSec( Ch1 , 0.01) , 20 , 0.25)";
  // Passes a copy, because the same samples are needed again for the restarted calculation. This
  // single pass is the reference.
  std::vector<PeakRecord> single = Run<PeakRecord>(data, 0, formula);
  // Without this check, two empty lists would agree in the comparison at the end.
  ASSERT_GT(single.size(), 30u);

  // The steps of Run are written out here because Run starts a formula once and reads it to the
  // end, while this test has to start it again in between.
  if (recording_) static_cast<ZEF::IHostDataObject*>(recording_)->Release();
  recording_ = new ZefStandIn::HostRecording(std::move(data));
  static_cast<ZEF::IHostDataObject*>(recording_)->AddRef();
  ZEF::ICalcEnum* calculation = nullptr;
  ASSERT_EQ(ZefStandIn::CreateFormulaCalculation(HostFixture::Host().framework(),
                                                 static_cast<ZEF::IHostDataObject*>(recording_), &calculation),
            S_OK);
  auto* text = new ZefStandIn::HostString(formula);
  text->AddRef();
  EXPECT_EQ(calculation->Load(text, nullptr), S_OK);
  text->Release();
  IUnknown* source = nullptr;
  ZEF::SamplePosition from = {0, 0}, to = {0x7FFFFFFF, 0};
  ASSERT_EQ(recording_->CreateSource(0xC0001100, 0, &from, &to, 0, &source), S_OK);
  ASSERT_EQ(calculation->Setup(0, 1, &source, nullptr, 0.001, 0), S_OK);
  ASSERT_EQ(calculation->Start(0), S_OK);
  ZEF::IEnumEventEx* output = nullptr;
  ASSERT_EQ(calculation->QueryInterface(IID_IEnumEventEx, reinterpret_cast<void**>(&output)), S_OK);
  PeakRecord first = {};
  ULONG got = 0;
  LONG position = 0;
  // A buffer of exactly one record, so a single event is taken while the scan beneath has already
  // read ahead.
  output->Next(sizeof first, 0x7FFFFFFF, &first, &got, &position);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(calculation->Start(0), S_OK);  // the smoothing starts again at 0
  std::vector<PeakRecord> again = PullAll<PeakRecord>(output);
  output->Release();
  calculation->Stop();
  calculation->Release();
  source->Release();
  // The full count is expected, including the event taken before the restart: the second Start
  // also takes the output back to its beginning.
  ASSERT_EQ(again.size(), single.size());
  for (size_t i = 0; i < again.size(); ++i) {
    // Compared exactly, not within a tolerance: the same samples through the same arithmetic must
    // give identical results, and even a shift of one sample would show.
    EXPECT_EQ(again[i].sample, single[i].sample) << i;
    EXPECT_EQ(again[i].value, single[i].value) << i;
  }
}

// The arterial recordings: file, pressure channel name, interval of a text file, and the
// heart rate range of their people.
struct RealCase {
  const wchar_t* file;
  const char* channel;
  double interval;
  double minRate, maxRate;
};

TEST_F(DetectionChain, FindsTheCyclesOfTheRealArterialRecordingsInsideTheirRanges) {
  SKIP_WITHOUT_RECORDINGS();
  const RealCase cases[] = {
      {L"abp\\xform.hea", "ABP", 0, 50, 130},
      {L"abp\\3975656_0013.hea", "ABP", 0, 50, 130},
      {L"abp\\exampleWaveform_1kHz.txt", "", 0.001, 40, 130},
  };
  for (const RealCase& c : cases) {
    ZefStandIn::Rec::ReadOptions options;
    options.sampleInterval = c.interval;
    RecordingData data = ZefStandIn::Rec::ReadRecordingFile(TestSupport::RecordingPath(c.file), options);
    LONG channel = 0;
    // When no channel has the wanted name, channel 0 stays selected; when several have it, the
    // last one wins.
    for (size_t i = 0; i < data.channels.size(); ++i)
      if (data.channels[i].name == c.channel) channel = static_cast<LONG>(i);
    const std::vector<float>& samples = data.records[0].samples[channel];
    double interval = data.records[0].sampleInterval;
    double duration = samples.size() * interval;
    // Formula text counts channels from 1, the recording's arrays from 0.
    std::wstring ch = L"Ch" + std::to_wstring(channel + 1);
    std::wstring formula = L"VSAlignA(" + ch + L" ,  VSRegion( " + ch + L" , PeakCyc( SmoothSec( " + ch +
                           L" , 0.01) , 20 , 0.25) ,0 , 0 , 0 , " + std::to_wstring(samples.size()) + L" ) )";
    // The recording is copied on purpose: samples refers into data and is read again in the loop
    // below, so moving data into Run would leave that reference without its contents.
    std::vector<AlignmentEvent> cycles = Run<AlignmentEvent>(data, channel, formula);
    ASSERT_GT(cycles.size(), 10u) << std::wstring(c.file);
    double lowest = 1e9, highest = 0;
    for (const AlignmentEvent& cycle : cycles) {
      // Unlike the sine's cycles, those of a real pressure need not be aligned at their start; the
      // alignment point may lie anywhere in the half-open range.
      EXPECT_GE(cycle.sample, cycle.rangeStart);
      EXPECT_LT(cycle.sample, cycle.rangeEnd);
      EXPECT_GT(cycle.minimumSample, cycle.rangeStart);
      EXPECT_LT(cycle.minimumSample, cycle.rangeEnd);
      // 20 is the height given to PeakCyc in the formula, so no smaller cycle may come through;
      // the small allowance is for rounding.
      EXPECT_GE(cycle.height, 20 - 1e-3);
      // The peak value is the recording's (smoothed) pressure there.
      EXPECT_NEAR(cycle.peakValue, samples[cycle.rangeStart], 15) << std::wstring(c.file) << " " << cycle.rangeStart;
      lowest = std::min(lowest, cycle.height);
      highest = std::max(highest, cycle.height);
    }
    double span = (cycles.back().rangeEnd - cycles.front().rangeStart) * interval;
    // Cycles per minute over the stretch they cover, not over the whole file, so that parts before
    // the first and after the last cycle do not lower the rate.
    double rate = 60.0 * cycles.size() / span;
    EXPECT_GT(rate, c.minRate) << std::wstring(c.file);
    EXPECT_LT(rate, c.maxRate) << std::wstring(c.file);
    std::printf("%ls: %.1f s, %zu cycles, %.1f bpm, heights %.1f to %.1f\n", c.file, duration, cycles.size(), rate,
                lowest, highest);
  }
}

}  // namespace

namespace {

// Detection over a long recording: one pass in batches, so an hour at 1 kHz takes a small
// fraction of a second (a whole day is the benchmark's, about a second).
TEST_F(DetectionChain, ScansAnHourAtOneKilohertzInOnePass) {
  const size_t count = 3600 * 1000;
  RecordingData data;
  data.channels.push_back({"ABP", "mmHg"});
  ZefStandIn::Rec::Record record;
  record.sampleInterval = 0.001;
  record.samples.assign(1, std::vector<float>(count));
  for (size_t i = 0; i < count; ++i) {
    // 0.0012 of a beat per sample at 1000 samples a second is 1.2 beats a second, so the hour
    // holds 4320. The check allows 2 either way for the beats cut by the ends of the record.
    double phase = std::fmod(i * 0.0012, 1.0);
    record.samples[0][i] = static_cast<float>(80 + 40 * (phase < 0.15 ? phase / 0.15 : std::exp(-(phase - 0.15) * 4)));
  }
  data.records.push_back(std::move(record));
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  std::vector<PeakRecord> peaks =
      Run<PeakRecord>(std::move(data), 0, L"PeakCyc( SmoothSec( Ch1 , 0.01) , 20 , 0.25)");
  QueryPerformanceCounter(&end);
  double seconds = double(end.QuadPart - start.QuadPart) / frequency.QuadPart;
  EXPECT_NEAR(static_cast<double>(peaks.size()), 3600 * 1.2, 2);
  std::printf("an hour at 1 kHz: %.3f s (a day: about %.1f s)\n", seconds, seconds * 24);
  EXPECT_LT(seconds, 1.0);
}

}  // namespace
