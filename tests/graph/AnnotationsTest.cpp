// Overlays: the hover marker over a point source, its reversible drawing, and clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/Annotations.h"
#include "tests/graph/support/Canvas.h"

namespace {

using GraphTest::Canvas;
using MGraph1::GraphDrawer;
using OWL::TPoint;
using OWL::TRect;

// Points whose hint names the point found.
class NamedPoints : public MGraph1::XYCPlotData {
 public:
  // The map of 100 by 100 cells covers kArea's size; hover look-ups search it, not the series, so
  // GetSeries can answer false.
  NamedPoints() { BeginCellMap(100, 100, nullptr); }
  bool GetSeries(int, int*, uint32_t*, const float**, const float**, const COLORREF**, COLORREF*, uint32_t*) override {
    return false;
  }
  bool GetHint(int series, MGraph1::HintRecord* hint) override {
    // On a miss the record's text stays untouched, and the false answer tells the annotation that
    // it has no valid position.
    if (!XYCPlotDataBase::GetHint(series, hint)) return false;
    hint->text = L"point " + std::to_wstring(hint->pointIndex);
    return true;
  }
  // The same numbers serve as cell and as data value, so under the identity transforms a point's
  // value is also its place in the plot.
  void Add(int x, int y, int index) { SetCellValues(x, y, x, y, index, 0, 1); }
};

// The area starts at (10, 10), so data value v lies at pixel v + 10: the point (30, 40) is drawn
// at (40, 50).
const TRect kArea(10, 10, 110, 110);

// An annotation wired to identity transforms and a point source it doesn't own. The annotation is
// declared last and so destroyed first, while the objects it points to still exist.
struct Marked {
  Marked() {
    annotation.SetTransform(GraphDrawer::kX, &identity, false);
    annotation.SetTransform(GraphDrawer::kY, &identity, false);
    annotation.SetSource(&points, 0, false);
  }
  void Draw(Canvas& canvas) {
    // OnDraw takes both rectangles by non-const reference, so each call gets fresh copies of the
    // constant.
    TRect a = kArea, clip = kArea;
    annotation.OnDraw(canvas.dc(), canvas.dc(), a, clip);
  }
  MGraph1::Transform identity;
  NamedPoints points;
  MGraph1::BasicAnnotation annotation;
};

TEST(BasicAnnotation, HoverFindsThePointAndGivesItsHint) {
  Marked m;
  m.points.Add(30, 40, 7);
  EXPECT_TRUE(m.annotation.OnMouseMove(45, 52, kArea, kArea));  // 5 and 2 pixels away
  std::wstring text;
  EXPECT_TRUE(m.annotation.GetHintText(text));
  EXPECT_EQ(text, L"point 7");
  EXPECT_EQ(m.annotation.PositionX(), 30.0);
  EXPECT_FALSE(m.annotation.OnMouseMove(70, 50, kArea, kArea));  // 20 pixels away
  // A failed call must leave the caller's string alone; the marker text shows that nothing was
  // written or cleared.
  text = L"unchanged";
  EXPECT_FALSE(m.annotation.GetHintText(text));
  EXPECT_EQ(text, L"unchanged");
  Canvas canvas(130, 130);
  m.Draw(canvas);
  EXPECT_TRUE(canvas.InkBox().IsEmpty());  // no marker without a valid position
}

// A test source that puts the found point exactly where it is asked (even outside the map).
class Anywhere : public MGraph1::PlotDataBase {
 public:
  bool GetHint(int, MGraph1::HintRecord* hint) override {
    hint->valueX = hint->mouseX;
    hint->valueY = hint->mouseY;
    hint->valid = true;
    return true;
  }
};

TEST(BasicAnnotation, PlusInsideCaretAboveVBelowNothingAtTheRightEdge) {
  struct Case {
    const char* name;
    double x, y;
    TRect ink;
  };
  // Data (50, 50) is pixel (60, 60), and the plus reaches 3 pixels each way: 57 to 63, with 64 as
  // the exclusive edge. Values above or below the area leave a four-row mark near that edge. At x
  // = 100 the pixel is 110, the area's exclusive right edge, so nothing is drawn.
  for (const Case& c : {Case{"plus", 50, 50, TRect(57, 57, 64, 64)},
                        Case{"caret_above", 50, -20, TRect(57, 10, 64, 14)},
                        Case{"v_below", 50, 150, TRect(57, 105, 64, 109)},
                        Case{"right_edge", 100, 50, TRect()}}) {
    // The transform and the source come before the annotation, which keeps pointers to them and is
    // destroyed first.
    MGraph1::Transform identity;
    Anywhere source;
    MGraph1::BasicAnnotation annotation;
    annotation.SetTransform(GraphDrawer::kX, &identity, false);
    annotation.SetTransform(GraphDrawer::kY, &identity, false);
    annotation.SetSource(&source, 0, false);
    ASSERT_TRUE(annotation.SetPosition(c.x, c.y, 0, 0));
    Canvas canvas(130, 130);
    TRect a = kArea, clip = kArea;
    annotation.OnDraw(canvas.dc(), canvas.dc(), a, clip);
    EXPECT_EQ(canvas.InkBox(), c.ink) << c.name;
  }
}

TEST(BasicAnnotation, ReversibleMarkerErasesItselfAndFollowsTheHover) {
  Marked m;
  m.points.Add(30, 40, 1);
  m.points.Add(70, 60, 2);
  // R2_NOT inverts the pixels under the marker, so drawing the same shape twice brings the
  // background back. That is how the marker is moved without a repaint.
  m.annotation.mixMode = R2_NOT;
  EXPECT_TRUE(m.annotation.IsReversible());
  Canvas canvas(130, 130);
  m.annotation.OnPaintStart();
  ASSERT_TRUE(m.annotation.OnMouseMove(40, 50, kArea, kArea));
  m.Draw(canvas);
  // Point 1 at pixel (40, 50), 3 pixels each way; after the second hover the ink is around point 2
  // at (80, 70) and nothing is left here.
  EXPECT_EQ(canvas.InkBox(), TRect(37, 47, 44, 54));
  ASSERT_TRUE(m.annotation.OnMouseMove(80, 70, kArea, kArea));
  m.Draw(canvas);  // erases the old cross, draws the new one
  EXPECT_EQ(canvas.InkBox(), TRect(77, 67, 84, 74));
  m.annotation.OnPaintStart();  // a repaint drew the picture anew: nothing to erase
  m.Draw(canvas);
  EXPECT_TRUE(canvas.InkBox().IsEmpty());  // drawn twice at one place: the background is back
}

TEST(BasicAnnotation, DefaultMixModeIsNotReversibleAndOwnsOnlyWhenTold) {
  MGraph1::BasicAnnotation annotation;
  EXPECT_FALSE(annotation.IsReversible());
  struct Counting : MGraph1::PlotDataBase {
    // The counter lives outside the object, so it can still be read after the annotation has
    // deleted its source.
    explicit Counting(int& d) : deleted(d) {}
    ~Counting() override { ++deleted; }
    int& deleted;
  };
  int deleted = 0;
  {
    MGraph1::BasicAnnotation owner;
    // The last argument hands the source over; the end of the scope must delete it exactly once.
    owner.SetSource(new Counting(deleted), 0, true);
  }
  EXPECT_EQ(deleted, 1);
}

class Clicks : public MGraph1::ClickAnnotation {
 public:
  bool OnClicked(int id, const TRect&, uint32_t keys, TPoint down, TPoint up) override {
    // Takes x from the press and y from the release, so swapped points would show: (3, 4) and (5,
    // 6) give "3,6".
    log.push_back(std::to_string(id) + " " + std::to_string(keys) + " " + std::to_string(down.x) + "," +
                  std::to_string(up.y));
    return true;
  }
  std::vector<std::string> log;
};

TEST(ClickAnnotation, PassesClicksOnWithItsId) {
  Clicks clicks;
  clicks.clickId = 5;
  EXPECT_TRUE(clicks.OnClick(kArea, MK_LBUTTON, TPoint(3, 4), TPoint(5, 6)));
  EXPECT_EQ(clicks.log, std::vector<std::string>{"5 1 3,6"});
  // A click annotation takes no part in hovering and has no hint, while a basic one declines
  // clicks; each false leaves the event to others.
  EXPECT_FALSE(clicks.OnMouseMove(1, 1, kArea, kArea));
  std::wstring text;
  EXPECT_FALSE(clicks.GetHintText(text));
  MGraph1::BasicAnnotation basic;
  EXPECT_FALSE(basic.OnClick(kArea, 0, TPoint(), TPoint()));
}

}  // namespace
