// The renderer's row map: one record of the grid's data rows, gaps, positions and the slots
// the table does not serve.
#include <gtest/gtest.h>

#include <limits>

#include "foundation/ComObject.h"
#include "tableview/RecordPixMap.h"

namespace {

using TVF::TVF_PixMap;

// Counts rows with the header included, as the map expects, and remembers which grid it was asked
// about. The map must take one row off: 5 gives a length of 4.
class Rows final : public MVN::SimpleUnknownImp1<ITableStoredRowInfo> {
 public:
  HRESULT STDMETHODCALLTYPE GetRowCount(ULONG grid, ULONG* count) override {
    lastGrid = grid;
    *count = rows;
    return S_OK;
  }
  ULONG rows = 5;  // the header and four data rows
  ULONG lastGrid = 0;
};

// The fixture holds one reference to the row source and one to the map. The map goes first in
// TearDown, so the row source's count reaches 0 only if the map gave back its own reference.
class PixMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows->AddRef();
    // The two ones are the ratio's numerator and denominator, and 16 is the grid that the map
    // passes on to GetRowCount.
    map = new TVF_PixMap(rows, 1, 1, 16);
    map->AddRef();
  }
  void TearDown() override {
    map->Release();
    EXPECT_EQ(rows->Release(), 0u) << "the map released its row source";
  }
  LONGLONG Length() {
    // Starts at a value no length can have, so a call that leaves the output alone does not pass
    // for an empty table.
    LONGLONG length = -1;
    EXPECT_EQ(map->GetTotalLength(&length), S_OK);
    return length;
  }
  Rows* rows = new Rows;
  TVF_PixMap* map = nullptr;
};

TEST_F(PixMapTest, TheGridsDataRowsAreOneRecord) {
  EXPECT_EQ(Length(), 4);
  EXPECT_EQ(rows->lastGrid, 16u);
  LONG count = 0;
  EXPECT_EQ(map->GetRecordCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  LONGLONG first = 0, end = 0;
  EXPECT_EQ(map->GetRecordRange(0, &first, &end), S_OK);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, 4);
  // An index past the single record is no error code: the answer is S_FALSE, and both ends are set
  // to the smallest LONGLONG instead of keeping the earlier range.
  EXPECT_EQ(map->GetRecordRange(1, &first, &end), S_FALSE);
  EXPECT_EQ(first, std::numeric_limits<LONGLONG>::min());
  EXPECT_EQ(end, std::numeric_limits<LONGLONG>::min());
  rows->rows = 8;  // the length follows the row source
  EXPECT_EQ(Length(), 7);
}

// With four rows, positions 0 to 3 are inside. Outside them the answer is S_FALSE, but the offset,
// the record and its end are still filled in: position 4 gives offset 4 and -1 gives -1.
TEST_F(PixMapTest, PositionsMapToOffsetsInTheRecord) {
  struct Case {
    LONGLONG position;
    HRESULT result;
    LONGLONG offset;
  } cases[] = {{0, S_OK, 0}, {3, S_OK, 3}, {4, S_FALSE, 4}, {-1, S_FALSE, -1}};
  for (const Case& c : cases) {
    // Both fields start at 99, so it shows when the map leaves one unwritten.
    ZEF::RecordOffset at{99, 99};
    LONGLONG end = 0;
    EXPECT_EQ(map->PositionToRecord(c.position, &at, &end), c.result) << c.position;
    EXPECT_EQ(at.offset, c.offset) << c.position;
    EXPECT_EQ(at.record, 0);
    EXPECT_EQ(end, 4);
  }
}

// The gap counts in the length, 2 + 4 = 6, and the offset is the position less the gap: position 2
// is row 0, position 1 is offset -1. The record's range therefore starts at -2.
TEST_F(PixMapTest, AGapInFrontShiftsTheRows) {
  EXPECT_EQ(map->SetGap(0, 2), S_OK);
  EXPECT_EQ(Length(), 6);
  ZEF::RecordOffset at{};
  LONGLONG end = 0;
  EXPECT_EQ(map->PositionToRecord(2, &at, &end), S_OK);
  EXPECT_EQ(at.offset, 0);
  EXPECT_EQ(map->PositionToRecord(1, &at, &end), S_OK);
  EXPECT_EQ(at.offset, -1);
  LONGLONG first = 0;
  map->GetRecordRange(0, &first, &end);
  EXPECT_EQ(first, -2);
  // Snapping a position in the gap gives row 0, past it the row itself.
  for (LONG mode : {0, 1}) {
    LONGLONG offset = 0;
    ZEF::RecordRow row{-5, -5};
    EXPECT_EQ(map->SnapPosition(mode, 1, &offset, &row), S_OK);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(row.row, 0);
    // Position 5 less the gap of 2 is row 3, the last of the four.
    EXPECT_EQ(map->SnapPosition(mode, 5, &offset, &row), S_OK);
    EXPECT_EQ(row.row, 3);
    EXPECT_EQ(row.record, 0);
  }
  EXPECT_EQ(map->SetGap(1, 7), S_OK);  // a later record's gap: there is none
  EXPECT_EQ(map->SetGap(2, 9), S_OK);  // kept, not counted
  EXPECT_EQ(Length(), 6);
  EXPECT_EQ(map->SetGap(3, 1), E_INVALIDARG);
}

// While a scan runs, the position is the gap in front of the record, 2. Once it has ended, the
// position lies past everything: gap 2 plus 4 rows is 6, and the next record's gap adds 3, which
// makes 9.
TEST_F(PixMapTest, TheScanPositionIsTheRecordsFirstRowWhileScanning) {
  LONGLONG position = -1;
  EXPECT_EQ(map->GetScanPosition(0, &position), S_FALSE);  // no record yet
  EXPECT_EQ(position, 0);
  map->SetGap(0, 2);
  map->SetGap(1, 3);
  map->Recompute(0);
  // Only this call starts the scanning state; the gaps and Recompute before it set the numbers it
  // works with.
  EXPECT_EQ(map->BeginScan(0, 0.0, 0, 0, 0, 0, 0, 0, 0, VARIANT_FALSE), S_OK);
  EXPECT_EQ(map->GetScanPosition(0, &position), S_OK);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(map->EndScan(0), S_OK);
  EXPECT_EQ(map->GetScanPosition(0, &position), S_FALSE);
  EXPECT_EQ(position, 6 + 3);  // past the last record and one more gap
}

TEST_F(PixMapTest, TheRatioIsKept) {
  ZEF::PixMapRatio ratio{};
  map->GetRatio(&ratio);
  EXPECT_EQ(ratio.numerator, 1);
  EXPECT_EQ(ratio.denominator, 1);
  EXPECT_EQ(map->SetRatio(3, 7), S_OK);
  map->GetRatio(&ratio);
  EXPECT_EQ(ratio.numerator, 3);
  EXPECT_EQ(ratio.denominator, 7);
}

// The calls go through the interface, as the renderer's would, so a slot in the wrong place of the
// method table shows up too.
TEST_F(PixMapTest, TheSlotsTheTableDoesNotServeAnswerAsFixed) {
  ZEF::IRecordDataPixMap& m = *map;
  LONGLONG position = 0;
  double value = 0;
  ULONG flags = 0;
  IUnknown* object = nullptr;
  const HRESULT notImplemented[] = {
      m.RecordToPosition(0, 0, &position), m.GetSampleInterval(0, &value), m.GetPendingWork(0, &flags),
      m.SampleToPosition(0, 0.0, &value), m.AttachSource(0, nullptr), m.TakeNewData(0, 0, &position),
      m.GetChannelSettings(&object), m.PositionToDataPosition(0, &position), m.Slot22(0, 0),
      m.AcknowledgePending(0, 0, 0), m.TimeToPosition(0, 0.0, &value), m.Slot27(0, 0, 0, 0, 0), m.Slot28(0, 0, 0, 0, 0, 0), m.Slot29(0, 0, 0, 0, 0, 0, 0),
      m.Slot30(0, 0, 0, 0, 0, 0, 0, 0), m.Slot31(0, 0, 0, 0, 0, 0, 0, 0), m.Slot35(), m.Slot36(0), m.Slot37(0, 0),
      m.Slot38(0, 0, 0), m.Slot39(0, 0, 0, 0), m.Slot40(0, 0, 0, 0, 0), m.Slot41(0, 0, 0, 0, 0, 0)};
  for (HRESULT result : notImplemented) EXPECT_EQ(result, E_NOTIMPL);
  EXPECT_EQ(m.RelaySinkEvent(0, 0), S_OK);
  EXPECT_EQ(m.SamplingStarted(0), S_OK);
  EXPECT_EQ(m.SamplingStopped(VARIANT_FALSE), S_OK);
  EXPECT_EQ(m.SetParameter(0), S_OK);
  void* other = nullptr;
  // A refused interface must also set the output pointer to null, which the next check reads.
  EXPECT_EQ(m.QueryInterface(__uuidof(ITableStoredRowInfo), &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(m.QueryInterface(__uuidof(ZEF::IRecordDataPixMap), &other), S_OK);
  // Gives back the reference the successful QueryInterface added. Without it the map would outlive
  // TearDown and the row source's count would not reach 0.
  m.Release();
}

// A null row source is allowed and gives length 0, not -1 from taking the header off a count of
// zero.
TEST(PixMap, WithoutARowSourceCountsNoRows) {
  auto* map = new TVF_PixMap(nullptr, 1, 1, 8);
  map->AddRef();
  LONGLONG length = -1;
  map->GetTotalLength(&length);
  EXPECT_EQ(length, 0);
  map->Release();
}

}  // namespace
