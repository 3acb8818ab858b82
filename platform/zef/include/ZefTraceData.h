#pragma once
// The host's trace-data interfaces: what a data pane, its strips and drawers reach of the
// recording the host owns, and what the host calls of them. Shared by the module
// (tracepane/) and the host stand-in (platform/zef/). This header fixes their slots once (the
// record source and its live record, the host document, the host record, the record data
// and its points, comments, sampling, the settings objects, in that order), and the SDK's
// slot-order test pins them.
//
// Decisions that bind module and host alike:
// - Conventions of ZefSlots.h: STDMETHODCALLTYPE everywhere; texts passed in are
//   IMVNString; texts that come back are BSTRs the caller initialises (null or valid).
// - Objects that a getter hands out come with one reference.
// - A position is one pixel column of a data pane at its record map's ratio (64-bit); a
//   block is one record of the recording; the block locator is ZEF::RecordOffset
//   (ZefRecordMap.h) with the block index in its record word.
// - The record map (IRecordDataPixMap) is also the drawers' host record: the same host
//   object answers IHostTraceRecord below; the data pane hands drawers the map,
//   and they query it.
// - The host's block description is {0, 0, 1, block} (BlockDescription).
// - Intervals crossing the drag-scale interfaces are DragScaleInterval {max, min}; ranges
//   here are given as (first, last) or (low, high) where a slot says so.
// - Pointers that the module keeps without a reference (the drag-scale factory, the option
//   store, the subject service) stay alive for the whole process; observers and sinks that
//   the host keeps without a reference are revoked by their owner before it goes.
// - Declared elsewhere and used as they are: the online sink of a data pane and its
//   registration (IOnlineDataSink with its typed BlockStarted, IOnlineDataRegistration in
//   ZefHostData.h), the drag-scale interfaces
//   (ZefDragScale.h), ISubject and the id map (ZefFramework.h). The trace panes' host
//   notifications are GUID_HostEventClass 46 and 47 (ZefIds.h).
#include <cstddef>

#include "platform/zef/include/ZefDragScale.h"
#include "platform/zef/include/ZefRecordMap.h"
#include "platform/zef/include/ZefSlots.h"

namespace ZEF {

// A channel as the host names it: (index, selector). Recording channel (index, 0x40000000);
// a simple pane's channel (i, 0xC0000000); no channel (0x80000000, 0xC0000000).
struct TraceChannel {
  ULONG index;
  ULONG selector;
};
constexpr ULONG kRecordingChannelSelector = 0x40000000;
constexpr ULONG kPaneChannelSelector = 0xC0000000;
constexpr ULONG kNoChannelIndex = 0x80000000;

// A point in time as the host gives it: whole seconds and a fine offset (the offset may be
// NaN; a difference of two pairs then uses the whole parts only).
struct TimePair {
  double whole;
  double offset;
};
// The time description of a block ("paint context"): its start, the reference time of
// relative display, and the origin of elapsed time, all in seconds.
struct BlockTimeDescription {
  TimePair start;
  TimePair reference;
  double origin;
};
// The host's description of a block for its enumerators: {0, 0, 1, block}.
struct BlockDescription {
  LONG word0;
  LONG word1;
  LONG word2;
  LONG block;
};
// What a comment draws itself with (IKymoComment::Draw); size is sizeof(CommentDrawInfo).
struct CommentDrawInfo {
  ULONG size;
  LONG x;
  LONG top;
  LONG bottom;
  LONG height;
  ULONG flags;
};
// CommentDrawInfo flags.
constexpr ULONG kCommentOnBlack = 0x20000;
constexpr ULONG kCommentChannelDrawer = 0x800000;
constexpr ULONG kCommentOwnChannel = 0x8000000;
constexpr ULONG kCommentOption29 = 0x10000000;
constexpr ULONG kCommentOption30 = 0x20000000;
constexpr ULONG kCommentNoChannelDrawer = 0x8400000;

static_assert(sizeof(TraceChannel) == 8, "channel layout");
static_assert(sizeof(TimePair) == 16 && offsetof(TimePair, offset) == 8, "time pair layout");
static_assert(sizeof(BlockTimeDescription) == 40 && offsetof(BlockTimeDescription, reference) == 16 &&
                  offsetof(BlockTimeDescription, origin) == 32,
              "time description layout");
static_assert(sizeof(BlockDescription) == 16 && offsetof(BlockDescription, block) == 12, "block description layout");
static_assert(sizeof(CommentDrawInfo) == 24 && offsetof(CommentDrawInfo, flags) == 20, "comment draw info layout");

// ---- 2.4 Record source: the host document object a data pane shows.
struct ITraceRecordSource : IUnknown {
  // 3: flags 0x80000000 registers, 0 unregisters. The source queries the observer for
  // IOnlineDataSink (told while its data grow) and ICommentsObserver, and keeps it without
  // a reference.
  virtual HRESULT STDMETHODCALLTYPE RegisterObserver(ULONG flags, IUnknown* observer) = 0;
  // 4: a record map of this source (a new one per request: each pane keeps its own ratio).
  virtual HRESULT STDMETHODCALLTYPE GetRecordMap(IRecordDataPixMap** out) = 0;
  // 5 to 9 take the asking pane's record map: its positions (every pane keeps its own ratio
  // in its map, so the source cannot know them otherwise).
  // 5: the first block at or after a position, and its end; S_FALSE when there is none.
  virtual HRESULT STDMETHODCALLTYPE FindFirstBlock(IRecordDataPixMap* map, LONGLONG position, LONG* block,
                                                   LONGLONG* blockEnd) = 0;
  // 6: *block advanced to the next block, and its end; S_FALSE when there is none.
  virtual HRESULT STDMETHODCALLTYPE FindNextBlock(IRecordDataPixMap* map, LONG* block, LONGLONG* blockEnd) = 0;
  // 7: the block being recorded while the host samples; S_FALSE (and -1) when none is.
  virtual HRESULT STDMETHODCALLTYPE GetRecordingBlock(LONG* block) = 0;
  // 8: a block's description and its time description, passed through to the drawers.
  virtual HRESULT STDMETHODCALLTYPE DescribeBlock(LONG block, BlockDescription* description,
                                                  BlockTimeDescription* time) = 0;
  // 9: both ends of a range of positions as sample counts from the recording's start.
  virtual HRESULT STDMETHODCALLTYPE PositionsToSamples(IRecordDataPixMap* map, LONGLONG first, LONGLONG last,
                                                       LONGLONG* firstSample, LONGLONG* lastSample) = 0;
};

// The live-record interface of a record source (QueryInterface).
struct ITraceLiveRecord : IUnknown {
  // 3: a new live record source (reserved 0), one reference.
  virtual HRESULT STDMETHODCALLTYPE CreateLiveSource(ULONG reserved, ITraceRecordSource** out) = 0;
};

// The host document's display options that the settings preview reads (QueryInterface of
// the host document).
struct IHostTraceDocument : IUnknown {
  // 3: the integer display mode; 2 when unset.
  virtual HRESULT STDMETHODCALLTYPE GetIntegerDisplayMode(LONG* mode) = 0;
};

// ---- 2.6 The host record: the drawers' roles of the record map's object (QueryInterface
// of IRecordDataPixMap).
struct IHostTraceRecord : IUnknown {
  // 3: the recording's data object; it answers IHostTraceData.
  virtual HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) = 0;
  // 4: a registration of a drawer's needs (the grid drawer makes (0, 0), (1, 7), (2, 7));
  // what they mean is the host's.
  virtual HRESULT STDMETHODCALLTYPE Register(LONG kind, LONG value) = 0;
  // 5: the length of the data in positions (read while data change).
  virtual HRESULT STDMETHODCALLTYPE GetLength(LONGLONG* length) = 0;
  // 6: a block's description for the enumerators, {0, 0, 1, block}.
  virtual HRESULT STDMETHODCALLTYPE GetBlockDescription(LONG block, BlockDescription* description) = 0;
  // 7: selects the block timing used by op 8 (kind 2: sample positions of a block).
  virtual HRESULT STDMETHODCALLTYPE SelectBlockTiming(ULONG kind, LONG block) = 0;
  // 8: the range of positions [first, end) in the timing of op 7, as sample positions;
  // S_FALSE when the host has none.
  virtual HRESULT STDMETHODCALLTYPE GetTimingRange(LONGLONG first, LONGLONG end, double* rangeFirst,
                                                   double* rangeEnd) = 0;
  // 9: a comment's sample position in a block as a display position (code 0xC0000000);
  // -1 and a failure when it cannot be converted.
  virtual HRESULT STDMETHODCALLTYPE CommentToPosition(ULONG code, LONG block, double samplePosition,
                                                      double* position) = 0;
  // 10: for the strip starting at position with the block locator: the block's time
  // description, the time t0 of the position (seconds from the block's start) and the
  // seconds per position X (flags 40). X may be 0 or not finite (no sampling rate).
  virtual HRESULT STDMETHODCALLTYPE GetTimeDescription(ULONG flags, LONGLONG position, const RecordOffset* locator,
                                                       BlockTimeDescription* time, double* t0,
                                                       double* secondsPerPosition) = 0;
  // 11: where a block starts, in positions (asked with the locator's block + 1: where the
  // strip's block ends); S_FALSE when there is no such block.
  virtual HRESULT STDMETHODCALLTYPE GetBlockExtent(LONG block, LONGLONG* extent) = 0;
};

// The point source of a host record (QueryInterface; may be absent: the stand-in offers none).
struct ITracePointSource : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPointCount(LONG block, LONGLONG* count) = 0;  // 3
  // 4: the block's start time and its sample interval, in seconds.
  virtual HRESULT STDMETHODCALLTYPE GetTiming(LONG block, double* start, double* interval) = 0;
  // 5: the first and the end position with data within the positions [first, end) of a
  // block (kinds 0xC0000000); S_FALSE when there are none.
  virtual HRESULT STDMETHODCALLTYPE GetRange(ULONG kinds, LONG block, LONGLONG first, LONGLONG end, double* rangeFirst,
                                             double* rangeEnd) = 0;
};

// A per-channel object of the record data (IHostTraceData op 4).
struct ITraceChannelObject : IUnknown {
  // 3: value = (step + offset) x scale, as a {scale, offset} pair.
  virtual HRESULT STDMETHODCALLTYPE GetConversion(DragScaleTransform* conversion) = 0;
  // 4: the channel's range {max, min} in its units.
  virtual HRESULT STDMETHODCALLTYPE GetRange(DragScaleInterval* range) = 0;
};

struct ITracePointEnumerator;

// The record-data interface of the recording's data object. The
// selector word is the drawer's ((0x1000 & ~0xFF) | channel selector) or the units
// selector ((base & ~0xFF & ~0x1000) | (selector & ~0x1000) | 0x2000).
struct IHostTraceData : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCurrentBlock(LONG* block) = 0;  // 3
  // 4: the per-channel object (ITraceChannelObject) of a channel in a block.
  virtual HRESULT STDMETHODCALLTYPE GetChannelObject(ULONG selector, LONG block, LONG channel, IUnknown** out) = 0;
  // 5: a channel's text (its units) and status (non-zero: the channel has data there).
  virtual HRESULT STDMETHODCALLTYPE GetText(ULONG selector, LONG block, LONG channel, BSTR* text, SHORT* status) = 0;
  // 6: a channel's value extent over the positions [first, last] (code 0x80000100, flags
  // 0x10000), as {max, min}; S_FALSE when there are no values.
  virtual HRESULT STDMETHODCALLTYPE GetExtent(ULONG selector, LONG channel, ULONG code, ULONG flags, LONGLONG first,
                                              LONGLONG last, DragScaleInterval* extent) = 0;
  // 7: a point enumerator over a channel from the block locator (first -1, last
  // 0x7FFFFFFF: the whole block), with the drawer's transform and style.
  virtual HRESULT STDMETHODCALLTYPE CreatePointEnumerator(ULONG selector, LONG channel,
                                                          const BlockDescription* description,
                                                          const RecordOffset* locator, LONG first, LONG last,
                                                          const DragScaleTransform* transform, ULONG style,
                                                          ITracePointEnumerator** out) = 0;
  // 8: a channel's title (channel index, channel selector, reserved 0).
  virtual HRESULT STDMETHODCALLTYPE GetChannelTitle(LONG channel, ULONG selector, ULONG reserved, BSTR* text) = 0;
};

// ---- 2.7 Points and comments.
// Turns a channel's samples, column by column, into line segments in pixel coordinates.
struct ITracePointEnumerator : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPosition(LONGLONG* position) = 0;  // 3
  // 4: skips count positions (negative: back); answers how many it skipped.
  virtual HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) = 0;
  // 5: at most maxPoints (256) points, pairs of segment ends, for at most columns columns
  // from x; answers the points written and the columns consumed (at least 1 while data are
  // left: callers stop when none was consumed).
  virtual HRESULT STDMETHODCALLTYPE Fill(LONG maxPoints, POINT* points, LONG columns, LONG x, LONG* written,
                                         LONG* consumed) = 0;
};

struct IKymoComment;

struct IHostCommentEnumerator : IUnknown {
  // 3: at most count (16) comments before limit, one reference each.
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, LONGLONG limit, IKymoComment** comments, ULONG* fetched) = 0;
};

// The comment service of the record data (QueryInterface of IHostTraceData's object).
struct IHostCommentService : IUnknown {
  // 3: the comments of kinds (0xC0000000 [+0x40000000]) of a channel between rangeStart and
  // rangeEnd, up to endPosition, of the filter's class (a framework id; 0: every class).
  virtual HRESULT STDMETHODCALLTYPE CreateEnumerator(ULONG kinds, double rangeStart, LONG channel, double rangeEnd,
                                                     double endPosition, ULONG filter,
                                                     IHostCommentEnumerator** out) = 0;
};

// One comment (an event mark).
struct IKymoComment : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPosition(double* samplePosition) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE GetChannel(LONG* channel) = 0;            // 4: -1 all channels
  virtual HRESULT STDMETHODCALLTYPE GetId(ULONG* id) = 0;                     // 5
  virtual HRESULT STDMETHODCALLTYPE GetInfo(ULONG* word) = 0;                 // 6
  // 7: draws its mark and text (reserved 0, 0).
  virtual HRESULT STDMETHODCALLTYPE Draw(HDC dc, HDC attributeDc, CommentDrawInfo* info, ULONG reserved,
                                         ULONG reserved2) = 0;
};

// Implemented by a data pane: the source's comments changed (six words; answers S_OK).
struct ICommentsObserver : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CommentsChanged(ULONG a1, ULONG a2, ULONG a3, ULONG a4, ULONG a5, ULONG a6) = 0;  // 3
};

// ---- 2.8 Online data and sampling.
struct ISamplingSource : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE IsSampling(ULONG reserved, VARIANT_BOOL* sampling) = 0;  // 3
  // 4: prepares sampling (0, 0x80000000, 1).
  virtual HRESULT STDMETHODCALLTYPE GetReady(ULONG reserved, ULONG flags, ULONG count) = 0;
  // 5: starts; secondStep asks for op 6; text is the reason of a refusal.
  virtual HRESULT STDMETHODCALLTYPE Start(ULONG reserved, VARIANT_BOOL* secondStep, BSTR* text) = 0;
  // 6: the second step of a start (0, 0.0); S_OK or 0xA004820F (a silent refusal).
  virtual HRESULT STDMETHODCALLTYPE ContinueStart(ULONG reserved, double value, BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop(ULONG reserved) = 0;                          // 7
  // 8 and 9: the sink (an ITraceDataSink) is kept without a reference until removed.
  virtual HRESULT STDMETHODCALLTYPE AddDataSink(ULONG reserved, IUnknown* sink) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveDataSink(ULONG reserved, IUnknown* sink) = 0;
};

// The host document's recording setup (QueryInterface of the host document): the host's
// sampling as the settings preview finds it.
struct IHostRecordingSetup : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE IsSampling(VARIANT_BOOL* sampling) = 0;  // 3
  // 4: how many sampling devices the host has (reserved 0); 0: it cannot sample.
  virtual HRESULT STDMETHODCALLTYPE GetDeviceCount(ULONG reserved, LONG* count) = 0;
  // 5: the sampling source, one reference.
  virtual HRESULT STDMETHODCALLTYPE GetSamplingSource(ISamplingSource** out) = 0;
  // 6: prepares the host's sampling for a preview (0, 0x80000000).
  virtual HRESULT STDMETHODCALLTYPE Prepare(ULONG reserved, ULONG flags) = 0;
};

// The data sink of a live record source (QueryInterface), which the sampling source feeds.
struct ITraceDataSink : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG reserved) = 0;              // 3
  // 4: count new samples of every channel arrived.
  virtual HRESULT STDMETHODCALLTYPE DataArrived(ULONG count) = 0;
  virtual HRESULT STDMETHODCALLTYPE SamplingStopped(VARIANT_BOOL aborted) = 0;       // 5
};

// ---- 2.9 Settings objects handed to panes and drawers (reached only from tests here).
// The channel-settings object (IRecordDataPixMap op 17).
struct ITraceChannelSettings : IUnknown {
  // 3: a channel's display scale and offset (flags | 0x2000), the outputs preset to 1 and 0.
  virtual HRESULT STDMETHODCALLTYPE GetScaling(ULONG flags, LONG record, LONG channel, double* scale,
                                               double* offset) = 0;
};

struct ITraceDisplaySettings : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetBackgroundColour(COLORREF* colour) = 0;  // 3
};

// A trace's style, colour and line width (the trace drawers' settings).
struct ITraceStyleSettings : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetStyle(LONG channel, ULONG* style) = 0;  // 3
  // 4: the trace colour (flags 0x80000000, channel, selector).
  virtual HRESULT STDMETHODCALLTYPE GetTraceColour(ULONG flags, LONG channel, ULONG selector, COLORREF* colour) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLineWidth(LONG channel, LONG* width) = 0;  // 5
};

struct ITraceGridSettings : IUnknown {
  // 3: in one call; on S_OK all three are taken.
  virtual HRESULT STDMETHODCALLTYPE GetGrid(VARIANT_BOOL* show, COLORREF* colour, ULONG* useRows) = 0;
};

struct ITraceCommentSettings : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDisplayOptions(ULONG* options) = 0;  // 3
};

}  // namespace ZEF

MVN_DECLARE_IID(ZEF::ITraceRecordSource, IID_ITraceRecordSource, 0x4d16a944, 0xc24b, 0x4500, 0xb7, 0x2a, 0x19, 0xcc, 0xbf, 0x01, 0x71, 0xe8)
MVN_DECLARE_IID(ZEF::ITraceLiveRecord, IID_ITraceLiveRecord, 0x529921f5, 0x56a0, 0x4fc9, 0xab, 0x2a, 0x3c, 0x1c, 0x7d, 0x72, 0x9d, 0x70)
MVN_DECLARE_IID(ZEF::IHostTraceDocument, IID_IHostTraceDocument, 0x9dc77469, 0x12c9, 0x4b65, 0xbf, 0xea, 0xa9, 0xbe, 0xf2, 0x79, 0xcb, 0x1d)
MVN_DECLARE_IID(ZEF::IHostTraceRecord, IID_IHostTraceRecord, 0xc5395b09, 0xbde4, 0x4108, 0x91, 0x31, 0xe9, 0x9f, 0xc9, 0x80, 0x8d, 0x4f)
MVN_DECLARE_IID(ZEF::ITracePointSource, IID_ITracePointSource, 0x3cf0b562, 0x6c29, 0x468e, 0xa0, 0xb2, 0x60, 0xf5, 0xd8, 0x6e, 0x10, 0x11)
MVN_DECLARE_IID(ZEF::ITraceChannelObject, IID_ITraceChannelObject, 0xc7fc97ef, 0xeda6, 0x4fe2, 0x91, 0xda, 0xfa, 0x6d, 0x34, 0x1b, 0x21, 0xf4)
MVN_DECLARE_IID(ZEF::IHostTraceData, IID_IHostTraceData, 0xbb54e1c5, 0x4992, 0x416c, 0xa9, 0xf1, 0x27, 0x02, 0x3b, 0x7a, 0xa5, 0xa4)
MVN_DECLARE_IID(ZEF::ITracePointEnumerator, IID_ITracePointEnumerator, 0xa2c303ff, 0x4ee1, 0x4a61, 0xb0, 0x33, 0xd5, 0xdc, 0x99, 0xc6, 0x59, 0xe5)
MVN_DECLARE_IID(ZEF::IHostCommentEnumerator, IID_IHostCommentEnumerator, 0x5ddd6950, 0x31cb, 0x4556, 0xb3, 0x15, 0xe6, 0xf6, 0x50, 0xc3, 0xd8, 0xf8)
MVN_DECLARE_IID(ZEF::IHostCommentService, IID_IHostCommentService, 0xc99e2c8d, 0x6ae2, 0x411d, 0xb7, 0x85, 0x73, 0x71, 0x77, 0x97, 0x7e, 0xa0)
MVN_DECLARE_IID(ZEF::IKymoComment, IID_IKymoComment, 0x7335bca0, 0xebec, 0x44bb, 0x80, 0x63, 0x6f, 0xd4, 0x5f, 0xa4, 0xd7, 0xb3)
MVN_DECLARE_IID(ZEF::ICommentsObserver, IID_ICommentsObserver, 0x41b70830, 0x8aa9, 0x4805, 0x84, 0x5e, 0x59, 0x21, 0xd8, 0x33, 0x40, 0xfe)
MVN_DECLARE_IID(ZEF::ISamplingSource, IID_ISamplingSource, 0x3b9b854b, 0xecd7, 0x41b7, 0x99, 0x0c, 0x9b, 0x52, 0xa0, 0x7a, 0xcb, 0x91)
MVN_DECLARE_IID(ZEF::IHostRecordingSetup, IID_IHostRecordingSetup, 0x1e7b9a34, 0x5fd2, 0x4c08, 0xa6, 0x3b, 0x8e, 0x41, 0x0d, 0x9c, 0x27, 0x5a)
MVN_DECLARE_IID(ZEF::ITraceDataSink, IID_ITraceDataSink, 0x2ecd7be4, 0xfd20, 0x49b3, 0x8b, 0x97, 0x0f, 0xa1, 0x38, 0xc1, 0x1a, 0x0e)
MVN_DECLARE_IID(ZEF::ITraceChannelSettings, IID_ITraceChannelSettings, 0x2e8c5136, 0x8e3d, 0x448a, 0xa7, 0x44, 0x46, 0x78, 0x0e, 0x3e, 0x10, 0xe2)
MVN_DECLARE_IID(ZEF::ITraceDisplaySettings, IID_ITraceDisplaySettings, 0x40c97e4b, 0x4326, 0x4784, 0xa3, 0x1f, 0x91, 0x61, 0xe5, 0x8a, 0xca, 0x84)
MVN_DECLARE_IID(ZEF::ITraceStyleSettings, IID_ITraceStyleSettings, 0xefc7abd3, 0xad11, 0x4b1d, 0xa6, 0x34, 0xfe, 0x2b, 0xe6, 0x40, 0x77, 0xcb)
MVN_DECLARE_IID(ZEF::ITraceGridSettings, IID_ITraceGridSettings, 0x1b6ad58c, 0xab2d, 0x4d64, 0xab, 0xbe, 0x9c, 0xfb, 0xc4, 0x5f, 0x43, 0x74)
MVN_DECLARE_IID(ZEF::ITraceCommentSettings, IID_ITraceCommentSettings, 0x865c133d, 0xb8c8, 0x4432, 0xa4, 0x6b, 0x9d, 0xb6, 0xa2, 0x33, 0x2a, 0xc8)
