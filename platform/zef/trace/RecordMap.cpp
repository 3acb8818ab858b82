/*
 * Answers where the blocks, samples, times and comments of a recording fall in pixel columns, and
 * the way back. The methods that convert positions take a fresh layout of the shown blocks, check
 * the block and apply scale_, so their answers follow growing data and the last SetRatio.
 * SelectBlockTiming has to come before GetTimingRange and CreateEnumerator, which work within the
 * block it chose. A caller learns of changed data by GetPendingWork and confirms it by
 * AcknowledgePending. Channel ranges come from FullRangeConverter, which falls back on the extents
 * that ExtentOf keeps between calls.
 */
#include "platform/zef/trace/RecordMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/ComEntry.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/trace/ChannelSettings.h"
#include "platform/zef/trace/CommentObjects.h"
#include "platform/zef/trace/PointEnumerator.h"

namespace ZefStandIn {

namespace {

// A selector without this bit names no channel: ChannelIndex then gives -1, which its callers
// answer with S_FALSE or E_INVALIDARG.
constexpr ULONG kChannelSelectorBit = 0x40000000;
constexpr double kStepsEachSide = Rec::kConverterStepsEachSide;

// Adds the reference that the receiver of a COM out pointer releases. It serves new objects as
// well as the map itself, which GetDataObject hands out.
template <class I>
HRESULT HandOut(I* object, I** out) {
  object->AddRef();
  *out = object;
  return S_OK;
}

}  // namespace

HRESULT CreateRecordMap(IUnknown* owner, const TraceView& view, ZEF::IRecordDataPixMap** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] { HandOut<ZEF::IRecordDataPixMap>(new HostRecordMap(owner, view), out); });
}

HostRecordMap::HostRecordMap(IUnknown* owner, const TraceView& view)
    : owner_(HostPtr<IUnknown>::Query(owner)), view_(&view), acknowledged_(0) {
  // Taken in the body, when view_ is set. The data present at the start count as known, so
  // GetPendingWork reports nothing until the version changes.
  acknowledged_ = DataVersion();
}

ULONG HostRecordMap::DataVersion() const {
  HostRecording* recording = view_->ShownRecording();
  return recording ? recording->DataVersion() : 0;
}

// Gives the channel number back when the selector and the recording allow it, else -1. Callers
// test for a negative result before they touch the recording.
LONG HostRecordMap::ChannelIndex(ULONG selector, LONG channel) const {
  HostRecording* recording = view_->ShownRecording();
  if (!recording || !(selector & kChannelSelectorBit) || !recording->HasChannel(channel)) return -1;
  return channel;
}

// ---- IRecordDataPixMap.

HRESULT STDMETHODCALLTYPE HostRecordMap::RecordToPosition(LONG record, LONGLONG offset, LONGLONG* position) {
  if (!position) return E_POINTER;
  const BlockLayout layout = Layout();
  // A negative offset counts as 0 below, while one beyond the record's end is used as it is.
  if (!layout.IsBlock(record)) return E_INVALIDARG;
  *position = scale_.ColumnOf(layout.FirstSample(record) + std::max<LONGLONG>(offset, 0));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetSampleInterval(LONG record, double* seconds) {
  if (!seconds) return E_POINTER;
  *seconds = 0;
  HostRecording* recording = view_->ShownRecording();
  if (!recording || record < 0 || record >= view_->ShownRecords()) return E_INVALIDARG;
  *seconds = recording->Data().records[static_cast<size_t>(record)].sampleInterval;
  return S_OK;
}

// Compares for inequality, not for greater, so a version that has gone down, as after a change of
// source, is reported too. With 5 acknowledged and 7 present the flag is set, and it stays set
// until AcknowledgePending.
HRESULT STDMETHODCALLTYPE HostRecordMap::GetPendingWork(ULONG, ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = DataVersion() != acknowledged_ ? kDataChanged : 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::AcknowledgePending(ULONG, ULONG, ULONG pending) {
  // Takes the version of this moment, so changes made since the last GetPendingWork are
  // acknowledged along with those it reported.
  if (pending & kDataChanged) acknowledged_ = DataVersion();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::SetRatio(LONGLONG numerator, LONGLONG denominator) {
  // A ratio that is refused leaves the old one in force. The layout is taken anew by each method,
  // so a new ratio needs no further update here.
  if (!ColumnScale::Valid(numerator, denominator)) return E_INVALIDARG;
  scale_ = {numerator, denominator};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetRatio(ZEF::PixMapRatio* ratio) {
  if (!ratio) return E_POINTER;
  *ratio = {scale_.numerator, scale_.denominator};
  return S_OK;
}

// Unlike RecordToPosition it takes the offset as a double and does not raise a negative one to 0,
// so places between samples and before the record can be asked for.
HRESULT STDMETHODCALLTYPE HostRecordMap::SampleToPosition(LONG record, double sampleOffset, double* position) {
  if (!position) return E_POINTER;
  const BlockLayout layout = Layout();
  if (!layout.IsBlock(record)) return E_INVALIDARG;
  *position = scale_.ColumnOf(static_cast<double>(layout.FirstSample(record)) + sampleOffset);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::TimeToPosition(LONG record, double seconds, double* position) {
  if (!position) return E_POINTER;
  double interval = 0;
  // The negated comparison refuses an interval of NaN as well as zero or less, which the division
  // below could not take. With 0.001 seconds per sample, 0.5 seconds becomes sample offset 500.
  if (FAILED(GetSampleInterval(record, &interval)) || !(interval > 0)) return E_INVALIDARG;
  return SampleToPosition(record, seconds / interval, position);
}

HRESULT STDMETHODCALLTYPE HostRecordMap::AttachSource(ULONG, IUnknown* source) {
  HostPtr<ZEF::ITraceRecordSource> traced = HostPtr<ZEF::ITraceRecordSource>::Query(source);
  // TraceView is a C++ class and not a COM interface, so it is reached by a cast from the object
  // behind the interface. A source that has no such view is refused, and the map keeps the one it
  // had.
  const TraceView* view = dynamic_cast<const TraceView*>(traced.get());
  if (!view) return E_INVALIDARG;
  // owner_ and view_ have to change together: view_ is a bare pointer that lives as long as the
  // object owner_ holds.
  owner_ = HostPtr<IUnknown>::Query(source);
  view_ = view;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::SamplingStarted(ULONG) {
  sampling_ = true;
  liveEnd_ = Layout().EndOfData();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::BeginScan(LONG record, double time, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                                   ULONG, VARIANT_BOOL) {
  scanBlock_ = record;
  scanTime_ = time;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::TakeNewData(ULONG, ULONG, LONGLONG* newEnd) {
  if (!newEnd) return E_POINTER;
  // Gives the end itself, in the measure of GetTotalLength, and not the amount added since the
  // last call.
  liveEnd_ = Layout().EndOfData();
  *newEnd = liveEnd_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::EndScan(ULONG) {
  scanBlock_ = -1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::SamplingStopped(VARIANT_BOOL) {
  sampling_ = false;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetChannelSettings(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] { HandOut<IUnknown>(new TraceChannelSettings(*this), out); });
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetTotalLength(LONGLONG* length) {
  if (!length) return E_POINTER;
  *length = Layout().EndOfData();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetRecordCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = Layout().Count();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::PositionToDataPosition(LONGLONG position, LONGLONG* q) {
  if (!q) return E_POINTER;
  // A position past the data gives the total number of samples, one beyond the last sample's
  // index. Negative positions are not cut here.
  const BlockLayout layout = Layout();
  *q = std::min(scale_.FirstSampleOf(position), layout.TotalSamples());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::PositionToRecord(LONGLONG position, ZEF::RecordOffset* at,
                                                          LONGLONG* recordEnd) {
  if (!at || !recordEnd) return E_POINTER;
  const BlockLayout layout = Layout();
  // Must come before the clamp below, whose upper bound would be -1 without blocks, and std::clamp
  // needs its bounds in order.
  if (!layout.Count()) {
    *at = {0, -1};
    *recordEnd = 0;
    return E_FAIL;
  }
  const LONG found = layout.BlockAt(position);
  // A position outside the blocks is answered with the nearest one and S_FALSE. Its offset then
  // lies outside that block: position -5 against a first block starting at column 0 gives offset
  // -5.
  const LONG block = std::clamp<LONG>(found, 0, layout.Count() - 1);
  *at = {position - layout.FirstColumn(block), block};
  *recordEnd = layout.EndColumn(block);
  return found == block ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetRecordRange(LONG record, LONGLONG* first, LONGLONG* end) {
  if (!first || !end) return E_POINTER;
  const BlockLayout layout = Layout();
  // Both ends get the smallest value, which makes the range empty, and S_FALSE tells the caller
  // that there is no such record.
  if (!layout.IsBlock(record)) {
    *first = *end = std::numeric_limits<LONGLONG>::min();
    return S_FALSE;
  }
  *first = layout.FirstColumn(record);
  *end = layout.EndColumn(record);
  return S_OK;
}

// ---- IHostTraceRecord.

HRESULT STDMETHODCALLTYPE HostRecordMap::GetDataObject(IUnknown** out) {
  if (!out) return E_POINTER;
  // The cast picks one interface, since the class has several that derive from IUnknown and a
  // direct conversion would be ambiguous. Record and data are the same object.
  return HandOut<IUnknown>(static_cast<ZEF::IHostTraceData*>(this), out);
}

HRESULT STDMETHODCALLTYPE HostRecordMap::Register(LONG kind, LONG value) {
  return MVN::GuardedCall([&] { registrations_.push_back({kind, value}); });
}

// Gives the column where the last block starts, not where it ends: blocks starting at columns 0
// and 300 give 300, however long the second is. GetTotalLength gives the end of the data.
HRESULT STDMETHODCALLTYPE HostRecordMap::GetLength(LONGLONG* length) {
  if (!length) return E_POINTER;
  const BlockLayout layout = Layout();
  *length = layout.Count() ? layout.FirstColumn(layout.Count() - 1) : 0;
  return S_OK;
}

// The description is filled in for any number, so the caller must look at the result to learn
// whether the block exists.
HRESULT STDMETHODCALLTYPE HostRecordMap::GetBlockDescription(LONG block, ZEF::BlockDescription* description) {
  if (!description) return E_POINTER;
  *description = {0, 0, 1, block};
  return Layout().IsBlock(block) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::SelectBlockTiming(ULONG kind, LONG block) {
  if (kind != kBlockTimingOfSamples) return E_INVALIDARG;
  // Kept even when no such block exists yet. GetTimingRange and CreateEnumerator check it again
  // against the layout of their own time. A wrong kind leaves the earlier choice.
  timingBlock_ = block;
  return Layout().IsBlock(block) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetTimingRange(LONGLONG first, LONGLONG end, double* rangeFirst,
                                                        double* rangeEnd) {
  if (!rangeFirst || !rangeEnd) return E_POINTER;
  const BlockLayout layout = Layout();
  if (!layout.IsBlock(timingBlock_)) return S_FALSE;
  const double q0 = static_cast<double>(layout.FirstSample(timingBlock_));
  const double length = static_cast<double>(layout.Length(timingBlock_));
  // Columns become samples of the recording, then of the block, and are cut to it. With 4 samples
  // per column and a block of 600 samples from sample 1000, columns 240 to 300 give 960 and 1200,
  // so -40, cut to 0, and 200.
  const double perColumn = scale_.SamplesPerColumn();
  *rangeFirst = std::clamp(static_cast<double>(first) * perColumn - q0, 0.0, length);
  *rangeEnd = std::clamp(static_cast<double>(end) * perColumn - q0, 0.0, length);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::CommentToPosition(ULONG, LONG block, double samplePosition,
                                                           double* position) {
  if (!position) return E_POINTER;
  *position = -1;
  const BlockLayout layout = Layout();
  // Written as negated comparisons so that NaN fails them too. The block's length itself is
  // already outside, and position stays -1 in these cases.
  if (!layout.IsBlock(block) || !(samplePosition >= 0) ||
      !(samplePosition < static_cast<double>(layout.Length(block))))
    return S_FALSE;
  *position = scale_.ColumnOf(static_cast<double>(layout.FirstSample(block)) + samplePosition);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetTimeDescription(ULONG, LONGLONG position, const ZEF::RecordOffset* locator,
                                                            ZEF::BlockTimeDescription* time, double* t0,
                                                            double* secondsPerPosition) {
  if (!time || !t0 || !secondsPerPosition) return E_POINTER;
  const BlockLayout layout = Layout();
  // A locator takes precedence over position, and its offset already counts columns from the
  // block's start.
  const LONG block = locator ? locator->record : layout.BlockAt(position);
  if (!layout.IsBlock(block)) return E_INVALIDARG;
  HostRecording* recording = view_->ShownRecording();
  const Rec::Record& record = recording->Data().records[static_cast<size_t>(block)];
  *time = {{record.startTime, 0}, {0, 0}, 0};
  *secondsPerPosition = record.sampleInterval * scale_.SamplesPerColumn();
  // t0 is measured from the block's start, not the recording's. At 0.001 seconds per sample and 10
  // samples per column a position lasts 0.01 seconds, so 50 columns in gives 0.5.
  const LONGLONG columns = locator ? locator->offset : position - layout.FirstColumn(block);
  *t0 = static_cast<double>(columns) * *secondsPerPosition;
  return S_OK;
}

// The same column as the first that GetRecordRange gives, but for an unknown block extent is left
// untouched.
HRESULT STDMETHODCALLTYPE HostRecordMap::GetBlockExtent(LONG block, LONGLONG* extent) {
  if (!extent) return E_POINTER;
  const BlockLayout layout = Layout();
  if (!layout.IsBlock(block)) return S_FALSE;
  *extent = layout.FirstColumn(block);
  return S_OK;
}

// ---- IHostTraceData.

HRESULT STDMETHODCALLTYPE HostRecordMap::GetCurrentBlock(LONG* block) {
  if (!block) return E_POINTER;
  *block = Layout().Count() - 1;
  // Without blocks the caller gets -1 together with S_FALSE.
  return *block >= 0 ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetChannelObject(ULONG selector, LONG, LONG channel, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const LONG index = ChannelIndex(selector, channel);
  double scale = 0, offset = 0;
  if (index < 0 || !FullRangeConverter(index, &scale, &offset)) return S_FALSE;
  // Applies the converter, (step + offset) x scale, to the outermost steps. A negative scale would
  // swap the ends, hence the max and min below. A channel without a range has scale 0 and so gets
  // 0 for both.
  const double low = (offset - kStepsEachSide) * scale, high = (offset + kStepsEachSide) * scale;
  return MVN::GuardedCall([&] {
    HandOut<IUnknown>(new TraceChannelObject({std::max(low, high), std::min(low, high)}), out);
  });
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetText(ULONG selector, LONG block, LONG channel, BSTR* text,
                                                 SHORT* status) {
  if (!text) return E_POINTER;
  // The caller may leave status out. It is 0 from here on, so a call that ends early reports no
  // data.
  if (status) *status = 0;
  const LONG index = ChannelIndex(selector, channel);
  const BlockLayout layout = Layout();
  if (index < 0 || !layout.IsBlock(block)) return S_FALSE;
  HostRecording* recording = view_->ShownRecording();
  const HRESULT result = recording->GetUnitText(0, block, index, text);
  if (FAILED(result)) return result;
  if (status) {
    // Data in the block: a finite value among the samples shown.
    const std::vector<float>* samples = recording->Samples(block, index);
    if (samples) {
      // Cut to the shorter of the shown and the stored length, so the search stays within the
      // vector even if the two differ.
      const auto end = samples->begin() + std::min<int64_t>(layout.Length(block), samples->size());
      *status = std::any_of(samples->begin(), end, [](float v) { return std::isfinite(v); }) ? 1 : 0;
    }
  }
  return S_OK;
}

// Finds the highest and lowest finite value in the columns first to last, across blocks. Without a
// finite value it returns S_FALSE and leaves extent as it was.
HRESULT STDMETHODCALLTYPE HostRecordMap::GetExtent(ULONG selector, LONG channel, ULONG, ULONG, LONGLONG first,
                                                   LONGLONG last, ZEF::DragScaleInterval* extent) {
  if (!extent) return E_POINTER;
  const LONG index = ChannelIndex(selector, channel);
  if (index < 0) return S_FALSE;
  const BlockLayout layout = Layout();
  HostRecording* recording = view_->ShownRecording();
  const int64_t from = scale_.FirstSampleOf(first);
  // The interval is closed: its end is the column after last (which may be the largest one).
  const int64_t after = last < std::numeric_limits<int64_t>::max() ? last + 1 : last;
  const int64_t to = std::min(scale_.FirstSampleOf(after), layout.TotalSamples());
  bool any = false;
  double low = 0, high = 0;
  for (LONG b = 0; b < layout.Count(); ++b) {
    const int64_t start = layout.FirstSample(b);
    const std::vector<float>* samples = recording->Samples(b, index);
    if (!samples) continue;
    // Cuts the range to this block, in the block's own samples. For samples 40 up to 80 and a
    // block of 100 that starts at 50, i0 is -10 raised to 0 and i1 is 30. A block outside the
    // range ends up with i1 not above i0, and its loop does not run.
    const int64_t i0 = std::max<int64_t>(from - start, 0);
    const int64_t i1 = std::min<int64_t>({to - start, layout.Length(b), static_cast<int64_t>(samples->size())});
    for (int64_t i = i0; i < i1; ++i) {
      const double v = (*samples)[static_cast<size_t>(i)];
      if (!std::isfinite(v)) continue;
      low = any ? std::min(low, v) : v;
      high = any ? std::max(high, v) : v;
      any = true;
    }
  }
  if (!any) return S_FALSE;
  *extent = {high, low};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecordMap::CreatePointEnumerator(ULONG selector, LONG channel,
                                                               const ZEF::BlockDescription*,
                                                               const ZEF::RecordOffset* locator, LONG, LONG,
                                                               const ZEF::DragScaleTransform* transform, ULONG,
                                                               ZEF::ITracePointEnumerator** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!locator || !transform) return E_POINTER;
  const LONG index = ChannelIndex(selector, channel);
  const BlockLayout layout = Layout();
  if (index < 0 || !layout.IsBlock(locator->record)) return E_INVALIDARG;
  // The enumerator keeps its own copy of the scale and a pointer to the present view, with a
  // reference to its owner. A later SetRatio or AttachSource therefore does not change an
  // enumerator already given out.
  return MVN::GuardedCall([&] {
    HandOut<ZEF::ITracePointEnumerator>(
        new HostPointEnumerator(owner_.get(), *view_, scale_, locator->record, layout.FirstSample(locator->record),
                                index, *transform, std::max<LONGLONG>(locator->offset, 0)),
        out);
  });
}

HRESULT STDMETHODCALLTYPE HostRecordMap::GetChannelTitle(LONG channel, ULONG selector, ULONG, BSTR* text) {
  if (!text) return E_POINTER;
  const LONG index = ChannelIndex(selector, channel);
  if (index < 0) return S_FALSE;
  return MVN::GuardedCall([&]() -> HRESULT {
    MVN::IMVNString* title = nullptr;
    // The text is set whatever the result, and before the title it is read from is released. The
    // result then goes to the caller as it is.
    const HRESULT result = view_->ShownRecording()->GetChannelTitle(0, index, 0, &title);
    ReplaceBstr(text, TextOf(title));
    if (title) title->Release();
    return result;
  });
}

// ---- IHostCommentService.

HRESULT STDMETHODCALLTYPE HostRecordMap::CreateEnumerator(ULONG, double rangeStart, LONG channel, double rangeEnd,
                                                          double, ULONG filter, ZEF::IHostCommentEnumerator** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const BlockLayout layout = Layout();
  HostRecording* recording = view_->ShownRecording();
  // Channel -1 passes without a check against the recording. The block is the one chosen by
  // SelectBlockTiming, not an argument of this call.
  if (!recording || !layout.IsBlock(timingBlock_) || (channel != -1 && !recording->HasChannel(channel)))
    return E_INVALIDARG;
  return MVN::GuardedCall([&] {
    // The range is narrowed to whole samples inside it: 10.2 to 20.7 becomes 11 to 20. For an
    // empty block shownEnd is -1, so the inner max keeps the clamp's bounds in order and last
    // falls below first; the caller then gets an enumerator without comments and no error.
    const double shownEnd = static_cast<double>(layout.Length(timingBlock_)) - 1;
    const LONG first = static_cast<LONG>(std::ceil(std::clamp(rangeStart, 0.0, std::max(shownEnd, 0.0))));
    const LONG last = static_cast<LONG>(std::floor(std::min(rangeEnd, shownEnd)));
    std::vector<HostPtr<KymoComment>> comments;
    if (last >= first)
      for (const HostRecording::ShownComment& shown :
           recording->CommentsShownOn(channel, timingBlock_, first, last, filter))
        comments.push_back(HostPtr<KymoComment>(new KymoComment(shown.comment, shown.channel)));
    HandOut<ZEF::IHostCommentEnumerator>(new KymoCommentEnumerator(std::move(comments)), out);
  });
}

// ---- Full ranges.

HostRecordMap::Extent& HostRecordMap::ExtentOf(LONG channel) {
  // One entry per channel, holding the extremes so far and the place where the scan stopped. Use
  // the returned reference at once, as a call for a further channel adds to extents_.
  auto found = std::find_if(extents_.begin(), extents_.end(), [&](const Extent& e) { return e.channel == channel; });
  if (found == extents_.end()) {
    extents_.push_back(Extent());
    // Looked up again because push_back makes the earlier iterator invalid.
    found = extents_.end() - 1;
    found->channel = channel;
    found->version = DataVersion() + 1;  // scanned afresh below
  }
  Extent& extent = *found;
  const BlockLayout layout = Layout();
  // The remembered place lies beyond the present data, so values that are gone may have gone into
  // the extremes. They cannot be taken out again, which is why the scan starts over.
  const bool shrunk = extent.record > layout.Count() ||
                      (extent.record < layout.Count() && extent.sample > layout.Length(extent.record));
  if (extent.version != DataVersion() || shrunk) extent = {channel, DataVersion(), 0, 0, 0, 0, false};
  HostRecording* recording = view_->ShownRecording();
  // Goes on from the remembered place: if block 3 was read up to sample 500 and now has 700, just
  // 500 to 699 are read. Leaving the loop at the last block keeps that place; one more step would
  // set sample to 0 in a block that does not exist yet and miss what is added to this one.
  for (; extent.record < layout.Count(); ++extent.record, extent.sample = 0) {
    const std::vector<float>* samples = recording->Samples(extent.record, channel);
    const int64_t length =
        samples ? std::min<int64_t>(layout.Length(extent.record), static_cast<int64_t>(samples->size())) : 0;
    for (; extent.sample < length; ++extent.sample) {
      const double v = (*samples)[static_cast<size_t>(extent.sample)];
      if (!std::isfinite(v)) continue;
      extent.min = extent.any ? std::min(extent.min, v) : v;
      extent.max = extent.any ? std::max(extent.max, v) : v;
      extent.any = true;
    }
    if (extent.record == layout.Count() - 1) break;  // the last block may grow: go on from here
  }
  return extent;
}

// Finds the scale and offset that spread a channel's range over the converter's steps. It tries
// the recording's own scaling, then the display range, then the extent of the data. False means
// that there is no such channel; a channel without a usable range still gives true, with a scale
// of 0 that callers must expect.
bool HostRecordMap::FullRangeConverter(LONG channel, double* scale, double* offset) {
  HostRecording* recording = view_->ShownRecording();
  if (!recording || !recording->HasChannel(channel)) return false;
  *scale = 0;
  *offset = 0;
  // The scaling is asked of record 0, so there must be a record.
  if (recording->RecordCount() && !recording->HasAddedConverter(channel) &&
      recording->GetSampleScaling(0, 0, channel, scale, offset) == S_OK)
    return true;
  double top = 0, bottom = 0;
  double low = 0, high = 0;
  // The display range may be given upside down, so its ends are put in order first.
  if (recording->GetDisplayRange(channel, 0, &top, &bottom) == S_OK) {
    low = std::min(top, bottom);
    high = std::max(top, bottom);
  } else {
    const Extent& extent = ExtentOf(channel);
    if (!extent.any) return true;
    low = extent.min;
    high = extent.max;
  }
  // Refuses equal ends, which would make the scale 0 and then divide by it, as well as NaN and a
  // span too large for a double. Otherwise, with S steps each side, low -2 and high 6 give scale
  // 4/S and offset S/2, so that step S yields (S/2 + S) x 4/S = 6 and step -S yields -2.
  if (!(high > low) || !std::isfinite(high - low)) {
    *scale = 0;
    *offset = 0;
    return true;
  }
  *scale = (high - low) / (2 * kStepsEachSide);
  *offset = (high + low) / 2 / *scale;
  return true;
}

}  // namespace ZefStandIn
