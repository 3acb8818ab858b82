/*
 * Draws a grid at the tick positions two axis controls report, or at evenly stepped positions when
 * a control offers no drawing interface or no ticks. Offsets are added to the plot rectangle's
 * left and top and gathered as pixel columns and rows, which one shared routine draws as dotted
 * lines or crossing dots. The plot rectangle must therefore be set before each drawing.
 */
#include "graph/GraphGraticule.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "graph/PixelMath.h"
#include "graph/SelectedPen.h"

namespace MGraph1 {

namespace {

void Segment(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}

std::vector<ZEF::DragScaleTick> TicksOf(ZEF::IDragScaleDrawing* drawing) {
  LONG count = 0;
  // An empty list makes Draw turn to the fallback grid.
  if (FAILED(drawing->GetTickCount(&count)) || count <= 0) return {};
  std::vector<ZEF::DragScaleTick> ticks(static_cast<size_t>(count));
  LONG filled = 0;
  drawing->GetTicks(count, ticks.data(), &filled);
  // Entries the control did not fill are cut off: count 10 with filled 7 leaves 7 ticks. The clamp
  // keeps a negative or too large filled from becoming a bad size.
  ticks.resize(static_cast<size_t>(std::max<LONG>(0, std::min(filled, count))));
  return ticks;
}

// Positions of the fallback grid: from distance down to 0 by step; none when the step is not
// negative or the lines would be too many.
std::optional<std::vector<double>> FallbackPositions(ZEF::IDragScale* axis, double maxLines) {
  ULONG word = 0;
  double distance = 0.0, step = 0.0;
  if (FAILED(axis->GetGrid(&word, &distance, &step))) return std::nullopt;
  // The negated tests also reject NaN. The step must be negative because the loop counts down to
  // 0: distance 300 with step -50 gives a quotient of 6 and the seven positions 300, 250 and so on
  // to 0.
  if (!(step < 0.0) || !(distance / -step <= maxLines)) return std::nullopt;
  std::vector<double> positions;
  for (double p = distance; p >= 0.0; p += step) positions.push_back(p);
  return positions;
}

}  // namespace

GraphGraticule::GraphGraticule(const GraphDisplayInfo& settings, ZEF::IDragScale* xAxis, ZEF::IDragScale* yAxis) {
  SetDisplayInfo(settings);
  SetAxes(xAxis, yAxis);
}

void GraphGraticule::SetAxes(ZEF::IDragScale* xAxis, ZEF::IDragScale* yAxis) {
  xAxis_ = MVN::COMPtr<ZEF::IDragScale>(xAxis);
  yAxis_ = MVN::COMPtr<ZEF::IDragScale>(yAxis);
}

void GraphGraticule::SetDisplayInfo(const GraphDisplayInfo& settings) {
  settings_.value = settings.value;
  settings_.colour = settings.colour;
  settings_.gridColour = settings.gridColour;
  settings_.gridStyle = settings.gridStyle;
  settings_.showGraticule = settings.showGraticule;
}

bool GraphGraticule::ClippedAway(const OWL::TRect* clip) const {
  // Right and bottom are exclusive, so rectangles that only touch share no pixel. A null clip
  // hides nothing.
  return clip && (clip->right <= plot.left || clip->left >= plot.right || clip->bottom <= plot.top ||
                  clip->top >= plot.bottom);
}

void GraphGraticule::Draw(HDC dc, HDC, const OWL::TRect* clip) {
  auto xDrawing = MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(xAxis_.get());
  auto yDrawing = MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(yAxis_.get());
  if (!xDrawing || !yDrawing) return DrawFallback(dc, clip);
  RECT xStrip = {}, yStrip = {};
  xDrawing->GetRect(&xStrip);
  yDrawing->GetRect(&yStrip);
  constexpr LONG kMinStrip = 2;  // pixels
  // An axis strip this short gets no grid at all, not even the fallback.
  if (xStrip.right - xStrip.left < kMinStrip || yStrip.bottom - yStrip.top < kMinStrip) return;
  const std::vector<ZEF::DragScaleTick> xTicks = TicksOf(xDrawing.get());
  const std::vector<ZEF::DragScaleTick> yTicks = TicksOf(yDrawing.get());
  // Both axes need ticks; otherwise both use the fallback, so the two sources are not mixed in one
  // grid.
  if (!xTicks.empty() && !yTicks.empty())
    DrawTicks(dc, clip, xTicks, yTicks);
  else
    DrawFallback(dc, clip);
}

void GraphGraticule::DrawTicks(HDC dc, const OWL::TRect* clip, const std::vector<ZEF::DragScaleTick>& xTicks,
                               const std::vector<ZEF::DragScaleTick>& yTicks) {
  if (ClippedAway(clip)) return;
  std::vector<int> xs, ys;
  for (const ZEF::DragScaleTick& tick : xTicks) {
    // The sum is made in 64 bits so that a large position cannot wrap before the range test. With
    // the plot from 60 to 360, position 299 gives 359 and is kept, while 300 gives 360 and is
    // dropped.
    const long long x = static_cast<long long>(plot.left) + tick.position;
    if (x >= plot.left && x < plot.right) xs.push_back(static_cast<int>(x));
  }
  for (const ZEF::DragScaleTick& tick : yTicks) {
    const long long y = static_cast<long long>(plot.top) + tick.position;
    if (y >= plot.top && y < plot.bottom) ys.push_back(static_cast<int>(y));
  }
  DrawGrid(dc, xs, ys);
}

void GraphGraticule::DrawGrid(HDC dc, const std::vector<int>& xs, const std::vector<int>& ys) const {
  if (settings_.gridStyle == 0) {
    // GDI draws dotted styles only with pens at most one pixel wide, hence the width of 0.
    SelectedPen pen(dc, PS_DOT, 0, settings_.gridColour);
    for (int x : xs) Segment(dc, x, plot.top, x, plot.bottom);
    for (int y : ys) Segment(dc, plot.left, y, plot.right, y);
    return;
  }
  // Dots need both lists: if either is empty, nothing is drawn.
  for (int x : xs)
    for (int y : ys) ::SetPixel(dc, x, y, settings_.gridColour);
}

void GraphGraticule::DrawFallback(HDC dc, const OWL::TRect* clip) {
  // Tested here because Draw can arrive before any clip test and with an axis missing.
  if (ClippedAway(clip) || !xAxis_ || !yAxis_) return;
  const auto xPositions = FallbackPositions(xAxis_.get(), kMaxFallbackLines);
  const auto yPositions = FallbackPositions(yAxis_.get(), kMaxFallbackLines);
  if (!xPositions || !yPositions) return;
  std::vector<int> xs, ys;
  // Positions are never negative, so only the far edge is tested. Unlike in DrawTicks, a line
  // exactly on that edge is kept.
  for (double p : *xPositions)
    if (const int x = TruncToInt(plot.left + p); x <= plot.right) xs.push_back(x);
  for (double p : *yPositions)
    if (const int y = TruncToInt(plot.top + p); y <= plot.bottom) ys.push_back(y);
  DrawGrid(dc, xs, ys);
}

}  // namespace MGraph1
