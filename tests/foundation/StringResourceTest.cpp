// Strings from real string tables: this program's own (TestStrings.rc) and the host program's,
// which every test program carries and which is read through module 0.
#include <gtest/gtest.h>

#include "foundation/Branding.h"
#include "foundation/String.h"
#include "platform/owl/Application.h"
#include "tests/support/TestSupport.h"
#include "platform/kymora/HostStringIds.h"

namespace {

using MVN::String;

HINSTANCE ThisProgram() { return GetModuleHandleW(nullptr); }

TEST(StringResource, LoadsEntriesWithAndWithoutBranding) {
  struct Case {
    UINT id;
    bool brand;
    const wchar_t* expected;
  } cases[] = {
      {1000, true, L"Start Kymora now"},  // the long token wins over its prefix KYMO
      {1000, false, L"Start KYMOFORWINDOWS now"},
      {1001, true, L"Kymora talks to Kymora"},
      {1002, true, L"Morvane, oem and Oem"},  // tokens match case-sensitively
      {1003, true, L"Plain text"},
      {1004, true, L"Morvane Acquion Morvane"},
      {1005, true, L""},  // a missing entry of a present block
      {4000, true, L""},  // a missing block
      {0, true, L""},
  };
  for (const Case& c : cases) {
    String loaded(ThisProgram(), c.id, c.brand);
    EXPECT_EQ(loaded, c.expected) << c.id;
  }
  EXPECT_EQ(String(ThisProgram(), 1003, true).Capacity(), 16u);
  EXPECT_EQ(String(ThisProgram(), 1005, true).c_str(), String().c_str());
}

TEST(StringResource, ModuleZeroIsTheProgramThatStartedTheProcess) {
  String caption(nullptr, IDS_HOST_LOCALE_CAPTION, true);
  EXPECT_EQ(caption, L"Kymora");
  EXPECT_EQ(String(nullptr, IDS_HOST_LOCALE_CAPTION, false), L"KYMOFORWINDOWS");
  for (UINT id = IDS_HOST_ERROR_INTERNAL; id <= IDS_HOST_ERROR_FRAMEWORK; ++id) {
    String text(nullptr, id, true);
    EXPECT_FALSE(text.IsEmpty()) << std::hex << id;
    EXPECT_EQ(wcsstr(text, L"KYMO"), nullptr) << std::hex << id;
  }
}

LANGID German() { return MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN); }

TEST(StringResource, LooksInTheApplicationLanguageFirst) {
  EXPECT_EQ(String(ThisProgram(), 1010, true), L"English text");
  MVN::StringLanguageQuery previous = MVN::SetStringLanguageQuery(German);
  EXPECT_EQ(String(ThisProgram(), 1010, true), L"Deutscher Text");
  // The German block lacks this entry: the lookup without a language finds it.
  EXPECT_EQ(String(ThisProgram(), 1011, true), L"Only in English");
  MVN::SetStringLanguageQuery(previous);
}

TEST(StringResource, AnApplicationsLanguageIsLookedInFirst) {
  // The program's table has block 64 in English and in German; the German one lacks 1011.
  OWL::TApplication application(L"Strings", ThisProgram());
  struct Case {
    LANGID language;
    UINT id;
    const wchar_t* expected;
  } cases[] = {
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 1010, L"English text"},
      {German(), 1010, L"Deutscher Text"},
      {German(), 1011, L"Only in English"},
      {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), 1010, L"English text"},  // no French block
  };
  for (const Case& c : cases) {
    application.SetLangId(c.language);
    EXPECT_EQ(String(ThisProgram(), c.id, true), c.expected) << std::hex << c.language << " " << std::dec << c.id;
  }
}

TEST(Branding, ReplacementResumesAfterTheInsertedValue) {
  MVN::OemBranding table;
  table.Add(nullptr, L"AB", L"xABx");
  table.Add(nullptr, L"x", L"yy");
  String text(L"AB-AB");
  table.Apply(text);
  // Each AB is replaced once; the x's that the first entry inserted are replaced by the second.
  EXPECT_EQ(text, L"yyAByy-yyAByy");
}

}  // namespace
