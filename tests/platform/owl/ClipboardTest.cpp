// The clipboard: text goes round, and a window cannot open it while another holds it.
#include <gtest/gtest.h>

#include "platform/owl/Clipboard.h"
#include "tests/platform/owl/OwlTestSupport.h"

namespace {

TEST(Clipboard, TextRoundTripsAndOneWindowHoldsItAtATime) {
  OwlTest::TestFrame first, second;
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  const std::wstring text = L"Zyklus 1\t120,5 mmHg\r\nµ – ä";
  {
    OWL::TClipboard clipboard(first);
    ASSERT_TRUE(clipboard.IsOpen());
    EXPECT_TRUE(clipboard.PutTextOnClipboard(text));
    OWL::TClipboard blocked(second);
    EXPECT_FALSE(blocked.IsOpen());
    EXPECT_EQ(blocked.GetText(), L"");
  }
  OWL::TClipboard clipboard(second);
  ASSERT_TRUE(clipboard);
  EXPECT_TRUE(OWL::TClipboard::IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(clipboard.GetText(), text);
}

}  // namespace
