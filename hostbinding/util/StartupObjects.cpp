#include "hostbinding/util/StartupObjects.h"

#include "hostbinding/util/ColorPalettes.h"

const MVN::String hostVisibleOptionPath(L"mvn\\application\\visible");
KymoDraw::DPIFontMap processFontMap;

namespace KymoDraw {
DPIFontMap traceFontMap;
}  // namespace KymoDraw

namespace {
// The palettes are filled in full-colour mode at start-up.
[[maybe_unused]] const bool palettesFilled = (InitColorPalettes(false), true);
}  // namespace
