// The recording's comments as the trace panes reach them: the comment service of the record
// data (the comments shown on a channel in a strip's range, handed out 16 at a time), the
// comment objects it and the recording's own enumeration hand out, and how they draw
// themselves on a real device context (the line exclusive-or the selected pen).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/trace/CommentObjects.h"

namespace {

using MVN::COMPtr;
using ZefStandIn::HostRecording;

constexpr ULONG kTag = 0x00120003;
constexpr ULONG kOtherTag = 0x00120004;

// Two records of 2000 samples at 1 kHz, two channels of zeros.
ZefStandIn::Rec::RecordingData TwoRecords() {
  ZefStandIn::Rec::RecordingData data;
  data.channels = {{"Pressure", "mmHg"}, {"ECG", "mV"}};
  for (int r = 0; r < 2; ++r)
    data.records.push_back({0.001, r * 2.0, {std::vector<float>(2000, 0.0f), std::vector<float>(2000, 0.0f)}});
  return data;
}

class TraceComments : public testing::Test {
 protected:
  TraceComments() : recording(new HostRecording(TwoRecords())) { Unknown()->AddRef(); }
  ~TraceComments() override { Unknown()->Release(); }
  IUnknown* Unknown() { return static_cast<ZEF::IHostDataObject*>(recording); }

  void Add(LONG channel, LONG record, LONG sample, ULONG tag, const std::wstring& text = L"beat") {
    MVN::String comment(text.c_str());
    ASSERT_EQ(recording->AddComment(0, channel, sample, record, tag, 0, 0x00FF00, comment.Interface()), S_OK);
  }
  // The comment service of a map at one sample per column, for the samples of columns
  // [first, end) of a block.
  COMPtr<ZEF::IHostCommentEnumerator> Query(LONG block, LONGLONG first, LONGLONG end, LONG channel, ULONG filter) {
    auto source = COMPtr<ZEF::ITraceRecordSource>::Query(Unknown());
    COMPtr<ZEF::IRecordDataPixMap> map;
    EXPECT_EQ(source->GetRecordMap(map.Out()), S_OK);
    EXPECT_EQ(map->SetRatio(1, 1), S_OK);
    auto record = COMPtr<ZEF::IHostTraceRecord>::Query(map.get());
    COMPtr<IUnknown> data;
    EXPECT_EQ(record->GetDataObject(data.Out()), S_OK);
    auto service = COMPtr<ZEF::IHostCommentService>::Query(data.get());
    EXPECT_TRUE(service);
    EXPECT_EQ(record->SelectBlockTiming(2, block), S_OK);
    double rangeFirst = 0, rangeEnd = 0;
    EXPECT_EQ(record->GetTimingRange(first, end, &rangeFirst, &rangeEnd), S_OK);
    COMPtr<ZEF::IHostCommentEnumerator> comments;
    EXPECT_EQ(service->CreateEnumerator(0xC0000000, rangeFirst, channel, rangeEnd, static_cast<double>(end + 1),
                                        filter, comments.Out()),
              S_OK);
    return comments;
  }
  struct Seen {
    double position;
    LONG channel;
    ULONG id, tag;
  };
  // Every comment of an enumerator, fetched 16 at a time; the sizes of the fetches.
  static std::vector<Seen> FetchAll(ZEF::IHostCommentEnumerator* comments, std::vector<ULONG>* fetches = nullptr) {
    std::vector<Seen> seen;
    for (int guard = 0; guard < 100; ++guard) {
      ZEF::IKymoComment* batch[16] = {};
      ULONG fetched = 0;
      comments->Next(16, 0x7FFFFFFF, batch, &fetched);
      if (fetches) fetches->push_back(fetched);
      for (ULONG i = 0; i < fetched; ++i) {
        Seen s = {};
        batch[i]->GetPosition(&s.position);
        batch[i]->GetChannel(&s.channel);
        batch[i]->GetId(&s.id);
        batch[i]->GetInfo(&s.tag);
        seen.push_back(s);
        batch[i]->Release();
      }
      if (fetched == 0) break;
    }
    return seen;
  }

  HostRecording* recording;
};

TEST_F(TraceComments, FortyCommentsOfAStripComeInPositionOrderSixteenAtATime) {
  for (LONG i = 39; i >= 0; --i) Add(0, 1, 100 + 10 * i, kTag);  // stored back to front
  std::vector<ULONG> fetches;
  auto comments = FetchAll(Query(1, 2000, 4000, 0, kTag).get(), &fetches);
  EXPECT_EQ(fetches, (std::vector<ULONG>{16, 16, 8, 0}));
  ASSERT_EQ(comments.size(), 40u);
  std::set<ULONG> ids;
  for (size_t i = 0; i < comments.size(); ++i) {
    EXPECT_EQ(comments[i].position, 100 + 10.0 * i);
    EXPECT_EQ(comments[i].channel, 0);
    EXPECT_EQ(comments[i].tag, kTag);
    ids.insert(comments[i].id);
  }
  EXPECT_EQ(ids.size(), 40u);  // one id each
}

TEST_F(TraceComments, AStripShowsItsChannelsAndEveryChannelsCommentsOfTheFilterInItsRange) {
  Add(0, 0, 500, kTag);
  Add(-1, 0, 600, kTag);       // on every channel
  Add(1, 0, 700, kTag);        // another channel's
  Add(0, 0, 800, kOtherTag);   // another class
  Add(0, 0, 1500, kTag);       // outside the strip
  Add(0, 1, 550, kTag);        // another block
  struct Case {
    const char* name;
    LONG channel;
    ULONG filter;
    std::vector<double> positions;
    std::vector<LONG> channels;
  };
  for (const Case& c : {Case{"channel 0, the module's class", 0, kTag, {500, 600}, {0, -1}},
                        Case{"channel 0, every class", 0, 0, {500, 600, 800}, {0, -1, 0}},
                        Case{"channel 1", 1, kTag, {600, 700}, {-1, 1}},
                        Case{"no channel: everything", -1, kTag, {500, 600, 700}, {0, -1, 1}}}) {
    SCOPED_TRACE(c.name);
    std::vector<double> positions;
    std::vector<LONG> channels;
    for (const Seen& s : FetchAll(Query(0, 400, 1000, c.channel, c.filter).get())) {
      positions.push_back(s.position);
      channels.push_back(s.channel);
    }
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(channels, c.channels);
  }
}

TEST_F(TraceComments, TheRecordingsEnumerationHandsOutTheSameCommentObjects) {
  Add(0, 1, 250, kTag, L"first");
  COMPtr<IUnknown> enumeration;
  const ZEF::SamplePosition from = {0, 0};
  ASSERT_EQ(recording->EnumerateTagged(0, 0, &from, 0x7FFFFFFF, kTag, enumeration.Out()), S_OK);
  auto items = COMPtr<ZEF::IEnumUnknowns>::Query(enumeration.get());
  ASSERT_TRUE(items);
  IUnknown* item = nullptr;
  ULONG fetched = 0;
  ASSERT_EQ(items->Next(1, &item, &fetched), S_OK);
  ASSERT_EQ(fetched, 1u);
  auto comment = COMPtr<ZEF::IKymoComment>::Query(item);
  item->Release();
  ASSERT_TRUE(comment);
  double position = 0;
  LONG channel = 5;
  EXPECT_EQ(comment->GetPosition(&position), S_OK);
  EXPECT_EQ(comment->GetChannel(&channel), S_OK);
  EXPECT_EQ(position, 250);
  EXPECT_EQ(channel, 0);
}

// The comments of the recording's enumeration of tagged comments, fetched 16 at a time.
struct Fetched {
  LONG record, sample;
  std::wstring text;
};
std::vector<Fetched> FetchEnumerated(IUnknown* enumeration) {
  std::vector<Fetched> comments;
  auto items = COMPtr<ZEF::IEnumUnknowns>::Query(enumeration);
  EXPECT_TRUE(items);
  IUnknown* batch[16] = {};
  ULONG fetched = 0;
  do {
    if (!items || FAILED(items->Next(16, batch, &fetched))) break;
    for (ULONG i = 0; i < fetched; ++i) {
      auto comment = COMPtr<ZEF::IKymoComment>::Query(batch[i]);
      batch[i]->Release();
      EXPECT_TRUE(comment);
      if (!comment) continue;
      const auto& held = *static_cast<ZefStandIn::KymoComment*>(comment.get());
      comments.push_back({held.Stored().record, held.Stored().sample, held.Text()});
    }
  } while (fetched == 16);
  return comments;
}

// The enumeration holds what it found when it was made, in position order whichever order the
// comments were stored in, with their texts, though the recording drops comments and stores
// its texts afresh before they are fetched.
TEST_F(TraceComments, TheRecordingsEnumerationKeepsWhatItFoundWhileTheCommentsChange) {
  struct Case {
    const char* name;
    bool backToFront;
  };
  for (const Case& c : {Case{"stored in order", false}, Case{"stored back to front", true}}) {
    SCOPED_TRACE(c.name);
    for (LONG k = 0; k < 40; ++k) {
      const LONG i = c.backToFront ? 39 - k : k;
      Add(0, i % 2, 100 + 10 * i, kTag, L"beat " + std::to_wstring(i));
    }
    Add(0, 0, 150, kOtherTag, std::wstring(70000, L'x'));  // enough text to be stored afresh
    COMPtr<IUnknown> enumeration;
    const ZEF::SamplePosition from = {200, 0};
    ASSERT_EQ(recording->EnumerateTagged(0, 0, &from, 0x7FFFFFFF, kTag, enumeration.Out()), S_OK);
    recording->RemoveTagged(kOtherTag);
    recording->RemoveTagged(kTag);
    std::vector<std::pair<LONG, LONG>> positions;
    std::vector<std::wstring> texts;
    for (const Fetched& comment : FetchEnumerated(enumeration.get())) {
      positions.push_back({comment.record, comment.sample});
      texts.push_back(comment.text);
    }
    // Record 0 from sample 200 on (the even ones), then every comment of record 1.
    std::vector<std::pair<LONG, LONG>> expected;
    std::vector<std::wstring> expectedTexts;
    for (int record = 0; record < 2; ++record)
      for (LONG i = record; i < 40; i += 2)
        if (record == 1 || 100 + 10 * i >= 200) {
          expected.push_back({record, 100 + 10 * i});
          expectedTexts.push_back(L"beat " + std::to_wstring(i));
        }
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(texts, expectedTexts);
  }
}

// A limit keeps the earliest comments from the position on, in position order, those at one
// position in the order they were stored, however the comments were stored.
TEST_F(TraceComments, TheRecordingsEnumerationKeepsTheEarliestUpToItsLimit) {
  struct Case {
    const char* name;
    bool backToFront;
    LONG limit;
  };
  for (const Case& c : {Case{"none", false, 0}, Case{"the first, in order", false, 1},
                        Case{"the first, back to front", true, 1}, Case{"five, back to front", true, 5},
                        Case{"more than it finds, in order", false, 24}, Case{"more than it finds, back to front", true, 24},
                        Case{"more than there are", true, 1000}}) {
    SCOPED_TRACE(c.name);
    recording->RemoveTagged(kTag);
    // Pairs at one position: 25 comments at 13 positions of record 0 (2 before the start),
    // one on another channel.
    std::vector<std::pair<LONG, std::wstring>> stored;
    for (LONG k = 0; k < 25; ++k) {
      const LONG i = c.backToFront ? 24 - k : k;
      stored.push_back({100 + 10 * (i / 2), L"beat " + std::to_wstring(i)});
      Add(0, 0, stored.back().first, kTag, stored.back().second);
    }
    Add(1, 0, 150, kTag, L"elsewhere");
    const ZEF::SamplePosition from = {120, 0};
    COMPtr<IUnknown> enumeration;
    ASSERT_EQ(recording->EnumerateTagged(0, 0, &from, c.limit, kTag, enumeration.Out()), S_OK);
    std::vector<std::pair<LONG, std::wstring>> expected;
    for (const auto& comment : stored)
      if (comment.first >= 120) expected.push_back(comment);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (expected.size() > static_cast<size_t>(c.limit)) expected.resize(static_cast<size_t>(c.limit));
    std::vector<std::pair<LONG, std::wstring>> found;
    for (const Fetched& comment : FetchEnumerated(enumeration.get())) found.push_back({comment.sample, comment.text});
    EXPECT_EQ(found, expected);
  }
}

// A 32-bit DIB section of 80 x 60 pixels in a memory DC, white or black.
class Canvas {
 public:
  Canvas(COLORREF background) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    RECT all = {0, 0, kWidth, kHeight};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
    pen_ = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    oldPen_ = SelectObject(dc_, pen_);
  }
  ~Canvas() {
    SelectObject(dc_, oldPen_);
    DeleteObject(pen_);
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    GdiFlush();
    const DWORD v = bits_[y * kWidth + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // Pixels of a colour in columns [x0, x1).
  int Count(int x0, int x1, COLORREF colour) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) == colour;
    return n;
  }
  static constexpr int kWidth = 80, kHeight = 60;

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  HPEN pen_;
  HGDIOBJ oldPen_;
  DWORD* bits_ = nullptr;
};

COMPtr<ZEF::IKymoComment> OnlyComment(ZEF::IHostCommentEnumerator* comments) {
  ZEF::IKymoComment* batch[16] = {};
  ULONG fetched = 0;
  comments->Next(16, 0x7FFFFFFF, batch, &fetched);
  EXPECT_EQ(fetched, 1u);
  return fetched ? COMPtr<ZEF::IKymoComment>::Adopt(batch[0]) : COMPtr<ZEF::IKymoComment>();
}

TEST_F(TraceComments, ACommentDrawsItsLineInTheSelectedPenAndItsTextBesideIt) {
  Add(0, 0, 500, kTag, L"Beat");
  auto comment = OnlyComment(Query(0, 0, 2000, 0, kTag).get());
  ASSERT_TRUE(comment);
  const COLORREF red = RGB(255, 0, 0);
  struct Case {
    const char* name;
    ULONG flags;
    COLORREF background, text;
    int lineEnd;  // rows of the line: [top, lineEnd)
  };
  for (const Case& c : {Case{"own channel: the whole band", ZEF::kCommentChannelDrawer | ZEF::kCommentOwnChannel,
                             RGB(255, 255, 255), RGB(0, 0, 0), 50},
                        Case{"another channel: a short mark", ZEF::kCommentChannelDrawer, RGB(255, 255, 255),
                             RGB(0, 0, 0), 10 + ZefStandIn::KymoComment::kMarkHeight},
                        Case{"black background: white text", ZEF::kCommentOnBlack | ZEF::kCommentOwnChannel,
                             RGB(0, 0, 0), RGB(255, 255, 255), 50}}) {
    SCOPED_TRACE(c.name);
    Canvas canvas(c.background);
    ZEF::CommentDrawInfo info = {sizeof info, 20, 10, 50, 60, c.flags};
    ASSERT_EQ(comment->Draw(canvas.dc(), canvas.dc(), &info, 0, 0), S_OK);
    const COLORREF line = c.background ^ red;  // the pen exclusive-or the background
    EXPECT_EQ(canvas.At(20, 10), line);
    EXPECT_EQ(canvas.At(20, c.lineEnd - 1), line);
    EXPECT_NE(canvas.At(20, c.lineEnd), line);
    EXPECT_EQ(canvas.Count(0, 20, line), 0);               // nothing left of the line
    EXPECT_GT(canvas.Count(21, Canvas::kWidth, c.text), 5);  // the text right of it
  }
  ZEF::CommentDrawInfo small = {8, 0, 0, 0, 0, 0};
  Canvas canvas(RGB(255, 255, 255));
  EXPECT_EQ(comment->Draw(canvas.dc(), nullptr, &small, 0, 0), E_INVALIDARG);
}

}  // namespace
