/*
 * Paints one face, either a caption or an image, as fixed by the constructor used. Each paint
 * method returns without drawing when the face is of the other kind or the state is indeterminate.
 * Captions go through the device context, whose background mode and text colour are put back
 * afterwards; images go through GDI+ with colour attributes chosen by pixel format and state.
 */
#include "controls/UxThemeUIFace.h"

#include <objidl.h>
#include <gdiplus.h>

#include "controls/BmpTxtButton.h"
#include "controls/GadgetRules.h"

namespace MVNControls {

UxThemeUIFace::UxThemeUIFace(const OWL::TRect& face, const std::wstring& text, UINT format, COLORREF first,
                             COLORREF second)
    : kind_(kCaption), face_(face), colours_{first, second}, format_(format), text_(text) {}

UxThemeUIFace::UxThemeUIFace(const OWL::TRect& face, Gdiplus::Bitmap* image, COLORREF first, COLORREF second)
    : kind_(kImage), face_(face), colours_{first, second}, image_(image) {
  RecalcImageSize();
}

void UxThemeUIFace::RecalcImageSize() {
  // Without an image the size is zero, so callers need no null test of their own.
  imageSize_ = image_ ? OWL::TSize(image_->GetWidth(), image_->GetHeight()) : OWL::TSize(0, 0);
}

void UxThemeUIFace::PaintCaption(OWL::TDC& dc, int state) const {
  if (kind_ != kCaption || state == kFaceIndeterminate) return;
  int mode = dc.SetBkMode(TRANSPARENT);
  OWL::TRect rect = face_;
  if (state == kFaceDisabled) {
    // Etched: the text colour (the highlight) one pixel down and right, the shadow on top.
    OWL::TRect lower = rect.OffsetBy(1, 1);
    dc.DrawText(text_.c_str(), -1, lower, format_);
    // Changed only after the lower copy is drawn, because that copy uses the colour the caller
    // selected.
    OWL::TColor previous = dc.SetTextColor(::GetSysColor(COLOR_3DSHADOW));
    dc.DrawText(text_.c_str(), -1, rect, format_);
    dc.SetTextColor(previous);
  } else {
    dc.DrawText(text_.c_str(), -1, rect, format_);
  }
  dc.SetBkMode(mode);
}

void UxThemeUIFace::PaintImage(HDC dc, const OWL::TRect& source, const OWL::TPoint& destination, int state) const {
  if (kind_ != kImage || !image_ || state == kFaceIndeterminate) return;
  OWL::TRect target(face_.left + destination.x, face_.top + destination.y,
                    face_.left + destination.x + source.Width(), face_.top + destination.y + source.Height());
  // With a face from (10,10) to (30,30), destination (5,5) and a 20 by 20 source, the target
  // (15,15)-(35,35) is cut to (15,15)-(30,30), so 15 by 15 pixels are drawn.
  target = target & face_;
  if (target.IsEmpty()) return;
  Gdiplus::Graphics graphics(dc);
  Gdiplus::ImageAttributes attributes;
  if (image_->GetPixelFormat() != PixelFormat32bppPARGB) {
    Gdiplus::ColorMap grey;
    grey.oldColor = Gdiplus::Color(0xFFC0C0C0);
    // Alpha 0 makes the matched pixels fully transparent.
    grey.newColor = Gdiplus::Color(0x00000000);
    attributes.SetRemapTable(1, &grey, Gdiplus::ColorAdjustTypeBitmap);
  }
  if (state == kFaceDisabled) {
    const float a = kDisabledMatrixA, c = kDisabledMatrixC;
    // Rows are the input channels and columns the output. The first three rows are equal, so the
    // result depends on the sum of red, green and blue; the last row adds 0.4, turning black into
    // grey 102. Alpha passes unchanged.
    Gdiplus::ColorMatrix matrix = {{{a, a, c, 0, 0}, {a, a, c, 0, 0}, {a, a, c, 0, 0}, {0, 0, 0, 1, 0},
                                    {0.4f, 0.4f, 0.4f, 0, 1}}};
    attributes.SetColorMatrix(&matrix);
  }
  // Source and target extents are the same clipped size, so the image is cut rather than scaled.
  graphics.DrawImage(image_, Gdiplus::Rect(target.left, target.top, target.Width(), target.Height()), source.left,
                     source.top, target.Width(), target.Height(), Gdiplus::UnitPixel, &attributes);
}

}  // namespace MVNControls
