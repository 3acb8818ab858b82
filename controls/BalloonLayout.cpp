/*
 * Picks the screen quadrant holding the anchor, builds stem and body for it, and shifts the window
 * back towards the work area. LayoutBalloon comes first: the quadrant it stores tells the other
 * functions which side holds the stem, and its shifted tip positions the themed stem. No state is
 * kept between calls.
 */
#include "controls/BalloonLayout.h"

#include <algorithm>
#include <cstdlib>

namespace WTL {

BalloonGeometry LayoutBalloon(const OWL::TPoint& anchor, const OWL::TRect& screen, const OWL::TSize& clientSize,
                              DWORD options) {
  BalloonGeometry g{};
  const int cx = clientSize.cx + 2 * kBalloonFrame;
  const int cy = clientSize.cy + 2 * kBalloonFrame + kBalloonStemBand;
  const bool upper = anchor.y < screen.top + (screen.bottom - screen.top) / 2;
  const bool left = anchor.x < screen.left + (screen.right - screen.left) / 2;
  g.quadrant = upper ? (left ? kUpperLeft : kUpperRight) : (left ? kLowerLeft : kLowerRight);

  // With cx 220, a is 50: a left tip sits at x 50 and a right one at 170, mirrored about the
  // centre.
  const int a = (cx - kBalloonStemBand) / 4;
  switch (g.quadrant) {
    case kUpperLeft:
      g.stem[0] = {a + 20, 21}, g.stem[1] = {a, 1}, g.stem[2] = {a, 21};
      g.body = OWL::TRect(0, kBalloonStemBand, cx, cy);
      break;
    case kUpperRight:
      g.stem[0] = {3 * a, 21}, g.stem[1] = {3 * a + 20, 1}, g.stem[2] = {3 * a + 20, 21};
      g.body = OWL::TRect(0, kBalloonStemBand, cx, cy);
      break;
    case kLowerLeft:
      g.stem[0] = {a + 20, cy - 22}, g.stem[1] = {a, cy - 2}, g.stem[2] = {a, cy - 22};
      g.body = OWL::TRect(0, 0, cx, cy - kBalloonStemBand);
      break;
    default:
      g.stem[0] = {3 * a, cy - 22}, g.stem[1] = {3 * a + 20, cy - 2}, g.stem[2] = {3 * a + 20, cy - 22};
      g.body = OWL::TRect(0, 0, cx, cy - kBalloonStemBand);
      break;
  }
  // A narrow client can make a negative: width 0 gives cx 16 and a -1, raised here to 8. The inner
  // max keeps clamp's upper bound from falling below its lower one.
  for (OWL::TPoint& point : g.stem) point.x = std::clamp<int>(point.x, kBalloonFrame, std::max(kBalloonFrame, cx - kBalloonFrame));

  int x = anchor.x - g.stem[1].x;
  int y = anchor.y - g.stem[1].y;
  int dx = 0;
  if (x < screen.left)
    dx = screen.left - x;
  else if (x + cx >= screen.right)
    dx = screen.right - (x + cx);
  int dy = 0;
  if (y + kBalloonStemBand < screen.top)
    dy = screen.top - (y + kBalloonStemBand);
  else if (y + cy - kBalloonStemBand >= screen.bottom)
    dy = screen.bottom - (y + cy - kBalloonStemBand);
  x += dx;
  y += dy;
  // Cancels the window's shift so the tip stays on the anchor: with screen.left 0, anchor 10 and
  // tip 50 give x -40 and dx 40, then x 0 and tip 10.
  g.stem[1].x -= dx;
  if (options & kBalloonMoveWholeStem) {
    g.stem[0].x -= dx;
    g.stem[2].x -= dx;
  }
  g.window = OWL::TRect(x, y, x + cx, y + cy);
  return g;
}

OWL::TRect BalloonClientRect(const OWL::TRect& proposed, int quadrant) {
  OWL::TRect client = proposed.InflatedBy(-kBalloonFrame, -kBalloonFrame);
  if (StemOnTop(quadrant))
    client.top += kBalloonStemBand;
  else
    client.bottom -= kBalloonStemBand;
  // A rectangle too small for frame and stem band collapses to zero size instead of turning inside
  // out.
  client.right = std::max(client.right, client.left);
  client.bottom = std::max(client.bottom, client.top);
  return client;
}

ThemedBalloonParts LayoutThemedParts(const BalloonGeometry& geometry, const OWL::TSize& stemSize) {
  const OWL::TPoint& tip = geometry.stem[1];
  const int q = geometry.quadrant;
  int left = (q == kUpperRight || q == kLowerRight) ? tip.x - stemSize.cx : tip.x;
  int top = StemOnTop(q) ? tip.y : tip.y - kBalloonStemBand;
  ThemedBalloonParts parts;
  parts.stem = OWL::TRect(left, top, left + stemSize.cx, top + stemSize.cy);
  const int cx = geometry.window.Width();
  const int cy = geometry.window.Height();
  parts.body = StemOnTop(q) ? OWL::TRect(0, stemSize.cy, cx, cy) : OWL::TRect(0, 0, cx, cy - stemSize.cy);
  return parts;
}

int StemStateForQuadrant(int quadrant) {
  // Indexed by BalloonQuadrant's values, so the two orders must match; the mask keeps the index
  // within the table.
  static const int states[] = {3, 1, 6, 4};
  return states[quadrant & 3];
}

bool PointerMovedAway(const OWL::TPoint& launch, const OWL::TPoint& now, int tolerance) {
  // Each axis is tested alone and strictly: with tolerance 3, a move of (3, 3) stays and (4, 0)
  // leaves.
  return std::abs(now.x - launch.x) > tolerance || std::abs(now.y - launch.y) > tolerance;
}

}  // namespace WTL
