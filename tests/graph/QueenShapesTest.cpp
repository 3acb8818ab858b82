// The Queens' drawing into DIB sections, their hit distances and label texts, and the
// Classifier's selection box dragged through the controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/QueenController.h"
#include "graph/QueenShapes.h"
#include "tests/graph/support/Canvas.h"

namespace {

using GraphTest::Canvas;
using MGraph1::GraphDrawer;
using OWL::TRect;

constexpr COLORREF kShadow = 0xDCDCDC;
constexpr COLORREF kRed = 0xFF;

void Draw(MGraph1::Queen& q, Canvas& canvas, TRect area) {
  TRect clip = area;
  q.DrawBackground(canvas.dc(), canvas.dc(), area, clip);
  q.DrawChain(canvas.dc(), canvas.dc(), area, clip);
}

TEST(QueenBlob, DrawsElevenPixelSquaresAtTheAnchorAndTheCurrentPosition) {
  Canvas canvas(100, 100);
  MGraph1::QueenBlob q(1);
  q.anchor = {20, 20};
  q.current = {50, 50};
  Draw(q, canvas, TRect(0, 0, 100, 100));
  EXPECT_EQ(canvas.InkBox(TRect(0, 0, 40, 40)), TRect(15, 15, 26, 26));
  EXPECT_EQ(canvas.At(15, 15), kShadow);
  EXPECT_EQ(canvas.InkBox(TRect(40, 40, 100, 100)), TRect(45, 45, 56, 56));
  EXPECT_EQ(canvas.At(55, 55), kRed);
}

struct LineCase {
  const char* name;
  bool vertical;
  double position;  // current and anchor
  TRect expectedInk;
};

class LinePlacement : public testing::TestWithParam<LineCase> {};

TEST_P(LinePlacement, DrawsOnlyInsideTheArea) {
  const LineCase& c = GetParam();
  Canvas canvas(100, 100);
  const TRect area(10, 10, 90, 90);
  if (c.vertical) {
    MGraph1::QueenLineV q(1);
    q.anchor.x = q.current.x = c.position;
    Draw(q, canvas, area);
  } else {
    MGraph1::QueenLineH q(1);
    q.anchor.y = q.current.y = c.position;
    Draw(q, canvas, area);
  }
  EXPECT_EQ(canvas.InkBox(), c.expectedInk);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinePlacement,
    testing::Values(LineCase{"vertical_inside", true, 40, TRect(50, 10, 51, 90)},
                    LineCase{"vertical_left_of_the_area", true, -1, TRect()},
                    LineCase{"vertical_at_the_right_edge", true, 80, TRect()},
                    LineCase{"horizontal_inside", false, 40, TRect(10, 50, 90, 51)},
                    LineCase{"horizontal_above_the_area", false, -1, TRect()},
                    LineCase{"horizontal_at_the_bottom_edge", false, 80, TRect()}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(LabelledLines, TopRowHasNoShadowButLeftColumnHas) {
  const TRect area(20, 20, 80, 80);
  {
    Canvas canvas(100, 100);
    MGraph1::QueenLineHLabelled q(1);
    q.anchor.y = 0;  // py = top
    TRect a = area, clip = area;
    q.DrawBackground(canvas.dc(), canvas.dc(), a, clip);
    EXPECT_EQ(canvas.Count(TRect(0, 0, 100, 100), kShadow), 0);
    q.anchor.y = 1;
    q.DrawBackground(canvas.dc(), canvas.dc(), a, clip);
    EXPECT_EQ(canvas.Count(TRect(0, 21, 100, 22), kShadow), 60);
  }
  {
    Canvas canvas(100, 100);
    MGraph1::QueenLineVLabelled q(1);
    q.anchor.x = 0;  // px = left
    TRect a = area, clip = area;
    q.DrawBackground(canvas.dc(), canvas.dc(), a, clip);
    EXPECT_EQ(canvas.Count(TRect(20, 0, 21, 100), kShadow), 60);
  }
}

TEST(LabelledLines, LabelsAreWrittenBesideTheArea) {
  const TRect area(30, 30, 120, 120);
  {
    Canvas canvas(200, 160);
    MGraph1::QueenLineVLabelled q(1);
    q.anchor.x = q.current.x = 40;
    Draw(q, canvas, area);
    const TRect above = canvas.InkBox(TRect(0, 0, 200, 30));
    ASSERT_FALSE(above.IsEmpty());
    EXPECT_LT(above.left, 70);
    EXPECT_GT(above.right, 70);  // centred on the line
    EXPECT_EQ(canvas.At(70, 100), kRed);
  }
  {
    Canvas canvas(200, 160);
    MGraph1::QueenLineHLabelled q(1);
    q.anchor.y = q.current.y = 40;
    Draw(q, canvas, area);
    const TRect right = canvas.InkBox(TRect(120, 0, 200, 160));
    ASSERT_FALSE(right.IsEmpty());
    EXPECT_GE(right.left, 122);
    EXPECT_LT(right.top, 70);
    EXPECT_GT(right.bottom, 70);  // vertically centred on the line
  }
}

TEST(FormatLabelValue, FourSignificantDigitsWithoutTrailingZeros) {
  EXPECT_EQ(MGraph1::FormatLabelValue(4, 0.5), L"0.5");
  EXPECT_EQ(MGraph1::FormatLabelValue(4, 1234.5678), L"1235");
  EXPECT_EQ(MGraph1::FormatLabelValue(4, 2.0), L"2");
  EXPECT_EQ(MGraph1::FormatLabelValue(4, 1.23456e-7), L"1.235e-07");
}

struct HitDistanceCase {
  const char* name;
  int x, y;
  double expected;
};

// A box of vertical sides at x 20 and 60 and horizontal sides at y 10 and 50 (identity
// transforms, relative to the area).
struct Box {
  Box() : left(1), right(2), bottom(4), top(3) {
    left.anchor = left.current = {20, 0};
    right.anchor = right.current = {60, 0};
    top.anchor = top.current = {0, 10};
    bottom.anchor = bottom.current = {0, 50};
    for (MGraph1::QueenLineVBoxSide* v : {&left, &right}) {
      v->topSide = &top;
      v->bottomSide = &bottom;
      v->fillColour = kFill;
    }
    for (MGraph1::QueenLineHBoxSide* h : {&top, &bottom}) {
      h->leftSide = &left;
      h->rightSide = &right;
      h->fillColour = kFill;
    }
  }
  static constexpr COLORREF kFill = 0xDCDCFF;
  MGraph1::QueenLineVBoxSide left, right;
  MGraph1::QueenLineHBoxSide bottom, top;
};

TEST(HitDistance, LinesAndBoxSides) {
  MGraph1::QueenLineV line(1);
  line.anchor.x = 13;
  EXPECT_EQ(line.HitDistance(10, 99), 9.0);
  MGraph1::QueenLineH horizontal(1);
  horizontal.anchor.y = 13;
  EXPECT_EQ(horizontal.HitDistance(99, 10), 9.0);
  MGraph1::QueenBlob blob(1);
  blob.anchor = {3, 4};
  EXPECT_EQ(blob.HitDistance(0, 0), 25.0);

  Box box;
  for (const HitDistanceCase& c : std::vector<HitDistanceCase>{{"beside_the_segment", 23, 30, 9.0},
                                                               {"at_the_top_end", 23, 10, 9.0},
                                                               {"beyond_the_top", 23, 6, 9.0 + 16.0},
                                                               {"beyond_the_bottom", 20, 53, 9.0}}) {
    EXPECT_EQ(box.left.HitDistance(c.x, c.y), c.expected) << c.name;
  }
  EXPECT_EQ(box.top.HitDistance(65, 12), 4.0 + 25.0);  // beyond the right side
  EXPECT_EQ(box.top.HitDistance(40, 12), 4.0);
}

TEST(BoxSide, UnlinkedSideBehavesAsItsLabelledLine) {
  MGraph1::QueenLineVBoxSide side(1);
  side.anchor.x = side.current.x = 40;
  EXPECT_EQ(side.HitDistance(43, 500), 9.0);
  Canvas canvas(200, 160);
  Draw(side, canvas, TRect(30, 30, 120, 120));
  EXPECT_EQ(canvas.At(70, 100), kRed);
  EXPECT_FALSE(canvas.InkBox(TRect(0, 0, 200, 30)).IsEmpty());
  MGraph1::QueenLineHBoxSide horizontal(2);
  horizontal.anchor.y = horizontal.current.y = 40;
  EXPECT_EQ(horizontal.HitDistance(500, 43), 9.0);
}

TEST(BoxSide, DrawsItsSegmentBetweenThePartnersAndAGuideLineToTheLabels) {
  Box box;
  Canvas canvas(200, 200);
  const TRect area(30, 30, 130, 130);  // the box spans x 50..90, y 40..80
  Draw(box.left, canvas, area);
  Draw(box.top, canvas, area);
  // The vertical side: its segment only between the horizontal sides.
  EXPECT_EQ(canvas.At(50, 60), kRed);
  EXPECT_EQ(canvas.At(50, 80), kRed);
  EXPECT_TRUE(canvas.IsBackground(50, 90));
  // Its dash-dot guide line from the box up to the area's top, in the fill colour.
  EXPECT_GT(canvas.Count(TRect(50, 30, 51, 39), Box::kFill), 0);
  EXPECT_EQ(canvas.Count(TRect(50, 82, 51, 130), Box::kFill), 0);
  // The horizontal side: from the left to the right side, and a guide line to the right edge.
  EXPECT_EQ(canvas.At(70, 40), kRed);
  EXPECT_EQ(canvas.At(90, 40), kRed);
  EXPECT_GT(canvas.Count(TRect(92, 40, 130, 41), Box::kFill), 0);
  EXPECT_EQ(canvas.Count(TRect(30, 40, 49, 41), Box::kFill), 0);
  // Labels beside the area: above it for the vertical side, right of it for the horizontal.
  EXPECT_FALSE(canvas.InkBox(TRect(0, 0, 200, 30)).IsEmpty());
  EXPECT_FALSE(canvas.InkBox(TRect(131, 0, 200, 200)).IsEmpty());
}

TEST(BoxSide, SegmentAboveTheAreaLeavesTheFullHeightGuideLineAndTheLabel) {
  Box box;
  box.top.current.y = -30;
  box.bottom.current.y = -20;  // both above the area
  box.top.anchor.y = -30;
  box.bottom.anchor.y = -20;
  Canvas canvas(200, 200);
  const TRect area(30, 30, 130, 130);
  Draw(box.left, canvas, area);
  EXPECT_EQ(canvas.Count(TRect(50, 30, 51, 130), kRed), 0);
  const int fill = canvas.Count(TRect(50, 30, 51, 130), Box::kFill);
  EXPECT_GT(fill, 40);  // dash-dot over the whole height
  EXPECT_GT(canvas.Count(TRect(50, 110, 51, 130), Box::kFill), 0);
  EXPECT_FALSE(canvas.InkBox(TRect(0, 0, 200, 30)).IsEmpty());
}

TEST(LabelledLines, PrepareForDCFollowsTheContextsScaling) {
  MGraph1::QueenLineHLabelled q(1);
  const int screenHeight = q.LabelTextHeight();
  Canvas canvas(10, 10);
  ::SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  ::SetWindowExtEx(canvas.dc(), 2, 2, nullptr);
  ::SetViewportExtEx(canvas.dc(), 1, 1, nullptr);
  q.PrepareForDC(canvas.dc());
  EXPECT_GE(q.LabelTextHeight(), 2 * screenHeight - 2);
  EXPECT_EQ(::GetCurrentObject(canvas.dc(), OBJ_FONT) == q.LabelFont(), false);  // previous font restored
  const int width = MGraph1::GetLabelTextWidth(L"-0.0000+e123", q);
  EXPECT_GT(width, 0);
}

// The Classifier's selection box: left and right sides (ids 1, 2) bound to each other, bottom
// and top sides (4, 3), dragged through the controller.
class SelectionBox : public testing::Test, public MessSys::MessageReceiver {
 protected:
  static constexpr COLORREF kRightColour = RGB(0, 160, 0);

  void SetUp() override {
    // px = v + 20, py = 220 - v: the area is 200 x 200 at (20, 20), larger y values higher.
    controller.SetTransform(GraphDrawer::kX, &x, false);
    controller.SetTransform(GraphDrawer::kY, &y, false);
    controller.hitLimit = 25.0;
    left = new MGraph1::QueenLineVBoxSide(1);
    right = new MGraph1::QueenLineVBoxSide(2);
    bottom = new MGraph1::QueenLineHBoxSide(4);
    top = new MGraph1::QueenLineHBoxSide(3);
    left->anchor = left->current = {50, 100};
    right->anchor = right->current = {150, 100};
    bottom->anchor = bottom->current = {100, 50};
    top->anchor = top->current = {100, 150};
    right->colour = kRightColour;
    for (auto* v : {left, right}) {
      v->topSide = top;
      v->bottomSide = bottom;
      v->fillColour = 0xDCDCFF;
    }
    for (auto* h : {top, bottom}) {
      h->leftSide = left;
      h->rightSide = right;
      h->fillColour = 0xDCDCFF;
    }
    left->AddConstraint({right, 0, MGraph1::kXAtMostLinked});
    right->AddConstraint({left, 0, MGraph1::kXAtLeastLinked});
    bottom->AddConstraint({top, 0, MGraph1::kYAtMostLinked});
    top->AddConstraint({bottom, 0, MGraph1::kYAtLeastLinked});
    for (MGraph1::Queen* q : std::vector<MGraph1::Queen*>{left, right, bottom, top}) {
      controller.AddQueen(q, true);
      q->AddReceiver(this);
    }
    controller.AddReceiver(this);
  }

  bool Receive(MessSys::Message* m) override {
    if (dynamic_cast<MGraph1::MessageQueenControllerTrackBegin*>(m)) log.push_back("begin");
    if (dynamic_cast<MGraph1::MessageQueenControllerTrackEnd*>(m))
      log.push_back(controller.TrackedQueen() ? "controller end, still tracking" : "controller end");
    if (auto* t = dynamic_cast<MGraph1::MessageTrackMessage*>(m)) {
      const bool end = dynamic_cast<MGraph1::MessageQueenTrackEnd*>(m) != nullptr;
      log.push_back((end ? "end " : "changed ") + std::to_string(t->queenId) + " at " +
                    std::to_string(int(end ? t->points[1].x : t->points[3].x)));
    }
    return false;
  }

  void Paint(Canvas& canvas) {
    TRect a = area, clip = area;
    controller.OnDraw(canvas.dc(), canvas.dc(), a, clip);
  }

  MGraph1::Transform x{1.0, 0.0};
  MGraph1::Transform y{-1.0, -200.0};
  const TRect area{20, 20, 220, 220};
  MGraph1::QueenController controller;
  MGraph1::QueenLineVBoxSide* left = nullptr;
  MGraph1::QueenLineVBoxSide* right = nullptr;
  MGraph1::QueenLineHBoxSide* bottom = nullptr;
  MGraph1::QueenLineHBoxSide* top = nullptr;
  std::vector<std::string> log;
};

TEST_F(SelectionBox, LeftSideDraggedPastTheRightSideStopsThere) {
  ASSERT_TRUE(controller.BeginTrack(70, 120, area));  // on the left side (px 70)
  EXPECT_EQ(controller.TrackedQueen(), left);
  EXPECT_TRUE(controller.ContinueTrack(100, 120, area));
  EXPECT_TRUE(controller.ContinueTrack(200, 120, area));   // beyond the right side
  EXPECT_FALSE(controller.ContinueTrack(210, 120, area));  // still held there: no change

  Canvas during(300, 300);
  Paint(during);
  // The left side's anchor shadow stays where the drag began; the side itself (in front)
  // stands on the right side's line, with its guide line up to the top and its label.
  EXPECT_EQ(during.At(70, 120), kShadow);
  EXPECT_EQ(during.At(170, 120), kRed);
  EXPECT_GT(during.Count(TRect(170, 20, 171, 69), 0xDCDCFF), 0);
  EXPECT_FALSE(during.InkBox(TRect(150, 0, 190, 20)).IsEmpty());
  // The top side's shadow still spans the box as it was; its segment shrank to the sides'
  // common x, and its guide line runs to the right edge, with its label beyond.
  EXPECT_EQ(during.At(120, 70), kShadow);
  EXPECT_GT(during.Count(TRect(172, 70, 220, 71), 0xDCDCFF), 0);
  EXPECT_FALSE(during.InkBox(TRect(222, 55, 300, 85)).IsEmpty());

  controller.EndTrack(210, 120, area);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "changed 1 at 80", "changed 1 at 150", "end 1 at 150",
                                           "controller end"}));
  EXPECT_EQ(left->anchor.x, 150.0);
  EXPECT_EQ(right->anchor.x, 150.0);

  Canvas after(300, 300);
  Paint(after);
  EXPECT_TRUE(after.IsBackground(70, 120));  // settled: no shadow left behind
  EXPECT_EQ(after.At(170, 120), kRed);
}

}  // namespace
