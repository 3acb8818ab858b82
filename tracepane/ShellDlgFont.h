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
