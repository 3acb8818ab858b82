// The dialog base picks the template of its id from the program's own resources, in the
// application's language or the one it is given.
#include <gtest/gtest.h>

#include "hostbinding/docview/DialogBase.h"
#include "platform/owl/Application.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kGreeting = 100;  // DialogBaseTest.rc

std::wstring CaptionOf(MVN::DialogBase& dialog) {
  EXPECT_TRUE(dialog.Create());  // modeless and hidden: the template has no WS_VISIBLE
  std::wstring caption = dialog.GetWindowText();
  dialog.Destroy();
  return caption;
}

TEST(DialogBaseTest, TemplateInTheApplicationsLanguageOrTheOneGiven) {
  TestSupport::AllowDialogs ownDialogs;
  OWL::TApplication* application = OWL::GetApplicationObject();
  LANGID previous = application->GetLangId();
  application->SetLangId(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
  MVN::DialogBase inApplicationLanguage(nullptr, kGreeting);
  EXPECT_EQ(CaptionOf(inApplicationLanguage), L"Deutsch");
  MVN::DialogBase inGivenLanguage(nullptr, kGreeting, nullptr, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  EXPECT_EQ(CaptionOf(inGivenLanguage), L"English");
  EXPECT_EQ(inGivenLanguage.GetModule(), application);  // the program's own module object
  application->SetLangId(previous);
}

}  // namespace
