/*
 * Passes a source's peak events through to the caller and, on the way, has a comment written for
 * those with a finite value. Load names the channels, Setup picks the source and its timebase,
 * Start or Seek sets the position, and Next does the commenting. Positions the source is not yet
 * sure of wait in deferred_. The coordinator, shared with other comment functions of the document,
 * remembers what was handled, so a repeated pass adds no second comment.
 */
#include "analysis/functions/CommentEnum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/module/ModuleStrings.h"
#include "analysis/functions/ParameterText.h"
#include "analysis/functions/PeakEvent.h"
#include "analysis/measure/SampleRounding.h"
#include "resources/StringIds.h"

namespace Vasora::Comments {

namespace {
constexpr ULONG kEventBytes = sizeof(PeakEvent);
constexpr ULONG kCommentCapabilities = 0x10000000;

}  // namespace

// The text is loaded from the module's strings at the first call and kept from then on.
const MVN::String& CommentText() {
  static const MVN::String text = ModuleString(IDS_COMMENT_TEXT);
  return text;
}

CommentEnum::CommentEnum(ZEF::IZEFClassObject* classObject, IUnknown* context)
    : FormulaFunction(classObject, context), comments_(VSCoordinator::GetOrCreate(context)) {}

HRESULT STDMETHODCALLTYPE CommentEnum::Load(MVN::IMVNString* text, ULONG* flags) {
  return MVN::GuardedCall([&] {
    if (flags) *flags = VSEnums::kLoadedFlags;
    std::vector<double> numbers = ReadParameterNumbers(text, 2);
    // A number that was not read counts as 1, which is channel 0, since the text counts channels
    // from 1 and the code from 0.
    numbers.resize(2, 1.0);
    generating_ = RoundUp(numbers[0]) - 1;
    output_ = RoundUp(numbers[1]) - 1;
    start_ = -1;
    // The function loaded last owns the coordinator's channels; Comment checks for this before it
    // adds anything.
    if (comments_) comments_->SetChannels(generating_, output_);
  });
}

HRESULT STDMETHODCALLTYPE CommentEnum::Save(MVN::IMVNString** text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return MVN::GuardedCall([&] {
    ParameterWriter out;
    out << output_ + 1 << generating_ + 1;
    return out.Str().CopyTo(text);
  });
}

HRESULT STDMETHODCALLTYPE CommentEnum::Clone(ZEF::ICalcEnum** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    MVN::COMPtr<CommentEnum> copy(new CommentEnum(*this));
    *out = static_cast<ZEF::ICalcEnum*>(copy.Detach());
  });
}

HRESULT STDMETHODCALLTYPE CommentEnum::Clone(ZEF::IEnumEventEx** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    MVN::COMPtr<CommentEnum> copy(new CommentEnum(*this));
    *out = static_cast<ZEF::IEnumEventEx*>(copy.Detach());
  });
}

HRESULT STDMETHODCALLTYPE CommentEnum::Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                             double timeStep, ULONG) {
  return MVN::GuardedCall([&] {
    KeepSetup(count, units, timeStep);
    source_ = MVN::COMPtr<ZEF::IEnumEventEx>::Query(VSEnums::SourceAt(count, sources, 0));
    start_ = 0;
    record_ = record;
    // Without a source this base stands, under which CommentPosition returns the sample unchanged.
    timebase_ = {1, 1, 0.0};
    if (source_) source_->GetTimebase(&timebase_);
  });
}

HRESULT STDMETHODCALLTYPE CommentEnum::Start(LONG position) {
  return MVN::GuardedCall([&] {
    start_ = position;
    // Only a source that is itself a calculation is started; a plain event source keeps its own
    // position.
    if (auto calculation = MVN::COMPtr<ZEF::ICalcEnum>::Query(source_.get())) calculation->Start(position);
  });
}

HRESULT STDMETHODCALLTYPE CommentEnum::Stop() {
  // From here on Next, Seek and Skip answer S_FALSE, and GetPosition falls back to start_.
  source_.Release();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CommentEnum::GetCapabilities(ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = kCommentCapabilities;
  return S_OK;
}

std::int32_t CommentEnum::CommentPosition(std::int32_t sample) const {
  // (sample - offset) / (A / B); a base that is not positive and finite keeps the sample.
  if (timebase_.a <= 0 || timebase_.b <= 0 || !std::isfinite(timebase_.offset)) return sample;
  // With a = 3, b = 1 and offset 50, sample 250 becomes 200 / 3 and is cut to 66.
  long double scale = static_cast<long double>(timebase_.a) / static_cast<long double>(timebase_.b);
  long double position = (static_cast<long double>(sample) - timebase_.offset) / scale;
  // Converting a value outside the 32-bit range to an integer is undefined in C++, so the range is
  // tested before the cast.
  if (!std::isfinite(static_cast<double>(position)) || position >= 2147483647.0L || position <= -2147483648.0L)
    return sample;
  return static_cast<std::int32_t>(position);
}

// Marks the whole stretch from start_ through p, including the gaps where no event was found. With
// start_ 100 and p 140 that is [100, 141), so the host need not ask again for the empty part.
// Taking the smaller of start_ and p keeps the range from being empty when p lies before start_.
void CommentEnum::Comment(std::int32_t p) {
  if (!comments_) return;
  if (comments_->GeneratingChannel() == generating_ && !comments_->IsHandled(record_, p))
    comments_->AddComment(record_, p, CommentText());
  // Handled up to and including p, so that a later pass never comments p again.
  comments_->MarkHandled(record_, std::min(start_, p), AddIndex(p, 1));
}

HRESULT STDMETHODCALLTYPE CommentEnum::Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count,
                                            LONG* position) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!source_) return S_FALSE;
  return MVN::GuardedCall([&]() -> HRESULT {
    HRESULT result = source_->Next(bufferBytes, limit, buffer, count, position);
    // S_FALSE is the source's end: nothing more will come, so nothing it gave stays doubtful.
    // Held back further, the record's last events would never be commented.
    const bool ended = result == S_FALSE;
    // Held-back positions come from earlier calls, so they are commented before the events of this
    // one.
    if (ended) CommentHeldBack(deferred_.size());
    ULONG stride = 0;
    source_->GetRecordSize(&stride);
    // Events may be longer than a PeakEvent but not shorter, or the copy below would read past
    // them.
    if (*count && buffer && stride >= kEventBytes) {
      const BYTE* events = static_cast<const BYTE*>(buffer);
      for (ULONG i = 0; i < *count; ++i) {
        PeakEvent event;
        // Copied out because a byte buffer walked by the source's stride need not be aligned for a
        // PeakEvent.
        std::memcpy(&event, events + i * stride, sizeof event);
        if (!std::isfinite(event.value)) continue;
        std::int32_t p = CommentPosition(event.sample);
        // Any result other than S_OK and S_FALSE leaves the event doubtful.
        if (result == S_OK || ended)
          Comment(p);
        else
          deferred_.push_back(p);  // held back until the source is sure of it
      }
    } else if (*count == 0 && deferred_.size() > 1) {
      // All but the last held-back position, which stays held back.
      CommentHeldBack(deferred_.size() - 1);
    }
    return result;
  });
}

// Comments the oldest n positions and then drops them; n must not exceed the number held. When a
// call brings no events, n is one less than that number: of 10, 20 and 30 held back, 10 and 20 are
// commented and 30 waits.
void CommentEnum::CommentHeldBack(std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Comment(deferred_[i]);
  deferred_.erase(deferred_.begin(), deferred_.begin() + static_cast<std::ptrdiff_t>(n));
}

// Moves start_ to where the source now stands. Left at the old place, the next Comment would mark
// the stretch jumped over as handled, and its comments would never be made. The caller must have a
// source; if the source gives no position, start_ stays.
void CommentEnum::FollowSource() {
  LONG at = 0;
  if (SUCCEEDED(source_->GetPosition(&at))) start_ = at;
}

HRESULT STDMETHODCALLTYPE CommentEnum::Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) {
  if (!source_) return S_FALSE;
  HRESULT result = source_->Seek(backward, position, rangeStart, rangeEnd);
  // Done even when the seek failed, since the source may have moved.
  FollowSource();
  return result;
}

HRESULT STDMETHODCALLTYPE CommentEnum::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  if (!source_) {
    *position = start_;
    return S_OK;
  }
  return source_->GetPosition(position);
}

HRESULT STDMETHODCALLTYPE CommentEnum::Skip(LONG count, LONG* skipped) {
  if (skipped) *skipped = 0;
  if (!source_) return S_FALSE;
  HRESULT result = source_->Skip(count, skipped);
  FollowSource();
  return result;
}

HRESULT STDMETHODCALLTYPE CommentEnum::GetRecordSize(ULONG* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = 0;
  // Without a source the size is 0 and the call still succeeds.
  return source_ ? source_->GetRecordSize(bytes) : S_OK;
}

HRESULT STDMETHODCALLTYPE CommentEnum::GetEventTypeId(ULONG* id) {
  if (id) *id = 0;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CommentEnum::GetIndex(ULONG* index) {
  if (index) *index = 0;
  return E_NOTIMPL;
}

}  // namespace Vasora::Comments
