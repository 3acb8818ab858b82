#pragma once
// Ids of the module's bitmaps (images/Images.rc). Plain macros: the resource compiler reads
// this file too.

#define IDB_INVALID_SETTINGS_WARNING 116  // the invalid-settings dialog's picture, 32 x 32
#define IDB_HELP_GLYPH 118                // the Help button's glyph, 15 x 15 on green
#define IDB_ERROR_MARKER 206              // error marker, 12 x 12 on green
#define IDB_WARNING_MARKER 207            // warning marker, 12 x 12 on green
#define IDB_INFORMATION_MARKER 208        // information marker, 14 x 15 on silver
