/*
 * Draws the comments that fall within one painted segment of a record block. SetRecord fetches the
 * comment service and the point source; Draw turns the segment's columns into a comment range, has
 * the service fill batch_ with an enumerator, and walks it until a comment lies at or past the
 * segment's end. Each comment draws itself from a CommentDrawInfo prepared here. The enumerator
 * outlives a Draw only for the recording block, and a new record or DiscardCache releases it.
 */
#include "tracepane/EventCommentDrawer.h"

#include <cmath>

#include "hostbinding/framework/ComPtr.h"
#include "tracepane/ChildPane.h"
#include "tracepane/DataPane.h"

namespace KymoDraw {

namespace {

constexpr ULONG kBlockTimingOfSamples = 2;
constexpr ULONG kCommentPositionCode = 0xC0000000;
constexpr LONG kCommentBandIndex = static_cast<LONG>(0x80000000);
constexpr ULONG kOptionOwnKindsOff = 0x80000000;  // display option bit 31
constexpr ULONG kOption29 = 0x20000000;
constexpr ULONG kOption30 = 0x40000000;

// Nulling the pointer lets Drop run again on the same member, as SetRecord and then the destructor
// do.
template <class I>
void Drop(I*& held) {
  if (held) held->Release();
  held = nullptr;
}

// A one-pixel solid pen selected into a device context while it lives.
class PenScope {
 public:
  // When no pen can be made, nothing is selected and drawing goes on with the context's present
  // pen.
  PenScope(HDC dc, COLORREF colour) : dc_(dc), pen_(::CreatePen(PS_SOLID, 1, colour)) {
    previous_ = pen_ ? ::SelectObject(dc_, pen_) : nullptr;
  }
  // A copy would restore and delete the same pen twice.
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;
  ~PenScope() {
    // The old pen goes back first, since a pen must not be deleted while it is selected.
    if (previous_) ::SelectObject(dc_, previous_);
    if (pen_) ::DeleteObject(pen_);
  }

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace

EventCommentDrawer::EventCommentDrawer(ULONG filter, LONG channel, ULONG selector)
    : DrawerBase(kCommentOrder, 0x1000, channel, selector, kIdentityOfChannel1, kIdentityOfChannel2),
      filter_(filter) {}

EventCommentDrawer::~EventCommentDrawer() {
  Drop(pointSource_);
  Drop(commentService_);
}

// The base takes the record first, and only then is Data() asked for the service. Detach hands
// each reference to its member, which Drop later releases. The enumerator came from the former
// service, so it goes too.
HRESULT STDMETHODCALLTYPE EventCommentDrawer::SetRecord(LONG index, IUnknown* record) {
  const HRESULT result = DrawerBase::SetRecord(index, record);
  Drop(commentService_);
  Drop(pointSource_);
  if (Data()) commentService_ = MVN::COMPtr<ZEF::IHostCommentService>::Query(Data()).Detach();
  if (record) pointSource_ = MVN::COMPtr<ZEF::ITracePointSource>::Query(record).Detach();
  batch_.ReleaseSource();
  return result;
}

HRESULT STDMETHODCALLTYPE EventCommentDrawer::GetKind(LONG, ULONG* kind, LONG* leftMargin, LONG* rightMargin) {
  return AnswerKind(kind, leftMargin, rightMargin, 0, kCommentMargin, kCommentMargin);
}

HRESULT STDMETHODCALLTYPE EventCommentDrawer::Refresh(ULONG) {
  if (DataChanged())
    if (auto host = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(Record())) host->GetLength(&recordLength_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EventCommentDrawer::GetChannelObject(LONG, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE EventCommentDrawer::ApplySettings(IUnknown* settings, LONG, LONG) {
  if (auto comments = MVN::COMPtr<ZEF::ITraceCommentSettings>::Query(settings)) {
    // Options are read into a local, so a call that does not answer S_OK leaves displayOptions_
    // unchanged.
    ULONG options = displayOptions_;
    if (comments->GetDisplayOptions(&options) == S_OK) displayOptions_ = options;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EventCommentDrawer::DiscardCache(LONG) {
  batch_.ReleaseSource();
  return S_OK;
}

// The point source has precedence, and when it gives no range the host is not tried instead. Its
// start is cut to a whole number and kept from going below 0: 12.8 becomes 12 and -3.7 becomes 0.
// The host's range is used as it comes.
bool EventCommentDrawer::CommentRange(LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator,
                                      double* rangeFirst, double* rangeEnd) {
  if (pointSource_) {
    if (pointSource_->GetRange(kCommentKinds, locator.record, first, end, rangeFirst, rangeEnd) != S_OK) return false;
    *rangeFirst = std::max(0.0, std::trunc(*rangeFirst));
    return true;
  }
  auto host = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(Record());
  return host && SUCCEEDED(host->SelectBlockTiming(kBlockTimingOfSamples, locator.record)) &&
         host->GetTimingRange(first, end, rangeFirst, rangeEnd) == S_OK;
}

// S_FALSE means nothing was drawn for want of a service, a range or an enumerator. An empty
// enumeration still gives S_OK.
HRESULT EventCommentDrawer::Draw(OWL::TDC& dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator,
                                 int x0, const RECT&, ULONG flags, TimeTickRecord*, const ZEF::BlockTimeDescription*) {
  if (!commentService_) return S_FALSE;
  if (flags & kPaintOtherBlock) batch_.ReleaseSource();
  double rangeFirst = 0, rangeEnd = 0;
  if (!CommentRange(first, end, locator, &rangeFirst, &rangeEnd)) return S_FALSE;
  auto host = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(Record());

  // The draw-info record and what the comments are drawn against.
  const bool hasChannel = channelIndex >= 0;
  const LONG height = PaneRect().bottom - PaneRect().top;
  COLORREF background = RGB(255, 255, 255);
  RECT band = PaneRect();
  if (IDrawerDataPane* pane = DataPane()) {
    pane->GetBackgroundColour(&background);
    if (FAILED(pane->GetDrawArea(kCommentBandIndex, &band))) band = PaneRect();
  }
  // This is the pattern for all comments of the call; x and the per-comment changes go into a copy
  // in the loop.
  ZEF::CommentDrawInfo info = {sizeof(ZEF::CommentDrawInfo), 0, 0, hasChannel ? height : height - kNoChannelBottomLift,
                               height, 0};
  if (background == RGB(0, 0, 0)) info.flags |= ZEF::kCommentOnBlack;
  if (hasChannel) {
    info.flags |= ZEF::kCommentChannelDrawer;
    if (displayOptions_ & kOption29) info.flags |= ZEF::kCommentOption29;
    if (displayOptions_ & kOption30) info.flags |= ZEF::kCommentOption30;
  } else {
    info.flags |= ZEF::kCommentNoChannelDrawer;
  }

  // Repeats are recognised only within one Draw call.
  drawn_.clear();
  batch_.limit = static_cast<LONGLONG>(std::floor(static_cast<double>(end) + 0.5));
  // Option bit 31 keeps kCommentKindOwn from being added, but does not remove it if commentKinds_
  // already has it.
  const ULONG kinds = commentKinds_ | ((displayOptions_ & kOptionOwnKindsOff) ? 0 : kCommentKindOwn);
  if (FAILED(commentService_->CreateEnumerator(kinds, rangeFirst, channelIndex, rangeEnd,
                                               static_cast<double>(end + 1), filter_, batch_.SourceOut()))) {
    batch_.ReleaseSource();
    return S_FALSE;
  }
  batch_.Reset();

  COLORREF ink = RGB(0, 0, 0);
  if (IDrawerDataPane* pane = DataPane()) pane->GetContrastColour(RGB(0, 0, 0), &ink);
  {
    PenScope stripPen(dc, ink);
    for (ZEF::IKymoComment* comment = batch_.Current(); comment; batch_.Advance(), comment = batch_.Current()) {
      double sample = 0, t = -1;
      comment->GetPosition(&sample);
      if (host) host->CommentToPosition(kCommentPositionCode, locator.record, sample, &t);
      // Stopping here instead of skipping relies on the comments coming in order of position. The
      // negated test also stops at a NaN.
      if (!(static_cast<float>(t) < static_cast<float>(end))) break;
      // Rounds to the nearest column and then shifts to the segment's x: t = 120.6 with first =
      // 100 and x0 = 10 gives 121 - 100 + 10 = 31.
      const LONG x = static_cast<LONG>(std::floor(t + 0.5) - static_cast<double>(first)) + x0;
      // Without kPaintBlock, which DrawData always sets, a comment with the same id is drawn once
      // at a given x. The same id at another x is drawn again and replaces the remembered place.
      if (!(flags & kPaintBlock)) {
        ULONG id = 0;
        comment->GetId(&id);
        auto drawnAt = drawn_.find(id);
        if (drawnAt != drawn_.end() && drawnAt->second == x) continue;
        drawn_[id] = x;
      }
      ZEF::CommentDrawInfo own = info;
      own.x = x;
      LONG channel = -1;
      comment->GetChannel(&channel);
      if (hasChannel && channel == channelIndex) own.flags |= ZEF::kCommentOwnChannel;
      // A comment without a channel reaches down to the end of the band: with the pane's bottom at
      // 200 and the band's at 500, its bottom moves by 300.
      if (hasChannel && channel == -1) own.bottom += band.bottom - PaneRect().bottom;
      COLORREF pen = background;
      if (IDrawerDataPane* pane = DataPane()) pane->GetContrastColour(background, &pen);
      // Ends with each turn and so puts stripPen's pen back before the outer scope deletes that
      // one.
      PenScope commentPen(dc, pen);
      comment->Draw(dc.GetHDC(), dc.GetAttributeHDC(), &own, 0, 0);
    }
  }
  if (!(flags & kPaintRecordingBlock)) batch_.ReleaseSource();
  return S_OK;
}

}  // namespace KymoDraw
