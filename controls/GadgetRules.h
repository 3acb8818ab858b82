#pragma once
// The computations of the themed button gadgets, as pure functions: how a gadget splits its
// face between caption and image, how large it wants to be, where its image goes, and which
// theme and face states it paints in.
#include <windows.h>

#include "platform/owl/Geometry.h"

namespace MVNControls {

// Text style bits and layout styles of a text-button gadget.
enum : int { kGadgetImage = 1, kGadgetCaption = 2 };
enum GadgetLayoutStyle : int { kCaptionLeft = 0, kCaptionAbove = 1, kCaptionRight = 2, kCaptionBelow = 3 };
// Button states.
enum GadgetButtonState : int { kButtonUp = 0, kButtonDown = 1, kButtonIndeterminate = 2 };
// Face states of the image and caption painter.
enum GadgetFaceState : int { kFaceNormal = 0, kFaceDown = 1, kFaceIndeterminate = 2, kFaceDisabled = 3 };

// The faint blue wash over a down or pressed button (alpha 20, red 0, green 126, blue 210).
constexpr DWORD kDownWashArgb = 0x14007ED2;
constexpr int kCaptionImageGap = 2;  // pixels between caption and image
constexpr int kDownWashInset = 2;    // pixels

struct GadgetSplit {
  OWL::TRect caption;
  OWL::TRect image;
};

// The caption and image rectangles of a face for the text style; with both bits by the
// layout style, from the caption's size and the image's width.
GadgetSplit LayoutGadget(const OWL::TRect& face, int textStyle, int layoutStyle, const OWL::TSize& caption,
                         int imageWidth);

// The desired size: the gadget's own (borders and margins) grown by the image and the caption
// along the shrink-wrapped directions only.
OWL::TSize GadgetDesiredSize(const OWL::TSize& base, int textStyle, int layoutStyle, const OWL::TSize& image,
                             const OWL::TSize& caption, bool shrinkWidth, bool shrinkHeight);

// Where an image of the size is drawn: centred in the rectangle (truncating).
OWL::TPoint GlyphOrigin(const OWL::TRect& rect, const OWL::TSize& image);

// The theme state of part 1: normal 1, hot 2, pressed 3 (also while down), disabled 4; the
// later rules win.
int GadgetBackgroundState(bool hot, bool pressed, int buttonState, bool disabled);

// The image's face state, and how far the image moves for it.
struct ImageFace {
  int state;
  OWL::TPoint offset;
};
ImageFace GadgetImageFace(bool disabled, int buttonState, bool flatStyle, bool mouseInside, bool holdsCapture,
                          bool pressedFlag);

// The caption's face state.
int GadgetCaptionState(bool disabled, int buttonState, bool threeDLook);

// The rectangle of the down wash inside a background rectangle.
inline OWL::TRect DownWashRect(const OWL::TRect& rect) { return rect.InflatedBy(-kDownWashInset, -kDownWashInset); }

}  // namespace MVNControls
