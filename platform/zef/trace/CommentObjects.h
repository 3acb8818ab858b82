#pragma once
// The comments of a recording as modules reach them: the comment objects (IKymoComment) that
// the recording's enumerations and the record data's comment service hand out, and the
// comment enumerator of that service (IHostCommentEnumerator).
//
// Decisions:
// - A comment draws a vertical line at its column in the pen the drawer selected, exclusive-or
//   onto what lies below (the drawer selects the background's own colour, so the line shows
//   inverted on any background): over the whole band (top to bottom) on the drawer's own
//   channel (kCommentOwnChannel), a short mark at the top otherwise; its text to the right of
//   the line's top in a small font, white on a black background (kCommentOnBlack), else
//   black, on a transparent background.
// - Its id is the recording's number of the comment, unique for the recording's life; its info
//   word is its tag; its channel is the one it is presented on (the output channel of a
//   generated comment, -1 for a comment on every channel).
// - The enumerator hands out the comments it was made with, in order, at most 16 per call;
//   their positions already lie within the range asked, so the limit is not needed.
// - The recording's enumeration of tagged comments (ShownCommentsSource) holds what it found
//   when it was made, its texts copied, and makes each comment object as it is fetched: a
//   module that takes the first of a hundred thousand makes one.
#include <string>
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/TextBlocks.h"

namespace ZefStandIn {

class KymoComment : public HostObject<ZEF::IKymoComment> {
 public:
  static constexpr LONG kMarkHeight = 6;  // pixels of the short mark of another channel's comment

  KymoComment(const HostRecording::StoredComment& comment, LONG shownChannel);

  HRESULT STDMETHODCALLTYPE GetPosition(double* samplePosition) override;
  HRESULT STDMETHODCALLTYPE GetChannel(LONG* channel) override;
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetInfo(ULONG* word) override;
  HRESULT STDMETHODCALLTYPE Draw(HDC dc, HDC attributeDc, ZEF::CommentDrawInfo* info, ULONG, ULONG) override;

  // The comment as the recording stores it, with a text of its own.
  const HostRecording::StoredComment& Stored() const { return comment_; }
  const std::wstring& Text() const { return text_; }

 private:
  HostRecording::StoredComment comment_;
  const std::wstring text_;
  LONG shownChannel_;
};

class KymoCommentEnumerator : public HostObject<ZEF::IHostCommentEnumerator> {
 public:
  static constexpr ULONG kMaxFetch = 16;

  explicit KymoCommentEnumerator(std::vector<HostPtr<KymoComment>> comments) : comments_(std::move(comments)) {}
  // S_FALSE when fewer than count were left.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, LONGLONG limit, ZEF::IKymoComment** comments, ULONG* fetched) override;

 private:
  std::vector<HostPtr<KymoComment>> comments_;
  size_t next_ = 0;
};

// The comments found, in their order, behind IEnumUnknowns.
class ShownCommentsSource : public HostObject<ZEF::IEnumUnknowns> {
 public:
  explicit ShownCommentsSource(std::vector<HostRecording::ShownComment> comments);
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IUnknown** items, ULONG* fetched) override;

 private:
  TextBlocks texts_;
  std::vector<HostRecording::ShownComment> comments_;
  size_t next_ = 0;
};

}  // namespace ZefStandIn
