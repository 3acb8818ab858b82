#pragma once
// The font of the owner-drawn combo boxes: "MS Shell Dlg 2" at the library's default point
// size (10, or 12 under a Chinese or Japanese user interface) for a device.
#include <windows.h>

#include "platform/owl/Gdi.h"

// For dc (null: the screen's), bold and underlined as asked.
OWL::TFont CreateDefaultUiFont(HDC dc, bool bold, bool underline);
