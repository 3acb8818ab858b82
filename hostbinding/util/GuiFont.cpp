/*
 * Makes a font of a given point size for one device context and measures it there. The point size
 * becomes a logical height first, the face name comes from the stock GUI font, and the device's
 * kind decides whether a TrueType face is required.
 */
#include "hostbinding/util/GuiFont.h"

#include "foundation/TrueTypeFace.h"

namespace {
constexpr int kPointsPerInch = 72;
constexpr LONG kBoldWeight = 700;
constexpr LONG kRegularWeight = 400;
}  // namespace

// At 96 dots per inch 9 points give 12 pixels; a window extent of 200 over a viewport extent of
// 100 makes that 24 logical units.
int PointsToLogical(HDC dc, int points) {
  int height = MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), kPointsPerInch);
  SIZE window = {}, viewport = {};
  GetWindowExtEx(dc, &window);
  GetViewportExtEx(dc, &viewport);
  return viewport.cx ? MulDiv(height, window.cx, viewport.cx) : height;
}

ScaledGuiFont::ScaledGuiFont(HDC dc, int points, bool bold) {
  LOGFONTW face = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
  LOGFONTW font = {};
  // A positive height asks the font mapper for a cell height, internal leading included.
  font.lfHeight = PointsToLogical(dc, points);
  font.lfWeight = bold ? kBoldWeight : kRegularWeight;
  font.lfCharSet = DEFAULT_CHARSET;
  bool rasterDisplay = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY;
  font.lfOutPrecision = rasterDisplay ? OUT_DEFAULT_PRECIS : OUT_TT_ONLY_PRECIS;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  lstrcpynW(font.lfFaceName, face.lfFaceName, LF_FACESIZE);
  // TrueType only, as the precision asks: the face may be a bitmap font, which the font
  // mapper would give all the same.
  if (!rasterDisplay) MVN::UseTrueTypeFace(font);
  font_ = CreateFontIndirectW(&font);
  // Metrics are those of the selected font, so it is selected briefly; putting the previous one
  // back leaves font_ free to be deleted later.
  HGDIOBJ previous = SelectObject(dc, font_);
  GetTextMetricsW(dc, &metrics_);
  SelectObject(dc, previous);
}

ScaledGuiFont::~ScaledGuiFont() {
  if (font_) DeleteObject(font_);
}

ScaledGuiFont* MakeScaledGuiFont(HDC dc, int points, bool bold) { return new ScaledGuiFont(dc, points, bold); }
