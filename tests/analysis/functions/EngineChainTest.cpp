// The module's formula texts through the host's engine: the analysis formula that the
// document writes, every output of both pressure types held by EventInterp over synthetic
// recordings whose answers are known, the averaged waveform of the same chain, and the whole
// formula over the real arterial recordings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "analysis/measure/CycleMeasurements.h"
#include "analysis/measure/CycleRecord.h"
#include "platform/zef/recording/RecordingReader.h"
#include "tests/analysis/functions/EngineRun.h"
#include "tests/support/SyntheticPressure.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kRate = 1000.0;
constexpr double kSeconds = 10.0;

// The document's texts: the average of n cycles over the detection formula of a channel (its
// peaks detected on detected, the channel itself by default), and the analysis of a pressure
// type (L'A' or L'V') of output k, held at every sample by EventInterp.
std::wstring Average(wchar_t type, int n, const std::wstring& ch = L"Ch1", const std::wstring& detected = L"") {
  return L"VSAverage( " + ch + L" , VSAlign" + std::wstring(1, type) + L"(" + ch + L" ,  VSRegion( " + ch +
         L" , PeakCyc( " + (detected.empty() ? ch : detected) + L" , 20 , 0.25) ,0 , 0 , 0 , -1 ) ) , " +
         std::to_wstring(n) + L" , 0 , -1 , 0 , 600 )";
}
std::wstring Measured(wchar_t type, int n, int k, const std::wstring& ch = L"Ch1", const std::wstring& detected = L"") {
  return L"VSAnalysis" + std::wstring(1, type) + L"( " + Average(type, n, ch, detected) + L" ,  0 , " +
         std::to_wstring(k) + L" , 1 , 1 , 5 , 0, 0, 0.05 )";
}
std::wstring Analysis(wchar_t type, int n, int k, const std::wstring& ch = L"Ch1", const std::wstring& detected = L"") {
  return L"EventInterp( " + Measured(type, n, k, ch, detected) + L" )";
}

// The held values: NaN before the first group's event, then the measurement of each group.
struct Held {
  size_t first = 0;   // the first finite value
  size_t finite = 0;  // finite values from there on
  size_t missing = 0; // NaN values from there on
};
Held Hold(const std::vector<float>& values) {
  Held held;
  while (held.first < values.size() && std::isnan(values[held.first])) ++held.first;
  for (size_t i = held.first; i < values.size(); ++i) (std::isnan(values[i]) ? held.missing : held.finite)++;
  return held;
}

class EngineChainTest : public testing::Test {
 protected:
  void TearDown() override { EngineRun::Release(recording_); }
  // A recording of one record of the waveform, kSeconds long; channel 2 carries ecg when given.
  void Record(const Synthetic::Waveform& waveform, double start = 0.0,
              const Synthetic::VentricularWaveform* ecg = nullptr) {
    ZefStandIn::Rec::RecordingData data;
    data.channels.push_back({"Pressure", "mmHg"});
    ZefStandIn::Rec::Record record;
    record.sampleInterval = 1 / kRate;
    record.samples.push_back(Synthetic::Sample(waveform, kRate, start, kSeconds));
    if (ecg) {
      data.channels.push_back({"ECG", "mV"});
      std::vector<float> lead(record.samples[0].size());
      for (size_t i = 0; i < lead.size(); ++i) lead[i] = static_cast<float>(ecg->Ecg(start + i / kRate));
      record.samples.push_back(std::move(lead));
    }
    data.records.push_back(std::move(record));
    EngineRun::Release(recording_);
    recording_ = EngineRun::NewRecording(std::move(data));
  }
  std::vector<float> Values(const std::wstring& formula, const std::vector<LONG>& channels = {0}) {
    return EngineRun::Values(*recording_, formula, 0, channels);
  }

  struct Expected {
    int output;
    double value;
    double tolerance;
  };
  // Every output against its expected value at every sample a group holds it.
  void ExpectOutputs(wchar_t type, int n, const std::vector<Expected>& outputs, double period) {
    for (const Expected& e : outputs) {
      std::vector<float> values = Values(Analysis(type, n, e.output));
      SCOPED_TRACE(testing::Message() << "type " << char(type) << ", N = " << n << ", output " << e.output);
      ASSERT_EQ(values.size(), size_t(kRate * kSeconds));
      Held held = Hold(values);
      // The first group's event lies within its first cycles; from there on every sample holds a
      // measurement.
      EXPECT_LT(held.first, size_t((n + 2) * period * kRate));
      EXPECT_EQ(held.missing, 0u);
      EXPECT_GT(held.finite, values.size() / 2);
      for (size_t i = held.first; i < values.size(); ++i)
        ASSERT_NEAR(values[i], e.value, e.tolerance) << "sample " << i;
    }
  }

  ZefStandIn::HostRecording* recording_ = nullptr;
};

TEST_F(EngineChainTest, EveryArterialOutputHoldsTheKnownMeasurement) {
  const Synthetic::ArterialWaveform w(Synthetic::HumanArtery());
  const Synthetic::ArterialTruth& truth = w.Truth();
  Record(w);
  const double T = w.Period(), dt = 1 / kRate;
  const double pulse = truth.systolic.value - truth.diastolic.value;
  const double pressure = 0.005 * pulse, time = 1.5 * dt;
  ExpectOutputs(L'A', 1,
                {
                    {Vasora::kSystolicPressure, truth.systolic.value, pressure},
                    {Vasora::kDiastolicPressure, truth.diastolic.value, pressure},
                    {Vasora::kArterialMeanPressure, w.Mean(0.0, T), pressure},
                    {Vasora::kPulsePressure, pulse, 2 * pressure},
                    {Vasora::kArterialHeartRate, w.HeartRate(), 60.0 / (T - time) - 60.0 / T},
                    {Vasora::kEjectionDuration, truth.notch.time, time},
                    {Vasora::kNonEjectionDuration, T - truth.notch.time, time},
                    {Vasora::kTimeToPeak, truth.systolic.time, time},
                    {Vasora::kArterialCycleDuration, T, time},
                    {Vasora::kDicroticNotchPressure, truth.notch.value, pressure},
                    {Vasora::kMeanDiastolicPressure, w.Mean(truth.notch.time, T), pressure},
                    {Vasora::kArterialCycleCount, 1, 0},
                    // Beyond the arterial measurements: nothing to show.
                    {Vasora::kArterialAverageWaveforms, 0, 0},
                },
                T);
}

TEST_F(EngineChainTest, EveryVentricularOutputHoldsTheKnownMeasurement) {
  const Synthetic::VentricularWaveform w(Synthetic::HumanVentricle());
  const Synthetic::VentricularTruth& truth = w.Truth();
  Record(w);
  const double T = w.Period(), dt = 1 / kRate;
  const double pulse = truth.peak.value - truth.foot.value;
  const double pressure = 0.005 * pulse, time = 1.5 * dt;
  const double tauFitEnd = 5;  // mmHg above the EDP, as the text says
  const double fitEnd = w.Crossing(truth.minDpdt.time, truth.edp.value + tauFitEnd);
  const double irp = w.LeastSquaresSlope(truth.minDpdt.time, fitEnd);
  const double systole = truth.minDpdt.time - truth.edp.time;
  const double pti = w.Mean(0.0, truth.minDpdt.time) * truth.minDpdt.time;
  const double contractility = truth.maxDpdt.value / w.Pressure(truth.maxDpdt.time);
  ExpectOutputs(L'V', 1,
                {
                    {Vasora::kMaxPressure, truth.peak.value, pressure},
                    {Vasora::kMinPressure, truth.foot.value, pressure},
                    {Vasora::kVentricularMeanPressure, w.Mean(0.0, T), pressure},
                    {Vasora::kMaxMinPressure, pulse, 2 * pressure},
                    {Vasora::kVentricularHeartRate, w.HeartRate(), 60.0 / (T - time) - 60.0 / T},
                    {Vasora::kMaxDpdt, truth.maxDpdt.value, 0.02 * truth.maxDpdt.value},
                    {Vasora::kMinDpdt, truth.minDpdt.value, -0.02 * truth.minDpdt.value},
                    {Vasora::kEdp, truth.edp.value, pressure},
                    {Vasora::kSystolicDuration, systole, time},
                    {Vasora::kDiastolicDuration, T - systole, time},
                    {Vasora::kVentricularCycleDuration, T, time},
                    {Vasora::kTau, truth.tau, 0.01 * truth.tau},
                    {Vasora::kPressureTimeIndex, pti,
                     time * (w.Pressure(0.0) + w.Pressure(truth.minDpdt.time)) + pressure * truth.minDpdt.time},
                    {Vasora::kContractilityIndex, contractility,
                     contractility * (0.02 + time * truth.maxDpdt.value / w.Pressure(truth.maxDpdt.time))},
                    {Vasora::kIrpAverageDpdt, irp, -0.05 * irp},
                    {Vasora::kVentricularAverageWaveforms, 0, 0},
                    {Vasora::kVentricularCycleCount, 1, 0},
                },
                T);
}

TEST_F(EngineChainTest, GroupsOfTwoAndThreeCyclesMeasureTheSame) {
  const Synthetic::ArterialWaveform artery(Synthetic::HumanArtery());
  const Synthetic::ArterialTruth& a = artery.Truth();
  Record(artery);
  const double tolerance = 0.005 * (a.systolic.value - a.diastolic.value);
  ExpectOutputs(L'A', 2, {{Vasora::kSystolicPressure, a.systolic.value, tolerance}, {Vasora::kArterialCycleCount, 2, 0}},
                artery.Period());
  ExpectOutputs(L'A', 3,
                {{Vasora::kDiastolicPressure, a.diastolic.value, tolerance},
                 {Vasora::kArterialHeartRate, artery.HeartRate(), 0.3},
                 {Vasora::kArterialCycleCount, 3, 0}},
                artery.Period());
  const Synthetic::VentricularWaveform heart(Synthetic::HumanVentricle());
  const Synthetic::VentricularTruth& v = heart.Truth();
  Record(heart);
  ExpectOutputs(L'V', 3,
                {{Vasora::kEdp, v.edp.value, 0.005 * (v.peak.value - v.foot.value)},
                 {Vasora::kTau, v.tau, 0.01 * v.tau},
                 {Vasora::kVentricularCycleCount, 3, 0}},
                heart.Period());
}

TEST_F(EngineChainTest, TheEndOfDiastoleFromTheEcgChannelComesAtItsRWave) {
  // A ventricular recording with its ECG on channel 2: the text binds Ch1 and Ch2 to the two
  // sources, and EDP comes from the R wave, which leads the onset of contraction.
  const Synthetic::VentricularWaveform heart(Synthetic::HumanVentricle());
  Record(heart, 0.0, &heart);
  const std::wstring average = Average(L'V', 1);
  auto edp = [&](const std::wstring& ecgSlot, int mode) {
    return Values(L"EventInterp( VSAnalysisV( " + average + L" , " + ecgSlot + L" , 7 , 1 , 1 , 5 , " +
                      std::to_wstring(mode) + L", 0, 0.05 ) )",
                  ecgSlot == L"0" ? std::vector<LONG>{0} : std::vector<LONG>{0, 1});
  };
  std::vector<float> fromEcg = edp(L"Ch2", 1), fromTangents = edp(L"0", 0);
  ASSERT_EQ(fromEcg.size(), fromTangents.size());
  Held ecg = Hold(fromEcg), tangents = Hold(fromTangents);
  ASSERT_GT(ecg.finite, fromEcg.size() / 2);
  EXPECT_EQ(ecg.missing, 0u);
  // Each group's event sits at its EDP: from the ECG the R wave's sample, which comes the
  // ECG's lead before the onset of contraction that the tangents find.
  const Synthetic::VentricularShape shape = Synthetic::HumanVentricle();
  EXPECT_NEAR(static_cast<double>(tangents.first) - static_cast<double>(ecg.first), shape.ecgLead * kRate, 2.0);
  EXPECT_NEAR(fromTangents[tangents.first], heart.Truth().edp.value, 0.5);
  const double atR = heart.Pressure(heart.Truth().ecgMaximum.time + heart.Period());
  for (size_t i = ecg.first; i < fromEcg.size(); ++i) ASSERT_NEAR(fromEcg[i], atR, 0.1) << i;
}

TEST_F(EngineChainTest, TheAveragedWaveformFollowsTheRecording) {
  const Synthetic::ArterialWaveform artery(Synthetic::HumanArtery());
  Record(artery);
  std::vector<float> shown = Values(L"VSShowAverage( " + Average(L'A', 1) + L" )");
  std::vector<float> recorded = Synthetic::Sample(artery, kRate, 0.0, kSeconds);
  ASSERT_EQ(shown.size(), recorded.size());
  // One cycle per group: every position a group covers shows the recording itself.
  size_t covered = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (std::isnan(shown[i])) continue;
    ++covered;
    ASSERT_FLOAT_EQ(shown[i], recorded[i]) << i;
  }
  EXPECT_GT(covered, shown.size() / 2);
}

}  // namespace

namespace {

// The real arterial recordings through the document's whole analysis formula (arterial, one
// cycle per group, smoothed detection): plausible measurements, consistent at every sample,
// and the medians and group counts these recordings give (xform's file states about 121/60).
struct RealRecording {
  const wchar_t* file;
  const char* channel;  // the pressure channel's name; "" for the only one
  double interval;      // of a text file, s
  double rate;          // bpm, the median over the groups
  double systolic;      // mmHg, the median
  double diastolic;     // mmHg, the median
  size_t groups;        // groups measured
};

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

class RealRecordings : public EngineChainTest {};

TEST_F(RealRecordings, TheWholeAnalysisMeasuresPlausibleCycles) {
  SKIP_WITHOUT_RECORDINGS();
  const RealRecording cases[] = {
      {L"abp\\xform.hea", "ABP", 0, 74.4, 123.5, 61.5, 70},
      {L"abp\\3975656_0013.hea", "ABP", 0, 59.8, 129.6, 57.6, 122},
      {L"abp\\exampleWaveform_1kHz.txt", "", 0.001, 54.3, 133.1, 72.9, 274},
  };
  for (const RealRecording& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.file, c.file + wcslen(c.file)));
    ZefStandIn::Rec::ReadOptions options;
    options.sampleInterval = c.interval;
    ZefStandIn::Rec::RecordingData data =
        ZefStandIn::Rec::ReadRecordingFile(TestSupport::RecordingPath(c.file), options);
    LONG channel = 0;
    for (size_t i = 0; i < data.channels.size(); ++i)
      if (data.channels[i].name == c.channel) channel = static_cast<LONG>(i);
    EngineRun::Release(recording_);
    recording_ = EngineRun::NewRecording(std::move(data));
    const std::wstring ch = L"Ch" + std::to_wstring(channel + 1);
    const std::wstring smoothed = L"SmoothSec( " + ch + L" , 0.01)";
    auto output = [&](int k) { return Values(Analysis(L'A', 1, k, ch, smoothed), {channel}); };
    std::vector<float> systolic = output(Vasora::kSystolicPressure), diastolic = output(Vasora::kDiastolicPressure),
                       rate = output(Vasora::kArterialHeartRate), count = output(Vasora::kArterialCycleCount),
                       duration = output(Vasora::kArterialCycleDuration);
    // Every group has its one cycle, and from the first group on no sample lacks a value.
    for (const std::vector<float>* v : {&systolic, &diastolic, &rate, &count, &duration}) {
      Held held = Hold(*v);
      EXPECT_EQ(held.missing, 0u);
      EXPECT_GT(held.finite, v->size() * 9 / 10);
    }
    for (size_t i = Hold(count).first; i < count.size(); ++i) ASSERT_EQ(count[i], 1.0f) << i;
    // Each sample holds one group's measurements: the rate is that of the group's cycle.
    for (size_t i = Hold(systolic).first; i < systolic.size(); ++i) {
      ASSERT_LE(diastolic[i], systolic[i]) << i;
      ASSERT_NEAR(rate[i], 60.0 / duration[i], 1e-3 * rate[i]) << i;
    }
    // The groups as the analysis hands them out.
    std::vector<unsigned char> bytes =
        EngineRun::Events(*recording_, Measured(L'A', 1, 0, ch, smoothed), sizeof(Vasora::CycleRecord), 0, {channel});
    std::vector<double> rates, systoles, diastoles;
    for (size_t at = 0; at + sizeof(Vasora::CycleRecord) <= bytes.size(); at += sizeof(Vasora::CycleRecord)) {
      Vasora::CycleRecord r;
      std::memcpy(&r, bytes.data() + at, sizeof r);
      ASSERT_EQ(r.usedCycleCount, 1);
      ASSERT_EQ(r.isEndMarker, 0);
      rates.push_back(r.heartRate);
      systoles.push_back(r.peak.value);
      diastoles.push_back(r.diastolic.value);
    }
    double rateMedian = Median(rates), systolicMedian = Median(systoles), diastolicMedian = Median(diastoles);
    std::printf("%ls: %zu groups, median %.1f bpm, %.1f/%.1f mmHg\n", c.file, rates.size(), rateMedian,
                systolicMedian, diastolicMedian);
    // Plausible for their people, and as these recordings measure: every cycle the detection
    // finds but the first and the last makes a group of its own.
    EXPECT_GT(rateMedian, 40.0);
    EXPECT_LT(rateMedian, 130.0);
    EXPECT_GT(systolicMedian, 90.0);
    EXPECT_LT(systolicMedian, 180.0);
    EXPECT_GT(diastolicMedian, 40.0);
    EXPECT_LT(diastolicMedian, systolicMedian - 20.0);
    EXPECT_NEAR(rateMedian, c.rate, 0.1);
    EXPECT_NEAR(systolicMedian, c.systolic, 0.1);
    EXPECT_NEAR(diastolicMedian, c.diastolic, 0.1);
    EXPECT_EQ(rates.size(), c.groups);
  }
}

}  // namespace
