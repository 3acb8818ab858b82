// The host's drag-scale factory, found at object 9 of the host object class and cached.
#include <gtest/gtest.h>

#include "tests/support/FakeDragScale.h"
#include "tracepane/DragScaleFactory.h"

namespace {

using DragScaleTest::FakeDragScaleFactory;

// Served before the module's first look-up, which caches the factory for the process.
FakeDragScaleFactory& Factory() { return DragScaleTest::ServedFakeDragScaleFactory(); }

TEST(DragScaleFactory, IsAskedOfTheFrameworkOnceAndKeptWithoutAReference) {
  FakeDragScaleFactory& factory = Factory();
  const ULONG references = factory.References();
  const int queries = factory.queries;
  EXPECT_EQ(KymoDraw::GetDragScaleFactory(), &factory);
  EXPECT_EQ(KymoDraw::GetDragScaleFactory(), &factory);
  EXPECT_EQ(factory.queries - queries, 1);  // the first look-up of this program
  EXPECT_EQ(factory.References(), references);
  const int after = factory.queries;
  KymoDraw::GetDragScaleFactory();
  EXPECT_EQ(factory.queries, after);
}

TEST(DragScaleFactory, CreateDragScalePassesItsArgumentsAndBalancesItsReference) {
  FakeDragScaleFactory& factory = Factory();
  factory.calls.clear();
  const ULONG references = factory.References();
  ZEF::IDragScale* control = nullptr;
  KymoDraw::CreateDragScale(&control, 0, -1, 0x43);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(factory.calls, std::vector<std::string>{"CreateScale(0,-1,67)"});
  EXPECT_EQ(factory.References(), references);
  EXPECT_EQ(control->Release(), 0u);  // the caller's reference was the only one
}

}  // namespace
