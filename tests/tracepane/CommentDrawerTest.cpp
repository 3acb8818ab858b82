// The event comment drawer over the stand-in's comments on a 32-bpp DIB section: every
// comment of a strip drawn, fetched 16 at a time; the same comment drawn once per column unless
// the paint flags carry kPaintBlock; a comment at the strip's end left to the next strip; the
// draw-info record a drawer without a channel hands its comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/HostRecording.h"
#include "tests/graph/support/Canvas.h"
#include "tests/tracepane/TraceTestSupport.h"
#include "tracepane/DataPane.h"
#include "tracepane/EventCommentDrawer.h"

namespace {

using namespace KymoDraw;
using MVN::COMPtr;

constexpr ULONG kTag = 0x00310000;
constexpr int kWidth = 600, kHeight = 60;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kMark = RGB(0, 0, 0);  // white exclusive-or the white background

// One record of 1000 samples at 1 kHz, one channel.
ZefStandIn::Rec::RecordingData OneRecord() {
  ZefStandIn::Rec::RecordingData data;
  data.channels = {{"Pressure", "mmHg"}};
  data.records.push_back({0.001, 0.0, {std::vector<float>(1000, 0.0f)}});
  return data;
}

// A comment that answers what a test scripts and counts its draws.
class ScriptedComment : public MVN::SimpleUnknownImp1<ZEF::IKymoComment> {
 public:
  ScriptedComment(double sample, ULONG id, LONG channel) : sample(sample), id(id), channel(channel) {}
  HRESULT STDMETHODCALLTYPE GetPosition(double* position) override { return *position = sample, S_OK; }
  HRESULT STDMETHODCALLTYPE GetChannel(LONG* out) override { return *out = channel, S_OK; }
  HRESULT STDMETHODCALLTYPE GetId(ULONG* out) override { return *out = id, S_OK; }
  HRESULT STDMETHODCALLTYPE GetInfo(ULONG* word) override { return *word = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE Draw(HDC, HDC, ZEF::CommentDrawInfo* info, ULONG, ULONG) override {
    draws.push_back(*info);
    return S_OK;
  }
  double sample;
  ULONG id;
  LONG channel;
  std::vector<ZEF::CommentDrawInfo> draws;
};

class Enumerator : public MVN::SimpleUnknownImp1<ZEF::IHostCommentEnumerator> {
 public:
  explicit Enumerator(std::vector<ScriptedComment*> comments) : comments_(std::move(comments)) {}
  HRESULT STDMETHODCALLTYPE Next(ULONG count, LONGLONG, ZEF::IKymoComment** out, ULONG* fetched) override {
    *fetched = 0;
    while (*fetched < count && next_ < comments_.size()) {
      comments_[next_]->AddRef();
      out[(*fetched)++] = comments_[next_++];
    }
    return *fetched == count ? S_OK : S_FALSE;
  }

 private:
  std::vector<ScriptedComment*> comments_;
  size_t next_ = 0;
};

// A host record whose comment service hands out scripted comments at one column per sample.
class ScriptedRecord
    : public MVN::detail::SimpleUnknownImpl<0, ZEF::IHostTraceRecord, ZEF::IHostTraceData, ZEF::IHostCommentService> {
 public:
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override {
    *out = static_cast<ZEF::IHostTraceData*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Register(LONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetLength(LONGLONG* length) override { return *length = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE GetBlockDescription(LONG, ZEF::BlockDescription*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SelectBlockTiming(ULONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetTimingRange(LONGLONG first, LONGLONG end, double* f, double* e) override {
    *f = static_cast<double>(first);
    *e = static_cast<double>(end);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CommentToPosition(ULONG, LONG, double sample, double* position) override {
    return *position = sample, S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTimeDescription(ULONG, LONGLONG, const ZEF::RecordOffset*, ZEF::BlockTimeDescription*,
                                               double*, double*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetBlockExtent(LONG, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentBlock(LONG* block) override { return *block = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE GetChannelObject(ULONG, LONG, LONG, IUnknown** out) override {
    *out = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetText(ULONG, LONG, LONG, BSTR*, SHORT*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetExtent(ULONG, LONG, ULONG, ULONG, LONGLONG, LONGLONG, ZEF::DragScaleInterval*) override {
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE CreatePointEnumerator(ULONG, LONG, const ZEF::BlockDescription*, const ZEF::RecordOffset*,
                                                  LONG, LONG, const ZEF::DragScaleTransform*, ULONG,
                                                  ZEF::ITracePointEnumerator**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetChannelTitle(LONG, ULONG, ULONG, BSTR*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE CreateEnumerator(ULONG, double, LONG, double, double, ULONG,
                                             ZEF::IHostCommentEnumerator** out) override {
    auto* made = new Enumerator(comments);
    made->AddRef();
    *out = made;
    return S_OK;
  }
  std::vector<ScriptedComment*> comments;
};

class CommentDrawer : public testing::Test {
 protected:
  CommentDrawer() : canvas(kWidth, kHeight), dc(canvas.dc()) {
    drawer = COMPtr<EventCommentDrawer>(new EventCommentDrawer(kTag, 0, ZEF::kRecordingChannelSelector));
    drawer->SetDataPane(&pane);
    const RECT rect = {0, 0, kWidth, kHeight};
    drawer->SetPaneRect(0, &rect);
  }
  // Binds the drawer to a map of the stand-in's recording at one sample per column.
  void OverTheStandIn() {
    recording = COMPtr<ZefStandIn::HostRecording>(new ZefStandIn::HostRecording(OneRecord()));
    ASSERT_EQ(recording->GetRecordMap(map.Out()), S_OK);
    ASSERT_EQ(map->SetRatio(1, 1), S_OK);
    ASSERT_EQ(drawer->SetRecord(0, map.get()), S_OK);
  }
  void AddComment(LONG sample, LONG channel = 0, ULONG tag = kTag) {
    MVN::String text(L"");
    ASSERT_EQ(recording->AddComment(0, channel, sample, 0, tag, 0, 0, text.Interface()), S_OK);
  }
  void Draw(LONGLONG first, LONGLONG end, ULONG flags) {
    EXPECT_EQ(drawer->Draw(dc, first, end, ZEF::RecordOffset{first, 0}, 0, RECT{0, 0, kWidth, kHeight}, flags,
                           nullptr, nullptr),
              S_OK);
  }
  bool Marked(int x) const { return canvas.At(x, kHeight / 2) == kMark; }

  TraceTest::TestDataPane pane;
  GraphTest::Canvas canvas;
  OWL::TDC dc;
  COMPtr<EventCommentDrawer> drawer;
  COMPtr<ZefStandIn::HostRecording> recording;
  COMPtr<ZEF::IRecordDataPixMap> map;
};

TEST_F(CommentDrawer, FortyCommentsOfTheStandInAreDrawnInBatchesOfSixteen) {
  OverTheStandIn();
  for (LONG i = 0; i < 40; ++i) AddComment(5 + 10 * i);
  AddComment(7, 0, kTag + 1);  // another class: filtered out by the host
  Draw(0, kWidth, kPaintOtherBlock);
  EXPECT_EQ(drawer->Batch().Total(), 40);
  EXPECT_EQ(drawer->Drawn().size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(Marked(5 + 10 * i)) << i;
  EXPECT_FALSE(Marked(7));
  EXPECT_FALSE(Marked(6));
  EXPECT_FALSE(drawer->Batch().HasSource());  // another block's draw keeps no enumerator
}

TEST_F(CommentDrawer, TheStandInsCommentsMarkTheirColumnsAtTheStripsOffset) {
  OverTheStandIn();
  AddComment(250);
  AddComment(400, -1);  // on every channel: a short mark, with the band's extra height
  Draw(200, 200 + kWidth, kPaintRecordingBlock);
  EXPECT_TRUE(Marked(50));  // sample 250 at column 250, 200 into the strip
  EXPECT_EQ(canvas.At(200, kHeight / 2), kWhite);  // the all-channels comment marks the top only
  EXPECT_EQ(canvas.At(200, 1), kMark);
  EXPECT_TRUE(drawer->Batch().HasSource());  // the block being recorded keeps it
  drawer->DiscardCache(0);
  EXPECT_FALSE(drawer->Batch().HasSource());
}

TEST_F(CommentDrawer, ACommentAtTheStripsEndIsLeftToTheNextStrip) {
  OverTheStandIn();
  AddComment(99);
  AddComment(100);
  Draw(0, 100, kPaintOtherBlock);
  EXPECT_TRUE(Marked(99));
  EXPECT_EQ(drawer->Drawn().size(), 1u);
  Draw(100, 200, kPaintOtherBlock);
  EXPECT_TRUE(Marked(0));
}

TEST_F(CommentDrawer, TheSameCommentIsDrawnOncePerColumnUnlessThePaintFlagsCarryThePaintBlockFlag) {
  auto record = COMPtr<ScriptedRecord>(new ScriptedRecord);
  COMPtr<ScriptedComment> first(new ScriptedComment(10, 1, 0)), again(new ScriptedComment(10, 1, 0)),
      moved(new ScriptedComment(30, 1, 0));
  record->comments = {first.get(), again.get(), moved.get()};
  drawer->SetRecord(0, static_cast<ZEF::IHostTraceRecord*>(record.get()));
  struct Case {
    const char* name;
    ULONG flags;
    size_t againDraws;
  };
  for (const Case& c : {Case{"same id, same column: once", 0, 0}, Case{"kPaintBlock: no de-duplication", kPaintBlock, 1}}) {
    SCOPED_TRACE(c.name);
    for (ScriptedComment* comment : record->comments) comment->draws.clear();
    Draw(0, 100, c.flags);
    EXPECT_EQ(first->draws.size(), 1u);
    EXPECT_EQ(again->draws.size(), c.againDraws);
    EXPECT_EQ(moved->draws.size(), 1u);  // a new column draws it again
  }
  Draw(0, 100, 0);
  ASSERT_EQ(drawer->Drawn().count(1), 1u);
  EXPECT_EQ(drawer->Drawn().at(1), 30);  // the map keeps the newest column
  // The draw-info record of a channel drawer: its own channel's comment, full height.
  const ZEF::CommentDrawInfo& info = first->draws.back();
  EXPECT_EQ(info.size, sizeof(ZEF::CommentDrawInfo));
  EXPECT_EQ(info.x, 10);
  EXPECT_EQ(info.top, 0);
  EXPECT_EQ(info.bottom, kHeight);
  EXPECT_EQ(info.height, kHeight);
  // The display options start with bits 29 and 30.
  EXPECT_EQ(info.flags, ZEF::kCommentChannelDrawer | ZEF::kCommentOwnChannel | ZEF::kCommentOption29 |
                            ZEF::kCommentOption30);
}

TEST_F(CommentDrawer, ADrawerWithoutAChannelEndsItsMarksThreePixelsHigher) {
  auto record = COMPtr<ScriptedRecord>(new ScriptedRecord);
  COMPtr<ScriptedComment> comment(new ScriptedComment(10, 1, 0));
  record->comments = {comment.get()};
  drawer = COMPtr<EventCommentDrawer>(new EventCommentDrawer(kTag, -1, ZEF::kPaneChannelSelector));
  drawer->SetDataPane(&pane);
  const RECT rect = {0, 0, kWidth, kHeight};
  drawer->SetPaneRect(0, &rect);
  drawer->SetRecord(0, static_cast<ZEF::IHostTraceRecord*>(record.get()));
  pane.background = RGB(0, 0, 0);
  Draw(0, 100, 0);
  ASSERT_EQ(comment->draws.size(), 1u);
  EXPECT_EQ(comment->draws[0].bottom, kHeight - 3);
  EXPECT_EQ(comment->draws[0].flags, ZEF::kCommentNoChannelDrawer | ZEF::kCommentOnBlack);
}

}  // namespace
