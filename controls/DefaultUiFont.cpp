/*
 * Converts the default point size to logical units on the given or the screen's device, then has
 * the shell dialog font made at that height.
 */
#include "controls/DefaultUiFont.h"

#include "hostbinding/util/GuiFont.h"
#include "platform/owl/DC.h"
#include "tracepane/ShellDlgFont.h"

OWL::TFont CreateDefaultUiFont(HDC dc, bool bold, bool underline) {
  int height = 0;
  if (dc) {
    height = PointsToLogical(dc, DefaultFontPointSize());
  } else {
    OWL::TScreenDC screen;
    height = PointsToLogical(screen, DefaultFontPointSize());
  }
  return MakeStyledShellDlgFont(dc, height, bold, underline);
}
