// The analysis function at the end of the module's chain: peak events of a synthetic arterial
// recording aligned, averaged in groups of N and measured, every output through the same
// records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/measure/CycleMeasurements.h"
#include "analysis/measure/CycleRecord.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSAlign.h"
#include "analysis/functions/VSAnalysis.h"
#include "analysis/functions/VSAverage.h"
#include "tests/analysis/functions/FunctionHost.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SyntheticPressure.h"

namespace {

using Vasora::CycleRecord;
using Vasora::PeakEvent;

// Class objects shared by the tests of this program; Make draws new function instances from them,
// while the results that can be reused belong to the document context passed to CreateInstance.
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAlign> alignClass(Vasora::kAlignInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAverage> averageClass(Vasora::kAverageInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAnalysis> analysisClass(Vasora::kAnalysisInfo);

// At 1000 samples per second a sample lasts one millisecond, and 12 seconds give the 12,000
// samples that the document's single record is declared with.
constexpr double kRate = 1000.0;
constexpr double kSeconds = 12.0;

// Holds one recording, its peaks and one document. Chains built on the same context_ share the
// records cached there, so a test that needs a fresh measurement calls NewDocument first, and a
// test about reuse leaves it out.
class AnalysisChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostFixture::Host();
    samples_ = Synthetic::Sample(artery_, kRate, 0.0, kSeconds);
    // Steps from the first systolic peak by whole periods. The bound keeps the rounded index
    // valid: with 12,000 samples, a peak at 11,998.6 still passes and rounds to 11,999, the last
    // sample.
    for (double t = artery_.Truth().systolic.time; t * kRate < samples_.size() - 1; t += artery_.Period()) {
      LONG sample = static_cast<LONG>(std::lround(t * kRate));
      // The peak's value is the stored sample at the rounded index, not the waveform's exact
      // maximum, so it agrees with the channel the functions read.
      peaks_.push_back({sample, 0.0f, samples_[sample]});
    }
  }

  // Takes the common base of the three class objects, so one helper serves the whole chain. The
  // text is loaded here, before Chain calls Setup and Start.
  MVN::COMPtr<ZEF::ICalcEnum> Make(CalcEnums::NumericParamsClassBase& functions, const wchar_t* text) {
    MVN::COMPtr<ZEF::ICalcEnum> function;
    EXPECT_EQ(static_cast<ZEF::ICalcEnumClass2&>(functions).CreateInstance(context_.get(), function.Out()), S_OK);
    EXPECT_EQ(function->Load(MVN::String(text).Interface(), nullptr), S_OK);
    return function;
  }
  // The records of the analysis text over an average with cycles per group n; the alignment
  // text says the pressure type, ecg (when given) is the analysis's ECG channel.
  std::vector<CycleRecord> Analyse(int n, const std::wstring& analysis, const wchar_t* alignText = L"0",
                                   const std::vector<float>* ecg = nullptr) {
    // The temporary pointer returned by Chain lives until the end of this expression, so the
    // events stay alive while PullAll copies the records out.
    return FunctionHost::PullAll<CycleRecord>(Chain(n, analysis, alignText, ecg).get());
  }
  // The analysis function's events of that chain, started.
  MVN::COMPtr<ZEF::IEnumEventEx> Chain(int n, const std::wstring& analysis, const wchar_t* alignText = L"0",
                                       const std::vector<float>* ecg = nullptr) {
    // Builds the chain from its source to its end: the alignment feeds the average, and the
    // average feeds the analysis. The local pointers are released on return and only the
    // analysis's events are handed back, so the functions themselves must hold what they still
    // need.
    auto align = Make(alignClass, alignText);
    // After the pressure type come N, the minimum and maximum height, and the minimum and maximum
    // period in seconds. These limits are wide on purpose: a maximum height of -1 sets no upper
    // limit, and a beat is far shorter than 600 seconds.
    std::wstring averageText = L"-1 " + std::to_wstring(n) + L" 0 -1 0 600";
    auto average = Make(averageClass, averageText.c_str());
    auto measure = Make(analysisClass, analysis.c_str());
    // Makes a new enumerator at each call. The alignment and the average both read the pressure,
    // and with one enumerator between them the reading of one would move the position of the
    // other.
    auto channel = [&] { return FunctionHost::Samples(samples_); };
    auto alignChannel = channel(), averageChannel = channel();
    auto peaks = FunctionHost::Peaks(peaks_);
    // The order of the slots matters: samples first, events second. The casts choose which
    // interface of the helper object is passed as IUnknown.
    IUnknown* alignSources[] = {static_cast<ZEF::IEnumFloatEx*>(alignChannel.get()),
                                static_cast<ZEF::IEnumEventEx*>(peaks.get())};
    EXPECT_EQ(align->Setup(0, 2, alignSources, nullptr, 1 / kRate, 0), S_OK);
    IUnknown* averageSources[] = {static_cast<ZEF::IEnumFloatEx*>(averageChannel.get()), align.get()};
    EXPECT_EQ(average->Setup(0, 2, averageSources, nullptr, 1 / kRate, 0), S_OK);
    auto ecgChannel = FunctionHost::Samples(ecg ? *ecg : std::vector<float>{});
    // Without an ECG the second slot holds a null pointer and the empty channel made above goes
    // unused. The slot itself remains, so the source count is 2 either way.
    IUnknown* analysisSources[] = {average.get(), ecg ? static_cast<ZEF::IEnumFloatEx*>(ecgChannel.get()) : nullptr};
    EXPECT_EQ(measure->Setup(0, 2, analysisSources, nullptr, 1 / kRate, 0), S_OK);
    // Start comes after the last Setup, and runs from the source of the chain to its end, so a
    // function is started after the one it reads from.
    for (ZEF::ICalcEnum* f : {align.get(), average.get(), measure.get()}) EXPECT_EQ(f->Start(0), S_OK);
    MVN::COMPtr<ZEF::IEnumEventEx> events;
    measure->QueryInterface(IID_IEnumEventEx, events.OutVoid());
    return events;
  }
  // A fresh document, so the next chain measures anew.
  void NewDocument() { context_ = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{LONG(kRate * kSeconds)}); }

  // Serves both as the generator of the samples and as the source of the expected values, through
  // Truth, Period and HeartRate.
  Synthetic::ArterialWaveform artery_{Synthetic::HumanArtery()};
  std::vector<float> samples_;
  std::vector<PeakEvent> peaks_;
  MVN::COMPtr<FunctionHost::Context> context_ =
      FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{LONG(kRate * kSeconds)});
};

TEST_F(AnalysisChainTest, GroupsOfOneTwoAndThreeCyclesAreMeasured) {
  const Synthetic::ArterialTruth& truth = artery_.Truth();
  size_t alignments = peaks_.size() - 1;  // the last peak starts no cycle
  // The beats repeat one waveform, so averaging more of them must not move the measured values:
  // the same truth and tolerances hold for N of 1, 2 and 3.
  for (int n : {1, 2, 3}) {
    NewDocument();
    // Output 11: the number of cycles averaged.
    std::vector<CycleRecord> records = Analyse(n, L"0 11 1 1 5 0 0 0.05");
    SCOPED_TRACE(testing::Message() << "N = " << n);
    // Alignment 0 only gives the first group its preceding cycle, and one more is needed after a
    // group; hence the 2. With 13 alignments there are 11, 5 and 3 groups for N of 1, 2 and 3, and
    // an incomplete group at the end is dropped.
    ASSERT_EQ(records.size(), (alignments - 2) / n);  // each group reads one event ahead
    for (size_t g = 0; g < records.size(); ++g) {
      const CycleRecord& r = records[g];
      EXPECT_EQ(r.usedCycleCount, n);
      EXPECT_EQ(r.outputValue, double(n));
      // Numbering starts at 1 because cycle 0 belongs to no group. With N = 3 the groups begin at
      // cycles 1, 4 and 7.
      EXPECT_EQ(r.firstCycle, int(g) * n + 1);
      EXPECT_NEAR(r.peak.value, truth.systolic.value, 0.05);
      EXPECT_NEAR(r.diastolic.value, truth.diastolic.value, 0.5);
      EXPECT_NEAR(r.heartRate, artery_.HeartRate(), 0.2);
      if (g > 0) {
        EXPECT_GT(r.eventSample, records[g - 1].eventSample);
      }
    }
  }
}

TEST_F(AnalysisChainTest, EveryOutputComesFromTheSameRecords) {
  const Synthetic::ArterialTruth& truth = artery_.Truth();
  // Measured with events forced to the average's start. This fills the document's cache, and no
  // NewDocument follows, so the runs below must match it in their number of records.
  std::vector<CycleRecord> base = Analyse(1, L"0 0 1 1 5 0 0 0.05");
  ASSERT_GT(base.size(), 3u);
  struct Case {
    int output;
    double expected;  // NaN: only finite and ordered
    double tolerance;
  };
  // Each row names an output and what the waveform says it must be. The pulse pressure is systolic
  // minus diastolic, and the time to peak runs from the diastolic point to the systolic one.
  const Case cases[] = {
      {Vasora::kSystolicPressure, truth.systolic.value, 0.05},
      {Vasora::kDiastolicPressure, truth.diastolic.value, 0.5},
      {Vasora::kArterialMeanPressure, NAN, 0},
      {Vasora::kPulsePressure, truth.systolic.value - truth.diastolic.value, 0.5},
      {Vasora::kArterialHeartRate, artery_.HeartRate(), 0.2},
      {Vasora::kEjectionDuration, NAN, 0},
      {Vasora::kNonEjectionDuration, NAN, 0},
      {Vasora::kTimeToPeak, truth.systolic.time - truth.diastolic.time, 0.003},
      {Vasora::kArterialCycleDuration, artery_.Period(), 0.002},
      {Vasora::kDicroticNotchPressure, NAN, 0},
      {Vasora::kMeanDiastolicPressure, NAN, 0},
      {Vasora::kArterialCycleCount, 1, 0},
  };
  for (const Case& c : cases) {
    for (int force : {0, 1}) {
      std::wstring text = L"0 " + std::to_wstring(c.output) + L" " + std::to_wstring(force) + L" 1 5 0 0 0.05";
      std::vector<CycleRecord> records = Analyse(1, text);  // the cached records, another output
      SCOPED_TRACE(testing::Message() << "output " << c.output << ", force " << force);
      ASSERT_EQ(records.size(), base.size());
      for (size_t g = 0; g < records.size(); ++g) {
        ASSERT_TRUE(std::isfinite(records[g].outputValue));
        // NaN marks a row without a known value. It has to be found with isnan, since NaN compares
        // unequal even to itself.
        if (!std::isnan(c.expected)) {
        EXPECT_NEAR(records[g].outputValue, c.expected, c.tolerance);
      }
        if (g > 0) {
        EXPECT_GT(records[g].eventSample, records[g - 1].eventSample);
      }
        // With forcing on, the event position must not depend on which output is chosen, so it
        // equals that of the first run. Without forcing, only the rising order is checked.
        if (force) {
        EXPECT_EQ(records[g].eventSample, base[g].eventSample);
      }  // at the cycle's foot
      }
    }
  }
}

// A second output over records already measured to the source's end hands them out and
// then says that nothing more will come, as the first did.
TEST_F(AnalysisChainTest, AnotherOutputOverTheCompleteRecordsEndsAfterTheLastOfThem) {
  // The seventh field switches the end marker. With "1" the marker is one of the records in base,
  // so it is counted in the expected number below.
  for (const wchar_t* eor : {L"0", L"1"}) {
    NewDocument();
    std::vector<CycleRecord> base = Analyse(1, std::wstring(L"0 0 1 1 5 0 ") + eor + L" 0.05");
    ASSERT_GT(base.size(), 3u);
    MVN::COMPtr<ZEF::IEnumEventEx> events = Chain(1, std::wstring(L"0 1 1 1 5 0 ") + eor + L" 0.05");
    // One place more than needed, so a surplus record would show up in the count instead of being
    // cut off by the buffer.
    std::vector<CycleRecord> buffer(base.size() + 1);
    ULONG got = 0;
    LONG position = 0;
    // This Next takes the buffer's size in bytes, not a number of records.
    ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(CycleRecord));
    EXPECT_EQ(events->Next(bytes, 0x7FFFFFFF, buffer.data(), &got, &position), S_OK) << eor;
    EXPECT_EQ(got, base.size()) << eor;
    EXPECT_EQ(events->Next(bytes, 0x7FFFFFFF, buffer.data(), &got, &position), S_FALSE) << eor;
    EXPECT_EQ(got, 0u) << eor;
  }
}

TEST_F(AnalysisChainTest, TheEndMarkerKeepsItsPlaceAndItsMissingValue) {
  // The cycle count is tried as well because it is a plain number for measured groups; in the
  // marker it must still be missing.
  for (int output : {Vasora::kSystolicPressure, Vasora::kArterialCycleCount}) {
    std::vector<CycleRecord> records = Analyse(2, L"0 " + std::to_wstring(output) + L" 1 1 5 0 1 0.05");
    ASSERT_GT(records.size(), 2u);
    const CycleRecord& marker = records.back();
    EXPECT_EQ(marker.isEndMarker, 1);
    EXPECT_TRUE(std::isnan(marker.outputValue)) << output;
    const CycleRecord& last = records[records.size() - 2];
    // The marker sits at the end of the last measured group, which keeps the event positions
    // strictly rising.
    EXPECT_EQ(marker.eventSample, last.groupEnd);
    EXPECT_GT(marker.eventSample, last.eventSample);
  }
  // Same document and grouping as above, now without the marker: one requested by an earlier run
  // must not appear here.
  std::vector<CycleRecord> without = Analyse(2, L"0 0 1 1 5 0 0 0.05");
  EXPECT_EQ(without.back().isEndMarker, 0);
}

TEST_F(AnalysisChainTest, TheTextSetsTheParameters) {
  struct Case {
    const wchar_t* text;
    bool arterial;
    int output;
    bool force, useB;
    float tauFitEnd;
    int ecgMode;
    bool eorNan;
    double notch;
  };
  // The fields are pressure type, output, forcing, use of B, end of the tau fit, ECG mode, end
  // marker and notch. Fields left out take the defaults seen in the empty text's row, and an
  // output of 2.5 becomes 3.
  const Case cases[] = {
      {L"", false, 1, true, true, 5.0f, 0, false, 0.05},
      {L"0 4 0 0 3.5 2 1 0.1", true, 4, false, false, 3.5f, 2, true, 0.1},
      {L"-1 2.5 1", false, 3, true, true, 5.0f, 0, false, 0.05},
      {L"-1 7 1 0 5 9", false, 7, true, false, 5.0f, 0, false, 0.05},  // no such ECG mode
  };
  for (const Case& c : cases) {
    // Parameters are readable right after Load; neither sources nor Setup are needed.
    MVN::COMPtr<ZEF::ICalcEnum> f = Make(analysisClass, c.text);
    const Vasora::AnalysisParams& p = static_cast<VSEnums::VSAnalysis*>(f.get())->Params();
    SCOPED_TRACE(testing::Message() << std::wstring(c.text).c_str());
    EXPECT_EQ(bool(p.isArterial), c.arterial);
    EXPECT_EQ(p.outParamNum, c.output);
    EXPECT_EQ(bool(p.forceEventsAtAvgStart), c.force);
    EXPECT_EQ(bool(p.useB), c.useB);
    EXPECT_EQ(p.tauFitEnd, c.tauFitEnd);
    EXPECT_EQ(p.ecgMode, c.ecgMode);
    EXPECT_EQ(bool(p.useEorNan), c.eorNan);
    EXPECT_EQ(p.dicroticNotch, c.notch);
  }
}

TEST_F(AnalysisChainTest, AnEcgModeWithoutAnEcgSourceMeasuresFromThePressure) {
  // A ventricular analysis asked for the ECG, with "0" in its ECG slot.
  std::vector<CycleRecord> records = Analyse(1, L"-1 7 1 1 5 1 0 0.05");
  // Without this check an empty result would let the loop below pass without testing anything.
  ASSERT_FALSE(records.empty());
  for (const CycleRecord& r : records) EXPECT_TRUE(std::isfinite(r.outputValue));
}

TEST_F(AnalysisChainTest, TheEndOfDiastoleFromTheEcgFollowsTheRWaveOfEveryGroup) {
  // A ventricular recording with its ECG, read through the analysis's sample cursor: every
  // measured group has its EDP at the sample of its R wave.
  const Synthetic::VentricularWaveform heart(Synthetic::HumanVentricle());
  // Starting 0.1 s before the ECG maximum puts the first R wave at sample 100, inside the
  // recording. Times on the waveform become sample indices by subtracting start first.
  const double start = heart.Truth().ecgMaximum.time - 0.1;
  samples_ = Synthetic::Sample(heart, kRate, start, kSeconds);
  std::vector<float> ecg(samples_.size());
  for (std::size_t i = 0; i < ecg.size(); ++i) ecg[i] = static_cast<float>(heart.Ecg(start + i / kRate));
  // Chain reads samples_ and peaks_, so the arterial data from SetUp must be replaced in both; the
  // peaks left over would point into the wrong waveform.
  peaks_.clear();
  for (double t = heart.Truth().peak.time; (t - start) * kRate < samples_.size() - 1; t += heart.Period()) {
    LONG sample = static_cast<LONG>(std::lround((t - start) * kRate));
    peaks_.push_back({sample, 0.0f, samples_[sample]});
  }
  // Output 7 (EDP) from the ECG maximum.
  const std::vector<CycleRecord> records = Analyse(1, L"-1 7 1 1 5 1 0 0.05", L"-1", &ecg);
  ASSERT_GT(records.size(), 5u);
  for (const CycleRecord& r : records) {
    // The end marker and groups without an averaged cycle have no measured EDP to compare.
    if (r.isEndMarker || r.usedCycleCount == 0) continue;
    // The EDP index counts from the group's reference sample, so the two are added before
    // converting to waveform time.
    const double edp = start + (r.referenceSample + r.edp.index) / kRate;
    // Rounds to the nearest beat, so the check measures the distance to the closest R wave. At
    // this rate the tolerance is 1.5 samples, or 1.5 ms.
    const double beats = std::round((edp - heart.Truth().ecgMaximum.time) / heart.Period());
    EXPECT_NEAR(edp, heart.Truth().ecgMaximum.time + beats * heart.Period(), 1.5 / kRate)
        << "group at sample " << r.referenceSample;
  }
}

}  // namespace
