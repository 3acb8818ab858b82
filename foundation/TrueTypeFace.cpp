/*
 * Selects the described font into a screen device context to learn whether GDI realizes it as
 * TrueType, and replaces the face name otherwise.
 */
#include "foundation/TrueTypeFace.h"

#include <cwchar>

namespace MVN {

bool IsTrueType(const LOGFONTW& font) {
  HFONT probe = ::CreateFontIndirectW(&font);
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ previous = ::SelectObject(screen, probe);
  TEXTMETRICW metrics = {};
  const bool trueType = ::GetTextMetricsW(screen, &metrics) && (metrics.tmPitchAndFamily & TMPF_TRUETYPE);
  ::SelectObject(screen, previous);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(probe);
  return trueType;
}

void UseTrueTypeFace(LOGFONTW& font) {
  // A failed metrics query counts as not TrueType too.
  if (!IsTrueType(font)) std::wcsncpy(font.lfFaceName, kShellTrueTypeFace, LF_FACESIZE - 1);
}

}  // namespace MVN
