/*
 * Checks that a guard raises a caller's bool while it lives and puts back the value it found,
 * through nesting and stack unwinding.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/ReentryGuard.h"

namespace {

TEST(ReentryGuard, SetsTheFlagAndGivesBackItsEarlierValue) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "set before" : "clear before");
    bool flag = earlier;
    {
      MVN::ReentryGuard guard(flag);
      EXPECT_TRUE(flag);
      {
        MVN::ReentryGuard inner(flag);
        EXPECT_TRUE(flag);
      }
      EXPECT_TRUE(flag);  // the outer guard still holds it
    }
    // Merely clearing the flag at the end would pass for false but fail for true.
    EXPECT_EQ(flag, earlier);
  }
}

TEST(ReentryGuard, AnExceptionLeavesTheFlagAsItWas) {
  bool flag = false;
  EXPECT_THROW(
      {
        MVN::ReentryGuard guard(flag);
        throw std::runtime_error("write failed");
      },
      std::runtime_error);
  EXPECT_FALSE(flag);
}

}  // namespace
