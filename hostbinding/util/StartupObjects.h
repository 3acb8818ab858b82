#pragma once
// Process-wide objects that the module's static initialisers build at start-up (the
// colour palettes are filled then too). They live in their own object library, linked into
// the module and into the programs that need them.
#include "foundation/String.h"
#include "hostbinding/util/DPIFontMap.h"

// The host option path that the host-visibility test reads: "mvn\application\visible".
extern const MVN::String hostVisibleOptionPath;
// The process's per-DPI font map.
extern KymoDraw::DPIFontMap processFontMap;
