// The averaged-waveform function: the averaged cycles of an average function as sample
// values, each placed on its group's first cycle, NaN where none lies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/measure/AlignmentEvent.h"
#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSAverage.h"
#include "analysis/functions/VSShowAverage.h"
#include "tests/analysis/functions/FunctionHost.h"
#include "tests/support/HostFixture.h"

namespace {

using Vasora::AlignmentEvent;

// Both class objects are built during static initialisation and shared by the tests; what differs
// from test to test is created from them through CreateInstance.
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAverage> averageClass(Vasora::kAverageInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSShowAverage> showClass(Vasora::kShowAverageInfo);

constexpr int kCycle = 100;
constexpr int kCycles = 6;

// Cycle k spans [100 k, 100 k + 100), aligned 30 samples in.
float Value(int x) { return float(x / kCycle + 1) * float(x % kCycle + 1); }

// Chains the two functions under test: a synthetic recording and its alignment events feed the
// average function, whose instance is in turn the single source of the averaged-waveform function.
class ShowAverageTest : public ::testing::Test {
 protected:
  void SetUp() override { HostFixture::Host(); }

  // Returns a started function ready to be read from position 0. The text sets up the averaging:
  // the tests vary its second number, the cycles per group, and its fourth, the maximum height,
  // where 0 lets no cycle count.
  MVN::COMPtr<ZEF::ICalcEnum> Show(const wchar_t* averageText) {
    std::vector<float> samples(kCycles * kCycle);
    for (int x = 0; x < int(samples.size()); ++x) samples[x] = Value(x);
    std::vector<AlignmentEvent> events;
    // For k = 2 the event lies at sample 230 and its range is [200, 300), so neighbouring ranges
    // meet without a gap or an overlap.
    for (int k = 0; k < kCycles; ++k) events.push_back({k * kCycle + 30, 0.0f, 20.0, k * kCycle, (k + 1) * kCycle, 0, 0});
    EXPECT_EQ(averageClass.CreateInstance(context_.get(), average_.Out()), S_OK);
    average_->Load(MVN::String(averageText).Interface(), nullptr);
    auto channel = FunctionHost::Samples(samples);
    auto alignments = FunctionHost::Events(events);
    // The casts pick one interface of each object before the conversion to IUnknown. The order
    // matters too: the samples come first, the alignment events second.
    IUnknown* sources[] = {static_cast<ZEF::IEnumFloatEx*>(channel.get()),
                           static_cast<ZEF::IEnumEventEx*>(alignments.get())};
    EXPECT_EQ(average_->Setup(0, 2, sources, nullptr, 0.001, 0), S_OK);
    MVN::COMPtr<ZEF::ICalcEnum> show;
    EXPECT_EQ(showClass.CreateInstance(context_.get(), show.Out()), S_OK);
    IUnknown* showSources[] = {average_.get()};
    EXPECT_EQ(show->Setup(0, 1, showSources, nullptr, 0.001, 0), S_OK);
    // The source is started before the function that reads from it.
    EXPECT_EQ(average_->Start(0), S_OK);
    EXPECT_EQ(show->Start(0), S_OK);
    return show;
  }
  // Reads on from the current position in pieces, so the result also shows that values continue
  // correctly across requests. For 800 values and pieces of 64 there are twelve full requests and
  // a last one of 32.
  static std::vector<float> Read(ZEF::ICalcEnum* show, ULONG total, ULONG chunk = 64) {
    MVN::COMPtr<ZEF::IEnumFloatEx> values;
    show->QueryInterface(IID_IEnumFloatEx, values.OutVoid());
    std::vector<float> all;
    std::vector<float> buffer(chunk);
    while (all.size() < total) {
      ULONG written = 0;
      EXPECT_EQ(values->Next(std::min<ULONG>(chunk, ULONG(total - all.size())), buffer.data(), &written), S_OK);
      // An empty answer would otherwise loop forever; the shorter result then fails the caller's
      // size check.
      if (written == 0) break;
      all.insert(all.end(), buffer.begin(), buffer.begin() + written);
    }
    return all;
  }

  MVN::COMPtr<FunctionHost::Context> context_ = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{1000});
  // Kept in the fixture so that the test holds its own reference to the source for as long as the
  // returned function is in use.
  MVN::COMPtr<ZEF::ICalcEnum> average_;
};

TEST_F(ShowAverageTest, AveragedCyclesBecomeTheirSamplesAndNaNElsewhere) {
  // One cycle per group: group g shows cycle g + 1 from the start of cycle g, so every covered
  // position shows the recording itself (where windows overlap, the earlier group's).
  auto show = Show(L"-1 1 0 -1 0 600");
  std::vector<float> values = Read(show.get(), 800);
  ASSERT_EQ(values.size(), 800u);  // after the last group every request is filled
  // The last group starts at cycle 3, sample 300, and runs to 500: 3 x 100 + 2 x 100.
  int covered = (kCycles - 3) * kCycle + 2 * kCycle;  // groups 0 ... 3, each 200 samples long
  for (int x = 0; x < 800; ++x) {
    // Exact comparison works because the values are whole numbers of at most 600, which float
    // holds exactly. NaN equals nothing, itself included, so the rest needs isnan.
    if (x < covered)
      ASSERT_EQ(values[x], Value(x)) << x;
    else
      ASSERT_TRUE(std::isnan(values[x])) << x;
  }
  // Starts as true so that the check passes only if the call writes false.
  VARIANT_BOOL more = VARIANT_TRUE;
  MVN::COMPtr<ZEF::IEnumFloatEx> output;
  show->QueryInterface(IID_IEnumFloatEx, output.OutVoid());
  output->MoreAvailable(&more);
  EXPECT_EQ(more, VARIANT_FALSE);
}

TEST_F(ShowAverageTest, AGroupWithoutCountedCyclesShowsNaN) {
  auto show = Show(L"-1 1 0 0 0 600");  // a maximum height of 0: nothing counts
  std::vector<float> values = Read(show.get(), 600);
  ASSERT_EQ(values.size(), 600u);
  for (float v : values) ASSERT_TRUE(std::isnan(v));
}

TEST_F(ShowAverageTest, ReadingFromInsideAWindowContinuesIt) {
  auto show = Show(L"-1 2 0 -1 0 600");
  MVN::COMPtr<ZEF::IEnumFloatEx> output;
  show->QueryInterface(IID_IEnumFloatEx, output.OutVoid());
  LONG skipped = 0;
  ASSERT_EQ(output->Skip(250, &skipped), S_OK);
  EXPECT_EQ(skipped, 250);
  float value = 0;
  ULONG written = 0;
  // Sample 250 lies 50 into group 1's window: (3 x 51 + 4 x 51) / 2 = 178.5.
  ASSERT_EQ(output->Next(1, &value, &written), S_OK);
  ASSERT_EQ(written, 1u);
  // Group 0 averages cycles 1 and 2 over [0, 200); group 1 cycles 3 and 4 from 200 on.
  EXPECT_FLOAT_EQ(value, (Value(250) + Value(350)) / 2);
  LONG position = 0;
  output->GetPosition(&position);
  EXPECT_EQ(position, 251);
  // A request for no values succeeds, and written, still 1 from the read before, must be set to 0.
  EXPECT_EQ(output->Next(0, &value, &written), S_OK);
  EXPECT_EQ(written, 0u);
  output->Reset();
  output->GetPosition(&position);
  EXPECT_EQ(position, 0);
  ASSERT_EQ(output->Next(1, &value, &written), S_OK);
  EXPECT_FLOAT_EQ(value, (Value(0) + Value(100)) / 2);
  EXPECT_EQ(output->Skip(5000, &skipped), E_FAIL);  // no averaged cycle from there on
}

TEST_F(ShowAverageTest, ItIsAValueFunctionOverAveragedCyclesOnly) {
  MVN::COMPtr<ZEF::ICalcEnum> show;
  ASSERT_EQ(showClass.CreateInstance(context_.get(), show.Out()), S_OK);
  // Peaks are events too, but they do not come from an average function, so Setup must refuse
  // them.
  auto peaks = FunctionHost::Peaks({{10, 0, 1}});
  IUnknown* sources[] = {static_cast<ZEF::IEnumEventEx*>(peaks.get())};
  EXPECT_EQ(show->Setup(0, 1, sources, nullptr, 0.001, 0), E_FAIL);
  ULONG kind = 0;
  show->GetOutputKind(&kind);
  EXPECT_EQ(kind, ZEF::kOutputValues);
  EXPECT_EQ(show->Slot12(), E_NOTIMPL);

  // Requests it cannot answer go to the variables object.
  MVN::COMPtr<ZEF::IMVNSetCalcVariables> variables;
  ASSERT_EQ(show->QueryInterface(IID_IMVNSetCalcVariables, variables.OutVoid()), S_OK);
  MVN::COMPtr<IUnknown> asked;
  // The same query is made before and after SetVariables, so its success can only come from the
  // object handed over in between.
  EXPECT_EQ(show->QueryInterface(IID_IHostSelection, asked.OutVoid()), E_NOINTERFACE);
  auto view = FunctionHost::Make<ZefStandIn::HostView>();
  EXPECT_EQ(variables->SetVariables(0, static_cast<ZEF::IHostSelection*>(view.get())), S_OK);
  EXPECT_EQ(show->QueryInterface(IID_IHostSelection, asked.OutVoid()), S_OK);
  EXPECT_EQ(asked.get(), static_cast<IUnknown*>(static_cast<ZEF::IHostSelection*>(view.get())));
}

}  // namespace
