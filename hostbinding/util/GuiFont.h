#pragma once
// GUI fonts sized in points for any device.
#include <windows.h>

// MulDiv(points, LOGPIXELSY, 72), scaled by the context's window extent / viewport extent.
int PointsToLogical(HDC dc, int points);

// A font with the face of the default GUI font, made for one device context, with its text
// metrics on that context; on a printer or a metafile a TrueType face (MVN::UseTrueTypeFace).
// Owns the font.
class ScaledGuiFont {
 public:
  ScaledGuiFont(HDC dc, int points, bool bold);
  ~ScaledGuiFont();
  ScaledGuiFont(const ScaledGuiFont&) = delete;
  ScaledGuiFont& operator=(const ScaledGuiFont&) = delete;

  HFONT Handle() const { return font_; }
  const TEXTMETRICW& Metrics() const { return metrics_; }

 private:
  HFONT font_;
  TEXTMETRICW metrics_ = {};
};

// A new font as above (the caller owns it).
ScaledGuiFont* MakeScaledGuiFont(HDC dc, int points, bool bold);
