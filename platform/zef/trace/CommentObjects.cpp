/*
 * Hands a recording's comments to the host as COM objects and paints them. Each comment object
 * holds its own copy of the text, so it can answer queries and draw without going back to the
 * recording. Two enumerators deliver them: one gives out objects it already holds, the other
 * builds a new object for each item fetched. Both move forward through next_, so successive calls
 * continue where the last one stopped.
 */
#include "platform/zef/trace/CommentObjects.h"

#include <algorithm>

#include "foundation/ComEntry.h"

namespace ZefStandIn {

namespace {

constexpr int kTextPoints = 8;
constexpr int kTextGap = 2;  // pixels between the line and its text

}  // namespace

KymoComment::KymoComment(const HostRecording::StoredComment& comment, LONG shownChannel)
    : comment_(comment), text_(comment.text), shownChannel_(shownChannel) {
  // The copied struct still refers to the source's text; point it at this object's own copy, which
  // lives as long as it does.
  comment_.text = text_;
}

HRESULT STDMETHODCALLTYPE KymoComment::GetPosition(double* samplePosition) {
  if (!samplePosition) return E_POINTER;
  *samplePosition = comment_.sample;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE KymoComment::GetChannel(LONG* channel) {
  if (!channel) return E_POINTER;
  *channel = shownChannel_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE KymoComment::GetId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = comment_.id;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE KymoComment::GetInfo(ULONG* word) {
  if (!word) return E_POINTER;
  *word = comment_.tag;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE KymoComment::Draw(HDC dc, HDC attributeDc, ZEF::CommentDrawInfo* info, ULONG, ULONG) {
  if (!dc || !info) return E_POINTER;
  if (info->size < sizeof(ZEF::CommentDrawInfo)) return E_INVALIDARG;
  return MVN::GuardedCall([&]() -> HRESULT {
    const bool whole = (info->flags & ZEF::kCommentOwnChannel) != 0;
    // Without the own-channel flag the line is a short mark from the top, cut off at the bottom of
    // a low area.
    const LONG bottom = whole ? info->bottom : std::min(info->bottom, info->top + kMarkHeight);
    // Under R2_XORPEN, drawing the same line again restores the pixels beneath. The mode does not
    // apply to the text below.
    const int oldRop = ::SetROP2(dc, R2_XORPEN);
    ::MoveToEx(dc, info->x, info->top, nullptr);
    ::LineTo(dc, info->x, bottom);
    ::SetROP2(dc, oldRop);
    if (text_.empty()) return S_OK;
    // A negative height asks for character height rather than cell height: 8 points at 96 dpi give
    // MulDiv(8, 96, 72) = 11, so -11. The resolution comes from the attribute DC when there is
    // one.
    const int height = -::MulDiv(kTextPoints, ::GetDeviceCaps(attributeDc ? attributeDc : dc, LOGPIXELSY), 72);
    HFONT font = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg 2");
    if (!font) return E_OUTOFMEMORY;
    // The DC belongs to the caller, so each setting is saved and put back; the font must be
    // deselected before it is deleted.
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour =
        ::SetTextColor(dc, (info->flags & ZEF::kCommentOnBlack) ? RGB(255, 255, 255) : RGB(0, 0, 0));
    const UINT oldAlign = ::SetTextAlign(dc, TA_LEFT | TA_TOP);
    ::TextOutW(dc, info->x + kTextGap, info->top, text_.c_str(), static_cast<int>(text_.size()));
    ::SetTextAlign(dc, oldAlign);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE KymoCommentEnumerator::Next(ULONG count, LONGLONG, ZEF::IKymoComment** comments,
                                                      ULONG* fetched) {
  if (!fetched) return E_POINTER;
  *fetched = 0;
  // A null array is accepted only when nothing is asked for.
  if (count && !comments) return E_POINTER;
  const ULONG wanted = std::min(count, kMaxFetch);
  while (*fetched < wanted && next_ < comments_.size()) {
    KymoComment* comment = comments_[next_++].get();
    comment->AddRef();
    comments[(*fetched)++] = comment;
  }
  // Compared with the full count, not the capped one: a request above kMaxFetch returns S_FALSE,
  // and *fetched tells how many arrived.
  return *fetched == count ? S_OK : S_FALSE;
}

ShownCommentsSource::ShownCommentsSource(std::vector<HostRecording::ShownComment> comments)
    : comments_(std::move(comments)) {
  // The recording may store its texts afresh before the comments are fetched.
  for (HostRecording::ShownComment& shown : comments_) shown.comment.text = texts_.Store(shown.comment.text);
}

HRESULT STDMETHODCALLTYPE ShownCommentsSource::Next(ULONG count, IUnknown** items, ULONG* fetched) {
  if (!items || !fetched) return E_POINTER;
  *fetched = 0;
  return MVN::GuardedCall([&]() -> HRESULT {
    while (*fetched < count && next_ < comments_.size()) {
      const HostRecording::ShownComment& shown = comments_[next_++];
      auto* comment = static_cast<ZEF::IKymoComment*>(new KymoComment(shown.comment, shown.channel));
      comment->AddRef();
      items[(*fetched)++] = comment;
    }
    // Asking for 5 with 3 left stores 3 and returns S_FALSE.
    return *fetched == count ? S_OK : S_FALSE;
  });
}

}  // namespace ZefStandIn
