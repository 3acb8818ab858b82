// Axis windows in a test frame: the control's window adopted, the observer registered once
// and unregistered once, notifications turned into graph messages, and a missing control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/DragScaleWindows.h"
#include "tests/support/FakeDragScale.h"

namespace {

using DragScaleTest::FakeDragScale;
using MGraph1::GraphDragScaleWindow;

// A bare pop-up of 200 by 200 that serves as the parent in which the axis window is created.
class Frame : public OWL::TWindow {
 public:
  Frame() : TWindow(nullptr, L"Axis window test") {
    Attr.Style = WS_POPUP;
    Attr.W = Attr.H = 200;
  }
};

class Messages : public MessSys::MessageReceiver {
 public:
  explicit Messages(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  // Logs the graph messages with the receiver's name and the axis id. The answer false lets the
  // message go on, so with two receivers both names appear for each notification.
  bool Receive(MessSys::Message* m) override {
    if (auto* b = dynamic_cast<MGraph1::MsgBeginDrag*>(m)) log_.push_back(name_ + " begin " + std::to_string(b->axisId));
    if (auto* e = dynamic_cast<MGraph1::MsgEndDrag*>(m)) log_.push_back(name_ + " end " + std::to_string(e->axisId));
    if (auto* a = dynamic_cast<MGraph1::MsgAutoScale*>(m)) log_.push_back(name_ + " auto " + std::to_string(a->axisId));
    if (auto* s = dynamic_cast<MGraph1::MsgScalingChanged*>(m))
      log_.push_back(name_ + " scaling " + std::to_string(s->axisId) + " conversion " +
                     std::to_string(int(s->conversion->scale)));
    return false;
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(GraphDragScaleWindow, AdoptsTheControlsWindowAndMapsItsNotifications) {
  // The factory is shared by the tests of this program, so refuse is set explicitly and doesn't
  // depend on which test ran before.
  DragScaleTest::FakeDragScaleFactory& factory = DragScaleTest::ServedFakeDragScaleFactory();
  factory.refuse = false;
  Frame frame;
  // The axis is made before its frame has a window; the control is requested while the frame is
  // being created.
  auto* axis = new GraphDragScaleWindow(&frame, 0x1ADD3, 100, 0, -1);
  ASSERT_TRUE(frame.Create());
  FakeDragScale* control = factory.last;
  ASSERT_NE(control, nullptr);
  // 110035 is the style 0x1ADD3 in decimal, followed by the child id.
  EXPECT_EQ(factory.calls.back(), "CreateScaleWindow(0,-1,110035,100)");
  EXPECT_EQ(axis->GetHandle(), control->window);
  // The alias flag marks an OWL object that wraps a window made by someone else, here the
  // control's.
  EXPECT_TRUE(axis->IsFlagSet(OWL::wfAlias));
  EXPECT_TRUE(axis->HasControl());
  EXPECT_EQ(axis->GetControl(), control->Main());
  EXPECT_EQ(control->ObserverCount(), 1u);
  control->AddRef();  // kept to look at after the window goes

  std::vector<std::string> log;
  Messages first("first", log), second("second", log);
  axis->AddReceiver(&first);
  axis->AddReceiver(&second);
  // A scale of 1000 and an offset of 0; the scale comes back as "conversion 1000" in the scaling
  // message.
  control->units = {1000.0, 0.0};
  ZEF::IDragScaleObserver* observer = nullptr;
  ASSERT_EQ(axis->QueryInterface(IID_IDragScaleObserver, reinterpret_cast<void**>(&observer)), S_OK);
  // The answer stays 1 even after QueryInterface: interface references don't keep the axis window
  // alive, and the delete below ends it whatever the count.
  EXPECT_EQ(observer->AddRef(), 1u);
  observer->BeginDrag(100, 1);
  // The interval holds the maximum first, so {8, 2} is read back as min 2 and max 8.
  const ZEF::DragScaleInterval interval{8.0, 2.0};
  control->SetVisibleInterval(&interval);  // notifies the observer
  observer->EndDrag(100, 1);
  observer->AutoScale(100);
  // Null output pointers are accepted.
  EXPECT_EQ(observer->GetDataRange(0, nullptr, nullptr), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"first begin 100", "second begin 100", "first scaling 100 conversion 1000",
                                           "second scaling 100 conversion 1000", "first end 100", "second end 100",
                                           "first auto 100", "second auto 100"}));
  const MGraph1::GraphDragScale::Scale scale = axis->GetScale();
  EXPECT_EQ(scale.min, 2.0);
  EXPECT_EQ(scale.max, 8.0);

  // Saved first, because the test still asks about the window after the axis is gone.
  const HWND window = control->window;
  delete axis;
  // Deleting the axis must unregister its observer, or the control would go on calling a dead
  // object.
  EXPECT_EQ(control->ObserverCount(), 0u);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(control->Release(), 0u);  // the axis window released its reference
}

TEST(GraphDragScaleWindow, WithoutAControlAnswersTheUnitScale) {
  DragScaleTest::FakeDragScaleFactory& factory = DragScaleTest::ServedFakeDragScaleFactory();
  factory.refuse = true;
  Frame frame;
  auto* axis = new GraphDragScaleWindow(&frame, 0x1ADD0, 101, 0, -1);
  frame.Create();
  EXPECT_FALSE(axis->HasControl());
  EXPECT_EQ(axis->GetControl(), nullptr);
  EXPECT_FALSE(axis->ObserverRegistered());
  // With no control to ask, the scale falls back to 0 to 1, so callers get a usable, non-empty
  // interval.
  const MGraph1::GraphDragScale::Scale scale = axis->GetScale();
  EXPECT_EQ(scale.min, 0.0);
  EXPECT_EQ(scale.max, 1.0);
  // Puts the shared factory back, or later tests would get no control.
  factory.refuse = false;
}

}  // namespace
