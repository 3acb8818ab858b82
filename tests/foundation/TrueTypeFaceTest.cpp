// The face of fonts that scale or turn: a bitmap face gives way to the shell's TrueType face,
// a TrueType face stays. With Wine's own fonts in the prefix, MS Sans Serif is a bitmap font
// (and so are the dialogs' "MS Shell Dlg" and the default GUI font where the prefix maps them
// to it); Tahoma is TrueType.
#include <gtest/gtest.h>

#include <string>

#include "foundation/TrueTypeFace.h"

namespace {

using MVN::IsTrueType;

LOGFONTW FontOf(const wchar_t* face, LONG height, LONG escapement) {
  LOGFONTW font = {};
  font.lfHeight = height;
  font.lfEscapement = font.lfOrientation = escapement;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

TEST(TrueTypeFace, ABitmapFaceGivesWayToTheShellsTrueTypeFaceAndATrueTypeFaceStays) {
  LOGFONTW bitmap = FontOf(L"MS Sans Serif", -11, 0);
  if (IsTrueType(bitmap)) GTEST_SKIP() << "MS Sans Serif is no bitmap font here (Wine's own fonts are missing)";
  const struct {
    const char* name;
    LOGFONTW font;
  } cases[] = {
      {"a bitmap face", bitmap},
      {"a bitmap face, turned and larger", FontOf(L"MS Sans Serif", 40, 900)},
      {"the default GUI face", [] {
         LOGFONTW gui = {};
         ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
         return gui;
       }()},
      {"Tahoma", FontOf(L"Tahoma", -11, 0)},
      {"the shell's TrueType face", FontOf(L"MS Shell Dlg 2", 83, 900)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LOGFONTW font = c.font;
    const bool wasTrueType = IsTrueType(font);
    MVN::UseTrueTypeFace(font);
    EXPECT_EQ(std::wstring(font.lfFaceName), wasTrueType ? std::wstring(c.font.lfFaceName) : MVN::kShellTrueTypeFace);
    EXPECT_TRUE(IsTrueType(font));
    // Nothing else of the font changes.
    EXPECT_EQ(font.lfHeight, c.font.lfHeight);
    EXPECT_EQ(font.lfEscapement, c.font.lfEscapement);
    EXPECT_EQ(font.lfWeight, c.font.lfWeight);
    EXPECT_EQ(font.lfCharSet, c.font.lfCharSet);
  }
}

}  // namespace
