// The comment function and the document's comment coordinator: one generated comment per
// event position, never twice, held back while the source is not sure, and dropped with the
// data they belong to.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/functions/CommentCoordinator.h"
#include "analysis/functions/CommentEnum.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "foundation/Bitset.h"
#include "tests/analysis/functions/FunctionHost.h"
#include "tests/support/HostFixture.h"

namespace {

using Vasora::PeakEvent;
using Vasora::Comments::VSCoordinator;

CalcEnums::CalcEnumNumericParamsClass<Vasora::Comments::CommentEnum> commentClass(Vasora::kCommentInfo);

const std::vector<PeakEvent> kPeaks = {{100, 0, 10}, {200, 0, std::numeric_limits<double>::quiet_NaN()},
                                       {300, 0, 12}, {400, 0, 13}};

// Events whose batches come with E_PENDING, a source not sure of them yet, until it is told
// that it has come to its end; from then on its batches come with S_FALSE.
class UnsureSource : public ZefStandIn::EventSource {
 public:
  using EventSource::EventSource;
  HRESULT STDMETHODCALLTYPE Next(ULONG bytes, LONG limit, void* buffer, ULONG* count, LONG* position) override {
    EventSource::Next(bytes, limit, buffer, count, position);
    return ended ? S_FALSE : E_PENDING;
  }
  bool ended = false;
};

class CommentTest : public ::testing::Test {
 protected:
  void SetUp() override { HostFixture::Host(); }

  MVN::COMPtr<ZEF::ICalcEnum> Comments(const wchar_t* text, ZEF::IEnumEventEx* source, LONG record = 0) {
    MVN::COMPtr<ZEF::ICalcEnum> function;
    EXPECT_EQ(commentClass.CreateInstance(context_.get(), function.Out()), S_OK);
    EXPECT_EQ(function->Load(MVN::String(text).Interface(), nullptr), S_OK);
    IUnknown* sources[] = {source};
    EXPECT_EQ(function->Setup(record, 1, sources, nullptr, 0.001, 0), S_OK);
    EXPECT_EQ(function->Start(0), S_OK);
    return function;
  }
  std::vector<LONG> Pass(const wchar_t* text = L"3 5", LONG record = 0) {
    auto peaks = FunctionHost::Peaks(kPeaks);
    auto function = Comments(text, peaks.get(), record);
    MVN::COMPtr<ZEF::IEnumEventEx> events;
    function->QueryInterface(IID_IEnumEventEx, events.OutVoid());
    std::vector<LONG> passed;
    for (const PeakEvent& e : FunctionHost::PullAll<PeakEvent>(events.get())) passed.push_back(e.sample);
    return passed;
  }
  std::vector<LONG> Commented(LONG record = 0) const {
    std::vector<LONG> samples;
    for (const auto& c : context_->Comments())
      if (c.record == record) samples.push_back(c.sample);
    return samples;
  }

  MVN::COMPtr<FunctionHost::Context> context_ =
      FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{1000, 1000, 1000, 1000, 1000});
};

TEST_F(CommentTest, EachEventIsCommentedOnceAndPassedThrough) {
  EXPECT_EQ(Pass(), (std::vector<LONG>{100, 200, 300, 400}));  // the NaN event passes too
  // The NaN event gets no comment; the last one came with the source's end (S_FALSE), after
  // which nothing can change it: it is commented too.
  EXPECT_EQ(Commented(), (std::vector<LONG>{100, 300, 400}));
  for (const auto& c : context_->Comments()) {
    EXPECT_EQ(c.channel, 2);  // CalcGenChan 3
    EXPECT_EQ(c.color, 0x00FF00u);
    EXPECT_EQ(c.tag, VSCoordinator::CommentTag());
  }
  // Evaluating the record again, the last position included, adds nothing.
  Pass();
  EXPECT_EQ(Commented(), (std::vector<LONG>{100, 300, 400}));
  // Another record has its own comments.
  Pass(L"3 5", 1);
  EXPECT_EQ(Commented(1), (std::vector<LONG>{100, 300, 400}));
  // A record outside the recording gets none.
  Pass(L"3 5", 9);
  EXPECT_EQ(context_->Comments().size(), 6u);
}

TEST_F(CommentTest, EventsOfAnUnsureBatchWaitForAnEmptyOne) {
  std::vector<BYTE> bytes(kPeaks.size() * sizeof(PeakEvent));
  std::memcpy(bytes.data(), kPeaks.data(), bytes.size());
  auto unsure = FunctionHost::Make<UnsureSource>(static_cast<ULONG>(sizeof(PeakEvent)), bytes);
  auto function = Comments(L"1 1", unsure.get());
  MVN::COMPtr<ZEF::IEnumEventEx> events;
  function->QueryInterface(IID_IEnumEventEx, events.OutVoid());
  PeakEvent buffer[8];
  ULONG count = 0;
  LONG position = 0;
  EXPECT_EQ(events->Next(sizeof buffer, 0x7FFFFFFF, buffer, &count, &position), E_PENDING);
  EXPECT_EQ(count, 4u);
  EXPECT_TRUE(Commented().empty());
  // No events: all but the last held-back position are commented, each once.
  events->Next(sizeof buffer, 0x7FFFFFFF, buffer, &count, &position);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Commented(), (std::vector<LONG>{100, 300}));
  events->Next(sizeof buffer, 0x7FFFFFFF, buffer, &count, &position);
  EXPECT_EQ(Commented(), (std::vector<LONG>{100, 300}));
  // The source's end: the last one is certain now.
  unsure->ended = true;
  EXPECT_EQ(events->Next(sizeof buffer, 0x7FFFFFFF, buffer, &count, &position), S_FALSE);
  EXPECT_EQ(Commented(), (std::vector<LONG>{100, 300, 400}));
  events->Next(sizeof buffer, 0x7FFFFFFF, buffer, &count, &position);
  EXPECT_EQ(Commented(), (std::vector<LONG>{100, 300, 400}));
}

TEST_F(CommentTest, TheLastBatchOfTheSourceIsCommentedAtOnce) {
  // A caller that stops at the source's end, as the host's interpolation of the events does:
  // the events that came with it are commented all the same.
  auto peaks = FunctionHost::Peaks(kPeaks);
  auto function = Comments(L"1 1", peaks.get());
  MVN::COMPtr<ZEF::IEnumEventEx> events;
  function->QueryInterface(IID_IEnumEventEx, events.OutVoid());
  PeakEvent buffer[8];
  ULONG count = 0;
  LONG position = 0;
  EXPECT_EQ(events->Next(sizeof buffer, 0x7FFFFFFF, buffer, &count, &position), S_FALSE);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(Commented(), (std::vector<LONG>{100, 300, 400}));
}

TEST_F(CommentTest, TheTextNamesTheChannels) {
  struct Case {
    const wchar_t* text;
    int generating, output;
    const wchar_t* saved;
  };
  const Case cases[] = {{L"3 5", 2, 4, L"53"}, {L"", 0, 0, L"11"}, {L"2.5 1", 2, 0, L"13"}};
  for (const Case& c : cases) {
    auto peaks = FunctionHost::Peaks({});
    auto function = Comments(c.text, peaks.get());
    auto* comments = static_cast<Vasora::Comments::CommentEnum*>(function.get());
    EXPECT_EQ(comments->GeneratingChannel(), c.generating);
    EXPECT_EQ(comments->OutputChannel(), c.output);
    MVN::String saved;
    function->Save(MVN::StringInterfaceOut(saved));
    EXPECT_EQ(saved, c.saved);
    ULONG flags = 0;
    function->GetCapabilities(&flags);
    EXPECT_EQ(flags, 0x10000000u);
  }
}

TEST_F(CommentTest, TheCoordinatorTellsWhereCommentsAreStillToBeGenerated) {
  Pass();
  Pass(L"3 5", 2);
  Pass(L"3 5", 3);
  auto coordinator = VSCoordinator::GetOrCreate(context_.get());
  ASSERT_TRUE(coordinator);
  EXPECT_EQ(coordinator->GeneratingChannel(), 2);
  EXPECT_EQ(coordinator->OutputChannel(), 4);
  // The pass handled [0, 401) of record 0.
  EXPECT_EQ(coordinator->NeedsGeneration(0, 2, 4, 0, 0, 0, 401), S_FALSE);
  EXPECT_EQ(coordinator->NeedsGeneration(0, 2, 4, 0, 0, 0, 402), S_OK);
  EXPECT_EQ(coordinator->NeedsGeneration(0, 2, 3, 0, 0, 0, 10), S_FALSE);  // another output channel
  EXPECT_EQ(coordinator->NeedsGeneration(2, -1, 4, 0, 1, 0, 10), S_OK);    // record 1 never ran

  MVN::Bitset channels;
  channels.SetBit(40);  // words for channels 0 ... 63
  channels.ClearAll();
  EXPECT_EQ(coordinator->GetOutputChannels(0, 2, channels.Interface()), S_OK);
  EXPECT_TRUE(channels.TestBit(4));
  MVN::Bitset other;
  other.SetBit(40);
  other.ClearAll();
  coordinator->GetOutputChannels(0, 1, other.Interface());
  EXPECT_FALSE(other.AnySet());

  // Data of records 2 and 3 changed: their comments go and are to be generated again.
  EXPECT_EQ(coordinator->InvalidateFrom(0, 0, 0, 0, 0, 2, 4), S_OK);
  EXPECT_TRUE(Commented(2).empty());
  EXPECT_TRUE(Commented(3).empty());
  EXPECT_EQ(Commented(0).size(), 3u);
  EXPECT_EQ(coordinator->NeedsGeneration(0, 2, 4, 0, 2, 0, 10), S_OK);
  Pass(L"3 5", 2);
  EXPECT_EQ(Commented(2).size(), 3u);

  // Records inserted before record 2 move its handled ranges along.
  EXPECT_EQ(coordinator->RecordsChanged(0, 1, 3), S_OK);
  EXPECT_EQ(coordinator->NeedsGeneration(0, 2, 4, 0, 4, 0, 301), S_FALSE);
  EXPECT_EQ(coordinator->RecordsChanged(0, 400, 900), S_OK);  // beyond the lists: nothing
  EXPECT_EQ(coordinator->RecordsChanged(0, 3, 1), S_OK);
  EXPECT_EQ(coordinator->NeedsGeneration(0, 2, 4, 0, 2, 0, 301), S_FALSE);

  // The output channel given up: every generated comment goes.
  EXPECT_EQ(coordinator->Notify(0x80000000, 4, 0, 0), S_OK);
  EXPECT_TRUE(context_->Comments().empty());
  EXPECT_FALSE(coordinator->Active());
}

}  // namespace
