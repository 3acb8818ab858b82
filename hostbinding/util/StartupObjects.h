#pragma once
// Process-wide objects that the module's static initialisers build at start-up (the
// colour palettes and the trace panes' system colour table are filled then too). They live
// in their own object library, linked into the module and into the programs that need them.
#include <windows.h>

#include "foundation/String.h"
#include "hostbinding/util/DPIFontMap.h"

// The host option path that the host-visibility test reads: "mvn\application\visible".
extern const MVN::String hostVisibleOptionPath;
// The process's per-DPI font map (the first of the trace panes' two).
extern KymoDraw::DPIFontMap processFontMap;

namespace KymoDraw {
// The second per-DPI font map of the trace-pane library.
extern DPIFontMap traceFontMap;

// The trace panes' system colours, read once at module initialisation
// and never refreshed: button text, button shadow, button face, button highlight, white,
// window.
enum SystemColorIndex { kColorButtonText, kColorButtonShadow, kColorButtonFace, kColorButtonHighlight, kColorWhite,
                        kColorWindow, kSystemColorCount };
extern COLORREF SystemColors[kSystemColorCount];
}  // namespace KymoDraw
