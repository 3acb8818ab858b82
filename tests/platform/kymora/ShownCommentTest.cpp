// The comment the module asks the host to show (the Analysis View's current group, after its
// keys): the host's trace view highlights it and brings it into view.
#include <gtest/gtest.h>

#include "tests/platform/kymora/ProgramFixture.h"

namespace {

using namespace InteractiveTests;
using Comment = HostRecording::StoredComment;

class ShownComment : public InteractiveAnalysis {
 protected:
  Kymora::TraceView& Trace() { return program_->Recording()->Trace(); }
  const Comment* CommentNumbered(ULONG id) {
    for (const Comment& comment : program_->Recording()->Chain().Recording().Comments())
      if (comment.id == id) return &comment;
    return nullptr;
  }
  double TimeOf(const Comment& comment) { return Trace().TimeOf({comment.sample, comment.record}); }
  // How many pixels of the highlight's colour the column beside a comment's mark holds in its
  // strip.
  int HighlightBeside(const Comment& comment) {
    Picture picture(Trace().Window());
    RECT strip = Trace().StripRect(comment.channel >= 0 ? comment.channel : 0);
    return picture.CountInColumn(Trace().XOfTime(TimeOf(comment)) + 2, strip.top, strip.bottom,
                                 Kymora::TraceView::kHighlightColour);
  }
  int StripHeight(const Comment& comment) {
    RECT strip = Trace().StripRect(comment.channel >= 0 ? comment.channel : 0);
    return strip.bottom - strip.top;
  }
  double Centre() {
    RECT strip = Trace().StripRect(0);
    return Trace().TimeOfX((strip.left + strip.right) / 2);
  }
  double Width() {
    RECT strip = Trace().StripRect(0);
    return Trace().TimeOfX(strip.right) - Trace().TimeOfX(strip.left);
  }
};

TEST_F(ShownComment, TheAnalysisViewsGroupMarkIsHighlightedAndBroughtIntoView) {
  Choose(L"VS_Analyze");
  ASSERT_GT(Marks(), 20u);
  Choose(L"&Analysis View");
  HWND analysis = ViewWindowOfClass(L"MVN::Vasora Analysis View");
  ASSERT_NE(analysis, nullptr);
  // Zoomed in to a few seconds, far from the end of the recording.
  for (int i = 0; i < 20 && Width() > 4.0; ++i) ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kZoomIn, 0);
  ASSERT_LE(Width(), 4.0);
  Trace().CentreOn(5.0);
  EXPECT_EQ(Trace().HighlightedComment(), 0u);
  // End: the view makes the last group current and, after a short delay, asks the host to
  // show its mark.
  HWND keys = ::GetFocus();
  if (keys != analysis && !::IsChild(analysis, keys)) keys = analysis;
  const size_t asked = session_->host().ShownComments().size();
  ::PostMessageW(keys, WM_KEYDOWN, VK_END, 1);
  ::PostMessageW(keys, WM_KEYUP, VK_END, 0xC0000001);
  for (int i = 0; i < 40 && session_->host().ShownComments().size() == asked; ++i) {
    ::Sleep(20);
    Pump();
  }
  ASSERT_GT(session_->host().ShownComments().size(), asked) << "the module asked to show no comment";
  const Comment* shown = CommentNumbered(Trace().HighlightedComment());
  ASSERT_NE(shown, nullptr) << "no comment of the recording is highlighted";
  EXPECT_NE(shown->tag, 0u) << "not one of the module's marks";
  // In view, near the recording's end, and drawn on the highlight's colour.
  const double time = TimeOf(*shown);
  EXPECT_GT(time, 25.0);
  EXPECT_GT(time, Trace().TimeOfX(Trace().StripRect(0).left));
  EXPECT_LT(time, Trace().TimeOfX(Trace().StripRect(0).right));
  EXPECT_GT(HighlightBeside(*shown), StripHeight(*shown) / 2);
  // The marks beside it are drawn as they were.
  int others = 0;
  for (const Comment& comment : program_->Recording()->Chain().Recording().Comments()) {
    double t = TimeOf(comment);
    if (&comment == shown || comment.tag == 0 || std::fabs(t - time) < 0.2 ||
        std::fabs(t - Centre()) > Width() / 2 - 0.05)
      continue;
    ++others;
    EXPECT_EQ(HighlightBeside(comment), 0) << t;
  }
  EXPECT_GT(others, 0);
}

TEST_F(ShownComment, ACommentOutsideTheViewIsCentredOneInsideLeavesTheViewWhereItIs) {
  Choose(L"VS_Analyze");
  for (int i = 0; i < 20 && Width() > 4.0; ++i) ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kZoomIn, 0);
  const auto& comments = program_->Recording()->Chain().Recording().Comments();
  const Comment* early = nullptr;
  const Comment* late = nullptr;
  for (const Comment& comment : comments) {
    if (comment.tag == 0) continue;
    if (!early && TimeOf(comment) > 2.0) early = &comment;
    if (TimeOf(comment) < 27.0) late = &comment;
  }
  ASSERT_NE(early, nullptr);
  ASSERT_NE(late, nullptr);
  struct Case {
    const char* name;
    double viewCentre;
    const Comment* comment;
    double centreAfter;  // NaN: the view stays
  };
  const double stays = std::nan("");
  const Case cases[] = {
      {"left of the view", 20.0, early, TimeOf(*early)},
      {"right of the view", 5.0, late, TimeOf(*late)},
      {"inside the view", TimeOf(*early) + 0.5, early, stays},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace().CentreOn(c.viewCentre);
    const double left = Trace().LeftTime();
    Trace().ShowComment(c.comment->id);
    EXPECT_EQ(Trace().HighlightedComment(), c.comment->id);
    const double pixel = Trace().Compression() / SampleRecording::kRate;
    if (std::isnan(c.centreAfter)) {
      EXPECT_EQ(Trace().LeftTime(), left);
    } else {
      EXPECT_NEAR(Centre(), c.centreAfter, 2 * pixel);
    }
    EXPECT_GT(HighlightBeside(*c.comment), StripHeight(*c.comment) / 2);
  }
  // The marks taken away take the highlight with them; a number no comment has shows nothing.
  const Comment kept = *early;
  Choose(L"Show Cycle &Markers");
  ASSERT_EQ(Marks(), 0u);
  EXPECT_EQ(HighlightBeside(kept), 0);
  Trace().ShowComment(0x7FFFFFFF);
  EXPECT_EQ(HighlightBeside(kept), 0);
}

}  // namespace
