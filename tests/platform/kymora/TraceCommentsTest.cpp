// The trace view's comments over a real recording analysed by the module: xform's arterial
// pressure with a cycle mark at every beat and the file's four header comments. The traces
// stay visible under the texts, no text covers another, a header comment shows its text once,
// and the tip under the mouse reads the marks there.
#include <gtest/gtest.h>

#include "tests/platform/kymora/ProgramFixture.h"

namespace {

using namespace InteractiveTests;
using Comment = HostRecording::StoredComment;

constexpr LONG kPressureChannel = 1;  // xform's ABP

class TraceComments : public InteractiveHost {
 protected:
  void SetUp() override {
    InteractiveHost::SetUp();
    if (HasFatalFailure()) return;
    SKIP_WITHOUT_RECORDINGS();
    ASSERT_TRUE(program_->OpenRecordingFile(TestSupport::RecordingPath(L"abp\\xform.hea")));
    Pump();
    // The ABP channel, arterial.
    GiveAnalysisChannel(*program_, kPressureChannel, true);
  }
  Kymora::TraceView& Trace() { return program_->Recording()->Trace(); }
  const std::vector<Comment>& Comments() { return program_->Recording()->Chain().Recording().Comments(); }
  const Comment* CommentNumbered(ULONG id) {
    for (const Comment& comment : Comments())
      if (comment.id == id) return &comment;
    return nullptr;
  }
  size_t Marks() {
    return static_cast<size_t>(
        std::count_if(Comments().begin(), Comments().end(), [](const Comment& comment) { return comment.tag != 0; }));
  }
  // The columns of a strip between two times, each the rows its trace inks.
  std::vector<std::vector<int>> TraceRows(const Picture& picture, LONG channel, double from, double to) {
    RECT strip = Trace().StripRect(channel);
    std::vector<std::vector<int>> columns;
    for (int x = std::max<int>(strip.left, Trace().XOfTime(from)); x < std::min<int>(strip.right, Trace().XOfTime(to));
         ++x) {
      columns.emplace_back();
      for (int y = strip.top; y < strip.bottom; ++y)
        if (picture.At(x, y) == RGB(0, 0, 0)) columns.back().push_back(y);
    }
    return columns;
  }
  // The mouse over a point of the view, as the user moves it there (the view hears it leave
  // when it is not).
  void MoveMouse(int x, int y) {
    POINT screen = {x, y};
    ::ClientToScreen(Trace().Window(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SendMessageW(Trace().Window(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Pump();
  }
  void ZoomOutToShow(double seconds) {
    for (int i = 0; i < 20 && Trace().TimeOfX(Trace().StripRect(0).right) - Trace().LeftTime() < seconds; ++i)
      Trace().ZoomOut();
    Trace().CentreOn(seconds / 2);
    Pump();
  }
};

TEST_F(TraceComments, TheTracesStayVisibleNoTextCoversAnotherAndHeaderCommentsShowOnce) {
  Choose(L"A&nalyze");
  ASSERT_GT(Marks(), 60u) << "xform's 60 s of arterial pressure hold some 77 beats";
  const size_t headers = static_cast<size_t>(
      std::count_if(Comments().begin(), Comments().end(), [](const Comment& comment) { return comment.channel < 0; }));
  ASSERT_EQ(headers, 4u);
  const double end = program_->Recording()->Chain().Recording().EndTime();

  struct Zoom {
    const char* name;
    double shown;  // seconds in view at least
  };
  for (const Zoom& zoom : {Zoom{"as opened", 0.0}, Zoom{"the whole minute", end}}) {
    SCOPED_TRACE(zoom.name);
    if (zoom.shown > 0) ZoomOutToShow(zoom.shown);
    const double left = Trace().LeftTime(), right = Trace().TimeOfX(Trace().StripRect(0).right - 1);
    const std::vector<Kymora::TraceView::ShownText> shown = Trace().ShownTexts();
    ASSERT_FALSE(shown.empty());
    // No text over another; each in the strip of its comment, the header comments' in the first
    // strip only, once.
    for (size_t i = 0; i < shown.size(); ++i) {
      for (size_t j = i + 1; j < shown.size(); ++j) {
        RECT both;
        EXPECT_FALSE(::IntersectRect(&both, &shown[i].area, &shown[j].area)) << "texts " << i << " and " << j;
      }
      const Comment* comment = CommentNumbered(shown[i].id);
      ASSERT_NE(comment, nullptr);
      const RECT strip = Trace().StripRect(comment->channel < 0 ? 0 : comment->channel);
      EXPECT_GE(shown[i].area.top, strip.top);
      EXPECT_LE(shown[i].area.bottom, strip.bottom);
      EXPECT_LE(shown[i].area.right, strip.right);
    }
    size_t headerTexts = 0;
    for (const auto& text : shown) headerTexts += CommentNumbered(text.id)->channel < 0;
    EXPECT_LE(headerTexts, headers);
    if (left < 1.0) {
      EXPECT_GE(headerTexts, 1u) << "the header comments' texts at 0 s, one under the other as room allows";
    }
    // With 70 beats in view most cycle texts have no room: they are left out, not overprinted.
    if (zoom.shown > 0) {
      EXPECT_LT(shown.size(), Marks());
    }

    // The pressure's trace is drawn over the comments: every pixel it inks without the cycle
    // marks it inks with them, and it inks every column of the strip it has data in.
    const Picture with(Trace().Window());
    const auto inked = TraceRows(with, kPressureChannel, left, std::min(right, end));
    for (size_t x = 0; x < inked.size(); ++x) EXPECT_FALSE(inked[x].empty()) << "column " << x << " has no trace";
    Choose(L"Show Cycle &Markers");
    ASSERT_EQ(Marks(), 0u);
    {
      const Picture without(Trace().Window());
      const auto bare = TraceRows(without, kPressureChannel, left, std::min(right, end));
      ASSERT_EQ(bare.size(), inked.size());
      int hidden = 0;
      for (size_t x = 0; x < bare.size(); ++x)
        for (int y : bare[x]) hidden += !std::binary_search(inked[x].begin(), inked[x].end(), y);
      EXPECT_EQ(hidden, 0) << "pixels of the trace hidden by the comments";
    }
    Choose(L"Show Cycle &Markers");
    ASSERT_GT(Marks(), 60u);
  }
}

TEST_F(TraceComments, TheTipUnderTheMouseReadsTheCommentsOfTheMarkThere) {
  Choose(L"A&nalyze");
  ASSERT_GT(Marks(), 60u);
  Trace().CentreOn(20.0);
  Pump();
  const RECT strip = Trace().StripRect(kPressureChannel);
  const int y = (strip.top + strip.bottom) / 2;
  const Comment* mark = nullptr;
  for (const Comment& comment : Comments()) {
    const double time = Trace().TimeOf({comment.sample, comment.record});
    if (comment.tag != 0 && time > 18.0 && time < 22.0) {
      mark = &comment;
      break;
    }
  }
  ASSERT_NE(mark, nullptr);
  const int x = Trace().XOfTime(Trace().TimeOf({mark->sample, mark->record}));
  MoveMouse(x + 1, y);
  ASSERT_NE(Trace().Tip(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(Trace().Tip()));
  EXPECT_NE(Trace().TipText().find(std::wstring(mark->text)), std::wstring::npos) << Narrow(Trace().TipText());
  // The strip of another channel has no mark there; away from the marks the tip goes.
  const RECT other = Trace().StripRect(0);
  MoveMouse(x + 1, (other.top + other.bottom) / 2);
  EXPECT_EQ(Trace().TipText(), L"");
  EXPECT_FALSE(::IsWindowVisible(Trace().Tip()));
  // The header comments at 0 s, all four in one tip, in any strip.
  Trace().CentreOn(0.0);
  Pump();
  MoveMouse(Trace().XOfTime(0.0), y);
  EXPECT_NE(Trace().TipText().find(L"Produced by xform"), std::wstring::npos) << Narrow(Trace().TipText());
  for (const Comment& comment : Comments()) {
    if (comment.channel < 0) {
      EXPECT_NE(Trace().TipText().find(std::wstring(comment.text)), std::wstring::npos) << Narrow(Trace().TipText());
    }
  }
}

}  // namespace
