// The dialog font: its height for a point size, its angle and its output precision.
#include <gtest/gtest.h>

#include "platform/owl/Application.h"
#include "tracepane/ShellDlgFont.h"

namespace {

LOGFONTW Describe(HFONT font) {
  LOGFONTW description = {};
  ::GetObjectW(font, sizeof description, &description);
  return description;
}

struct Font {
  HFONT handle = nullptr;
  ~Font() {
    if (handle) ::DeleteObject(handle);
  }
};

TEST(ShellDlgFont, DefaultSizeOnTheScreenFollowsTheApplicationLanguage) {
  OWL::TApplication* application = OWL::GetApplicationObject();
  const LANGID before = application->GetLangId();
  struct Case {
    LANGID language;
    int defaultPoints;
    LONG height;  // 96 dpi
  };
  for (const Case& c : {Case{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 10, 13},
                        Case{MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), 12, 16},
                        Case{MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), 12, 16}}) {
    application->SetLangId(c.language);
    EXPECT_EQ(DefaultFontPointSize(), c.defaultPoints) << c.language;
    Font font;
    ASSERT_TRUE(CreateShellDlgFont(&font.handle, 0, 0, nullptr));
    ASSERT_NE(font.handle, nullptr);
    const LOGFONTW d = Describe(font.handle);
    EXPECT_EQ(d.lfHeight, c.height) << c.language;
    EXPECT_STREQ(d.lfFaceName, L"MS Shell Dlg 2");
    EXPECT_EQ(d.lfWeight, FW_NORMAL);
    EXPECT_EQ(d.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    EXPECT_EQ(d.lfOutPrecision, OUT_DEFAULT_PRECIS);
  }
  application->SetLangId(before);
}

TEST(ShellDlgFont, RotatedOrNonDisplayFontsAreTrueTypeOnly) {
  Font rotated;
  ASSERT_TRUE(CreateShellDlgFont(&rotated.handle, 9, 900, nullptr));
  const LOGFONTW d = Describe(rotated.handle);
  EXPECT_EQ(d.lfEscapement, 900);
  EXPECT_EQ(d.lfOrientation, 900);
  EXPECT_EQ(d.lfOutPrecision, OUT_TT_ONLY_PRECIS);
  EXPECT_EQ(d.lfHeight, 12);  // MulDiv(9, 96, 72)

  HDC metafile = ::CreateMetaFileW(nullptr);
  ASSERT_NE(metafile, nullptr);
  ASSERT_EQ(::GetDeviceCaps(metafile, TECHNOLOGY), DT_METAFILE);
  Font onMetafile;
  ASSERT_TRUE(CreateShellDlgFontIndirect(&onMetafile.handle, 20, 0, metafile));
  EXPECT_EQ(Describe(onMetafile.handle).lfOutPrecision, OUT_TT_ONLY_PRECIS);
  EXPECT_EQ(Describe(onMetafile.handle).lfHeight, 20);
  ::DeleteMetaFile(::CloseMetaFile(metafile));
}

TEST(ShellDlgFont, NullOutPointerIsRefused) {
  EXPECT_FALSE(CreateShellDlgFont(nullptr, 8, 0, nullptr));
  EXPECT_FALSE(CreateShellDlgFontIndirect(nullptr, 8, 0, nullptr));
}

}  // namespace
