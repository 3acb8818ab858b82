// The dialog font: its height for a point size, its angle and its output precision.
#include <gtest/gtest.h>

#include <memory>

#include "platform/owl/Application.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "tracepane/ShellDlgFont.h"

namespace {

// Reads back the attributes GDI holds for a font handle. The structure starts zeroed, so if
// GetObjectW fails the callers compare against zeros and an empty face name, not stack garbage.
LOGFONTW Describe(HFONT font) {
  LOGFONTW description = {};
  ::GetObjectW(font, sizeof description, &description);
  return description;
}

// Owns one HFONT and deletes it at the end of its scope, also when an ASSERT leaves the test
// early. Don't copy it: both copies would delete the same handle.
struct Font {
  HFONT handle = nullptr;
  ~Font() {
    if (handle) ::DeleteObject(handle);
  }
};

TEST(ShellDlgFont, DefaultSizeOnTheScreenFollowsTheApplicationLanguage) {
  OWL::TApplication* application = OWL::GetApplicationObject();
  // The language belongs to the application object, which outlives this test, so the old value is
  // kept here and set back after the loop. Other tests that ask for the default size depend on it.
  const LANGID before = application->GetLangId();
  struct Case {
    LANGID language;
    int defaultPoints;
    LONG height;  // 96 dpi
  };
  // The heights are points * 96 / 72: 10 points give 13.33, rounded to 13, and 12 points give 16.
  for (const Case& c : {Case{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 10, 13},
                        Case{MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), 12, 16},
                        Case{MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), 12, 16}}) {
    application->SetLangId(c.language);
    EXPECT_EQ(DefaultFontPointSize(), c.defaultPoints) << c.language;
    Font font;
    // A point size of 0 asks for the default size, and a null device context stands for the
    // screen.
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
  // Angles are in tenths of a degree, so 900 is a quarter turn.
  ASSERT_TRUE(CreateShellDlgFont(&rotated.handle, 9, 900, nullptr));
  const LOGFONTW d = Describe(rotated.handle);
  EXPECT_EQ(d.lfEscapement, 900);
  EXPECT_EQ(d.lfOrientation, 900);
  EXPECT_EQ(d.lfOutPrecision, OUT_TT_ONLY_PRECIS);
  EXPECT_EQ(d.lfHeight, 12);  // MulDiv(9, 96, 72)

  // A null name makes a metafile in memory. Its context reports DT_METAFILE, which gives a
  // non-display device without needing a printer.
  HDC metafile = ::CreateMetaFileW(nullptr);
  ASSERT_NE(metafile, nullptr);
  ASSERT_EQ(::GetDeviceCaps(metafile, TECHNOLOGY), DT_METAFILE);
  Font onMetafile;
  // The indirect form takes the height itself, not points, so 20 comes back as 20 where 20 points
  // would be scaled.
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

namespace {

// The OWL forms: MakeShellDlgFont, CreateLabelFont and MakeStyledShellDlgFont.
TEST(ShellDlgFont, TheOwlFontsKeepTheCommonAttributes) {
  OWL::TScreenDC screen;
  struct Case {
    const char* name;
    OWL::TFont font;
    LONG height;
    LONG weight;
    BYTE underline;
    LONG angle;
    BYTE outPrecision;
  };
  // The label font keeps its handle: the table below only borrows it through NoAutoDelete. It is
  // declared before the table so that it is destroyed after it.
  std::unique_ptr<OWL::TFont> label(CreateLabelFont());
  Case cases[] = {
      {"MakeShellDlgFont 9 pt", MakeShellDlgFont(9, 0, screen), 12, FW_NORMAL, 0, 0, OUT_DEFAULT_PRECIS},
      {"MakeShellDlgFont default, rotated", MakeShellDlgFont(0, 900, screen), 13, FW_NORMAL, 0, 900, OUT_TT_ONLY_PRECIS},
      {"CreateLabelFont", OWL::TFont(label->GetHandle(), OWL::NoAutoDelete), 13, FW_NORMAL, 0, 0, OUT_DEFAULT_PRECIS},
      {"styled bold", MakeStyledShellDlgFont(nullptr, 17, true, false), 17, FW_BOLD, 0, 0, OUT_DEFAULT_PRECIS},
      {"styled underlined", MakeStyledShellDlgFont(screen, -11, false, true), -11, FW_NORMAL, 1, 0, OUT_DEFAULT_PRECIS},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    LOGFONTW d = {};
    ASSERT_TRUE(c.font.GetObject(d));
    EXPECT_EQ(d.lfHeight, c.height);
    EXPECT_EQ(d.lfWeight, c.weight);
    EXPECT_EQ(d.lfUnderline, c.underline);
    EXPECT_EQ(d.lfEscapement, c.angle);
    EXPECT_EQ(d.lfOrientation, c.angle);
    EXPECT_EQ(d.lfOutPrecision, c.outPrecision);
    EXPECT_STREQ(d.lfFaceName, L"MS Shell Dlg 2");
    EXPECT_EQ(d.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    EXPECT_EQ(d.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(d.lfItalic, 0);
  }
  // The printer branch through a metafile context, which takes the same branch.
  HDC metafile = ::CreateMetaFileW(nullptr);
  LOGFONTW d = {};
  // The temporary font lives until the end of this statement, so its handle is still valid while
  // GetObject reads it.
  MakeStyledShellDlgFont(metafile, 20, false, false).GetObject(d);
  EXPECT_EQ(d.lfOutPrecision, OUT_TT_ONLY_PRECIS);
  ::DeleteMetaFile(::CloseMetaFile(metafile));
}

}  // namespace
