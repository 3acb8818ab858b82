// The per-document result cache: one coordinator per data object, its slots per record, and
// what the host's change notifications clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/functions/VSCoordinator.h"
#include "tests/analysis/functions/FunctionHost.h"
#include "tests/support/HostFixture.h"

namespace {

using VSEnums::VSCoordinator;

class ResultCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { HostFixture::Host(); }
};

// Marks every slot of records 0 ... count - 1 in all three lists.
void Fill(VSCoordinator& cache, long count) {
  for (long r = 0; r < count; ++r) {
    cache.Alignment(r)->events.push_back({});
    // This 5 and the limit of 7 below differ from 0, so a test can see clearing set them back.
    cache.Alignment(r)->consumed = 5;
    cache.Average(r)->groups.push_back({0, 1, 0});
    cache.Analysis(r)->records.push_back({});
    cache.Analysis(r)->limit = 7;
  }
}

// "k" for a kept record, "-" for a cleared one, over every list (records disagreeing show "?").
std::string Kept(VSCoordinator& cache, long count) {
  std::string kept;
  for (long r = 0; r < count; ++r) {
    bool alignment = !cache.Alignment(r)->events.empty();
    bool average = !cache.Average(r)->groups.empty();
    bool analysis = !cache.Analysis(r)->records.empty();
    // The three lists must agree: all filled gives "k", all empty gives "-". If only the averages
    // still hold groups, alignment == average is false and the record shows "?".
    kept += alignment == average && average == analysis ? (alignment ? 'k' : '-') : '?';
  }
  return kept;
}

TEST_F(ResultCacheTest, ChangeNotificationsClearTheRecordsTheyConcern) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers, and they reach the
    // cache through the child data interface alone.
    void (*notify)(ZEF::IKymoDataChildData&);
    const char* kept;  // of records 0 ... 9
  };
  // The last two arguments of InvalidateFrom and ChannelRecordsChanged are the first record and an
  // exclusive end, with -1 for an open end: 3 and 5 clear records 3 and 4. RecordsChanged clears
  // from the lower of its two record numbers to the end of the lists, so 3, 5 and 5, 3 give the
  // same result. A negative first record counts as 0.
  const Case cases[] = {
      {"from 2 to the end", [](ZEF::IKymoDataChildData& c) { c.InvalidateFrom(0, 0, 0, 0, 0, 2, -1); }, "kk--------"},
      {"records 3 and 4", [](ZEF::IKymoDataChildData& c) { c.InvalidateFrom(0, 0, 0, 0, 0, 3, 5); }, "kkk--kkkkk"},
      {"first beyond the lists", [](ZEF::IKymoDataChildData& c) { c.InvalidateFrom(0, 0, 0, 0, 0, 40, -1); },
       "kkkkkkkkkk"},
      {"a negative first from record 0", [](ZEF::IKymoDataChildData& c) { c.InvalidateFrom(0, 0, 0, 0, 0, -3, 2); },
       "--kkkkkkkk"},
      {"an end beyond the lists", [](ZEF::IKymoDataChildData& c) { c.InvalidateFrom(0, 0, 0, 0, 0, 8, 400); },
       "kkkkkkkk--"},
      // An insert or remove at 3 moves every later record: 3 itself holds another record now.
      {"records inserted at 3", [](ZEF::IKymoDataChildData& c) { c.RecordsChanged(0, 3, 5); }, "kkk-------"},
      {"records removed at 3", [](ZEF::IKymoDataChildData& c) { c.RecordsChanged(0, 5, 3); }, "kkk-------"},
      {"a negative change point", [](ZEF::IKymoDataChildData& c) { c.RecordsChanged(0, -1, 4); }, "----------"},
      {"a channel's records 6 to 8",
       [](ZEF::IKymoDataChildData& c) { c.ChannelRecordsChanged(0, 0, 2, 0, 0, 0, 0, 0, 0, 6, 9); }, "kkkkkk---k"},
  };
  for (const Case& c : cases) {
    // A new cache for each case, since records cleared by one notification would otherwise show up
    // as cleared in the next.
    auto cache = FunctionHost::Make<VSCoordinator>();
    Fill(*cache.get(), 10);
    c.notify(*cache.get());
    EXPECT_EQ(Kept(*cache.get(), 10), c.kept) << c.what;
  }
}

TEST_F(ResultCacheTest, ClearingKeepsWhatTheSlotsWereMadeFor) {
  auto cache = FunctionHost::Make<VSCoordinator>();
  Fill(*cache.get(), 2);
  // These three values describe what a slot was made for, not its results, so they are set after
  // filling and have to outlive the clearing below.
  cache->Alignment(1)->isArterial = 1;
  cache->Analysis(1)->params.outParamNum = 9;
  cache->Average(1)->limits.cyclesPerGroup = 4;
  // Here the last record is inclusive, unlike the end in the notifications: 1, 1 clears record 1
  // and leaves record 0. The flags choose the lists, so the averages stay.
  EXPECT_TRUE(cache->Invalidate(VSCoordinator::kAlignments | VSCoordinator::kAnalyses, 1, 1));
  // Record 1 shows "?" because its averages are still filled while the other two lists are empty.
  EXPECT_EQ(Kept(*cache.get(), 2), "k?");
  EXPECT_EQ(cache->Alignment(1)->consumed, 0);
  EXPECT_EQ(cache->Alignment(1)->isArterial, 1);
  EXPECT_EQ(cache->Analysis(1)->limit, 0);
  EXPECT_EQ(cache->Analysis(1)->params.outParamNum, 9);
  EXPECT_FALSE(cache->Average(1)->groups.empty());
  // A last record of -1 means through to the end, so record 1 is cleared as well.
  cache->Invalidate(VSCoordinator::kAverages, 0, -1);
  EXPECT_TRUE(cache->Average(1)->groups.empty());
  EXPECT_EQ(cache->Average(1)->limits.cyclesPerGroup, 4);
  ASSERT_TRUE(cache->Average(1)->current);
}

TEST_F(ResultCacheTest, SlotsGrowByTenAndRefuseRecordsOutsideTheCache) {
  auto cache = FunctionHost::Make<VSCoordinator>();
  EXPECT_EQ(cache->SlotCount(), 0u);
  // Asking for a record past the end makes slots up to ten beyond its number: record 3 gives 3 +
  // 10 = 13.
  ASSERT_NE(cache->Alignment(3), nullptr);
  EXPECT_EQ(cache->SlotCount(), 13u);
  // Record 12 is the last of the 13 slots, so nothing grows.
  cache->Alignment(12);
  EXPECT_EQ(cache->SlotCount(), 13u);
  EXPECT_EQ(cache->Alignment(-1), nullptr);
  // The largest 32-bit record number is refused with null; ten more than that would not fit the
  // type.
  EXPECT_EQ(cache->Analysis(0x7FFFFFFF), nullptr);
  EXPECT_EQ(cache->Average(-2), nullptr);
}

TEST_F(ResultCacheTest, OneCoordinatorPerDataObject) {
  auto context = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{100});
  auto first = VSCoordinator::GetOrCreate(context.get());
  // The second call must come back with the coordinator the first one attached, which is why the
  // context still counts a single child.
  auto second = VSCoordinator::GetOrCreate(context.get());
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(context->ChildCount(), 1u);
  ULONG id = 0;
  EXPECT_EQ(first->GetTypeId(&id), S_OK);
  EXPECT_EQ(id, VSCoordinator::TypeId());
  // The type id lies wholly in the upper 16 bits: the lower half must be 0 and the upper half must
  // not be.
  EXPECT_EQ(id & 0xFFFF, 0u);
  EXPECT_NE(id >> 16, 0u);

  // The host context the engine passes gives the same data object.
  auto host = FunctionHost::Make<FunctionHost::HostContext>(static_cast<ZEF::IChildDataContainer*>(context.get()));
  EXPECT_EQ(VSCoordinator::GetOrCreate(host.get()).get(), first.get());
  // With null data GetDataObject returns E_FAIL, and the caller gets no coordinator at all, unlike
  // after a refused attach, where it gets one of its own.
  auto empty = FunctionHost::Make<FunctionHost::HostContext>(nullptr);
  EXPECT_FALSE(VSCoordinator::GetOrCreate(empty.get()));

  auto other = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{100});
  // The first coordinator is still held here, so a new one cannot turn up at the same address and
  // the comparison is sound.
  EXPECT_NE(VSCoordinator::GetOrCreate(other.get()).get(), first.get());
  EXPECT_FALSE(VSCoordinator::GetOrCreate(nullptr));
}

TEST_F(ResultCacheTest, ARefusedAttachLeavesTheCallerALiveCoordinator) {
  auto context = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{100});
  // This has to come before GetOrCreate, because only later Attach calls are refused.
  context->RefuseAttach();
  auto cache = VSCoordinator::GetOrCreate(context.get());
  ASSERT_TRUE(cache);
  EXPECT_EQ(context->ChildCount(), 0u);
  // The context took no reference, so the returned pointer itself must keep the object alive for
  // this write and the read after it.
  cache->Alignment(0)->consumed = 3;  // still a live object
  EXPECT_EQ(cache->Alignment(0)->consumed, 3);
}

TEST_F(ResultCacheTest, CreateNewMakesAnEmptyCoordinator) {
  auto cache = FunctionHost::Make<VSCoordinator>();
  Fill(*cache.get(), 3);
  // The settings and the region get values of their own, so that anything carried over into the
  // new coordinator would be noticed.
  cache->Settings().cyclesToAverage = 7;
  cache->SetRegion({1, 2, 3, 4});
  MVN::COMPtr<ZEF::IKymoDataChildData> made;
  ASSERT_EQ(cache->CreateNew(0, 0, 0, 0, 0, nullptr, made.Out()), S_OK);
  ASSERT_TRUE(made);
  // The cast is unchecked and relies on CreateNew making a VSCoordinator; the reference stays with
  // the smart pointer.
  auto* fresh = static_cast<VSCoordinator*>(made.get());
  EXPECT_NE(fresh, cache.get());
  EXPECT_EQ(fresh->SlotCount(), 0u);
  EXPECT_EQ(fresh->Settings().cyclesToAverage, Vasora::AnalysisSettings().cyclesToAverage);
  // The old region ends at record 4, the last of its four values, so 0 shows that the region was
  // not copied.
  EXPECT_EQ(fresh->Region().endRecord, 0);
}

}  // namespace
