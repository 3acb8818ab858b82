/*
 * Keeps, for one host document, which stretches of its records have been commented, and answers
 * the host's questions about where comments are still due. SetChannels makes the coordinator
 * active; the comment function then adds comments and marks ranges, and NeedsGeneration reads
 * those ranges back. When the host reports changed data, DropGenerated forgets the ranges and
 * removes the comments together, so that the stretch counts as due again. Giving up the output
 * channel ends this until SetChannels is called again.
 */
#include "analysis/functions/CommentCoordinator.h"

#include <algorithm>

#include "analysis/functions/HostContext.h"
#include "foundation/Bitset.h"
#include "foundation/ComEntry.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"

namespace Vasora::Comments {

namespace {
constexpr COLORREF kCommentColor = 0x00FF00;
constexpr ULONG kNotifyOutputGivenUp = 0x80000000;  // Notify: the output channel goes
constexpr ULONG kChannelChangeIgnored = 0x10000000;  // op 7: a change that keeps the comments
constexpr ULONG kKindAny = 2;                        // any generating channel
}  // namespace

VSCoordinator::VSCoordinator(IUnknown* data) : data_(data) {}

ULONG VSCoordinator::TypeId() { return MsgIdClass<&GUID_VSCommentCoordinatorType, 0>::Id(); }
ULONG VSCoordinator::CommentTag() { return MsgIdClass<&GUID_CommentTag, 0>::Id(); }

MVN::COMPtr<VSCoordinator> VSCoordinator::GetOrCreate(IUnknown* context) {
  auto container = FromHostContext<ZEF::IChildDataContainer>(context);
  if (!container) return {};
  ULONG type = TypeId();
  MVN::COMPtr<ZEF::IKymoDataChildData> found;
  if (SUCCEEDED(container->Find(type, found.Out())) && found) {
    ULONG foundType = 0;
    // The cast below is unchecked, so the object found must first report this type itself;
    // otherwise a new coordinator is made.
    if (SUCCEEDED(found->GetTypeId(&foundType)) && foundType == type)
      return MVN::COMPtr<VSCoordinator>(static_cast<VSCoordinator*>(found.get()));
  }
  auto data = FromHostContext<IUnknown>(context);
  MVN::COMPtr<VSCoordinator> made(new VSCoordinator(data.get()));
  container->Attach(made.get());
  return made;
}

void VSCoordinator::SetChannels(std::int32_t generating, std::int32_t output) {
  generating_ = generating;
  output_ = output;
  active_ = true;
}

// Null means that no list exists for the record, which callers treat like an empty one: nothing is
// handled there yet.
const std::vector<HandledRange>* VSCoordinator::Handled(long record) const {
  if (record < 0 || static_cast<size_t>(record) >= handled_.size()) return nullptr;
  return &handled_[static_cast<size_t>(record)];
}

bool VSCoordinator::IsHandled(long record, std::int32_t position) const {
  const std::vector<HandledRange>* ranges = Handled(record);
  if (!ranges) return false;
  for (const HandledRange& range : *ranges) {
    // The ranges are sorted by their first position, so no later one can hold this position
    // either.
    if (range.first > position) break;
    if (position < range.end) return true;
  }
  return false;
}

// Looks for the first range that ends at or after the new one's start. If the two overlap or
// touch, that range is widened: [0, 10) and a new [10, 20) become [0, 20). Otherwise the new range
// is inserted before it, which keeps the list sorted by first position. Empty ranges and negative
// records are ignored.
void VSCoordinator::MarkHandled(long record, std::int32_t first, std::int32_t end) {
  if (record < 0 || end <= first) return;
  if (static_cast<size_t>(record) >= handled_.size()) handled_.resize(static_cast<size_t>(record) + 1);
  std::vector<HandledRange>& ranges = handled_[static_cast<size_t>(record)];
  auto at = std::find_if(ranges.begin(), ranges.end(), [&](const HandledRange& r) { return r.end >= first; });
  if (at != ranges.end() && end >= at->first) {
    at->first = std::min(at->first, first);
    at->end = std::max(at->end, end);
  } else {
    ranges.insert(at, {first, end});
  }
}

// A data object that cannot be asked counts as having no records, which makes AddComment do
// nothing.
long VSCoordinator::RecordCount() const {
  LONG count = 0;
  auto data = MVN::COMPtr<ZEF::IHostDataObject>::Query(data_);
  if (!data || FAILED(data->GetRecordCount(&count))) return 0;
  return count;
}

void VSCoordinator::AddComment(long record, std::int32_t position, const MVN::String& text) {
  auto comments = MVN::COMPtr<ZEF::IHostComments>::Query(data_);
  if (!comments || record < 0 || record >= RecordCount()) return;
  comments->AddComment(0, generating_, position, record, CommentTag(), 0, kCommentColor, text.Interface());
}

void VSCoordinator::DropGenerated(long first, long end) {
  if (!active_) return;
  // The lists are emptied but stay in place, because a list's index in handled_ is its record
  // number.
  for (long r = std::max(first, 0L); r < end && static_cast<size_t>(r) < handled_.size(); ++r)
    handled_[static_cast<size_t>(r)].clear();
  long count = RecordCount();
  auto comments = MVN::COMPtr<ZEF::IHostComments>::Query(data_);
  if (!comments || first >= count) return;
  // A span over the whole recording is removed in one call. With 5 records, [0, 5) goes this way
  // and [2, 4) by records.
  if (first <= 0 && end >= count)
    comments->RemoveGenerated(generating_, CommentTag());
  else
    comments->RemoveGeneratedInRecords(generating_, CommentTag(), std::max(first, 0L), end);
}

HRESULT STDMETHODCALLTYPE VSCoordinator::GetTypeId(ULONG* id) {
  if (!id) return E_POINTER;
  return MVN::GuardedCall([&] { *id = TypeId(); });
}

HRESULT STDMETHODCALLTYPE VSCoordinator::CreateNew(ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown* data,
                                                   ZEF::IKymoDataChildData** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    // The new coordinator starts inactive, without channels or ranges. Detach passes its reference
    // to the caller.
    MVN::COMPtr<VSCoordinator> made(new VSCoordinator(data));
    *out = static_cast<ZEF::IKymoDataChildData*>(made.Detach());
  });
}

HRESULT STDMETHODCALLTYPE VSCoordinator::InvalidateFrom(ULONG, ULONG, ULONG, ULONG, ULONG, LONG first, LONG end) {
  if (first == end) return S_OK;
  return MVN::GuardedCall([&] { DropGenerated(first, end); });
}

// A change from x to y with y > x inserts y - x empty lists at x; with y < x the lists [y, x) are
// erased. So x = 3, y = 5 moves the list of record 3 to 5, and x = 5, y = 3 moves the list of
// record 5 to 3.
HRESULT STDMETHODCALLTYPE VSCoordinator::RecordsChanged(ULONG, LONG x, LONG y) {
  return MVN::GuardedCall([&] {
    // Inserts and removals beyond the lists change nothing that is kept.
    long size = static_cast<long>(handled_.size());
    // Lists exist only up to the highest record marked so far, so the erased span is cut to them:
    // with 4 lists, x = 6 and y = 3 erase just the list of record 3.
    long from = std::clamp<long>(std::min(x, y), 0, size);
    long to = std::clamp<long>(std::max(x, y), 0, size);
    if (y > x && x >= 0 && x <= size)
      handled_.insert(handled_.begin() + x, static_cast<size_t>(y - x), std::vector<HandledRange>());
    else if (y < x)
      handled_.erase(handled_.begin() + from, handled_.begin() + to);
  });
}

HRESULT STDMETHODCALLTYPE VSCoordinator::ChannelRecordsChanged(ULONG, ULONG flags, LONG channel, ULONG, ULONG, ULONG,
                                                               ULONG, ULONG, ULONG, LONG first, LONG end) {
  if (first == end || (flags & kChannelChangeIgnored)) return S_OK;
  return MVN::GuardedCall([&] {
    // Changes to other channels leave the ranges and comments alone.
    if (channel == output_) DropGenerated(first, end);
  });
}

HRESULT STDMETHODCALLTYPE VSCoordinator::GetOutputChannels(ULONG kind, LONG channel, ZEF::IMVNBitset* channels) {
  if (!channels) return E_POINTER;
  // With nothing to report the set is left untouched and the answer is still S_OK.
  if (!active_ || output_ < 0 || !(kind == kKindAny || (channel >= 0 && channel == generating_))) return S_OK;
  // Only the module's own bit sets can be written; a bit beyond their words is the fill's.
  if (channels->GetImplementationKind() != MVN::kBitsetImplementationKind) return S_OK;
  auto* set = static_cast<MVN::BitsetRep*>(channels);
  ULONG word = static_cast<ULONG>(output_) / 32;
  // The bit is added to those already set. Output channel 37 is bit 5 of word 1.
  if (word < set->WordCount()) set->Words()[word] |= 1u << (output_ % 32);
  return S_OK;
}

// S_OK asks the host to generate, S_FALSE says there is nothing to do. A record without handled
// ranges is due. Otherwise one single range must cover the whole request: with [0, 100) handled, a
// request for [20, 100) gives S_FALSE and one for [20, 101) gives S_OK.
HRESULT STDMETHODCALLTYPE VSCoordinator::NeedsGeneration(ULONG kind, LONG channel, LONG outputChannel, ULONG,
                                                         LONG record, LONG rangeFirst, LONG rangeEnd) {
  if (outputChannel != output_) return S_FALSE;
  if (kind == kKindAny ? !active_ : (channel < 0 || channel != generating_)) return S_FALSE;
  const std::vector<HandledRange>* ranges = Handled(record);
  if (!ranges || ranges->empty()) return S_OK;
  for (const HandledRange& range : *ranges)
    if (range.first <= rangeFirst && rangeEnd - 1 < range.end) return S_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSCoordinator::Notify(ULONG flags, LONG channel, ULONG, ULONG) {
  if (!(flags & kNotifyOutputGivenUp) || channel != output_) return S_OK;
  return MVN::GuardedCall([&] {
    // The ranges must go along with the comments; if they stayed, NeedsGeneration would report
    // these stretches as done after the next SetChannels.
    handled_.clear();
    if (auto comments = MVN::COMPtr<ZEF::IHostComments>::Query(data_))
      comments->RemoveGenerated(generating_, CommentTag());
    active_ = false;
    output_ = -1;
  });
}

}  // namespace Vasora::Comments
