/*
 * Answers a host's record-source calls from a TraceView and keeps the list of observers. A block
 * query takes its scale from the caller's map, builds a BlockLayout for that one call and asks it
 * for the block, so no layout is held between calls and panes with different scales do not disturb
 * each other. FindFirstBlock starts a walk and FindNextBlock carries it on from the block index
 * the caller passes back.
 */
#include "platform/zef/trace/TraceSource.h"

#include <algorithm>

#include "platform/zef/HostPtr.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/trace/BlockLayout.h"

namespace ZefStandIn {

namespace {

template <class I>
I* Borrowed(IUnknown* object) {
  HostPtr<I> counted = HostPtr<I>::Query(object);
  return counted.get();  // the observer lives while registered: no reference is kept
}

// COM promises one pointer per object only for IUnknown, so this is what lets an observer
// registered through one interface be found again through another.
IUnknown* IdentityOf(IUnknown* object) { return Borrowed<IUnknown>(object); }

// The layout at the scale of a pane's map; false without a usable map.
bool LayoutAt(const TraceView& view, ZEF::IRecordDataPixMap* map, ColumnScale* scale) {
  ZEF::PixMapRatio ratio = {};
  // A map without a valid ratio stops here with the scale unwritten. With a valid ratio the scale
  // is written even when no recording is shown, so callers must go by the result alone.
  if (!map || map->GetRatio(&ratio) != S_OK || !ColumnScale::Valid(ratio.numerator, ratio.denominator)) return false;
  *scale = {ratio.numerator, ratio.denominator};
  return view.ShownRecording() != nullptr;
}

HRESULT BlockFrom(const TraceView& view, ZEF::IRecordDataPixMap* map, LONG from, LONGLONG position, LONG* block,
                  LONGLONG* blockEnd) {
  if (!block || !blockEnd) return E_POINTER;
  ColumnScale scale;
  if (!LayoutAt(view, map, &scale)) return E_INVALIDARG;
  const BlockLayout layout(view, scale);
  const LONG found = layout.FirstBlockFrom(from, position);
  // S_FALSE ends a walk and leaves both outputs as the caller had them.
  if (found < 0) return S_FALSE;
  *block = found;
  *blockEnd = layout.EndColumn(found);
  return S_OK;
}

}  // namespace

HRESULT TraceObservers::Register(ULONG flags, IUnknown* observer) {
  if (!observer) return E_POINTER;
  IUnknown* identity = IdentityOf(observer);
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.identity == identity; });
  if (flags & kRegister) {
    // A repeated registration succeeds without a second entry, so each observer is told once and a
    // single removal is enough.
    if (found == entries_.end())
      entries_.push_back({identity, Borrowed<ZEF::IOnlineDataSink>(observer), Borrowed<ZEF::ICommentsObserver>(observer)});
    return S_OK;
  }
  if (found == entries_.end()) return S_FALSE;
  entries_.erase(found);
  return S_OK;
}

std::vector<ZEF::IOnlineDataSink*> TraceObservers::Sinks() const {
  // The result is a copy of the list, so a sink that registers or unregisters while being told
  // does not upset the caller's loop. The pointers in it are still borrowed.
  std::vector<ZEF::IOnlineDataSink*> sinks;
  for (const Entry& e : entries_)
    if (e.sink) sinks.push_back(e.sink);
  return sinks;
}

namespace TraceSourceOperations {

HRESULT FindFirstBlock(const TraceView& view, ZEF::IRecordDataPixMap* map, LONGLONG position, LONG* block,
                       LONGLONG* blockEnd) {
  return BlockFrom(view, map, 0, std::max<LONGLONG>(position, 0), block, blockEnd);
}

HRESULT FindNextBlock(const TraceView& view, ZEF::IRecordDataPixMap* map, LONG* block, LONGLONG* blockEnd) {
  if (!block) return E_POINTER;
  // The block is input and output at once: 2 on entry searches from block 3 on, and -1 would
  // search from block 0.
  return BlockFrom(view, map, *block + 1, 0, block, blockEnd);
}

HRESULT GetRecordingBlock(const TraceView& view, LONG* block) {
  if (!block) return E_POINTER;
  *block = view.BlockBeingRecorded();
  return *block >= 0 ? S_OK : S_FALSE;
}

HRESULT DescribeBlock(const TraceView& view, LONG block, ZEF::BlockDescription* description,
                      ZEF::BlockTimeDescription* time) {
  if (!description || !time) return E_POINTER;
  *description = {0, 0, 1, block};
  *time = {};
  // Both structures are already filled with defaults here, so an S_FALSE answer still leaves them
  // defined.
  HostRecording* recording = view.ShownRecording();
  if (!recording || block < 0 || block >= view.ShownRecords()) return S_FALSE;
  time->start = {recording->Data().records[static_cast<size_t>(block)].startTime, 0};
  return S_OK;
}

HRESULT PositionsToSamples(const TraceView& view, ZEF::IRecordDataPixMap* map, LONGLONG first, LONGLONG last,
                           LONGLONG* firstSample, LONGLONG* lastSample) {
  if (!firstSample || !lastSample) return E_POINTER;
  ColumnScale scale;
  if (!LayoutAt(view, map, &scale)) return E_INVALIDARG;
  // Both ends are capped at the sample total: with 1000 samples, ends that map to 900 and 1200
  // give 900 and 1000, and a span wholly past the end becomes empty.
  const int64_t total = BlockLayout(view, scale).TotalSamples();
  *firstSample = std::min(scale.FirstSampleOf(first), total);
  *lastSample = std::min(scale.FirstSampleOf(last), total);
  return S_OK;
}

}  // namespace TraceSourceOperations

}  // namespace ZefStandIn
