#pragma once
// KymoDraw::EventCommentDrawer: the host's comments (event marks) of a channel in a channel
// strip. It asks the host record's comment service for the comments of the strip's range,
// turns each one's sample position into a pane column and lets the comment draw its own mark
// and text there (ZEF::IKymoComment::Draw with a CommentDrawInfo), 16 comments at a time.
// Within one Draw a comment met again at the column it was drawn at is drawn once, unless
// the paint flags carry kPaintBlock, which the data pane's block painting always sets.
#include <map>

#include "tracepane/CommentBatch.h"
#include "tracepane/RecordDrawer.h"

namespace KymoDraw {

constexpr LONG kCommentOrder = 0x401;
constexpr LONG kCommentMargin = 17;                // pixels each side of a damaged range
constexpr LONG kNoChannelBottomLift = 3;            // a drawer without a channel ends its marks higher
constexpr ULONG kCommentKinds = 0xC0000000;
constexpr ULONG kCommentKindOwn = 0x40000000;       // asked for unless display option bit 31 is set
constexpr ULONG kCommentDisplayDefaults = 0xE0000000;

class EventCommentDrawer : public DrawerBase {
 public:
  // filter: the framework id of the comment class shown (0: every class), passed to the host.
  EventCommentDrawer(ULONG filter, LONG channel, ULONG selector);
  ~EventCommentDrawer() override;

  // The base's binding, then the data's comment service and the record's point source.
  HRESULT STDMETHODCALLTYPE SetRecord(LONG index, IUnknown* record) override;
  HRESULT STDMETHODCALLTYPE GetKind(LONG reserved, ULONG* kind, LONG* leftMargin, LONG* rightMargin) override;
  HRESULT Draw(OWL::TDC& dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x, const RECT& clip,
               ULONG flags, TimeTickRecord* ticks, const ZEF::BlockTimeDescription* context) override;
  // The host's comment settings: the display options word.
  HRESULT STDMETHODCALLTYPE ApplySettings(IUnknown* settings, LONG reserved, LONG channel) override;
  HRESULT STDMETHODCALLTYPE DiscardCache(LONG reserved) override;
  HRESULT STDMETHODCALLTYPE OnScaleChanged(ULONG, const ZEF::DragScaleTransform*, IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Refresh(ULONG reserved) override;
  HRESULT STDMETHODCALLTYPE GetChannelObject(LONG index, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetText(ULONG, LONG, MVN::String*, SHORT*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetExtent(ULONG, ULONG, LONGLONG, LONGLONG, ZEF::DragScaleInterval*) override {
    return S_FALSE;
  }

  ULONG DisplayOptions() const { return displayOptions_; }
  const CommentBatch& Batch() const { return batch_; }
  // The columns the last Draw drew its comments at, by comment id.
  const std::map<ULONG, LONG>& Drawn() const { return drawn_; }

 private:
  // The sample range of the strip's comments in its block; false when the host gives none.
  bool CommentRange(LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, double* rangeFirst,
                    double* rangeEnd);

  LONGLONG recordLength_ = 0;
  ZEF::ITracePointSource* pointSource_ = nullptr;       // counted
  ZEF::IHostCommentService* commentService_ = nullptr;  // counted
  CommentBatch batch_;
  ULONG commentKinds_ = kCommentKinds;
  ULONG displayOptions_ = kCommentDisplayDefaults;
  std::map<ULONG, LONG> drawn_;
  ULONG filter_;
};

}  // namespace KymoDraw
