// The module's formula texts through the host's engine: the analysis formula that the
// document writes, measured over a synthetic arterial recording, for several outputs and
// groups, and the averaged waveform of the same chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/CycleMeasurements.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostString.h"
#include "platform/zef/engine/Calculation.h"
#include "tests/analysis/EngineFunctions.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SyntheticPressure.h"

namespace {


// At 1 kHz for 10 s a formula should give 10,000 values: Values reads up to that count, and both
// tests check it before they look at single values.
constexpr double kRate = 1000.0;
constexpr double kSeconds = 10.0;

class EngineChainTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { EngineFunctions::Register(); }
  void SetUp() override {
    ZefStandIn::Rec::RecordingData data;
    data.channels.push_back({"Artery", "mmHg"});
    ZefStandIn::Rec::Record record;
    record.sampleInterval = 1 / kRate;
    // The recording is sampled from artery_, whose truth the tests also compare with, so signal
    // and expected answers cannot drift apart.
    record.samples.push_back(Synthetic::Sample(artery_, kRate, 0.0, kSeconds));
    data.records.push_back(std::move(record));
    recording_ = new ZefStandIn::HostRecording(std::move(data));
    // This reference is the fixture's own and is given back in TearDown. Both calls go through the
    // same IHostDataObject cast.
    static_cast<ZEF::IHostDataObject*>(recording_)->AddRef();
  }
  void TearDown() override { static_cast<ZEF::IHostDataObject*>(recording_)->Release(); }

  // The values of a formula over channel 0 of record 0, one per sample.
  std::vector<float> Values(const std::wstring& formula) {
    ZEF::ICalcEnum* calculation = nullptr;
    EXPECT_EQ(ZefStandIn::CreateFormulaCalculation(HostFixture::Host().framework(),
                                                   static_cast<ZEF::IHostDataObject*>(recording_), &calculation),
              S_OK);
    auto* text = new ZefStandIn::HostString(formula);
    text->AddRef();
    // The result is kept so that the text can be released before the check. On a failed load the
    // engine's error message is added to the test output.
    HRESULT loaded = calculation->Load(text, nullptr);
    text->Release();
    EXPECT_EQ(loaded, S_OK) << static_cast<ZefStandIn::Engine::Calculation*>(calculation)->Error();
    IUnknown* source = nullptr;
    ZEF::SamplePosition from = {0, 0}, to = {0x7FFFFFFF, 0};
    EXPECT_EQ(recording_->CreateSource(0xC0001100, 0, &from, &to, 0, &source), S_OK);
    std::vector<float> values;
    ZEF::IEnumFloatEx* output = nullptr;
    // The steps must succeed in this order, Setup, Start, then the query for the float interface.
    // If one fails, the result stays empty and the callers' size check reports it.
    if (calculation->Setup(0, 1, &source, nullptr, 1 / kRate, 0) == S_OK && calculation->Start(0) == S_OK &&
        SUCCEEDED(calculation->QueryInterface(IID_IEnumFloatEx, reinterpret_cast<void**>(&output)))) {
      std::vector<float> buffer(4096);
      size_t total = static_cast<size_t>(kRate * kSeconds);
      while (values.size() < total) {
        ULONG written = 0;
        // A request is capped at what is still missing, so with full reads the blocks are 4096,
        // 4096 and 1808 samples.
        output->Next(static_cast<ULONG>(std::min(buffer.size(), total - values.size())), buffer.data(), &written);
        // Output that ends early gives a short vector here instead of an endless loop.
        if (written == 0) break;
        values.insert(values.end(), buffer.begin(), buffer.begin() + written);
      }
      output->Release();
    }
    // The output interface is already released at this point. The source goes last, after the
    // calculation that was set up with it.
    calculation->Stop();
    calculation->Release();
    if (source) source->Release();
    return values;
  }
  // n is the number of cycles averaged per group: with 1 each group is a single cycle, and with 2
  // the cycle count output is expected to be exactly 2.
  static std::wstring Average(int n) {
    return L"VSAverage( Ch1 , VSAlignA(Ch1 ,  VSRegion( Ch1 , PeakCyc( Ch1 , 20 , 0.25) ,0 , 0 , 0 , -1 ) ) , " +
           std::to_wstring(n) + L" , 0 , -1 , 0 , 600 )";
  }
  // The averaging text is nested as the input of the analysis, and output, one of the Vasora
  // measurement numbers, selects the value that is returned.
  static std::wstring Analysis(int n, int output) {
    return L"EventInterp( VSAnalysisA( " + Average(n) + L" ,  0 , " + std::to_wstring(output) +
           L" , 1 , 1 , 5 , 0, 0, 0.05 ) )";
  }

  Synthetic::ArterialWaveform artery_{Synthetic::HumanArtery()};
  ZefStandIn::HostRecording* recording_ = nullptr;
};

TEST_F(EngineChainTest, TheAnalysisFormulaMeasuresEveryGroup) {
  struct Case {
    int n;
    int output;
    double expected;
    double tolerance;
  };
  const Synthetic::ArterialTruth& truth = artery_.Truth();
  // The waveform repeats the same cycle, so averaging 1, 2 or 3 of them must leave pressures and
  // rate unchanged. Only the cycle count depends on n, and as a whole number it gets no tolerance.
  const Case cases[] = {
      {1, Vasora::kSystolicPressure, truth.systolic.value, 0.1},
      {2, Vasora::kSystolicPressure, truth.systolic.value, 0.1},
      {3, Vasora::kDiastolicPressure, truth.diastolic.value, 0.5},
      {1, Vasora::kArterialHeartRate, artery_.HeartRate(), 0.3},
      {2, Vasora::kArterialCycleCount, 2, 0},
  };
  for (const Case& c : cases) {
    std::vector<float> values = Values(Analysis(c.n, c.output));
    SCOPED_TRACE(testing::Message() << "N = " << c.n << ", output " << c.output);
    ASSERT_EQ(values.size(), size_t(kRate * kSeconds));
    // NaN before the first group's event, then the held measurement of each group.
    size_t first = 0;
    while (first < values.size() && std::isnan(values[first])) ++first;
    // The first measurement has to appear within two heart periods, so a chain that starts late
    // fails even if its values are right.
    ASSERT_LT(first, size_t(2 * artery_.Period() * kRate));
    size_t finite = 0;
    for (size_t i = first; i < values.size(); ++i) {
      if (std::isnan(values[i])) continue;
      ++finite;
      ASSERT_NEAR(values[i], c.expected, c.tolerance) << i;
    }
    // The loop skips NaN without complaint, so this is what stops mostly empty output from
    // passing: more than 5,000 of the 10,000 values must be numbers.
    EXPECT_GT(finite, values.size() / 2);
  }
}

TEST_F(EngineChainTest, TheAveragedWaveformFollowsTheRecording) {
  std::vector<float> shown = Values(L"VSShowAverage( " + Average(1) + L" )");
  // The same arguments as in SetUp are used, so index i here is the same instant as index i of the
  // formula's output.
  std::vector<float> recorded = Synthetic::Sample(artery_, kRate, 0.0, kSeconds);
  ASSERT_EQ(shown.size(), recorded.size());
  // One cycle per group: every position a group covers shows the recording itself.
  size_t covered = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (std::isnan(shown[i])) continue;
    ++covered;
    // ASSERT_FLOAT_EQ allows only four units in the last place, because averaging one cycle should
    // hand the samples through unchanged.
    ASSERT_FLOAT_EQ(shown[i], recorded[i]) << i;
  }
  EXPECT_GT(covered, shown.size() / 2);
}

}  // namespace
