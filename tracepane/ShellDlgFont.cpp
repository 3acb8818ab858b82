/*
 * Describes one dialog font as a LOGFONTW and turns it into GDI handles or OWL font objects.
 * ShellDlgLogFont fills in the shared attributes; the public functions differ in where height,
 * context and weight come from. Where a null context is allowed, the screen's stands in for the
 * call, since the point conversion and the precision choice both ask the device.
 */
#include "tracepane/ShellDlgFont.h"

#include <cwchar>

#include "hostbinding/util/GuiFont.h"
#include "platform/owl/Application.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"

namespace {

constexpr int kDefaultPoints = 10;
constexpr int kEastAsianDefaultPoints = 12;
// The low ten bits of a LANGID hold the primary language: 0x0411 gives 0x11, LANG_JAPANESE,
// whatever the sublanguage.
constexpr LANGID kPrimaryLanguageMask = 0x3FF;

// The screen's context for the length of one call, when the caller gave none.
class ScreenContextIfNone {
 public:
  explicit ScreenContextIfNone(HDC dc) : dc_(dc ? dc : ::GetDC(nullptr)), owned_(!dc) {}
  ~ScreenContextIfNone() {
    if (owned_) ::ReleaseDC(nullptr, dc_);
  }
  ScreenContextIfNone(const ScreenContextIfNone&) = delete;
  ScreenContextIfNone& operator=(const ScreenContextIfNone&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  bool owned_;
};

}  // namespace

int DefaultFontPointSize() {
  const LANGID primary = OWL::GetApplicationObject()->GetLangId() & kPrimaryLanguageMask;
  return primary == LANG_CHINESE || primary == LANG_JAPANESE ? kEastAsianDefaultPoints : kDefaultPoints;
}

bool CreateShellDlgFont(HFONT* out, int points, int angle, HDC dc) {
  if (!out) return false;
  ScreenContextIfNone context(dc);
  const int height = PointsToLogical(context.get(), points ? points : DefaultFontPointSize());
  // Passing the held context on lets the inner call borrow it instead of getting another.
  return CreateShellDlgFontIndirect(out, height, angle, context.get());
}

namespace {
// The common attributes of every font made here.
LOGFONTW ShellDlgLogFont(int height, int angle, int weight, bool underline, HDC dc) {
  LOGFONTW font = {};
  font.lfHeight = height;
  font.lfEscapement = angle;
  font.lfOrientation = angle;
  font.lfWeight = weight;
  font.lfUnderline = underline ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  const bool rasterDisplay = ::GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY;
  // Rotated text and devices other than raster displays are held to TrueType, because bitmap fonts
  // do not turn or scale freely.
  font.lfOutPrecision = angle == 0 && rasterDisplay ? OUT_DEFAULT_PRECIS : OUT_TT_ONLY_PRECIS;
  // The struct was zeroed, so copying at most LF_FACESIZE - 1 characters leaves the name
  // terminated.
  std::wcsncpy(font.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE - 1);
  return font;
}
}  // namespace

OWL::TFont MakeShellDlgFont(int points, int angle, const OWL::TDC& dc) {
  const int height = PointsToLogical(dc.GetAttributeHDC(), points ? points : DefaultFontPointSize());
  return OWL::TFont(ShellDlgLogFont(height, angle, FW_NORMAL, false, dc.GetAttributeHDC()));
}

OWL::TFont* CreateLabelFont() {
  OWL::TScreenDC screen;
  return new OWL::TFont(MakeShellDlgFont(DefaultFontPointSize(), 0, screen));
}

OWL::TFont MakeStyledShellDlgFont(HDC dc, int height, bool bold, bool underline) {
  LOGFONTW font;
  {
    // The inner block gives a borrowed screen context back before the font object is made.
    ScreenContextIfNone context(dc);
    font = ShellDlgLogFont(height, 0, bold ? FW_BOLD : FW_NORMAL, underline, context.get());
  }
  return OWL::TFont(font);
}

bool CreateShellDlgFontIndirect(HFONT* out, int height, int angle, HDC dc) {
  if (!out) return false;
  ScreenContextIfNone context(dc);
  const LOGFONTW font = ShellDlgLogFont(height, angle, FW_NORMAL, false, context.get());
  *out = ::CreateFontIndirectW(&font);
  return true;
}
