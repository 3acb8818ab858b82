// The region function: the peak events inside its region pass unchanged, and a change of the
// region drops the cached results of the records it concerns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSCoordinator.h"
#include "analysis/functions/VSRegion.h"
#include "tests/analysis/functions/FunctionHost.h"
#include "tests/support/HostFixture.h"

namespace {

using Vasora::PeakEvent;
using VSEnums::VSCoordinator;

CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSRegion> regionClass(Vasora::kRegionInfo);

const std::vector<PeakEvent> kPeaks = {{50, 0.1f, 10}, {100, 0.0f, 11}, {150, -0.2f, 12}, {200, 0.0f, 13},
                                       {250, 0.3f, 14}};

class RegionTest : public ::testing::Test {
 protected:
  void SetUp() override { HostFixture::Host(); }

  // A region function over the peaks, loaded with text and set up for record.
  MVN::COMPtr<ZEF::ICalcEnum> Region(const wchar_t* text, LONG record) {
    MVN::COMPtr<ZEF::ICalcEnum> region;
    EXPECT_EQ(regionClass.CreateInstance(context_.get(), region.Out()), S_OK);
    ULONG flags = 0;
    EXPECT_EQ(region->Load(MVN::String(text).Interface(), &flags), S_OK);
    EXPECT_EQ(flags, 0x40000000u);
    auto samples = FunctionHost::Samples(std::vector<float>(1000, 1.0f));
    auto peaks = FunctionHost::Peaks(kPeaks);
    IUnknown* sources[] = {static_cast<ZEF::IEnumFloatEx*>(samples.get()), static_cast<ZEF::IEnumEventEx*>(peaks.get())};
    EXPECT_EQ(region->Setup(record, 2, sources, nullptr, 0.001, 0), S_OK);
    EXPECT_EQ(region->Start(0), S_OK);
    return region;
  }
  static std::vector<LONG> Samples(ZEF::ICalcEnum* region, LONG limit = 0x7FFFFFFF) {
    MVN::COMPtr<ZEF::IEnumEventEx> events;
    region->QueryInterface(IID_IEnumEventEx, events.OutVoid());
    std::vector<LONG> samples;
    for (const PeakEvent& e : FunctionHost::PullAll<PeakEvent>(events.get(), limit)) samples.push_back(e.sample);
    return samples;
  }

  MVN::COMPtr<FunctionHost::Context> context_ =
      FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{1000, 1000, 1000, 1000, 1000, 1000});
};

TEST_F(RegionTest, PassesTheEventsInsideItsRegionOfTheRecord) {
  struct Case {
    const wchar_t* text;
    LONG record;
    std::vector<LONG> samples;
  };
  const Case cases[] = {
      {L"0 100 0 200", 0, {100, 150}},        // the end is exclusive
      {L"0 100 0 -1", 0, {100, 150, 200, 250}},  // a negative end sample is open
      {L"0 100 2 120", 1, {50, 100, 150, 200, 250}},  // a record inside takes every event
      {L"0 100 2 120", 2, {50, 100}},
      {L"1 0 2 0", 0, {}},                   // before the start record
      {L"0 0 1 1000", 2, {}},                // after the end record
      {L"0 99.6 0 150.5", 0, {100, 150}},    // numbers are rounded, halves up
      {L"0 0 -1 0", 5, {50, 100, 150, 200, 250}},  // an open end record
      {L"0 0 9 0", 7, {}},                   // a record outside the recording
      {L"", 0, {50, 100, 150, 200, 250}},    // the defaults: everything
  };
  for (const Case& c : cases) {
    auto region = Region(c.text, c.record);
    EXPECT_EQ(Samples(region.get()), c.samples) << std::wstring(c.text).c_str() << " record " << c.record;
  }
}

TEST_F(RegionTest, EventsPassUnchangedUpToTheLimit) {
  auto region = Region(L"0 100 0 -1", 0);
  MVN::COMPtr<ZEF::IEnumEventEx> events;
  region->QueryInterface(IID_IEnumEventEx, events.OutVoid());
  PeakEvent buffer[4] = {};
  ULONG count = 9;
  LONG position = 0;
  // A limit at or before the region's start gives nothing and reports the limit.
  EXPECT_EQ(events->Next(sizeof buffer, 100, buffer, &count, &position), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(position, 100);
  EXPECT_EQ(events->Next(sizeof buffer, 201, buffer, &count, &position), S_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(buffer[1].sample, 150);
  EXPECT_EQ(buffer[1].fraction, -0.2f);
  EXPECT_EQ(buffer[1].value, 12.0);
  EXPECT_EQ(position, 201);  // the next event lies beyond the limit
  EXPECT_EQ(events->Next(sizeof buffer, 0x7FFFFFFF, buffer, &count, &position), S_FALSE);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(buffer[0].sample, 250);
  ULONG size = 0, type = 1;
  events->GetRecordSize(&size);
  events->GetEventTypeId(&type);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(type, 0u);
  LONG skipped = 5;
  EXPECT_EQ(events->Skip(1, &skipped), E_NOTIMPL);
  EXPECT_EQ(skipped, 0);
}

TEST_F(RegionTest, SeekStaysInsideTheRegion) {
  auto region = Region(L"0 100 0 220", 0);
  MVN::COMPtr<ZEF::IEnumEventEx> events;
  region->QueryInterface(IID_IEnumEventEx, events.OutVoid());
  EXPECT_EQ(events->Seek(0, 0, 0, 0x7FFFFFFF), S_OK);
  EXPECT_EQ(FunctionHost::PullAll<PeakEvent>(events.get()).front().sample, 100);
  EXPECT_EQ(events->Seek(0, 160, 0, 0x7FFFFFFF), S_OK);
  EXPECT_EQ(FunctionHost::PullAll<PeakEvent>(events.get()).front().sample, 200);
  EXPECT_EQ(events->Seek(0, 0, 300, 400), S_FALSE);  // a range outside the region
  EXPECT_EQ(events->Seek(1, 199, 0, 0x7FFFFFFF), S_OK);
  EXPECT_EQ(FunctionHost::PullAll<PeakEvent>(events.get()).front().sample, 150);
}

// "k" for a record whose results were kept, "-" for a cleared one.
std::string Kept(VSCoordinator& cache, long count) {
  std::string kept;
  for (long r = 0; r < count; ++r) kept += cache.Alignment(r)->events.empty() ? '-' : 'k';
  return kept;
}

TEST_F(RegionTest, AChangedRegionClearsTheRecordsItConcerns) {
  struct Case {
    const char* what;
    VSEnums::CachedRegion before;  // start sample, start record, end sample, end record
    const wchar_t* text;           // start record, start sample, end record, end sample
    const char* kept;
  };
  const Case cases[] = {
      {"the same region", {0, 0, 1000, 2}, L"0 0 2 1000", "kkkkkk"},
      {"the start later, to a whole record", {0, 0, 1000, 4}, L"2 0 4 1000", "--kkkk"},
      {"the start later, inside a record", {0, 0, 1000, 4}, L"2 10 4 1000", "---kkk"},
      {"the start earlier", {100, 2, 1000, 4}, L"1 50 4 1000", "k--kkk"},
      {"the start earlier from a whole record", {0, 3, 1000, 4}, L"1 0 4 1000", "k--kkk"},
      {"the end from a full record to a later one", {0, 0, 1000, 1}, L"0 0 3 500", "kk--kk"},
      {"the end later inside a record", {0, 0, 300, 1}, L"0 0 3 500", "k---kk"},
      {"the end earlier to a full record", {0, 0, 500, 4}, L"0 0 2 1000", "kkk--k"},
      {"the end earlier inside a record", {0, 0, 500, 4}, L"0 0 2 10", "kk---k"},
  };
  for (const Case& c : cases) {
    context_ = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{1000, 1000, 1000, 1000, 1000, 1000});
    auto cache = VSCoordinator::GetOrCreate(context_.get());
    for (long r = 0; r < 6; ++r) cache->Alignment(r)->events.push_back({});
    cache->SetRegion(c.before);
    Region(c.text, 0);
    EXPECT_EQ(Kept(*cache.get(), 6), c.kept) << c.what;
    Region(c.text, 1);  // the same region again
    EXPECT_EQ(Kept(*cache.get(), 6), c.kept) << c.what << ", set up again";
  }
}

TEST_F(RegionTest, WithoutACacheNothingPasses) {
  context_->RefuseAttach();  // each function then has a cache of its own
  EXPECT_EQ(Samples(Region(L"0 0 0 -1", 0).get()).size(), kPeaks.size());
  // A context that is no data object at all.
  auto notADataObject = FunctionHost::Samples({});
  MVN::COMPtr<ZEF::ICalcEnum> region;
  ASSERT_EQ(regionClass.CreateInstance(static_cast<ZEF::IEnumFloatEx*>(notADataObject.get()), region.Out()), S_OK);
  auto peaks = FunctionHost::Peaks(kPeaks);
  IUnknown* sources[] = {nullptr, static_cast<ZEF::IEnumEventEx*>(peaks.get())};
  region->Setup(0, 2, sources, nullptr, 0.001, 0);
  region->Start(0);
  EXPECT_TRUE(Samples(region.get()).empty());
}

}  // namespace
