// The host's trace data over a recording: the record source of the recording and of the site
// a module's document is given (the site showing only what it played), the record map at
// several scales, the host record, the record data with its channel ids, the point enumerator
// and the channel settings; and PlayRecording calling the panes registered with the source.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostRecording.h"
#include "tests/support/TestOnlineSink.h"

namespace {

using MVN::COMPtr;
using ZefStandIn::HostRecording;

constexpr ULONG kRecordingChannel = 0x40000000;
// The recording channel bit has to be in a selector: the record data test sees 0x1000 alone
// refused and 0x40001000 answered.
constexpr ULONG kTraceSelector = kRecordingChannel | 0x1000;
// A sample of this value counts as no data: extents pass over it and the drawn line breaks at it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Records of a ramp (sample i of record r is 1000 r + i) at 1 kHz, the second one starting
// 5 s after the first, and a second channel of zeros.
ZefStandIn::Rec::RecordingData Ramps(const std::vector<int>& lengths) {
  ZefStandIn::Rec::RecordingData data;
  data.channels = {{"Pressure", "mmHg"}, {"Flat", "V"}};
  double start = 0;
  for (size_t r = 0; r < lengths.size(); ++r) {
    std::vector<float> ramp(static_cast<size_t>(lengths[r]));
    // The values tell the records apart: with lengths 1000, 5 and 2500 they run 0 to 999, 1000 to
    // 1004 and 2000 to 4499.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(1000 * r + i);
    data.records.push_back({0.001, start, {ramp, std::vector<float>(ramp.size(), 0.0f)}});
    // The gap is counted from the end of this record, so the fixture's records start at 0, 6 and
    // 11.005 s.
    start += lengths[r] * 0.001 + 5;
  }
  return data;
}

// Gives a map at n samples to d columns: 10 and 1 put ten samples in a column, 1 and 4 spread a
// sample over four. The source may be the recording or a site. The map is empty if the source has
// no trace interface.
COMPtr<ZEF::IRecordDataPixMap> MapOf(IUnknown* source, LONGLONG n, LONGLONG d) {
  auto traced = COMPtr<ZEF::ITraceRecordSource>::Query(source);
  COMPtr<ZEF::IRecordDataPixMap> map;
  EXPECT_TRUE(traced);
  if (!traced) return map;
  EXPECT_EQ(traced->GetRecordMap(map.Out()), S_OK);
  EXPECT_EQ(map->SetRatio(n, d), S_OK);
  return map;
}

// A missing interface is noted as a failure, but the test runs on with an empty pointer.
template <class I>
COMPtr<I> As(IUnknown* object) {
  auto result = COMPtr<I>::Query(object);
  EXPECT_TRUE(result);
  return result;
}

// Holds one recording of 3505 samples for each test. Laid end to end, its records begin at samples
// 0, 1000 and 1005, the numbers from which the expected columns below are worked out.
class TraceSource : public testing::Test {
 protected:
  // The fixture takes its own reference here and gives it back in the destructor, so the recording
  // outlives the maps and enumerators a test releases at its end.
  TraceSource() : recording(new HostRecording(Ramps({1000, 5, 2500}))) { Unknown()->AddRef(); }
  ~TraceSource() override { Unknown()->Release(); }
  IUnknown* Unknown() { return static_cast<ZEF::IHostDataObject*>(recording); }
  HostRecording* recording;
};

// Each block edge is its sample times d over n, rounded down. At 7/3, sample 1000 gives 428.57, so
// 428, and 3505 gives 1502.14, so 1502. Ranges exclude their last column, so a block whose edges
// round to the same column is empty, as block 1 is at 10/1.
TEST_F(TraceSource, TheMapLaysTheRecordsEndToEndAtItsScale) {
  struct Case {
    LONGLONG n, d;
    LONGLONG end;                      // of the data, in columns
    LONGLONG first[3], last[3];        // each block's column range
  };
  // 3505 samples: at 10/1 the 5-sample block has no column of its own.
  for (const Case& c : {Case{10, 1, 350, {0, 100, 100}, {100, 100, 350}}, Case{1, 4, 14020, {0, 4000, 4020}, {4000, 4020, 14020}},
                        Case{7, 3, 1502, {0, 428, 430}, {428, 430, 1502}}}) {
    SCOPED_TRACE(testing::Message() << c.n << "/" << c.d);
    auto map = MapOf(Unknown(), c.n, c.d);
    LONGLONG end = 0;
    EXPECT_EQ(map->GetTotalLength(&end), S_OK);
    EXPECT_EQ(end, c.end);
    for (LONG b = 0; b < 3; ++b) {
      LONGLONG first = 0, last = 0;
      EXPECT_EQ(map->GetRecordRange(b, &first, &last), S_OK);
      EXPECT_EQ(first, c.first[b]);
      EXPECT_EQ(last, c.last[b]);
      LONGLONG position = 0;
      EXPECT_EQ(map->RecordToPosition(b, 0, &position), S_OK);
      EXPECT_EQ(position, c.first[b]);
    }
    // A column belongs to the last block that starts at or before it.
    ZEF::RecordOffset at = {};
    LONGLONG recordEnd = 0;
    // At 10/1 this is column 103. Blocks 1 and 2 both start at column 100, and the later one has
    // to win, as the earlier is empty.
    EXPECT_EQ(map->PositionToRecord(c.first[2] + 3, &at, &recordEnd), S_OK);
    EXPECT_EQ(at.record, 2);
    EXPECT_EQ(at.offset, 3);
    EXPECT_EQ(recordEnd, c.end);
    // The block written is the nearest one: the last for a column past the end, the first for a
    // negative column.
    EXPECT_EQ(map->PositionToRecord(c.end, &at, &recordEnd), S_FALSE);  // outside, outputs written
    EXPECT_EQ(at.record, 2);
    EXPECT_EQ(map->PositionToRecord(-1, &at, &recordEnd), S_FALSE);
    EXPECT_EQ(at.record, 0);
    // The sample at a column and fractional conversions.
    LONGLONG q = 0;
    EXPECT_EQ(map->PositionToDataPosition(c.first[2], &q), S_OK);
    // Only a bound, because the edge was rounded down: at 10/1 column 100 begins at sample 1000,
    // ahead of the block's first sample 1005.
    EXPECT_LE(q, 1005);
    EXPECT_EQ(map->PositionToDataPosition(c.end + 100, &q), S_OK);
    // A column past the end is held to the recording's sample count.
    EXPECT_EQ(q, 3505);
    double column = 0;
    EXPECT_EQ(map->SampleToPosition(2, 10.5, &column), S_OK);
    // This conversion keeps the fraction: at 10/1, sample 10.5 of block 2 is column 101.55.
    EXPECT_DOUBLE_EQ(column, (1005 + 10.5) * c.d / c.n);
    EXPECT_EQ(map->TimeToPosition(2, 0.01, &column), S_OK);
    // 0.01 s at 1 kHz is 10 samples. The tolerance allows for the division by the sample interval.
    EXPECT_NEAR(column, (1005 + 10.0) * c.d / c.n, 1e-9);
  }
}

TEST_F(TraceSource, ScalesOutsideTheMapsArithmeticAreRefused) {
  auto map = MapOf(Unknown(), 10, 1);
  // Both terms have to be positive and within a size limit: the last pair is refused although its
  // quotient is only 1024.
  for (auto [n, d] : {std::pair<LONGLONG, LONGLONG>{0, 1}, {1, 0}, {-5, 1}, {1LL << 40, 1LL << 30}}) {
    SCOPED_TRACE(testing::Message() << n << "/" << d);
    EXPECT_EQ(map->SetRatio(n, d), E_INVALIDARG);
  }
  // A refused ratio must leave the earlier one in force.
  ZEF::PixMapRatio ratio = {};
  map->GetRatio(&ratio);
  EXPECT_EQ(ratio.numerator, 10);
  EXPECT_EQ(ratio.denominator, 1);
}

TEST_F(TraceSource, TheSourceWalksTheBlocksAtTheScaleOfTheAskingMap) {
  auto source = As<ZEF::ITraceRecordSource>(Unknown());
  auto coarse = MapOf(Unknown(), 10, 1);
  auto fine = MapOf(Unknown(), 1, 1);
  // At 10/1 the 5-sample block holds no column: the walk passes it by.
  std::vector<std::pair<LONG, LONGLONG>> walk;
  LONG block = -1;
  LONGLONG end = 0;
  for (HRESULT found = source->FindFirstBlock(coarse.get(), 0, &block, &end); found == S_OK;
       found = source->FindNextBlock(coarse.get(), &block, &end))
    walk.push_back({block, end});
  EXPECT_EQ(walk, (std::vector<std::pair<LONG, LONGLONG>>{{0, 100}, {2, 350}}));
  // At 1/1 columns are samples, so 1002 falls in block 1, which covers 1000 to 1004.
  EXPECT_EQ(source->FindFirstBlock(fine.get(), 1002, &block, &end), S_OK);
  EXPECT_EQ(block, 1);
  EXPECT_EQ(end, 1005);
  // Column 100 is also where block 1 starts at this scale, but that block is empty and the search
  // goes on to block 2.
  EXPECT_EQ(source->FindFirstBlock(coarse.get(), 100, &block, &end), S_OK);
  EXPECT_EQ(block, 2);
  // The end column is excluded, so a search from it finds nothing.
  EXPECT_EQ(source->FindFirstBlock(coarse.get(), 350, &block, &end), S_FALSE);
  EXPECT_EQ(source->FindFirstBlock(nullptr, 0, &block, &end), E_INVALIDARG);
  LONGLONG a = 0, b = 0;
  EXPECT_EQ(source->PositionsToSamples(coarse.get(), 10, 30, &a, &b), S_OK);
  // Only the distance is checked: 20 columns of ten samples.
  EXPECT_EQ(b - a, 200);
  // Nothing is being recorded, so the block is written as -1 along with S_FALSE.
  EXPECT_EQ(source->GetRecordingBlock(&block), S_FALSE);
  EXPECT_EQ(block, -1);
  ZEF::BlockDescription description = {};
  ZEF::BlockTimeDescription time = {};
  EXPECT_EQ(source->DescribeBlock(2, &description, &time), S_OK);
  EXPECT_EQ(description.word2, 1);
  EXPECT_EQ(description.block, 2);
  // Two record lengths, 1 s and 0.005 s, each followed by the 5 s gap.
  EXPECT_DOUBLE_EQ(time.start.whole, 1.0 + 5 + 0.005 + 5);
  EXPECT_EQ(time.origin, 0);
}

TEST_F(TraceSource, TheHostRecordGivesTimeLengthExtentsAndCommentPositions) {
  auto map = MapOf(Unknown(), 4, 1);
  auto record = As<ZEF::IHostTraceRecord>(map.get());
  LONGLONG length = 0;
  EXPECT_EQ(record->GetLength(&length), S_OK);
  EXPECT_EQ(length, 1005 / 4);  // where the last block starts
  // The offset comes first, in columns, then the block: column 25 of block 2.
  ZEF::RecordOffset locator = {25, 2};
  ZEF::BlockTimeDescription time = {};
  double t0 = 0, perColumn = 0;
  EXPECT_EQ(record->GetTimeDescription(40, length + 25, &locator, &time, &t0, &perColumn), S_OK);
  // Four samples of 1 ms make a column, so column 25 lies 0.1 s into its block. That time is
  // relative; the block's own start comes in the description.
  EXPECT_DOUBLE_EQ(perColumn, 0.004);
  EXPECT_DOUBLE_EQ(t0, 0.1);
  EXPECT_DOUBLE_EQ(time.start.whole, 11.005);
  LONGLONG extent = 0;
  EXPECT_EQ(record->GetBlockExtent(2, &extent), S_OK);
  // For block 2 the extent equals the column where the block starts, 251, and not its width.
  EXPECT_EQ(extent, length);
  EXPECT_EQ(record->GetBlockExtent(3, &extent), S_FALSE);
  double column = 0;
  // The position is a sample within the block: sample 40 at four samples a column is column 10.
  EXPECT_EQ(record->CommentToPosition(0xC0000000, 0, 40.0, &column), S_OK);
  EXPECT_DOUBLE_EQ(column, 10.0);
  // Block 0 has samples 0 to 999, so 1000 is already outside. The column is set to -1 and doesn't
  // keep the 10 of the call before.
  for (double outside : {-1.0, 1000.0, std::nan("")}) {
    EXPECT_EQ(record->CommentToPosition(0xC0000000, 0, outside, &column), S_FALSE);
    EXPECT_EQ(column, -1);
  }
  EXPECT_EQ(record->CommentToPosition(0xC0000000, 7, 1.0, &column), S_FALSE);
  // Chooses the block that GetTimingRange measures from, so it has to come first.
  EXPECT_EQ(record->SelectBlockTiming(2, 2), S_OK);
  double from = 0, to = 0;
  EXPECT_EQ(record->GetTimingRange(length + 10, length + 20, &from, &to), S_OK);
  // Column 261 begins at sample 1044 of the whole, which is sample 39 of block 2. The remainder of
  // 1005 by 4 appears because the block starts one sample into its first column.
  EXPECT_NEAR(from, 40 - 1005 % 4, 1e-9);
  EXPECT_NEAR(to, 80 - 1005 % 4, 1e-9);
  for (auto [kind, value] : {std::pair<LONG, LONG>{0, 0}, {1, 7}, {2, 7}}) EXPECT_EQ(record->Register(kind, value), S_OK);
  ZEF::BlockDescription description = {};
  EXPECT_EQ(record->GetBlockDescription(1, &description), S_OK);
  EXPECT_EQ(description.word2, 1);
  EXPECT_EQ(description.block, 1);
  // Our host has no point source.
  void* pointSource = nullptr;
  EXPECT_EQ(map->QueryInterface(__uuidof(ZEF::ITracePointSource), &pointSource), E_NOINTERFACE);
}

TEST_F(TraceSource, TheRecordDataAnswersTheRecordingsChannelIdsOnly) {
  auto map = MapOf(Unknown(), 10, 1);
  COMPtr<IUnknown> dataObject;
  ASSERT_EQ(As<ZEF::IHostTraceRecord>(map.get())->GetDataObject(dataObject.Out()), S_OK);
  auto data = As<ZEF::IHostTraceData>(dataObject.get());
  struct Case {
    const char* name;
    ULONG selector;
    LONG channel;
    HRESULT answer;
  };
  // An answer needs both the recording channel bit in the selector and a channel the recording
  // has, here 0 or 1. GetText and GetChannelObject have to agree on every case.
  for (const Case& c : {Case{"recording channel", 0x40001000, 0, S_OK}, Case{"pane channel", 0xC0001000, 1, S_OK},
                        Case{"units selector", 0x40002000, 0, S_OK}, Case{"no channel", 0xC0001000, LONG(0x80000000), S_FALSE},
                        Case{"beyond the channels", 0x40001000, 2, S_FALSE}, Case{"selector of no channel", 0x1000, 0, S_FALSE}}) {
    SCOPED_TRACE(c.name);
    BSTR text = nullptr;
    SHORT status = -5;
    EXPECT_EQ(data->GetText(c.selector, 0, c.channel, &text, &status), c.answer);
    if (c.answer == S_OK) {
      EXPECT_STREQ(text, c.channel == 0 ? L"mmHg" : L"V");
    }
    ::SysFreeString(text);
    COMPtr<IUnknown> object;
    EXPECT_EQ(data->GetChannelObject(c.selector, 0, c.channel, object.Out()), c.answer);
  }
  BSTR title = nullptr;
  EXPECT_EQ(data->GetChannelTitle(0, kRecordingChannel, 0, &title), S_OK);
  EXPECT_STREQ(title, L"Pressure");
  ::SysFreeString(title);
  LONG current = 0;
  EXPECT_EQ(data->GetCurrentBlock(&current), S_OK);
  // With nothing playing, the last block is the current one.
  EXPECT_EQ(current, 2);
  // The extent over columns [10, 19] of block 0 is samples 100 to 199; over the blocks' seam
  // the ramp's values of both sides.
  ZEF::DragScaleInterval extent = {};
  EXPECT_EQ(data->GetExtent(kTraceSelector | 0x10000, 0, 0x80000100, 0x10000, 10, 19, &extent), S_OK);
  EXPECT_EQ(extent.max, 199);
  EXPECT_EQ(extent.min, 100);
  // Columns 99 and 100 hold samples 990 to 1009 of the whole. They take in the end of block 0, all
  // of block 1 and the first five samples of block 2, whose last value is 2004.
  EXPECT_EQ(data->GetExtent(kTraceSelector, 0, 0x80000100, 0x10000, 99, 100, &extent), S_OK);
  EXPECT_EQ(extent.min, 990);
  EXPECT_EQ(extent.max, 2004);
  // The data end at column 350, so this range holds none.
  EXPECT_EQ(data->GetExtent(kTraceSelector, 0, 0x80000100, 0x10000, 400, 500, &extent), S_FALSE);
  // Up to the largest column: the whole recording.
  EXPECT_EQ(data->GetExtent(kTraceSelector, 0, 0x80000100, 0x10000, 0, std::numeric_limits<LONGLONG>::max(), &extent),
            S_OK);
  EXPECT_EQ(extent.min, 0);
  EXPECT_EQ(extent.max, 4499);
}

// A channel computed after the map was made (a calculated channel takes the next index) is
// answered, and its values are those of the recording at the time of the call.
TEST_F(TraceSource, AChannelAddedLaterIsAnsweredAndReadWhenAsked) {
  // Made before the channel is added, so the map and its data object have to look the channel up
  // at each call.
  auto map = MapOf(Unknown(), 10, 1);
  auto data = As<ZEF::IHostTraceData>(map.get());
  const LONG added = recording->AddChannel(L"Mean", L"mmHg");
  ASSERT_EQ(added, 2);
  BSTR text = nullptr;
  SHORT status = -5;
  EXPECT_EQ(data->GetText(kTraceSelector, 0, added, &text, &status), S_OK);
  EXPECT_STREQ(text, L"mmHg");
  EXPECT_EQ(status, 0);  // NaN everywhere: no data yet
  ::SysFreeString(text);
  ZEF::DragScaleInterval extent = {};
  // A channel of NaN has no extent, though the channel itself exists.
  EXPECT_EQ(data->GetExtent(kTraceSelector, added, 0x80000100, 0x10000, 0, 99, &extent), S_FALSE);
  // Writes samples 100 to 199 of record 0, which are columns 10 to 19. The extent asked for below
  // covers columns 0 to 99, so the NaN around them has to be left out for both limits to be 42.
  recording->EditSamples(0, added, 100, std::vector<float>(100, 42.0f));
  EXPECT_EQ(data->GetText(kTraceSelector, 0, added, &text, &status), S_OK);
  EXPECT_EQ(status, 1);
  ::SysFreeString(text);
  EXPECT_EQ(data->GetExtent(kTraceSelector, added, 0x80000100, 0x10000, 0, 99, &extent), S_OK);
  EXPECT_EQ(extent.min, 42);
  EXPECT_EQ(extent.max, 42);
}

TEST_F(TraceSource, AChannelHasDataInABlockWhenAFiniteSampleIsShown) {
  // Empties channel 0 in record 1 alone, so that the status has to be worked out for each block.
  recording->ClearChannel(1, 0);
  auto map = MapOf(Unknown(), 10, 1);
  auto data = As<ZEF::IHostTraceData>(map.get());
  for (LONG block : {0, 1, 2}) {
    BSTR text = nullptr;
    SHORT status = -5;
    EXPECT_EQ(data->GetText(kTraceSelector, block, 0, &text, &status), S_OK);
    EXPECT_EQ(status, block == 1 ? 0 : 1) << block;
    ::SysFreeString(text);
  }
}

TEST_F(TraceSource, ChannelSettingsTakeTheConverterTheDisplayRangeOrTheExtent) {
  auto map = MapOf(Unknown(), 10, 1);
  COMPtr<IUnknown> object;
  ASSERT_EQ(map->GetChannelSettings(object.Out()), S_OK);
  auto settings = As<ZEF::ITraceChannelSettings>(object.get());
  // Turns a scale and offset into the values at the two ends of the range, 32000 steps either side
  // of the offset. A display range of -50 to 200 means a scale of 250 / 64000 and an offset of
  // 19200: (19200 - 32000) times the scale is -50.
  auto range = [&](LONG channel) {
    double scale = 1, offset = 0;
    EXPECT_EQ(settings->GetScaling(0x40002000, 0x7FFFFFFE, channel, &scale, &offset), S_OK);
    return std::pair<double, double>{(offset - 32000) * scale, (offset + 32000) * scale};
  };
  // The extent of the finite values: the ramps run from 0 to 2499 + 2000.
  EXPECT_NEAR(range(0).first, 0, 1e-9);
  EXPECT_NEAR(range(0).second, 4499, 1e-9);
  // A flat channel has no range: scale 0 (the pane then changes nothing).
  EXPECT_EQ(range(1).first, 0);
  EXPECT_EQ(range(1).second, 0);
  // The upper limit comes before the lower one.
  recording->SetDisplayRange(0, 200, -50);
  EXPECT_NEAR(range(0).first, -50, 1e-9);
  EXPECT_NEAR(range(0).second, 200, 1e-9);
  HostRecording::ChannelScaling converter;
  converter.scale = 0.01;
  converter.offset = 2000;
  // The display range set above is still there, so this shows that a converter set for a channel
  // of the recording goes before it.
  recording->SetChannelScaling(0, converter);
  double scale = 0, offset = 0;
  EXPECT_EQ(settings->GetScaling(0x40002000, 0x7FFFFFFE, 0, &scale, &offset), S_OK);
  EXPECT_EQ(scale, 0.01);
  EXPECT_EQ(offset, 2000);
  EXPECT_EQ(settings->GetScaling(0x40002000, 0x7FFFFFFE, 5, &scale, &offset), E_INVALIDARG);
  // The per-channel object converts with {1, 0} and gives the full range.
  COMPtr<IUnknown> channelObject;
  ASSERT_EQ(As<ZEF::IHostTraceData>(map.get())->GetChannelObject(0x40002000, 0, 0, channelObject.Out()), S_OK);
  auto channel = As<ZEF::ITraceChannelObject>(channelObject.get());
  ZEF::DragScaleTransform conversion = {};
  ZEF::DragScaleInterval full = {};
  channel->GetConversion(&conversion);
  channel->GetRange(&full);
  EXPECT_EQ(conversion.scale, 1);
  EXPECT_EQ(conversion.offset, 0);
  // From the converter: (2000 + 32000) x 0.01 is 340 and (2000 - 32000) x 0.01 is -300.
  EXPECT_NEAR(full.max, 340, 1e-9);
  EXPECT_NEAR(full.min, -300, 1e-9);

  // An added channel has a converter the host gave it over its values or took from its
  // calculation: its range stays its data's, or its display range once it has one.
  const LONG added = recording->AddChannel(L"Added", L"mmHg");
  // Two values in each record are enough to fix the extent. The temporary vector lasts until the
  // call returns, so its pointer may be used during the call only.
  for (LONG record = 0; record < recording->RecordCount(); ++record)
    recording->StoreCalculatedValues(added, record, 0, 2, std::vector<float>{-45.0f, 285.0f}.data());
  // Makes sure a converter exists, without which the next two checks would not show that it is
  // passed over.
  ASSERT_EQ(recording->GetSampleScaling(0, 0, added, &scale, &offset), S_OK);
  EXPECT_NEAR(range(added).first, -45, 1e-9);
  EXPECT_NEAR(range(added).second, 285, 1e-9);
  // This converter would give 0 to 1000, so the unchanged -45 to 285 below can't have come from
  // it.
  recording->TakeOutputConverter(added, 1000.0 / 64000, 32000);
  ASSERT_EQ(recording->GetSampleScaling(0, 0, added, &scale, &offset), S_OK);
  EXPECT_NEAR(range(added).first, -45, 1e-9);
  EXPECT_NEAR(range(added).second, 285, 1e-9);
  recording->SetDisplayRange(added, 300, -60);
  EXPECT_NEAR(range(added).first, -60, 1e-9);
  EXPECT_NEAR(range(added).second, 300, 1e-9);
}

TEST_F(TraceSource, AnEditOfTheDataIsPendingWorkUntilAcknowledged) {
  auto map = MapOf(Unknown(), 10, 1);
  // Starts at 1 so that the zero below must have been written by the call.
  ULONG pending = 1;
  EXPECT_EQ(map->GetPendingWork(0, &pending), S_OK);
  EXPECT_EQ(pending, 0u);
  recording->EditSamples(0, 0, 10, {5.0f, 6.0f});
  map->GetPendingWork(0, &pending);
  EXPECT_EQ(pending, 0xFF000000u);
  // Hands back the value just read; without an acknowledgement the edit would stay pending.
  map->AcknowledgePending(0, 0, pending);
  map->GetPendingWork(0, &pending);
  EXPECT_EQ(pending, 0u);
}

// The points of one fill, as (x, y) pairs.
struct Fill {
  std::vector<POINT> points;
  LONG consumed = 0;
};
// Asks for up to the given number of columns, drawing the first at pixel x, and cuts the buffer to
// the points written. Points and columns are counted apart: consumed tells how far the enumerator
// moved and can be less than asked when the buffer fills first.
Fill FillOf(ZEF::ITracePointEnumerator* enumerator, LONG columns, LONG x, LONG maxPoints = 256) {
  Fill fill;
  fill.points.resize(static_cast<size_t>(maxPoints));
  LONG written = 0;
  enumerator->Fill(maxPoints, fill.points.data(), columns, x, &written, &fill.consumed);
  fill.points.resize(static_cast<size_t>(written));
  return fill;
}

// Makes an enumerator that starts at a column within a block, offset first as in {3, 2}. The
// transform adds its offset to a value, then multiplies by the scale: by default 2024 becomes 1024
// x -0.125, row -128.
COMPtr<ZEF::ITracePointEnumerator> EnumeratorOf(ZEF::IRecordDataPixMap* map, ZEF::RecordOffset at, LONG channel = 0,
                                                ZEF::DragScaleTransform transform = {-0.125, -1000}) {
  COMPtr<ZEF::ITracePointEnumerator> enumerator;
  const ZEF::BlockDescription description = {0, 0, 1, at.record};
  EXPECT_EQ(As<ZEF::IHostTraceData>(map)->CreatePointEnumerator(kTraceSelector, channel, &description, &at, -1,
                                                                0x7FFFFFFF, &transform, 0, enumerator.Out()),
            S_OK);
  return enumerator;
}

// POINT has no comparison of its own. The one std::vector uses would not find this operator, since
// it looks in POINT's own namespace, so the tests compare point by point.
bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

TEST_F(TraceSource, ThePointsOfAColumnAreTheConnectorAndItsVerticalSegment) {
  // Block 2 holds 2000 + i; at 10/1 column c of it has samples 10c - 5 .. 10c + 4 (its first
  // sample 1005 lies within a column of block 1's end).
  auto map = MapOf(Unknown(), 10, 1);
  auto enumerator = EnumeratorOf(map.get(), {3, 2});
  LONGLONG position = 0;
  enumerator->GetPosition(&position);
  EXPECT_EQ(position, 3);
  // Two columns from pixel 50 on, so columns 3 and 4 are drawn at x 50 and 51.
  const Fill fill = FillOf(enumerator.get(), 2, 50);
  EXPECT_EQ(fill.consumed, 2);
  // Row of v: (v - 1000) x -0.125, rounded. Column 3: samples 25..34 (2025..2034), joined to
  // sample 24 in column 2; column 4: samples 35..44.
  const std::vector<POINT> expected = {{49, -128}, {50, -128}, {50, -129}, {50, -127},
                                       {50, -129}, {51, -129}, {51, -130}, {51, -128}};
  // Asserted, not expected, because the loop below indexes both lists by the expected size. In
  // each vertical segment the second row is one past the lowest value's row, as a line leaves out
  // its end point: column 3 covers rows -129 and -128 and ends at -127.
  ASSERT_EQ(fill.points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(fill.points[i] == expected[i]) << i;
  enumerator->GetPosition(&position);
  EXPECT_EQ(position, 5);
}

TEST_F(TraceSource, FewerSamplesThanColumnsGiveStraightSegmentsAndNaNBreaksThem) {
  recording->EditSamples(0, 0, 3, {kNaN});
  auto map = MapOf(Unknown(), 1, 4);  // four columns a sample
  // Scale 1 and offset 0 make each row the sample's value, so the points can be read off directly.
  auto enumerator = EnumeratorOf(map.get(), {0, 0}, 0, {1, 0});
  const Fill fill = FillOf(enumerator.get(), 20, 0);
  // Columns without a sample of their own are consumed as well, as are those of the NaN.
  EXPECT_EQ(fill.consumed, 20);
  // Samples 0..4 at columns 0, 4, 8, (12 NaN), 16: each a one-pixel segment, and a segment
  // from the sample before, except into and out of the NaN.
  const std::vector<POINT> expected = {{0, 0},  {0, 1},  {0, 0},  {4, 1},  {4, 1},
                                       {4, 2},  {4, 1},  {8, 2},  {8, 2},  {8, 3},
                                       {16, 4}, {16, 5}};
  ASSERT_EQ(fill.points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(fill.points[i] == expected[i]) << i;
}

TEST_F(TraceSource, AFullBatchEndsOnAWholeColumnOrAConnectorAndTheNextGoesOn) {
  auto map = MapOf(Unknown(), 10, 1);
  auto enumerator = EnumeratorOf(map.get(), {0, 0});
  // Column 0 has no connector (two points), every later one four: the 64th column's
  // connector fills the batch, its vertical segment comes first in the next.
  Fill first = FillOf(enumerator.get(), 100, 0);
  // Column 0 gives 2 points and columns 1 to 63 give 4 each, 254 together. The connector into
  // column 64 makes 256.
  EXPECT_EQ(first.points.size(), 256u);
  // Column 64 is only half drawn, so it isn't counted as consumed and the next fill begins with
  // it.
  EXPECT_EQ(first.consumed, 64);
  EXPECT_EQ(first.points[254].x, 63);  // the connector into column 64
  EXPECT_EQ(first.points[255].x, 64);
  // The caller moves on by what was consumed: 36 columns are left and the first is drawn at pixel
  // 64.
  Fill second = FillOf(enumerator.get(), 100 - first.consumed, first.consumed);
  EXPECT_EQ(second.consumed, 36);
  ASSERT_GE(second.points.size(), 2u);
  EXPECT_EQ(second.points[0].x, 64);
  EXPECT_EQ(second.points[1].x, 64);
  // Column 64 needs only its vertical segment, 2 points; the 35 columns after it have 4 each.
  EXPECT_EQ(second.points.size(), 2u + 35 * 4);
  // At the block's end nothing is left to consume.
  EXPECT_EQ(FillOf(enumerator.get(), 10, 100).consumed, 0);
}

TEST_F(TraceSource, SkipsStayWithinTheBlocksColumns) {
  auto map = MapOf(Unknown(), 10, 1);
  auto enumerator = EnumeratorOf(map.get(), {90, 0});
  LONG skipped = 0;
  EXPECT_EQ(enumerator->Skip(5, &skipped), S_OK);
  EXPECT_EQ(skipped, 5);
  // Only five columns remain after column 95. The skip goes as far as it can, reports that
  // distance and answers S_FALSE.
  EXPECT_EQ(enumerator->Skip(20, &skipped), S_FALSE);
  EXPECT_EQ(skipped, 5);  // the block has 100 columns
  EXPECT_EQ(enumerator->Skip(-30, &skipped), S_OK);
  LONGLONG position = 0;
  enumerator->GetPosition(&position);
  EXPECT_EQ(position, 70);
  EXPECT_EQ(enumerator->Skip(-100, &skipped), S_FALSE);
  // The distance is signed: from column 70 a skip of -100 stops at column 0.
  EXPECT_EQ(skipped, -70);
}

// A sink that writes down the events it hears, with its name.
class Sink : public TestSupport::TestOnlineSink {
 public:
  // The list is shared by reference between sinks, so it shows the order in which different sinks
  // were called. It has to outlive them.
  Sink(std::string name, std::vector<std::string>& heard) : name_(std::move(name)), heard_(heard) {}
  HRESULT STDMETHODCALLTYPE CheckBeforeStart(BSTR* message, VARIANT_BOOL* allow) override {
    Hear("check");
    // The base class fills in the answer; this sink only notes that it was asked.
    return TestOnlineSink::CheckBeforeStart(message, allow);
  }
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG) override { return Hear("started"); }
  HRESULT STDMETHODCALLTYPE BlockStarted(LONG block, ULONG, double time, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                         ULONG, VARIANT_BOOL) override {
    // std::to_string writes six decimals, hence 6.000000 in the expected events.
    return Hear("block " + std::to_string(block) + " at " + std::to_string(time));
  }
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG samples) override { return Hear("data " + std::to_string(samples)); }
  HRESULT STDMETHODCALLTYPE BlockEnded(ULONG, ULONG) override { return Hear("ended"); }
  HRESULT STDMETHODCALLTYPE SamplingStopped(ULONG) override { return Hear("stopped"); }

 private:
  // Returns S_OK so that a handler can note its event and answer in one statement.
  HRESULT Hear(const std::string& what) {
    heard_.push_back(name_ + " " + what);
    return S_OK;
  }
  std::string name_;
  std::vector<std::string>& heard_;
};

TEST_F(TraceSource, PlayingTheSiteCallsTheDocumentsSinksThenThePanesWithEachRecordAndItsStart) {
  ZefStandIn::CallLog log;
  COMPtr<ZefStandIn::RecordingSite> site(new ZefStandIn::RecordingSite(log, Unknown()));
  std::vector<std::string> heard;
  COMPtr<Sink> document(new Sink("document", heard)), pane(new Sink("pane", heard)), gone(new Sink("gone", heard));
  auto source = As<ZEF::ITraceRecordSource>(static_cast<ZEF::IHostDataObject*>(site.get()));
  // 0x80000000 adds an observer and 0 removes it. Removing one that is no longer there answers
  // S_FALSE.
  EXPECT_EQ(source->RegisterObserver(0x80000000, pane.get()), S_OK);
  EXPECT_EQ(source->RegisterObserver(0x80000000, gone.get()), S_OK);
  EXPECT_EQ(source->RegisterObserver(0x80000000, pane.get()), S_OK);  // once only
  EXPECT_EQ(source->RegisterObserver(0, gone.get()), S_OK);
  EXPECT_EQ(source->RegisterObserver(0, gone.get()), S_FALSE);
  // Registered after the pane, yet expected before it at each event: the order goes by the kind of
  // sink, not by when it was registered.
  EXPECT_EQ(site->Register(document.get()), S_OK);
  // Batches hold up to 600 samples and don't run across records: 1000 gives 600 and 400, 5 stays
  // whole, and 2500 gives four of 600 and one of 100.
  EXPECT_EQ(ZefStandIn::PlayRecording(*site.get(), 600), L"");
  const std::vector<std::string> expected = {
      "document check", "pane check", "document started", "pane started",
      "document block 0 at 0.000000", "pane block 0 at 0.000000",
      "document data 600", "pane data 600", "document data 400", "pane data 400", "document ended", "pane ended",
      "document block 1 at 6.000000", "pane block 1 at 6.000000", "document data 5", "pane data 5",
      "document ended", "pane ended",
      "document block 2 at 11.005000", "pane block 2 at 11.005000",
      "document data 600", "pane data 600", "document data 600", "pane data 600", "document data 600", "pane data 600",
      "document data 600", "pane data 600", "document data 100", "pane data 100", "document ended", "pane ended",
      "document stopped", "pane stopped"};
  EXPECT_EQ(heard, expected);
  site->Unregister(document.get());
  source->RegisterObserver(0, pane.get());
}

// A sink that reads a map of the site each time data come.
class MapReader : public Sink {
 public:
  // The map and the site are held without references, so the test has to keep both alive while the
  // reader is registered.
  MapReader(std::vector<std::string>& heard, ZEF::IRecordDataPixMap* map, ZefStandIn::RecordingSite& site)
      : Sink("reader", heard), map_(map), site_(site) {}
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG samples) override {
    LONGLONG end = 0, expected = 0;
    map_->GetTotalLength(&end);
    LONG records = 0;
    site_.GetRecordCount(&records);
    // Adds up the record lengths the site reports at this moment, an independent measure of what
    // has been played.
    for (LONG r = 0; r < records; ++r) {
      LONG length = 0;
      site_.GetRecordLength(0, r, &length);
      expected += length;
    }
    // The 10 is the map's ratio, so the reader works only with a map at 10/1.
    ends.push_back({end, expected / 10});
    LONG recordingBlock = -1;
    // Asked during the callback, because the source names a recording block only while playing.
    COMPtr<ZEF::ITraceRecordSource>::Query(static_cast<ZEF::IHostDataObject*>(&site_))->GetRecordingBlock(&recordingBlock);
    blocks.push_back(recordingBlock);
    // Still notes the event as a plain sink does.
    return Sink::DataAppended(samples);
  }
  std::vector<std::pair<LONGLONG, LONGLONG>> ends;
  std::vector<LONG> blocks;

 private:
  ZEF::IRecordDataPixMap* map_;
  ZefStandIn::RecordingSite& site_;
};

TEST_F(TraceSource, WhileTheSitePlaysItsMapsShowWhatWasPlayed) {
  ZefStandIn::CallLog log;
  COMPtr<ZefStandIn::RecordingSite> site(new ZefStandIn::RecordingSite(log, Unknown()));
  IUnknown* siteUnknown = static_cast<ZEF::IHostDataObject*>(site.get());
  // Made before playing starts, so the same map has to follow the site as it grows.
  auto map = MapOf(siteUnknown, 10, 1);
  std::vector<std::string> heard;
  COMPtr<MapReader> reader(new MapReader(heard, map.get(), *site.get()));
  auto source = As<ZEF::ITraceRecordSource>(siteUnknown);
  source->RegisterObserver(0x80000000, reader.get());
  ZefStandIn::PlayRecording(*site.get(), 333);
  source->RegisterObserver(0, reader.get());
  // One entry for each batch of up to 333 samples: 1000 samples take four, 5 take one and 2500
  // take eight.
  ASSERT_EQ(reader->ends.size(), 4u + 1 + 8);
  for (const auto& [end, played] : reader->ends) EXPECT_EQ(end, played);
  // After the first batch, 333 samples at ten to a column make 33 whole columns.
  EXPECT_EQ(reader->ends.front().first, 33);
  EXPECT_EQ(reader->blocks.front(), 0);
  EXPECT_EQ(reader->blocks.back(), 2);
  LONGLONG end = 0;
  map->GetTotalLength(&end);
  EXPECT_EQ(end, 350);  // all of it again once the playing stopped
}

}  // namespace
