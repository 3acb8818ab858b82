#include "hostbinding/util/SystemColors.h"

namespace KymoDraw {

COLORREF SystemColors[kSystemColorCount] = {};

namespace {
// Filled by this file's static initialiser, which runs in every program that uses the
// table: referring to it links this object in.
bool FillSystemColors() {
  SystemColors[kColorButtonText] = ::GetSysColor(COLOR_BTNTEXT);
  SystemColors[kColorButtonShadow] = ::GetSysColor(COLOR_BTNSHADOW);
  SystemColors[kColorButtonFace] = ::GetSysColor(COLOR_BTNFACE);
  SystemColors[kColorButtonHighlight] = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  SystemColors[kColorWhite] = RGB(255, 255, 255);
  SystemColors[kColorWindow] = ::GetSysColor(COLOR_WINDOW);
  return true;
}
[[maybe_unused]] const bool systemColorsFilled = FillSystemColors();
}  // namespace

}  // namespace KymoDraw
