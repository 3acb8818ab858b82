// A host without a drag-scale factory: nothing is made and nothing is cached, so a factory
// served later is found. A program of its own, since the module caches the factory for the
// process.
#include <gtest/gtest.h>

#include "tests/support/FakeDragScale.h"
#include "tests/support/HostFixture.h"
#include "tracepane/DragScaleFactory.h"

namespace {

TEST(NoDragScaleFactory, MakesNothingAndAsksAgainNextTime) {
  // The framework serves its own factory by default: this host goes without.
  HostFixture::Host().framework().RemoveService(ZEF::GUID_HostObjectClass, ZEF::kHostObjectDragScaleFactory);
  EXPECT_EQ(KymoDraw::GetDragScaleFactory(), nullptr);
  ZEF::IDragScale* control = nullptr;
  KymoDraw::CreateDragScale(&control, 0, 0, 0x40);
  EXPECT_EQ(control, nullptr);

  auto* factory = new DragScaleTest::FakeDragScaleFactory;
  HostFixture::Host().framework().AddService(ZEF::GUID_HostObjectClass, ZEF::kHostObjectDragScaleFactory, factory);
  EXPECT_EQ(KymoDraw::GetDragScaleFactory(), factory);
}

}  // namespace
