#include "tracepane/ShellDlgFont.h"

#include <cwchar>

#include "hostbinding/util/GuiFont.h"
#include "platform/owl/Application.h"

namespace {

constexpr int kDefaultPoints = 10;
constexpr int kEastAsianDefaultPoints = 12;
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
  return CreateShellDlgFontIndirect(out, height, angle, context.get());
}

bool CreateShellDlgFontIndirect(HFONT* out, int height, int angle, HDC dc) {
  if (!out) return false;
  ScreenContextIfNone context(dc);
  LOGFONTW font = {};
  font.lfHeight = height;
  font.lfEscapement = angle;
  font.lfOrientation = angle;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  const bool rasterDisplay = ::GetDeviceCaps(context.get(), TECHNOLOGY) == DT_RASDISPLAY;
  font.lfOutPrecision = angle == 0 && rasterDisplay ? OUT_DEFAULT_PRECIS : OUT_TT_ONLY_PRECIS;
  std::wcsncpy(font.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE - 1);
  *out = ::CreateFontIndirectW(&font);
  return true;
}
