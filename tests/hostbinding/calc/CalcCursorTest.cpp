// The sample, event and interface cursors over the stand-in's scripted sources: buffer
// refills, moves inside and outside the buffer, backward skips, the ends of the data, seeks
// and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/calc/EventCursor.h"
#include "hostbinding/calc/InterfaceCursor.h"
#include "hostbinding/calc/SampleCursor.h"
#include "platform/zef/CommandState.h"
#include "platform/zef/EventSource.h"
#include "platform/zef/ScriptedCalculation.h"

namespace {

using CalcEnums::EventCursor;
using CalcEnums::SampleCursor;
using Calls = std::vector<std::wstring>;

// Samples whose value is their position.
std::vector<float> Ramp(int count) {
  std::vector<float> values(count);
  std::iota(values.begin(), values.end(), 0.0f);
  return values;
}

// The source starts at the given position. Since each sample equals its index, a test can compare
// Current() directly with Position().
MVN::COMPtr<ZefStandIn::SampleSource> NewSamples(int count, LONG position = 0) {
  return MVN::COMPtr<ZefStandIn::SampleSource>(new ZefStandIn::SampleSource(Ramp(count), position));
}

// The cases form one walk with a single cursor, so their order matters: changing one move changes
// the expected position and source calls of all that follow. Attaching reads nothing, which is why
// the buffer is still empty before the first move.
TEST(SampleCursor, MovesStepInsideTheBufferAndSkipTheSourceOutsideIt) {
  auto source = NewSamples(100, 40);
  SampleCursor cursor;
  cursor.Attach(source.get());
  EXPECT_EQ(cursor.Position(), 40);
  EXPECT_EQ(cursor.Buffered(), 0u);
  // Each move starts where the last ended; the source calls it makes come after it.
  struct Case {
    LONG n;
    LONG moved;
    LONG position;
    ULONG buffered;
    Calls calls;
  };
  // The skip is counted from where the source stands, past the last sample it delivered, not from
  // the cursor. The first fill covers 40 to 71. From 42 there are 30 samples ahead, so moving 30
  // lands on 72, exactly where the source stands: skip 0, and only 28 of 32 samples are left. The
  // source is then at 100, so reaching 62 takes a skip of 62 - 100 = -38. That fill ends at 94,
  // and reaching 60 takes 60 - 94 = -34.
  const Case cases[] = {
      {0, 0, 40, 32, {L"skip 0 0", L"next 32 32"}},      // an empty buffer fills at the position
      {5, 5, 45, 32, {}},                                 // inside: only the pointer moves
      {-3, -3, 42, 32, {}},
      {0, 0, 42, 32, {}},                                 // by 0 inside the buffer
      {30, 30, 72, 28, {L"skip 0 0", L"next 32 28"}},     // exactly the samples ahead: refill
      {-10, -10, 62, 32, {L"skip -38 -38", L"next 32 32"}},  // back beyond the first buffered sample
      {-2, -2, 60, 32, {L"skip -34 -34", L"next 32 32"}},
  };
  for (const Case& c : cases) {
    // Clearing the log before each move leaves just the calls of this move to compare.
    source->ClearCalls();
    EXPECT_EQ(cursor.Advance(c.n), c.moved) << c.n;
    EXPECT_EQ(cursor.Position(), c.position) << c.n;
    EXPECT_EQ(cursor.Buffered(), c.buffered) << c.n;
    EXPECT_EQ(source->Calls(), c.calls) << c.n;
    // Reading Current() only makes sense with a sample in the buffer, so the test stops here if
    // there is none.
    ASSERT_TRUE(cursor.HasSample());
    EXPECT_EQ(cursor.Current(), static_cast<float>(c.position)) << c.n;
  }
}

// The reported move is counted from the cursor's old position to where the source stopped. From 10
// a move of -50 aims at -40, the source stops at 0, and the result is 0 - 10 = -10. From 90 a move
// of 50 aims at 140, the source stops at 100, and the result is 10.
TEST(SampleCursor, ASourceThatSkipsFewerThanAskedLeavesTheCursorEmptyWhereItStands) {
  struct Case {
    LONG start;
    LONG n;
    LONG moved;     // what the cursor reports it moved
    LONG position;  // where it stands after
  };
  const Case cases[] = {
      {10, -50, -10, 0},   // back past the start of the data
      {90, 50, 10, 100},   // forward past its end
  };
  for (const Case& c : cases) {
    auto source = NewSamples(100, c.start);
    SampleCursor cursor;
    cursor.Attach(source.get());
    // Moving by 0 fills the buffer first, so the checks below show that the failed move threw away
    // samples that were there.
    cursor.Advance(0);
    EXPECT_EQ(cursor.Advance(c.n), c.moved) << c.n;
    EXPECT_EQ(cursor.Position(), c.position) << c.n;
    EXPECT_EQ(cursor.Buffered(), 0u);
    EXPECT_FALSE(cursor.HasSample());
    EXPECT_EQ(cursor.Ahead(), 0);
    // Position 0 has samples to read again, while 100 is the end of the data, where a refill gives
    // false and the cursor stays without a sample.
    EXPECT_EQ(cursor.Behind(), 0);
    // The next read refills from where the source stands.
    EXPECT_EQ(cursor.Refill(), c.position < 100);
    if (cursor.HasSample()) {
      EXPECT_EQ(cursor.Current(), static_cast<float>(c.position));
    }
  }
}

// A seek only places the cursor. It empties the buffer and leaves the reading to the next Refill,
// so HasSample() is false right after it.
TEST(SampleCursor, SeeksRestartACalculationAndSkipAnyOtherSource) {
  auto source = NewSamples(100, 20);
  SampleCursor cursor;
  EXPECT_EQ(cursor.Seek(5), E_FAIL);  // no source
  // The position is recorded even though the seek failed for want of a source.
  EXPECT_EQ(cursor.Position(), 5);
  cursor.Attach(source.get());
  source->ClearCalls();
  EXPECT_EQ(cursor.Seek(20), S_OK);  // where the source stands: no skip
  EXPECT_TRUE(source->Calls().empty());
  // The skip is relative to the source: 70 - 20 = 50.
  EXPECT_EQ(cursor.Seek(70), S_OK);
  EXPECT_EQ(source->Calls(), Calls{L"skip 50 50"});
  EXPECT_EQ(cursor.Position(), 70);
  EXPECT_FALSE(cursor.HasSample());
  EXPECT_TRUE(cursor.Refill());
  EXPECT_EQ(cursor.Current(), 70.0f);

  MVN::COMPtr<ZefStandIn::ScriptedCalculation> calculation(new ZefStandIn::ScriptedCalculation(Ramp(50)));
  // The same cursor is attached to a second source, this time through its ICalcEnum interface. For
  // a calculation the seek shows up as a start at the absolute position 30, with no skip.
  cursor.Attach(static_cast<ZEF::ICalcEnum*>(calculation.get()));
  EXPECT_EQ(cursor.Seek(30), S_OK);
  EXPECT_EQ(calculation->Calls(), Calls{L"start 30"});
  EXPECT_TRUE(cursor.Refill());
  EXPECT_EQ(cursor.Current(), 30.0f);
}

// A copy must not share the source, because both cursors move it when they refill. With a clone
// each one can read on without disturbing the other.
TEST(SampleCursor, ACopyReadsAClonedSourceFromTheSamePlace) {
  auto source = NewSamples(100, 10);
  SampleCursor cursor;
  cursor.Attach(source.get());
  cursor.Advance(0);
  // The buffer holds 10 to 41, so this step to 17 stays inside it and the copy is taken from the
  // middle of a batch.
  cursor.Advance(7);
  SampleCursor copy(cursor);
  EXPECT_EQ(source->Calls().back(), L"clone");
  EXPECT_NE(copy.Source(), cursor.Source());
  EXPECT_EQ(copy.Position(), 17);
  EXPECT_EQ(copy.Current(), 17.0f);
  // From 17 to 57 leaves the copied buffer, which ends at 41, so the copy has to refill from its
  // own clone.
  EXPECT_EQ(copy.Advance(40), 40);
  EXPECT_EQ(copy.Current(), 57.0f);
  EXPECT_EQ(cursor.Position(), 17);  // the original stays
  EXPECT_EQ(cursor.Current(), 17.0f);

  SampleCursor assigned;
  // Assignment follows the same rule as copy construction and carries over the place, here 57.
  assigned = copy;
  EXPECT_EQ(assigned.Current(), 57.0f);
  // A cursor with no source can be copied too; there is nothing to clone and the copy has no
  // source either.
  SampleCursor empty;
  SampleCursor emptyCopy(empty);
  EXPECT_EQ(emptyCopy.Source(), nullptr);
  EXPECT_FALSE(emptyCopy.HasSample());
}

// Event records of 12 bytes: position, index, value.
struct Event {
  LONG position;
  LONG index;
  float value;
};
// NewEvents writes these records as raw bytes at multiples of the size, and At reads them back
// through a cast. Padding would change the record size that the source reports and the cursor uses
// to step.
static_assert(sizeof(Event) == 12, "three 32-bit fields");

// Packs one record per position, with the running number as index and half the position as value.
// For positions 0 and 10 the second record starts at byte 12 and holds 10, 1 and 5.0.
MVN::COMPtr<ZefStandIn::EventSource> NewEvents(const std::vector<LONG>& positions) {
  std::vector<BYTE> bytes(positions.size() * sizeof(Event));
  for (size_t i = 0; i < positions.size(); ++i) {
    Event event{positions[i], static_cast<LONG>(i), positions[i] * 0.5f};
    std::memcpy(bytes.data() + i * sizeof(Event), &event, sizeof event);
  }
  return MVN::COMPtr<ZefStandIn::EventSource>(new ZefStandIn::EventSource(sizeof(Event), bytes));
}

// A count of 20 gives the positions 0, 10 and so on up to 190.
std::vector<LONG> EveryTenth(int count) {
  std::vector<LONG> positions(count);
  for (int i = 0; i < count; ++i) positions[i] = 10 * i;
  return positions;
}

// The cursor must have a record, since the pointer is dereferenced unchecked. The reference points
// at the cursor's current record, so the tests read the field at once and do not keep it across a
// Step.
const Event& At(const EventCursor& cursor) { return *static_cast<const Event*>(cursor.Current()); }

// The limit is exclusive and ends the reading although the source still has events: with limit 175
// the last record is 170 and the source is left at 180.
TEST(EventCursor, ReadsEightRecordsABatchUpToTheRangeLimit) {
  auto source = NewEvents(EveryTenth(20));
  EventCursor cursor;
  cursor.Attach(source.get());
  EXPECT_EQ(cursor.RecordSize(), sizeof(Event));
  EXPECT_EQ(cursor.BufferBytes(), 8 * sizeof(Event));
  EXPECT_EQ(cursor.RangeLimit(), EventCursor::kNoLimit);

  source->ClearCalls();
  // The limit comes first here but last in the source's seek call. Setting the range also fetches
  // the first batch, so the cursor can be read without a Fill.
  EXPECT_EQ(cursor.SetRange(175, 0, 30, 30), S_OK);
  EXPECT_EQ(source->Calls(), (Calls{L"seek 0 30 30 175", L"next 8 8"}));
  std::vector<LONG> read;
  // The loop asks HasRecord() first because the first record is already current; Step() then moves
  // on and fetches the next batch when the current one is used up.
  for (bool more = cursor.HasRecord(); more; more = cursor.Step()) read.push_back(At(cursor).position);
  EXPECT_EQ(read, (std::vector<LONG>{30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170}));
  // The 15 records come as 30 to 100 in the first batch and 110 to 170 in the second, which is one
  // short of full. A third request that yields nothing ends the loop.
  EXPECT_EQ(source->Calls(), (Calls{L"seek 0 30 30 175", L"next 8 8", L"next 8 7", L"next 8 0"}));
  EXPECT_EQ(cursor.SourcePosition(), 180);  // the next event, beyond the limit

  // The last event is at 190, so a range from 500 to 1000 is empty. That is reported as S_FALSE,
  // not as an error.
  EXPECT_EQ(cursor.SetRange(1000, 0, 500, 500), S_FALSE);  // no event in the range
  EXPECT_FALSE(cursor.HasRecord());
}

TEST(EventCursor, SeeksRestartACalculationAndMoveAnyOtherSource) {
  auto source = NewEvents(EveryTenth(20));
  EventCursor cursor;
  EXPECT_EQ(cursor.Seek(10), E_FAIL);  // no source
  cursor.Attach(source.get());
  source->ClearCalls();
  EXPECT_EQ(cursor.Seek(0), S_OK);  // where the source stands
  EXPECT_TRUE(source->Calls().empty());
  // A seek to a single position asks for the range from 55 up to but not including 56. The next
  // event, at 60, is outside it, so the source reports its end.
  EXPECT_EQ(cursor.Seek(55), S_OK);
  EXPECT_EQ(source->Calls(), Calls{L"seek 0 55 55 56"});
  EXPECT_EQ(cursor.SourcePosition(), ZefStandIn::EventSource::kEnd);  // no event at 55 itself
}

TEST(EventCursor, ACopyHasItsOwnBufferWithTheSameRecordsAndPlace) {
  auto source = NewEvents(EveryTenth(20));
  EventCursor cursor;
  cursor.Attach(source.get());
  // The first batch holds the positions 0 to 70, and two steps make the third record, 20, current.
  cursor.Fill();
  cursor.Step();
  cursor.Step();
  EventCursor copy(cursor);
  EXPECT_EQ(source->Calls().back(), L"clone");
  ASSERT_TRUE(copy.HasRecord());
  // The addresses must differ: with a shared buffer, a refill by one cursor would overwrite the
  // records of the other.
  EXPECT_NE(copy.Current(), cursor.Current());
  EXPECT_EQ(At(copy).position, 20);
  EXPECT_EQ(copy.Fetched(), 8u);
  // The copy stands on record 2 of 8, so six steps lead to record 8, the first one of the next
  // batch.
  for (int i = 0; i < 6; ++i) copy.Step();
  EXPECT_EQ(At(copy).position, 80);  // refilled from the clone
  EXPECT_EQ(At(cursor).position, 20);

  EventCursor empty;
  EventCursor emptyCopy(empty);
  EXPECT_EQ(emptyCopy.Source(), nullptr);
  EXPECT_EQ(emptyCopy.BufferBytes(), 0u);
  EXPECT_EQ(emptyCopy.RangeLimit(), EventCursor::kNoLimit);
}

// Eight records of zero bytes need no buffer, and Fill has to refuse instead of asking the source
// for records that have no size.
TEST(EventCursor, ASourceOfRecordSizeZeroGivesNoBuffer) {
  MVN::COMPtr<ZefStandIn::EventSource> source(new ZefStandIn::EventSource(0, {}));
  EventCursor cursor;
  cursor.Attach(source.get());
  EXPECT_EQ(cursor.BufferBytes(), 0u);
  EXPECT_FALSE(cursor.Fill());
}

// The batch holds references, so an object stays alive while the cursor can hand it out. The test
// counts references at each stage to show when they are taken and given back.
TEST(InterfaceCursor, ReadsSixteenObjectsABatchAndHoldsThemUntilTheNext) {
  std::vector<IUnknown*> objects;
  for (int i = 0; i < 20; ++i) objects.push_back(new ZefStandIn::CommandState);
  // The objects start with a count of 0. This reference is the test's own and keeps them alive
  // after the cursor and the source have let go, until the last loop.
  for (IUnknown* object : objects) object->AddRef();
  MVN::COMPtr<ZefStandIn::UnknownsSource> source(new ZefStandIn::UnknownsSource(objects));
  // Release returns the count that remains, so adding one reference and dropping it reads the
  // count without changing it.
  auto references = [&](int i) {
    objects[i]->AddRef();
    return objects[i]->Release();
  };
  {
    InterfaceCursor cursor;
    cursor.Attach(source.get());
    // Reset already fetches the first batch; no separate Fill is needed before Current().
    cursor.Reset();
    EXPECT_EQ(cursor.Fetched(), 16u);
    EXPECT_EQ(cursor.Current(), objects[0]);
    EXPECT_EQ(references(0), 3u);  // ours, the source's and the cursor's
    for (int i = 1; i < 16; ++i) EXPECT_TRUE(cursor.Step());
    EXPECT_EQ(cursor.Current(), objects[15]);
    // Unlike the event cursor, this one does not fetch when the batch is used up. Step gives false
    // and the caller asks for the next batch with Fill.
    EXPECT_FALSE(cursor.Step());
    EXPECT_TRUE(cursor.Fill());
    EXPECT_EQ(cursor.Fetched(), 4u);
    // Total counts over all batches, 16 + 4, while Fetched counts only the current one.
    EXPECT_EQ(cursor.Total(), 20u);
    EXPECT_EQ(cursor.Current(), objects[16]);
    EXPECT_EQ(references(0), 2u);  // the first batch was let go
    EXPECT_FALSE(cursor.Fill());
  }
  // Object 16 was in the last batch. With the cursor gone, only the references of the test and the
  // source remain.
  EXPECT_EQ(references(16), 2u);
  // The source must let go first, or the final Release of each object would leave 1 and not 0.
  source.Release();
  for (IUnknown* object : objects) EXPECT_EQ(object->Release(), 0u);
}

}  // namespace
