#pragma once
// Process-wide objects that the module's static initialisers build at start-up (the
// colour palettes are filled then too). They live in their own object library, linked into
// the module and into the programs that need them.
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
}  // namespace KymoDraw
