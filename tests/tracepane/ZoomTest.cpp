// The horizontal zoom of a data pane without a window: the ratio texts, fractions and 1-2-5
// steps, the zoom steps and their bounds, the anchor that keeps its data in view, the refusal
// of scales that are not positive, and the ratio menu on a real popup menu, over the host's
// record source and map of a recording opened as the host program opens a file.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "platform/owl/CommandEnabler.h"
#include "platform/owl/InputState.h"
#include "tests/tracepane/PaneTestSupport.h"
#include "tracepane/ZoomRatios.h"

namespace {

using namespace KymoDraw;
using PaneTest::Attached;
using PaneTest::OpenedRecording;
using PaneTest::TestPane;

// One record of 100000 samples at 1 kHz: sample i is i.
ZefStandIn::Rec::RecordingData Ramp() {
  return PaneTest::RecordsOf({100000}, 1000, [](int, int i) { return double(i); });
}

// That record in a pane of 300 x 100 pixels.
struct PaneOver {
  PaneOver() : opened(Ramp()), pane(opened.Source()) {
    pane.SetClientSize(SIZE{300, 100});
  }
  // The sample at the left of a window column.
  double SampleAt(int x) {
    // The map answers in columns at the current scale, so the offset is multiplied by the scale to
    // get samples: column 4015 at 10/1 is sample 40150.
    ZEF::RecordOffset at = {};
    LONGLONG end = 0;
    pane.RecordMap()->PositionToRecord(pane.PixelOfX(x), &at, &end);
    return static_cast<double>(at.offset) * boost::rational_cast<double>(pane.GetScale());
  }
  // Declared before pane, whose constructor takes its source. Members are destroyed in reverse, so
  // the recording also outlives the pane.
  OpenedRecording opened;
  TestPane pane;
};

// The Control key held or not, whatever the keyboard does.
class ControlKey : public OWL::InputState {
 public:
  // Replaces the process's input source until the destructor puts the previous one back, so nested
  // objects must end in reverse order.
  explicit ControlKey(bool down) : down_(down) { previous_ = OWL::SetInputState(this); }
  // A copy's destructor would put the previous source back while the original is still in use.
  ControlKey(const ControlKey&) = delete;
  ControlKey& operator=(const ControlKey&) = delete;
  ~ControlKey() override { OWL::SetInputState(previous_); }
  bool IsAsyncKeyDown(int key) override { return key == VK_CONTROL && down_; }
  bool IsKeyDown(int key) override { return key == VK_CONTROL && down_; }
  bool ButtonsSwapped() override { return false; }
  POINT CursorPos() override { return POINT{0, 0}; }

 private:
  bool down_;
  OWL::InputState* previous_;
};

// A pane whose active object sits at a sample of record 0.
class PaneWithActiveObject : public TestPane {
 public:
  using TestPane::TestPane;
  // In samples, not columns: at 5/1 this is column 8100.
  LONGLONG activeSample = 40500;

 protected:
  bool ActiveObjectPosition(LONGLONG& offset, LONG& record) override {
    offset = activeSample;
    record = 0;
    return true;
  }
};

// The same recording in such a pane, at samples 40000 to 42960.
struct ActiveObjectOver {
  ActiveObjectOver() : opened(Ramp()), pane(opened.Source()) {
    pane.SetClientSize(SIZE{300, 100});
    // The position is in columns of the starting scale 10/1, so 4000 is sample 40000. The 296 data
    // columns of the 300-pixel window then reach sample 42960.
    pane.ScrollToPosition(4000);
  }
  OpenedRecording opened;
  PaneWithActiveObject pane;
};

// Remembers the last check state. The -1 it starts with tells a command that was ignored from one
// that was set unchecked, which is 0.
class Enabler : public OWL::TCommandEnabler {
 public:
  using TCommandEnabler::TCommandEnabler;
  void SetCheck(int state) override {
    check = state;
    TCommandEnabler::SetCheck(state);
  }
  int check = -1;
};

// ---- The arithmetic.

TEST(ZoomRatios, RatioTextsHaveThreeSignificantDigits) {
  struct Case {
    LONGLONG numerator, denominator;
    const wchar_t* text;
  };
  // Ratios below 1 read as a magnification, so 1/10 is x10 and -2 is x-0.5; zero has no inverse
  // and gives x?. 999999/1000 lies just under 1000 and misses the k form, so rounding to three
  // digits makes it 1e+03.
  for (const Case& c : {Case{1000, 1, L"1k:1"}, Case{2000, 1, L"2k:1"}, Case{20000, 1, L"20k:1"},
                        Case{1, 10, L"x10"}, Case{1, 2, L"x2"}, Case{0, 1, L"x?"}, Case{999999, 1000, L"1e+03:1"},
                        Case{500, 1, L"500:1"}, Case{1, 1, L"1:1"}, Case{-2, 1, L"x-0.5"}, Case{4, 3, L"1.33:1"}}) {
    SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
    EXPECT_EQ(RatioText(c.numerator, c.denominator), c.text);
  }
}

TEST(ZoomRatios, TheContinuedFractionKeepsBothTermsBelowTwoToTheThirtyFirst) {
  struct Case {
    double x;
    LONG numerator, denominator;
  };
  // Both terms have to fit a LONG. 1e-9 still does as 1/1000000000, but 1e-10 would need a
  // denominator of ten thousand million and falls to 0/1.
  for (const Case& c : {Case{0.1, 1, 10}, Case{0.2, 1, 5}, Case{0.5, 1, 2}, Case{20000, 20000, 1}, Case{-0.5, -1, 2},
                        Case{0, 0, 1}, Case{1.0 / 3, 1, 3}, Case{3.14159265358979, 789453460, 251290841},
                        Case{2147483646.0, 2147483646, 1}, Case{1e-9, 1, 1000000000}, Case{1e-10, 0, 1}, Case{0.09999999999, 1, 10}}) {
    SCOPED_TRACE(c.x);
    const Fraction f = ApproximateFraction(c.x);
    EXPECT_EQ(f.numerator, c.numerator);
    EXPECT_EQ(f.denominator, c.denominator);
  }
}

TEST(ZoomRatios, StepsFollowOneTwoFive) {
  struct Case {
    double value, up, down;
  };
  // A value between two steps goes to its neighbours, as 3 goes to 5 or 2. 9.6 counts as being at
  // 10 already and moves on to 20 or 5.
  for (const Case& c : {Case{0.7, 1, 0.5}, Case{9.6, 20, 5}, Case{1, 2, 0.5}, Case{10, 20, 5}, Case{2, 5, 1},
                        Case{5, 10, 2}, Case{0.1, 0.2, 0.05}, Case{10000, 20000, 5000}, Case{3, 5, 2}}) {
    SCOPED_TRACE(c.value);
    // The tolerance is relative because steps such as 0.2 and 0.05 have no exact binary form.
    EXPECT_NEAR(StepUp(c.value), c.up, 1e-12 * c.up);
    EXPECT_NEAR(StepDown(c.value), c.down, 1e-12 * c.down);
  }
}

TEST(ZoomRatios, EveryMenuCommandHasItsRatio) {
  // In the order of the command ids, 1130 to 1146. A command added to the range needs an entry
  // here, or the loop below reads past the end.
  const Rational expected[] = {{1, 10}, {1, 5}, {1, 2}, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
  for (int id = kFirstRatioCommand; id < kEndRatioCommand; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(MenuRatio(id), expected[id - kFirstRatioCommand]);
  }
  EXPECT_FALSE(IsRatioCommand(1129));
  EXPECT_FALSE(IsRatioCommand(1147));
}

// ---- The pane's zoom.

TEST(PaneZoom, StepsRunFromTenToOneTenthAndToTwentyThousandAndStopThere) {
  PaneOver over;
  // The pane starts at 10/1. The last ratio stands twice because the second step has nowhere left
  // to go; the run outward ends the same way.
  const Rational in[] = {5, 2, 1, {1, 2}, {1, 5}, {1, 10}, {1, 10}};
  for (const Rational& r : in) {
    over.pane.ZoomStep(true);
    EXPECT_EQ(over.pane.GetScale(), r);
  }
  over.pane.SetScale(10, 1, nullptr);
  const Rational out[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 20000};
  for (const Rational& r : out) {
    over.pane.ZoomStep(false);
    EXPECT_EQ(over.pane.GetScale(), r);
  }
}

TEST(PaneZoom, AScaleThatIsNotPositiveChangesNothing) {
  PaneOver over;
  over.pane.ScrollToPosition(3000);
  const LONGLONG edge = over.pane.rightEdge;
  struct Case {
    LONGLONG numerator, denominator;
  };
  // LLONG_MIN/-1 has two negative terms like the accepted -6/-3 below, but negating LLONG_MIN
  // overflows, so it is refused too.
  for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{0, 0}, Case{-5, 1}, Case{5, -1}, Case{LLONG_MIN, -1},
                        Case{-1, LLONG_MIN}}) {
    SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
    EXPECT_EQ(over.pane.PutScale(c.numerator, c.denominator, nullptr), E_INVALIDARG);
    over.pane.SetScale(c.numerator, c.denominator, nullptr);
    EXPECT_EQ(over.pane.GetScale(), Rational(10, 1));
    EXPECT_EQ(over.pane.scale, Rational(10, 1));
    EXPECT_EQ(over.pane.rightEdge, edge);
  }
  EXPECT_EQ(over.pane.PutScale(-6, -3, nullptr), S_OK);  // two negative terms are 2/1
  EXPECT_EQ(over.pane.GetScale(), Rational(2, 1));
}

TEST(PaneZoom, TheDataUnderTheAnchorMoveToTheMiddleOfTheView) {
  struct Case {
    const char* name;
    int anchor;  // window x; -1: none
    LONGLONG numerator, denominator;
  };
  for (const Case& c : {Case{"no anchor, expand", -1, 1, 1}, Case{"no anchor, compress", -1, 50, 1},
                        Case{"left, expand", 20, 2, 1}, Case{"right, compress", 290, 20, 1},
                        Case{"middle, a fraction", 150, 1, 3}, Case{"left edge, a tenth", 2, 1, 10}}) {
    SCOPED_TRACE(c.name);
    PaneOver over;
    over.pane.ScrollToPosition(4000);  // samples 40000 to 42960 at 10/1
    // Without an anchor the zoom is about the middle column of the 300.
    const int x = c.anchor < 0 ? 150 : c.anchor;
    const double sample = over.SampleAt(x);
    over.pane.SetScale(c.numerator, c.denominator, c.anchor < 0 ? nullptr : &c.anchor);
    EXPECT_EQ(over.pane.GetScale(), Rational(c.numerator, c.denominator));
    // The middle can be hit only to within one column, which covers numerator/denominator samples:
    // 50 at 50/1. Below 1/1 a whole sample is the limit.
    const double step = std::max(1.0, double(c.numerator) / double(c.denominator));
    EXPECT_NEAR(over.SampleAt(150), sample, step);
  }
}

TEST(PaneZoom, TheSameScaleRepaintsNothingAndReportsNothing) {
  PaneOver over;
  const Attached attached(over.pane);
  over.pane.SetClientSize(SIZE{300, 100});
  over.pane.SetScale(5, 1, nullptr);
  const auto ratios = over.pane.zoomControl->ratios.size();
  const auto rects = over.pane.invalidatedRects.size();
  const int invalidations = over.pane.invalidations;
  // 10/2 reduces to 5/1, the scale already set, so sameness is judged on the reduced ratio and not
  // on the two terms.
  over.pane.SetScale(10, 2, nullptr);
  EXPECT_EQ(over.pane.zoomControl->ratios.size(), ratios);
  EXPECT_EQ(over.pane.invalidatedRects.size(), rects);
  EXPECT_EQ(over.pane.invalidations, invalidations);
  // A real change afterwards shows that reports still arrive, so the unchanged counts above mean
  // something.
  over.pane.SetScale(2, 1, nullptr);
  EXPECT_EQ(over.pane.zoomControl->ratios.back(), (std::pair<LONGLONG, LONGLONG>{2, 1}));
}

TEST(PaneZoom, ControlZoomsAboutTheActiveObjectOrElseTheMiddle) {
  const ControlKey control(true);
  {
    SCOPED_TRACE("no active-object source");
    PaneOver over;
    over.pane.ScrollToPosition(4000);
    const double middle = over.SampleAt(150);
    over.pane.ZoomStep(true);
    // One column at the new scale of 5/1 covers 5 samples.
    EXPECT_NEAR(over.SampleAt(150), middle, 5);
  }
  {
    SCOPED_TRACE("an active object at sample 40500");
    ActiveObjectOver over;
    over.pane.ZoomStep(true);
    EXPECT_EQ(over.pane.GetScale(), Rational(5, 1));
    // Sample 40500 is column 8100 at 5/1, and half of the 296 data columns beyond it puts the
    // right edge at 8248.
    EXPECT_EQ(over.pane.rightEdge, 40500 / 5 + 296 / 2);  // the active object in the middle
  }
}

TEST(PaneZoom, WithoutControlTheActiveObjectIsNotAsked) {
  const ControlKey control(false);
  ActiveObjectOver over;
  over.pane.ZoomStep(true);
  // The middle of the view lay near sample 41480, about 196 columns from the active object at 5/1,
  // so the two outcomes cannot be confused.
  EXPECT_NE(over.pane.rightEdge, 40500 / 5 + 296 / 2);
}

TEST(PaneZoom, WhileLiveScrollingAZoomKeepsTheNewestDataAtTheRightEdge) {
  PaneOver over;
  over.pane.ScrollToPosition(1000);
  over.pane.SetSampling(true);
  ASSERT_TRUE(over.pane.IsLiveScrolling());
  // Near the left edge, where an anchor that was honoured would pull the view away from the newest
  // data.
  const int anchor = 20;
  over.pane.SetScale(2, 1, &anchor);
  EXPECT_EQ(over.pane.rightEdge, 50000);  // 100000 samples at 2 per column
  over.pane.ZoomStep(false);
  // The step outward from 2/1 is 5/1, and 100000 samples at 5 per column end at 20000.
  EXPECT_EQ(over.pane.rightEdge, 20000);
  over.pane.SetScrollWhileSampling(false, false);
  over.pane.SetScale(10, 1, nullptr);  // about the middle again
  // Centring alone would give about 10074: the middle, 19852 at 5/1, is 9926 at 10/1, plus 148.
  // The end of the data at 10000 holds it back.
  EXPECT_EQ(over.pane.rightEdge, 10000);
}

// ---- The ratio menu.

TEST(PaneZoom, TheRatioMenuHasSeventeenItemsWithTheCurrentOneChecked) {
  PaneOver over;
  const Attached attached(over.pane);
  over.pane.SetClientSize(SIZE{300, 100});
  over.pane.SetScale(1, 2, nullptr);
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, 1, L"left over");
  over.pane.BuildZoomMenu(menu, kFirstRatioCommand, kEndRatioCommand);
  // Seventeen and not eighteen: the item added above is gone, so building the menu empties it
  // first.
  ASSERT_EQ(::GetMenuItemCount(menu), 17);
  int checked = 0;
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    const UINT id = ::GetMenuItemID(menu, i);
    EXPECT_EQ(id, UINT(kFirstRatioCommand + i));
    if (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) {
      ++checked;
      // The first command is 1130, so 1132 is the third ratio, 1/2.
      EXPECT_EQ(id, 1132u);
    }
  }
  EXPECT_EQ(checked, 1);
  wchar_t text[32] = {};
  ::GetMenuStringW(menu, 1142, text, 32, MF_BYCOMMAND);
  EXPECT_STREQ(text, L"1k:1");
  ::DestroyMenu(menu);
}

TEST(PaneZoom, ARatioCommandChecksAndSetsItsRatioAndOtherKindsAreIgnored) {
  PaneOver over;
  const Attached attached(over.pane);
  over.pane.SetClientSize(SIZE{300, 100});
  // Counted from 1130, 1136 is the seventh ratio, 10:1, which a new pane has, and 1133 is the
  // fourth, 1:1.
  Enabler current(1136), other(1133);
  over.pane.EnableZoomCommand(1, current);
  over.pane.EnableZoomCommand(1, other);
  EXPECT_EQ(current.check, 1);  // 10:1
  EXPECT_EQ(other.check, 0);
  Enabler ignored(1136);
  // Only kind 1 is answered for zoom here; kind 2 leaves the enabler untouched, and the same kind
  // changes no scale below.
  over.pane.EnableZoomCommand(2, ignored);
  EXPECT_EQ(ignored.check, -1);
  over.pane.ExecuteZoomCommand(2, 1133);
  EXPECT_EQ(over.pane.GetScale(), Rational(10, 1));
  over.pane.ExecuteZoomCommand(1, 1133);
  EXPECT_EQ(over.pane.GetScale(), Rational(1, 1));
  const auto ratios = over.pane.zoomControl->ratios.size();
  over.pane.ExecuteZoomCommand(1, 1133);  // the checked item changes nothing
  EXPECT_EQ(over.pane.zoomControl->ratios.size(), ratios);
}

}  // namespace
