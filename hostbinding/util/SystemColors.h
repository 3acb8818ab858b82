#pragma once
// The trace panes' system colours: button text, button shadow, button face, button
// highlight, white and window, read once when the program or module that holds the table
// starts and never refreshed.
#include <windows.h>

namespace KymoDraw {

enum SystemColorIndex { kColorButtonText, kColorButtonShadow, kColorButtonFace, kColorButtonHighlight, kColorWhite,
                        kColorWindow, kSystemColorCount };
extern COLORREF SystemColors[kSystemColorCount];

}  // namespace KymoDraw
