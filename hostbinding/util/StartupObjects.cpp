#include "hostbinding/util/StartupObjects.h"

#include "hostbinding/util/ColorPalettes.h"

const MVN::String hostVisibleOptionPath(L"mvn\\application\\visible");
KymoDraw::DPIFontMap processFontMap;

namespace KymoDraw {
DPIFontMap traceFontMap;
COLORREF SystemColors[kSystemColorCount] = {};
}  // namespace KymoDraw

namespace {
// The palettes are filled in full-colour mode at start-up.
[[maybe_unused]] const bool palettesFilled = (InitColorPalettes(false), true);

// The system colour table, in index order.
bool FillSystemColors() {
  using namespace KymoDraw;
  SystemColors[kColorButtonText] = ::GetSysColor(COLOR_BTNTEXT);
  SystemColors[kColorButtonShadow] = ::GetSysColor(COLOR_BTNSHADOW);
  SystemColors[kColorButtonFace] = ::GetSysColor(COLOR_BTNFACE);
  SystemColors[kColorButtonHighlight] = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  SystemColors[kColorWhite] = RGB(255, 255, 255);
  SystemColors[kColorWindow] = ::GetSysColor(COLOR_WINDOW);
  return true;
}
[[maybe_unused]] const bool systemColorsFilled = FillSystemColors();
}  // namespace
