// The recording fake of the host's axis control keeps the control's contract.
#include <gtest/gtest.h>

#include "tests/support/DragScaleContract.h"
#include "tests/support/FakeDragScale.h"

namespace {

TEST(FakeDragScale, KeepsTheControlContract) {
  auto* horizontal = new DragScaleTest::FakeDragScale(true, 100);
  auto* vertical = new DragScaleTest::FakeDragScale(false, 101);
  DragScaleTest::CheckDragScaleContract(horizontal->Main(), vertical->Main());
  // The contract check has to give back the references and observers it took: the one reference
  // left is the creator's, released below.
  EXPECT_EQ(horizontal->References(), 1u);
  EXPECT_EQ(horizontal->ObserverCount(), 0u);
  horizontal->Release();
  vertical->Release();
}

TEST(FakeDragScale, FactoryCountsAndMakesControls) {
  DragScaleTest::FakeDragScaleFactory factory;
  ZEF::IDragScale* control = nullptr;
  // The new control comes back through the last argument with a reference for the caller, which
  // the Release at the end gives up.
  factory.CreateScaleWindow(nullptr, 0, -1, 0x1ADD3, 100, &control);
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(factory.last->horizontal);
  EXPECT_EQ(factory.last->childId, 100u);
  EXPECT_EQ(factory.calls.size(), 1u);
  control->Release();
}

}  // namespace
