#pragma once
// The library's user-interface font, "MS Shell Dlg 2", made for a device at a point size and
// an angle. Fonts handed out are owned by the caller.
#include <windows.h>

// 12 when the application's primary language is Chinese or Japanese, else 10.
int DefaultFontPointSize();

// The font at points (0: DefaultFontPointSize) for dc (null: the screen), escapement and
// orientation angle in tenths of a degree. False only for a null out pointer; *out is null
// when the system refuses the font.
bool CreateShellDlgFont(HFONT* out, int points, int angle, HDC dc);

// The same at a height in logical units of dc (null: the screen).
bool CreateShellDlgFontIndirect(HFONT* out, int height, int angle, HDC dc);

namespace OWL {
class TDC;
class TFont;
}  // namespace OWL

// The same font made into an OWL TFont (points 0: DefaultFontPointSize; the height by
// PointsToLogical on dc), weight 400, escapement and orientation angle.
OWL::TFont MakeShellDlgFont(int points, int angle, const OWL::TDC& dc);
// The time scale's label font: MakeShellDlgFont at DefaultFontPointSize, angle 0, for a
// screen context made for the purpose. Owned by the caller.
OWL::TFont* CreateLabelFont();
// The font at a height in logical units (unchanged), bold 700 or 400, underlined as asked,
// not rotated; a null dc means the screen's. Output precision by the device only.
OWL::TFont MakeStyledShellDlgFont(HDC dc, int height, bool bold, bool underline);
