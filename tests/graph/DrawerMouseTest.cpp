// The drawer's mouse and key input with an owning window on the virtual display: clicks,
// marker drags with the mouse capture, hover hints, resize cursors and the debug sequence.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graph/Graph2DDrawer.h"
#include "graph/QueenShapes.h"
#include "platform/owl/Window.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using MGraph1::Graph2DDrawer;
using OWL::TPoint;
using OWL::TRect;

// A shown, not activated pop-up window as the drawer's owner; the drawer has no axis
// controls (no factory is served in this program), margins 20 and bounds = client area.
class MouseTest : public testing::Test {
 protected:
  // Gives each test a fresh drawer in a real window, which the capture and cursor tests need. The
  // scale is one pixel per unit with the plot's corner at (20, 0), so data (x, y) lies at pixel (x
  // + 20, y), with y growing downwards.
  void SetUp() override {
    // This host serves no drag-scale factory.
    HostFixture::Host().framework().RemoveService(ZEF::GUID_HostObjectClass, ZEF::kHostObjectDragScaleFactory);
    drawer = std::make_unique<Graph2DDrawer>();
    window.Attr.Style = WS_POPUP;
    window.Attr.X = window.Attr.Y = 0;
    window.Attr.W = window.Attr.H = 220;
    ASSERT_TRUE(window.Create());
    // Shows the window without activating it, so the test doesn't depend on the focus.
    window.ShowWindow(SW_SHOWNA);
    drawer->owningWindow = &window;
    drawer->SetMargins(20, 20);
    drawer->Layout(TRect(0, 0, 220, 220), false);  // plot {20, 0, 220, 200}
    drawer->SetDomain(0, 200);
    drawer->SetRange(0, 200);
    drawer->SetXTransform({1.0, 0.0});
    drawer->SetYTransform({1.0, 0.0});
  }
  // Cuts the drawer's link to the window before either of them is destroyed.
  void TearDown() override { drawer->owningWindow = nullptr; }

  OWL::TWindow window{static_cast<OWL::TWindow*>(nullptr), L"Drawer mouse test"};
  std::unique_ptr<Graph2DDrawer> drawer;
};

class Clicks : public MGraph1::ClickAnnotation {
 public:
  Clicks(std::vector<std::string>& log, std::string name, bool takes) : log_(log), name_(std::move(name)), takes_(takes) {}
  // Logs the name even when the click is declined, so the log shows who was asked and in which
  // order.
  bool OnClicked(int, const TRect&, uint32_t, TPoint, TPoint) override {
    log_.push_back(name_);
    return takes_;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  bool takes_;
};

TEST_F(MouseTest, ClickToleranceAndTheLastOverlayFirst) {
  std::vector<std::string> log;
  Clicks first(log, "first", true), second(log, "second", true);
  drawer->AddOverlay(&first, false);
  drawer->AddOverlay(&second, false);
  struct Case {
    TPoint down, up;
    bool click;
  };
  // A move of one pixel each way between press and release still counts as a click; two pixels
  // along one axis don't.
  for (const Case& c : {Case{TPoint(10, 10), TPoint(11, 11), true}, Case{TPoint(10, 10), TPoint(12, 10), false}}) {
    log.clear();
    drawer->OnLButtonDown(c.down);
    drawer->OnLButtonUp(0, c.up);
    // Only the overlay added last is logged: it takes the click, so the one below isn't asked.
    EXPECT_EQ(log, c.click ? std::vector<std::string>{"second"} : std::vector<std::string>{});
  }
  // Now the topmost overlay answers false, and the click goes on to "second", which takes it;
  // "first" is again not reached.
  Clicks declines(log, "declines", false);
  drawer->AddOverlay(&declines, false);
  log.clear();
  drawer->OnLButtonDown(TPoint(50, 50));
  drawer->OnLButtonUp(0, TPoint(50, 50));
  EXPECT_EQ(log, (std::vector<std::string>{"declines", "second"}));
  // The overlays are locals of this test and the drawer lives on until the fixture goes, so it
  // must drop its pointers to them here.
  drawer->ClearOverlays();
}

class Log : public MessSys::MessageReceiver {
 public:
  // Turns the drag, hint and leave messages into short texts whose order the tests compare. The
  // answer false leaves each message to other receivers.
  bool Receive(MessSys::Message* m) override {
    if (dynamic_cast<MGraph1::MessageQueenControllerTrackBegin*>(m)) entries.push_back("begin");
    if (dynamic_cast<MGraph1::MessageQueenControllerTrackEnd*>(m)) entries.push_back("controller end");
    if (auto* t = dynamic_cast<MGraph1::MessageQueenTrackEnd*>(m))
      entries.push_back("queen end at " + std::to_string(int(t->points[1].x)));
    if (auto* h = dynamic_cast<MGraph1::MouseTrackHintMsg*>(m)) {
      std::string texts;
      // Narrows the hint unit by unit, which is enough for the ASCII texts used here; the
      // semicolon makes an empty hint visible.
      for (const MGraph1::HintRecord& r : *h->hints) texts += std::string(r.text.begin(), r.text.end()) + ";";
      entries.push_back("hints " + texts);
    }
    if (dynamic_cast<MGraph1::MouseLeaveMsg*>(m)) entries.push_back("leave");
    return false;
  }
  std::vector<std::string> entries;
};

TEST_F(MouseTest, MarkerDragHoldsTheCaptureAndClampsToThePlot) {
  auto* line = new MGraph1::QueenLineV(7);
  line->anchor = line->current = {80, 0};  // px 100
  drawer->AddQueen(line, true);
  Log log;
  drawer->AddQueenReceiver(&log);
  // The log listens to the line as well as to the drawer, so messages from either end up in one
  // sequence.
  line->AddReceiver(&log);
  drawer->OnLButtonDown(TPoint(100, 50));
  // The capture keeps the drag alive outside the window, as the move to x = 5000 needs.
  EXPECT_EQ(::GetCapture(), window.GetHandle());
  drawer->OnMouseMove(TPoint(5000, 50));  // far right: held at right - 1
  // The plot's right edge is 220, so the mouse is held at 219, which is data 219 - 20 = 199.
  EXPECT_EQ(line->current.x, 199.0);
  drawer->OnLButtonUp(0, TPoint(5000, 50));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"begin", "queen end at 199", "controller end"}));
  line->RemoveReceiver(&log);
}

TEST_F(MouseTest, LostCaptureEndsTheDragWhereItWas) {
  auto* line = new MGraph1::QueenLineV(7);
  line->anchor = line->current = {80, 0};
  drawer->AddQueen(line, true);
  Log log;
  drawer->AddQueenReceiver(&log);
  drawer->OnLButtonDown(TPoint(100, 50));
  drawer->OnMouseMove(TPoint(130, 50));
  // Another window took the capture, so no button-up will come. The drag ends at the last
  // position, 130 - 20 = 110, which becomes the new anchor.
  drawer->OnCaptureLost();
  EXPECT_EQ(drawer->Queens().TrackedQueen(), nullptr);
  EXPECT_EQ(line->anchor.x, 110.0);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"begin", "controller end"}));
  drawer->OnMouseMove(TPoint(180, 50));  // no button: a hover, not a drag
  EXPECT_EQ(line->current.x, 110.0);
  ::ReleaseCapture();
}

// Points whose hint names the point; nothing near answers an empty text.
class NamedPoints : public MGraph1::XYCPlotData {
 public:
  NamedPoints() { BeginCellMap(200, 200, nullptr); }
  bool GetSeries(int, int*, uint32_t*, const float**, const float**, const COLORREF**, COLORREF*, uint32_t*) override {
    return false;
  }
  // Answers true in either case, so leaving a point still sends a hint, with an empty text that
  // lets a receiver take the old one down.
  bool GetHint(int series, MGraph1::HintRecord* hint) override {
    if (XYCPlotDataBase::GetHint(series, hint)) {
      hint->text = L"point " + std::to_wstring(hint->pointIndex);
    } else {
      // Without this a record used before could show the text of the last point found.
      hint->text.clear();
    }
    return true;
  }
};

TEST_F(MouseTest, HoverOverAPointSendsItsHint) {
  NamedPoints points;
  // The point lies at pixel (60, 60); the first move is 2 and 1 pixels away from it, the second
  // far off.
  points.SetCellValues(40, 60, 40, 60, 3, 0, 1);
  auto* marker = new MGraph1::BasicAnnotation;
  marker->SetSource(&points, 0, false);
  drawer->AddOverlay(marker, true);
  Log log;
  drawer->AddMouseReceiver(&log);
  drawer->OnMouseMove(TPoint(62, 61));
  drawer->OnMouseMove(TPoint(180, 150));
  drawer->OnMouseLeave();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"hints point 3;", "hints ;", "leave"}));
  // The log goes at the end of this test while the drawer lives on.
  drawer->RemoveMouseReceiver(&log);
}

TEST_F(MouseTest, HoveringAVerticalLineShowsTheSizingCursor) {
  auto* line = new MGraph1::QueenLineV(7);
  line->anchor = line->current = {80, 0};
  drawer->AddQueen(line, true);
  drawer->queenCursors = true;
  drawer->Queens().hitLimit = 25.0;
  // One pixel right of the line, which is drawn at pixel 80 + 20 = 100.
  drawer->OnMouseMove(TPoint(101, 50));
  // System cursors loaded without an instance are shared, so the same id gives the same handle and
  // handles can be compared.
  HCURSOR sizing = ::LoadCursorW(nullptr, IDC_SIZEWE);
  EXPECT_EQ(window.GetStoredCursor(), sizing);
  // The drawer only stores the cursor with the window; the window puts it on when it answers
  // WM_SETCURSOR. The message carries the hit code in the low word and the mouse message in the
  // high word.
  window.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window.GetHandle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), sizing);
  drawer->OnMouseMove(TPoint(10, 50));  // left of the plot
  EXPECT_EQ(window.GetStoredCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(MouseTest, DebugSequenceShowsItsBoxOncePerSequence) {
  // Throws away boxes recorded by earlier tests, so the count below starts from zero.
  TestSupport::TakeMessageBoxes();
  // Characters before the sequence are skipped. The box comes once, at the final "l", and the "8"
  // after it already begins the next sequence, so "4Rimol" alone completes the second one below.
  for (char c : std::string("xx84Rimol8")) drawer->OnChar(static_cast<unsigned char>(c), 1, 0);
  auto boxes = TestSupport::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Secret Message caught");
  EXPECT_EQ(boxes[0].owner, window.GetHandle());
  EXPECT_EQ(boxes[0].flags, UINT(MB_OK | MB_ICONEXCLAMATION));
  for (char c : std::string("4Rimol")) drawer->OnChar(static_cast<unsigned char>(c), 1, 0);
  EXPECT_EQ(TestSupport::TakeMessageBoxes().size(), 1u);
}

}  // namespace
