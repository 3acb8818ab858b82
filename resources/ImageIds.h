#pragma once
// Ids of the module's bitmaps (images/Images.rc). Plain macros: the resource compiler reads
// this file too.

#define IDB_INVALID_SETTINGS_WARNING 116  // the invalid-settings dialog's marker: the error marker's picture
#define IDB_HELP_GLYPH 118                // the Help button's glyph, 15 x 15 on green
#define IDB_ERROR_MARKER 206              // error marker, 12 x 12 on green
#define IDB_WARNING_MARKER 207            // warning marker, 12 x 12 on green
#define IDB_INFORMATION_MARKER 208        // information marker, 14 x 15 on silver

// The preview trace window's buttons: "PNG" resources, 16 x 16 on a transparent ground, but
// for the zoom steps, which are bitmaps only (16 x 16 on silver).
#define IDP_SCROLL_WHILE_SAMPLING 102  // a trace window between left and right arrows
#define IDB_EXPAND_HORIZONTAL 103      // a tall narrow peak
#define IDP_KYMO_VIEW 106              // a small recorder face with a waveform
#define IDP_START_SAMPLING 107         // a green right-pointing triangle
#define IDP_PAUSE_SAMPLING 108         // two green vertical bars
#define IDB_COMPRESS_HORIZONTAL 109    // a low wide peak
#define IDP_AUTO_SCALE_HORIZONTAL 213  // two arrows on a base line
