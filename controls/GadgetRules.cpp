/*
 * Pure functions that turn a gadget's style bits, sizes and button state into rectangles, sizes
 * and state numbers. They keep no state and draw nothing, so a caller can ask them in any order.
 * The state functions settle conflicting inputs by a fixed precedence in which disabled comes
 * first.
 */
#include "controls/GadgetRules.h"

#include <algorithm>

namespace MVNControls {

GadgetSplit LayoutGadget(const OWL::TRect& face, int textStyle, int layoutStyle, const OWL::TSize& caption,
                         int imageWidth) {
  GadgetSplit split{};
  const bool image = (textStyle & kGadgetImage) != 0;
  const bool text = (textStyle & kGadgetCaption) != 0;
  // With a single style bit the whole face goes to that part, and the layout style and both sizes
  // are ignored.
  if (image && !text) {
    split.image = face;
    return split;
  }
  if (text && !image) {
    split.caption = face;
    return split;
  }
  if (!text && !image) return split;
  const int l = face.left, t = face.top, r = face.right, b = face.bottom;
  const int tw = caption.cx, th = caption.cy;
  switch (layoutStyle) {
    // For a face 100 wide and a caption 40 wide, the caption takes 0 to 40 and the image 42 to
    // 100.
    case kCaptionLeft:
      split.caption = OWL::TRect(l, t, l + tw, b);
      split.image = OWL::TRect(l + tw + kCaptionImageGap, t, r, b);
      break;
    case kCaptionAbove:
      split.caption = OWL::TRect(l, t, r, t + th);
      split.image = OWL::TRect(l, t + th + kCaptionImageGap, r, b + kCaptionImageGap);
      break;
    case kCaptionRight:
      split.image = OWL::TRect(l, t, l + imageWidth, b);
      split.caption = OWL::TRect(split.image.right + kCaptionImageGap, t, r, b);
      break;
    // Takes kCaptionBelow and also every value outside the enumeration.
    default:
      split.caption = OWL::TRect(l, b - th, r, b);
      split.image = OWL::TRect(l, t, r, b - th);
      break;
  }
  return split;
}

// Sizes add up along the direction in which the parts are stacked, and the larger one counts
// across it. With a base of 6 x 6, an image of 16 x 16 and a caption of 40 x 13, both directions
// shrinking, a caption on the left gives 62 x 22 and one above gives 46 x 35.
OWL::TSize GadgetDesiredSize(const OWL::TSize& base, int textStyle, int layoutStyle, const OWL::TSize& image,
                             const OWL::TSize& caption, bool shrinkWidth, bool shrinkHeight) {
  OWL::TSize size = base;
  if (textStyle & kGadgetImage) {
    if (shrinkWidth) size.cx += image.cx;
    if (shrinkHeight) size.cy += image.cy;
  }
  if (textStyle & kGadgetCaption) {
    if (layoutStyle == kCaptionLeft || layoutStyle == kCaptionRight) {
      if (shrinkWidth) size.cx += caption.cx;
      if (shrinkHeight) size.cy = std::max<int>(size.cy, caption.cy + base.cy);
    } else {
      if (shrinkWidth) size.cx = std::max<int>(size.cx, caption.cx + base.cx);
      if (shrinkHeight) size.cy += caption.cy;
    }
  }
  return size;
}

// An image larger than the rectangle gets an origin outside it: 16 pixels in a width of 10 start
// at -3 and overhang both sides equally.
OWL::TPoint GlyphOrigin(const OWL::TRect& rect, const OWL::TSize& image) {
  return OWL::TPoint(rect.left + (rect.Width() - image.cx) / 2, rect.top + (rect.Height() - image.cy) / 2);
}

// Each assignment overrides those before it, so their order is the precedence: hot and pressed
// together give 3, and adding disabled gives 4.
int GadgetBackgroundState(bool hot, bool pressed, int buttonState, bool disabled) {
  int state = 1;
  if (hot) state = 2;
  if (pressed) state = 3;
  if (buttonState == kButtonDown) state = 3;
  if (disabled) state = 4;
  return state;
}

ImageFace GadgetImageFace(bool disabled, int buttonState, bool flatStyle, bool mouseInside, bool holdsCapture,
                          bool pressedFlag) {
  if (disabled) return {kFaceDisabled, {0, 0}};
  if (buttonState == kButtonIndeterminate) return {kFaceIndeterminate, {0, 0}};
  // A down button in flat style shows the normal face moved by one pixel while the pointer is
  // inside. With the pointer outside, the face stays normal only as long as the mouse is captured.
  // Without flat style the pressed flag alone decides, and nothing moves.
  if (buttonState == kButtonDown) {
    if (flatStyle) {
      if (mouseInside) return {kFaceNormal, {1, 1}};
      return {holdsCapture ? kFaceNormal : kFaceDown, {0, 0}};
    }
    return {pressedFlag ? kFaceNormal : kFaceDown, {0, 0}};
  }
  return {kFaceNormal, {0, 0}};
}

// Disabled is tested first, so it hides a down or indeterminate state; without the 3-D look such a
// caption gets the normal face.
int GadgetCaptionState(bool disabled, int buttonState, bool threeDLook) {
  if (disabled) return threeDLook ? kFaceDisabled : kFaceNormal;
  if (buttonState == kButtonDown) return kFaceDown;
  if (buttonState == kButtonIndeterminate) return kFaceIndeterminate;
  return kFaceNormal;
}

}  // namespace MVNControls
