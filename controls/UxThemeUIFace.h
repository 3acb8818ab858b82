#pragma once
// The face painter of the themed button gadgets: made for one paint call, it draws a
// gadget's caption or its image into the face rectangle in one of the face states (normal,
// down, indeterminate, disabled; GadgetRules.h).
#include <windows.h>

#include <string>

#include "platform/owl/DC.h"
#include "platform/owl/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

namespace MVNControls {

class UxThemeUIFace {
 public:
  enum Kind : int { kCaption = 0, kImage = 1 };
  // The colour that stands for no colour.
  static constexpr COLORREF kNoColour = 0xFFFFFFFF;  // the common controls' CLR_NONE

  // A caption face: the text drawn with the DrawText format.
  UxThemeUIFace(const OWL::TRect& face, const std::wstring& text, UINT format, COLORREF first, COLORREF second);
  // An image face over an image the gadget keeps (may be null).
  UxThemeUIFace(const OWL::TRect& face, Gdiplus::Bitmap* image, COLORREF first, COLORREF second);
  virtual ~UxThemeUIFace() = default;

  // The image's size, (0, 0) without one.
  virtual void RecalcImageSize();

  // Caption faces: the text in the dc's font and text colour, on a transparent background;
  // disabled draws it etched, indeterminate draws nothing.
  void PaintCaption(OWL::TDC& dc, int state) const;
  // Image faces: the source rectangle of the image at the destination point (relative to the
  // face's corner), clipped to the face; disabled through the grey-blue matrix, indeterminate
  // not at all. An image that is not premultiplied ARGB (a bitmap resource) has its light grey
  // transparent.
  void PaintImage(HDC dc, const OWL::TRect& source, const OWL::TPoint& destination, int state) const;

  Kind GetKind() const { return kind_; }
  const OWL::TRect& Face() const { return face_; }
  COLORREF FirstColour() const { return colours_[0]; }
  COLORREF SecondColour() const { return colours_[1]; }
  const OWL::TSize& ImageSize() const { return imageSize_; }

 private:
  Kind kind_;
  OWL::TRect face_;
  COLORREF colours_[2];
  UINT format_ = 0;
  std::wstring text_;
  Gdiplus::Bitmap* image_ = nullptr;
  OWL::TSize imageSize_;
};

}  // namespace MVNControls
