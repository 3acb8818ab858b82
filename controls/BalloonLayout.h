#pragma once
// The geometry of a balloon help window as pure functions of its anchor, the work area and
// the size of its content, so that every placement rule can be checked without a window.
#include <windows.h>

#include "platform/owl/Geometry.h"

namespace WTL {

// Balloon options that the layout reads.
constexpr DWORD kBalloonMoveWholeStem = 0x10000;

// Pixels of the stem band above or below the body, and of the frame around the client.
constexpr int kBalloonStemBand = 20;
constexpr int kBalloonFrame = 8;

// Quadrants of the anchor in the work area. In the upper ones the balloon hangs below the
// anchor (stem on top), in the lower ones it stands above it.
enum BalloonQuadrant { kUpperRight = 0, kUpperLeft = 1, kLowerLeft = 2, kLowerRight = 3 };

inline bool StemOnTop(int quadrant) { return quadrant == kUpperRight || quadrant == kUpperLeft; }

struct BalloonGeometry {
  OWL::TRect window;    // screen coordinates
  OWL::TPoint stem[3];  // window coordinates: base, tip, base
  int quadrant;
  OWL::TRect body;      // window coordinates: the rounded part
};

// Window, stem and body for a client area of clientSize, its stem tip on anchor, kept on
// screen (the stem band may leave it) by moving the window and the tip's x back.
BalloonGeometry LayoutBalloon(const OWL::TPoint& anchor, const OWL::TRect& screen, const OWL::TSize& clientSize,
                              DWORD options);

// The client rectangle for a proposed window rectangle (WM_NCCALCSIZE).
OWL::TRect BalloonClientRect(const OWL::TRect& proposed, int quadrant);

// The themed stem and body rectangles (window coordinates) for a stem part of stemSize.
struct ThemedBalloonParts {
  OWL::TRect stem;
  OWL::TRect body;
};
ThemedBalloonParts LayoutThemedParts(const BalloonGeometry& geometry, const OWL::TSize& stemSize);

// The themed stem state for a quadrant.
int StemStateForQuadrant(int quadrant);

// Whether a pointer at now has left the launch position by more than tolerance pixels in x
// or in y.
bool PointerMovedAway(const OWL::TPoint& launch, const OWL::TPoint& now, int tolerance);

}  // namespace WTL
