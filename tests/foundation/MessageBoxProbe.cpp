// A test program the message-box harness test runs in a child process: one of its tests
// raises a box it never takes, the others must not see it.
#include <gtest/gtest.h>

#include "foundation/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(Probe, RaisesABoxItDoesNotTake) { MVN::ShowMessageBox(nullptr, L"surprise", L"Probe", MB_OK); }

TEST(Probe, StartsWithNoBoxes) { EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty()); }

TEST(Probe, TakesTheBoxItRaises) {
  MVN::ShowMessageBox(nullptr, L"expected", L"Probe", MB_OK);
  EXPECT_EQ(TestSupport::TakeMessageBoxes().size(), 1u);
}

}  // namespace
