// The built module carries its own string table, menus and images: loaded as the host loads
// it, they come through its own module handle. This program links no copy of them.
#include <gtest/gtest.h>

#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <string>

#include "controls/GdiPlusBitmap.h"
#include "foundation/String.h"
#include "resources/ImageIds.h"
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
      {IDS_TABLE_EXPORT_FAILED, L"The Table View could not be exported to %1."},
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

namespace {

// The preview trace window's resources: the zoom control's ratio menu, the buttons' images and
// the texts of the sampling bar and the zoom control.
TEST_F(ModuleResources, TheRatioMenuHasItsSeventeenPaddedItems) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  HMENU menu = LoadMenuW(module_, L"XCOMPRESSEXPAND");
  ASSERT_NE(menu, nullptr);
  const wchar_t* const texts[] = {L"     x10", L"     x5",  L"     x2 ", L"    1:1 ", L"    2:1 ", L"    5:1 ",
                                  L"   10:1 ", L"   20:1 ", L"   50:1 ", L"  100:1 ", L"  200:1 ", L"  500:1 ",
                                  L"   1k:1 ", L"   2k:1 ", L"   5k:1 ", L"  10k:1 ", L"  20k:1 "};
  ASSERT_EQ(GetMenuItemCount(menu), 17);
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GetMenuItemID(menu, i), UINT(1130 + i));
    wchar_t text[32] = {};
    GetMenuStringW(menu, i, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, texts[i]);
  }
  DestroyMenu(menu);
}

TEST_F(ModuleResources, TheButtonImagesLoadAsPngsOrBitmaps) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  for (UINT id : {IDP_SCROLL_WHILE_SAMPLING, IDP_KYMO_VIEW, IDP_START_SAMPLING, IDP_PAUSE_SAMPLING,
                  IDP_AUTO_SCALE_HORIZONTAL}) {
    SCOPED_TRACE(id);
    TGdiPlusBitmapResource image;
    ASSERT_TRUE(image.LoadPngResource(module_, id));
    EXPECT_EQ(image.GetBitmap()->GetWidth(), 16u);
    EXPECT_EQ(image.GetBitmap()->GetHeight(), 16u);
  }
  for (UINT id : {IDB_EXPAND_HORIZONTAL, IDB_COMPRESS_HORIZONTAL}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(id), L"PNG"), nullptr);  // bitmaps only
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(module_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info = {};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 16);
    DeleteObject(bitmap);
  }
}

TEST_F(ModuleResources, ThePreviewTextsReadAsQuoted) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  const ModuleText texts[] = {
      {IDS_ARRANGE_STACKED, L"Autoscale and stack traces"},
      {IDS_ARRANGE_OVERLAID, L"Autoscale and overlay traces"},
      {IDS_ARRANGE_SOURCE_ONLY, L"Autoscale and show the source trace only"},
      {IDS_KYMO_VIEW, L"Kymo View"},
      {IDS_START_SAMPLING, L"Start Sampling"},
      {IDS_PAUSE_SAMPLING, L"Pause Sampling"},
      {IDS_EXPAND_HORIZONTAL, L"Expand horizontal scaling"},
      {IDS_COMPRESS_HORIZONTAL, L"Compress horizontal scaling"},
      {IDS_SET_HORIZONTAL, L"Set horizontal scaling"},
      {IDS_TOGGLE_LIVE_SCROLL, L"Toggle scroll while sampling on/off"},
      {IDS_NO_SAMPLING_HARDWARE, L"No %1 available - sampling is disabled"},
      {IDS_AUTO_SCALE_HORIZONTAL, L"Auto-scale horizontally to fit all traces in overlay"},
      {IDS_CANNOT_START_SAMPLING, L"Cannot start sampling"},
      {IDS_HOST_TITLE, L"Kymora"},
  };
  for (const ModuleText& t : texts) {
    SCOPED_TRACE(t.id);
    wchar_t text[128] = {};
    LoadStringW(module_, t.id, text, 128);  // unbranded: the texts as the table holds them
    EXPECT_STREQ(text, t.text);
  }
}

}  // namespace
