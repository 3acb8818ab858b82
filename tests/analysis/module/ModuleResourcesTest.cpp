// The built module carries its own string table: loaded as the host loads it, its texts come
// through its own module handle. This program links no copy of the module's strings.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "foundation/String.h"
#include "resources/StringIds.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/support/HostFixture.h"

namespace {

class ModuleResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HostFixture::Host();  // the module's static initialisers find the framework while it loads
    module_ = LoadLibraryW(ChildProcess::BuildPath(VASORA_DLL).c_str());
  }
  static void TearDownTestSuite() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }
  static std::wstring Text(UINT id) { return MVN::String(module_, id, true).c_str(); }
  static HMODULE module_;
};

HMODULE ModuleResources::module_ = nullptr;

struct ModuleText {
  UINT id;
  const wchar_t* text;
};

TEST_F(ModuleResources, TheModuleReadsItsTextsThroughItsOwnHandle) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  const ModuleText texts[] = {
      {IDS_VASORA, L"Vasora"},
      {IDS_SETTINGS_NOT_LOADED, L"The Vasora settings could not be loaded. Default values have been used."},
      {IDS_TAU_FIT_FAILED, L"Tau curve fit failed."},
      {IDS_NOTCH_NOT_FOUND, L"Dicrotic notch not found."},
      {IDS_TABLE_TIME_DATE, L"TimeDate"},
      {IDS_ARTERIAL_MEASUREMENTS, L"Systolic Pressure"},
      {IDS_MEAN_DIASTOLIC_PRESSURE, L"Mean Diastolic Pressure"},
      {IDS_VENTRICULAR_MEASUREMENTS + 11, L"Tau"},
  };
  for (const ModuleText& t : texts) {
    EXPECT_EQ(Text(t.id), t.text) << t.id;
    // The test program itself has none of them: the text came from the module.
    wchar_t own[8] = {};
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), t.id, own, 8), 0) << t.id;
  }
}

}  // namespace

namespace {

TEST_F(ModuleResources, TheGeneratedCommentsTextIsAnEmptyEntryOfTheTable) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  EXPECT_EQ(Text(IDS_COMMENT_TEXT), L"");
  // The entry is there, empty: its block of the string table is in the module.
  constexpr UINT kStringsPerBlock = 16;
  EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(IDS_COMMENT_TEXT / kStringsPerBlock + 1),
                          reinterpret_cast<LPCWSTR>(RT_STRING)),
            nullptr);
}

}  // namespace
