// The self-test fixture the module registers: its one test, its owner, and the calculation
// record it describes, which the host's engine runs over the generated data it names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/functions/PeakEvent.h"
#include "analysis/module/SelfTestFixture.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostString.h"
#include "tests/analysis/functions/EngineFunctions.h"
#include "tests/support/HostFixture.h"

namespace {

std::wstring Text(MVN::IMVNString* text) { return ZefStandIn::TextOf(text); }

TEST(SelfTestFixture, OffersOneTestThatPassesAndFillsTheCalculationRecordWhenItRuns) {
  HostFixture::Host();
  MVN::COMPtr<Vasora::Vasora_Document> fixture(new Vasora::Vasora_Document);
  // A reference to the fixture's own record, not a copy, so the same name shows the values before
  // Run and the ones that Run fills in.
  const Vasora::CalculationFixture& record = fixture->Fixture();
  // The state before the run. The formula, source list and count have to change later, whereas the
  // sample count is 26123 from the start.
  EXPECT_STREQ(record.formula.c_str(), L"NOT SET");
  EXPECT_EQ(record.sampleCount, 26123);
  EXPECT_EQ(record.count, 3);
  EXPECT_TRUE(record.sourceFormulas.empty());

  ASSERT_EQ(fixture->Prepare(), S_OK);
  LONG count = 0;
  ASSERT_EQ(fixture->GetCount(&count), S_OK);
  // Asserted because the calls below use index 0.
  ASSERT_EQ(count, 1);
  // A null result pointer is answered with E_FAIL and not with E_POINTER.
  EXPECT_EQ(fixture->GetCount(nullptr), E_FAIL);
  MVN::COMPtr<MVN::IMVNString> name, owner, message;
  fixture->GetName(0, name.Out());
  EXPECT_EQ(Text(name.get()), L"Vasora_Document::TestCalculations");
  double value = 0;
  EXPECT_EQ(fixture->GetValue(0, &value), S_OK);
  EXPECT_EQ(value, 60.0);
  fixture->GetOwner(owner.Out());
  EXPECT_EQ(Text(owner.get()), L"vasora-document-tests");

  EXPECT_EQ(fixture->Run(0), S_OK);
  // Starts as false, so the true that is expected below must have come from GetResult.
  VARIANT_BOOL passed = VARIANT_FALSE;
  fixture->GetResult(&passed, message.Out());
  EXPECT_EQ(passed, VARIANT_TRUE);
  EXPECT_EQ(Text(message.get()), L"");
  // The last argument of the formula is the record's sample count, 26123, so the two have to
  // change together.
  EXPECT_STREQ(record.formula.c_str(), L"VSRegion(Ch1, PeakCyc(Ch1,0.5),0,0,0,26123)");
  ASSERT_EQ(record.sourceFormulas.size(), 1u);
  EXPECT_STREQ(record.sourceFormulas[0].c_str(), L"5*sin(10*t)");
  EXPECT_EQ(record.sourceNumbers, std::vector<std::int32_t>{0});
  EXPECT_EQ(record.sampleRates, std::vector<double>{1000.0});
  EXPECT_EQ(record.count, 1);
  EXPECT_EQ(record.sampleCount, 26123);
  // The additional parentheses keep the comma between the template arguments from splitting the
  // macro's argument in two.
  EXPECT_EQ(record.calculationClass,
            (MsgIdClass<&ZEF::GUID_HostFormulaClass, ZEF::kHostFormulaCalculation>::Id()));

  // The fixture is an IUnitTest and nothing else.
  MVN::COMPtr<IUnknown> other;
  EXPECT_EQ(fixture->QueryInterface(IID_IPersistObject, other.OutVoid()), E_NOINTERFACE);
  MVN::COMPtr<ZEF::IUnitTest> test;
  EXPECT_EQ(fixture->QueryInterface(IID_IUnitTest, test.OutVoid()), S_OK);
}

// Runs the formula that the fixture wrote into its record on samples built from the same
// description, then compares the events with the peaks known from the sine itself.
TEST(SelfTestFixture, TheRecordsFormulaFindsEveryPeakOfItsGeneratedSource) {
  // The formula calls VSRegion and PeakCyc, so this comes before the calculation loads it.
  EngineFunctions::Register();
  MVN::COMPtr<Vasora::Vasora_Document> fixture(new Vasora::Vasora_Document);
  fixture->Prepare();
  fixture->Run(0);
  const Vasora::CalculationFixture& record = fixture->Fixture();

  // The source the record names: 5 sin(10 t), at its rate, for its sample count.
  const double interval = 1 / record.sampleRates[0];
  ZefStandIn::Rec::RecordingData data;
  data.channels.push_back({"Source", "V"});
  ZefStandIn::Rec::Record samples;
  samples.sampleInterval = interval;
  samples.samples.assign(1, std::vector<float>(static_cast<size_t>(record.sampleCount)));
  // Sample i lies at i * 0.001 s. The sine is written out here and not parsed from the record's
  // text, so it must be kept equal to the source formula that the first test expects.
  for (size_t i = 0; i < samples.samples[0].size(); ++i)
    samples.samples[0][i] = static_cast<float>(5 * std::sin(10 * (i * interval)));
  data.records.push_back(std::move(samples));
  MVN::COMPtr<ZefStandIn::HostRecording> recording(new ZefStandIn::HostRecording(std::move(data)));
  // Going through IHostDataObject says which interface's IUnknown is passed on.
  IUnknown* dataObject = static_cast<ZEF::IHostDataObject*>(recording.get());

  MVN::COMPtr<ZEF::ICalcEnum> calculation;
  ASSERT_EQ(ZefStandIn::CreateFormulaCalculation(HostFixture::Host().framework(), dataObject, calculation.Out()), S_OK);
  MVN::COMPtr<ZefStandIn::HostString> formula(new ZefStandIn::HostString(record.formula.c_str()));
  ASSERT_EQ(calculation->Load(formula.get(), nullptr), S_OK);
  MVN::COMPtr<IUnknown> source;
  // A position is a sample and then a record, so this spans samples 0 to 26123 of record 0.
  const ZEF::SamplePosition from = {0, 0}, to = {record.sampleCount, 0};
  ASSERT_EQ(recording->CreateSource(0xC0001100, 0, &from, &to, 0, source.Out()), S_OK);
  IUnknown* sources[] = {source.get()};
  // The calculation is taken through Load, Setup and Start in this order, and its events are read
  // before Stop.
  ASSERT_EQ(calculation->Setup(0, 1, sources, nullptr, interval, 0), S_OK);
  ASSERT_EQ(calculation->Start(0), S_OK);
  auto events = MVN::COMPtr<ZEF::IEnumEventEx>::Query(calculation.get());
  ASSERT_TRUE(events);
  std::vector<Vasora::PeakEvent> peaks;
  Vasora::PeakEvent batch[8];
  for (;;) {
    ULONG got = 0;
    LONG next = 0;
    // The buffer is passed as a size in bytes, whereas got comes back as a number of events, as
    // its use with batch + got shows.
    HRESULT result = events->Next(sizeof batch, record.sampleCount, batch, &got, &next);
    peaks.insert(peaks.end(), batch, batch + got);
    // Tested after the insert, so events delivered together with a final status other than S_OK
    // are kept. The test for zero events ends the loop even if the status stays S_OK.
    if (result != S_OK || got == 0) break;
  }
  calculation->Stop();
  // One peak per period of 2 pi / 10 s, at its top.
  const double pi = 3.14159265358979;
  // The data lasts 26.123 s. Peak i lies at (pi / 2 + 2 pi i) / 10 s, so peak 41 at about 25.92 s
  // is inside and peak 42 at about 26.55 s is not, which makes 42 peaks counted from 0.
  ASSERT_EQ(peaks.size(), 42u);
  for (size_t i = 0; i < peaks.size(); ++i) {
    // The whole sample and its fraction are added before comparing. The first peak is expected at
    // 0.15708 s * 1000 = 157.08, so rounding to whole samples would miss the tolerance of 0.05.
    EXPECT_NEAR(peaks[i].sample + peaks[i].fraction, (pi / 2 + 2 * pi * i) / 10 * record.sampleRates[0], 0.05) << i;
    EXPECT_NEAR(peaks[i].value, 5, 1e-3) << i;
  }
}

}  // namespace
