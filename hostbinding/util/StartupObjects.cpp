#include "hostbinding/util/StartupObjects.h"

const MVN::String hostVisibleOptionPath(L"mvn\\application\\visible");
KymoDraw::DPIFontMap processFontMap;

namespace KymoDraw {
DPIFontMap traceFontMap;
}  // namespace KymoDraw

// The colour palettes are filled at their first use (InitColorPalettes, by the trace drawers
// and the display settings), not at start-up: reading the screen's depth needs the desktop
// window, which under Wine a program that opens no window (the batch without views) would
// otherwise have started for it at every load of the module.
