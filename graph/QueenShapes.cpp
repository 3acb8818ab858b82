#include "graph/QueenShapes.h"

#include <algorithm>

#include "foundation/NumericText.h"
#include "graph/PixelMath.h"
#include "tracepane/ShellDlgFont.h"

namespace MGraph1 {

namespace {

constexpr int kVerticalAngle = 900;  // tenths of a degree: text reading upwards
constexpr int kNameGap = 2;          // pixels between a line and its name or label
constexpr int kNameBottomGap = 5;    // pixels above the area's bottom for a vertical name

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

void Line(HDC dc, int style, COLORREF colour, int x1, int y1, int x2, int y2) {
  HPEN pen = ::CreatePen(style, 1, colour);
  HGDIOBJ previous = ::SelectObject(dc, pen);
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
  ::SelectObject(dc, previous);
  ::DeleteObject(pen);
}

// Text in a font; the alignment is set and left so.
void Text(HDC dc, HFONT font, UINT align, int x, int y, const std::wstring& text) {
  HGDIOBJ previous = ::SelectObject(dc, font);
  ::SetTextAlign(dc, align);
  ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
  ::SelectObject(dc, previous);
}

bool InsideX(int px, const OWL::TRect& area) { return px >= area.left && px < area.right; }
bool InsideY(int py, const OWL::TRect& area) { return py >= area.top && py < area.bottom; }

HFONT MakeFont(int points, int angle, HDC dc) {
  HFONT font = nullptr;
  CreateShellDlgFont(&font, points, angle, dc);
  return font;
}

// The text metrics of font on dc (null: the screen).
TEXTMETRICW MetricsOf(HFONT font, HDC dc) {
  HDC context = dc ? dc : ::GetDC(nullptr);
  HGDIOBJ previous = ::SelectObject(context, font);
  TEXTMETRICW metrics = {};
  ::GetTextMetricsW(context, &metrics);
  ::SelectObject(context, previous);
  if (!dc) ::ReleaseDC(nullptr, context);
  return metrics;
}

// Squared distance of a point d away across a segment [lo, hi] and at u along it.
double SegmentDistance(double d, int u, int a, int b) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  double beyond = 0.0;
  if (u < lo) beyond = lo - u;
  if (u > hi) beyond = u - hi;
  return d * d + beyond * beyond;
}

}  // namespace

std::wstring FormatLabelValue(int precision, double value) { return MVN::DoubleToWString(precision, value); }

void OwnedFont::Reset(HFONT font) {
  if (font_) ::DeleteObject(font_);
  font_ = font;
}

// --- QueenBlob

QueenBlob::QueenBlob(int id) : Queen(id) {
  anchor = current = {500.0, 500.0};
  colour = 0xFF;
  shadowColour = 0xDCDCDC;
  movedByLink = false;
}

int QueenBlob::PixelX(double v, const OWL::TRect& area) const { return TruncToInt(MappedX(v) + area.left); }
int QueenBlob::PixelY(double v, const OWL::TRect& area) const { return TruncToInt(MappedY(v) + area.top); }
double QueenBlob::MappedX(double v) const {
  const Transform t = XTransform();
  return (v + t.offset) * t.scale;
}
double QueenBlob::MappedY(double v) const {
  const Transform t = YTransform();
  return (v + t.offset) * t.scale;
}

void QueenBlob::OnDraw(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  auto square = [&](const QueenPoint& p, COLORREF c) {
    const int x = PixelX(p.x, area), y = PixelY(p.y, area);
    FillColour(dc, OWL::TRect(x - kHalfSide, y - kHalfSide, x + kHalfSide + 1, y + kHalfSide + 1), c);
  };
  square(anchor, shadowColour);
  square(current, colour);
}

double QueenBlob::HitDistance(int x, int y) {
  const double dx = x - MappedX(anchor.x), dy = y - MappedY(anchor.y);
  return dx * dx + dy * dy;
}

// --- QueenLineV and QueenLineH

QueenLineV::QueenLineV(int id) : QueenBlob(id) { nameFont_.Reset(MakeFont(labelFontSize, kVerticalAngle, nullptr)); }

void QueenLineV::OnDraw(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const int px = PixelX(current.x, area);
  if (!InsideX(px, area)) return;
  Line(dc, PS_SOLID, colour, px, area.top, px, area.bottom);
  Text(dc, nameFont_.get(), TA_BOTTOM, px - kNameGap, area.bottom - kNameBottomGap, name);
}

double QueenLineV::HitDistance(int x, int) {
  const double d = x - MappedX(anchor.x);
  return d * d;
}

void QueenLineV::DrawBackground(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const int px = PixelX(anchor.x, area);
  if (InsideX(px, area)) FillColour(dc, OWL::TRect(px, area.top, px + 1, area.bottom), shadowColour);
}

void QueenLineV::PrepareForDC(HDC dc) { nameFont_.Reset(MakeFont(labelFontSize, kVerticalAngle, dc)); }

QueenLineH::QueenLineH(int id) : QueenBlob(id) { nameFont_.Reset(MakeFont(labelFontSize, 0, nullptr)); }

void QueenLineH::OnDraw(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const int py = PixelY(current.y, area);
  if (!InsideY(py, area)) return;
  FillColour(dc, OWL::TRect(area.left, py, area.right, py + 1), colour);
  Text(dc, nameFont_.get(), TA_BOTTOM, area.left + kNameGap, py, name);
}

double QueenLineH::HitDistance(int, int y) {
  const double d = y - MappedY(anchor.y);
  return d * d;
}

void QueenLineH::DrawBackground(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const int py = PixelY(anchor.y, area);
  if (InsideY(py, area)) FillColour(dc, OWL::TRect(area.left, py, area.right, py + 1), shadowColour);
}

void QueenLineH::PrepareForDC(HDC dc) { nameFont_.Reset(MakeFont(labelFontSize, 0, dc)); }

// --- labelled lines

QueenLineVLabelled::QueenLineVLabelled(int id) : QueenLineV(id) { MakeLabelFont(nullptr); }

void QueenLineVLabelled::MakeLabelFont(HDC dc) {
  labelFont_.Reset(MakeFont(labelFontSize, 0, dc));
  labelTextHeight_ = MetricsOf(labelFont_.get(), dc).tmHeight;
}

void QueenLineVLabelled::RecalcLabelMetrics() { MakeLabelFont(nullptr); }

void QueenLineVLabelled::PrepareForDC(HDC dc) { MakeLabelFont(dc); }

void QueenLineVLabelled::DrawLabel(HDC dc, int px, const OWL::TRect& area) {
  const Transform unit = SecondXTransform();
  Text(dc, labelFont_.get(), TA_BASELINE | TA_CENTER, px, area.top - kNameGap,
       FormatLabelValue(labelPrecision, (current.x + unit.offset) * unit.scale));
}

void QueenLineVLabelled::OnDraw(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const int px = PixelX(current.x, area);
  if (!InsideX(px, area)) return;
  FillColour(dc, OWL::TRect(px, area.top, px + 1, area.bottom), colour);
  DrawLabel(dc, px, area);
}

QueenLineHLabelled::QueenLineHLabelled(int id) : QueenLineH(id) { MakeLabelFont(nullptr); }

void QueenLineHLabelled::MakeLabelFont(HDC dc) {
  labelFont_.Reset(MakeFont(labelFontSize, 0, dc));
  const TEXTMETRICW metrics = MetricsOf(labelFont_.get(), dc);
  labelTextHeight_ = metrics.tmHeight;
  averageCharWidth_ = metrics.tmAveCharWidth;
}

void QueenLineHLabelled::RecalcLabelMetrics() { MakeLabelFont(nullptr); }

void QueenLineHLabelled::PrepareForDC(HDC dc) { MakeLabelFont(dc); }

void QueenLineHLabelled::DrawLabel(HDC dc, int py, const OWL::TRect& area) {
  const Transform unit = SecondYTransform();
  Text(dc, labelFont_.get(), TA_LEFT | TA_TOP, area.right + kNameGap, py - labelTextHeight_ / 2,
       FormatLabelValue(labelPrecision, (current.y + unit.offset) * unit.scale));
}

void QueenLineHLabelled::OnDraw(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const int py = PixelY(current.y, area);
  if (!InsideY(py, area)) return;
  Line(dc, PS_SOLID, colour, area.left, py, area.right, py);
  DrawLabel(dc, py, area);
}

void QueenLineHLabelled::DrawBackground(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const int py = PixelY(anchor.y, area);
  if (py > area.top && py < area.bottom) Line(dc, PS_SOLID, shadowColour, area.left, py, area.right, py);
}

int GetLabelTextWidth(const std::wstring& text, const QueenLineHLabelled& queen) {
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ previous = ::SelectObject(screen, queen.LabelFont());
  SIZE extent = {};
  ::GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(screen, previous);
  ::ReleaseDC(nullptr, screen);
  return extent.cx;
}

// --- box sides

void QueenLineVBoxSide::OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  if (!Linked()) return QueenLineVLabelled::OnDraw(dc, attributeDc, area, clip);
  const int px = PixelX(current.x, area);
  if (!InsideX(px, area)) return;
  const int a = PixelY(topSide->current.y, area), b = PixelY(bottomSide->current.y, area);
  const int y1 = std::max(std::min(a, b), static_cast<int>(area.top));
  const int y2 = std::min(std::max(a, b), static_cast<int>(area.bottom));
  if (y1 < area.bottom && y2 >= area.top) Line(dc, PS_SOLID, colour, px, y1, px, y2 + 1);
  DrawLabel(dc, px, area);
}

double QueenLineVBoxSide::HitDistance(int x, int y) {
  if (!Linked()) return QueenLineVLabelled::HitDistance(x, y);
  return SegmentDistance(x - MappedX(anchor.x), y, TruncToInt(MappedY(topSide->anchor.y)),
                         TruncToInt(MappedY(bottomSide->anchor.y)));
}

void QueenLineVBoxSide::DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  if (!Linked()) return QueenLineVLabelled::DrawBackground(dc, attributeDc, area, clip);
  // The segment between the sides' (anchor or current) positions, clipped to the area.
  auto segment = [&](double x, double yA, double yB, int* px, int* y1, int* y2) {
    *px = PixelX(x, area);
    const int a = PixelY(yA, area), b = PixelY(yB, area);
    *y1 = std::max(std::min(a, b), static_cast<int>(area.top));
    *y2 = std::min(std::max(a, b), static_cast<int>(area.bottom));
    return *y1 < area.bottom && *y2 >= area.top;
  };
  int px, y1, y2;
  if (segment(anchor.x, topSide->anchor.y, bottomSide->anchor.y, &px, &y1, &y2) && InsideX(px, area))
    Line(dc, PS_SOLID, shadowColour, px, y1, px, y2 + 1);
  const bool visible = segment(current.x, topSide->current.y, bottomSide->current.y, &px, &y1, &y2);
  if (!InsideX(px, area)) return;
  if (visible)
    Line(dc, PS_DASHDOT, fillColour, px, y1 - 1, px, area.top - 1);
  else
    Line(dc, PS_DASHDOT, fillColour, px, area.top, px, area.bottom);
}

void QueenLineHBoxSide::OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  if (!Linked()) return QueenLineHLabelled::OnDraw(dc, attributeDc, area, clip);
  const int py = PixelY(current.y, area);
  if (!InsideY(py, area)) return;
  const int a = PixelX(leftSide->current.x, area), b = PixelX(rightSide->current.x, area);
  const int x1 = std::max(std::min(a, b), static_cast<int>(area.left));
  const int x2 = std::min(std::max(a, b), static_cast<int>(area.right) - 1);
  if (x1 < area.right && x2 >= area.left) Line(dc, PS_SOLID, colour, x1, py, x2 + 1, py);
  DrawLabel(dc, py, area);
}

double QueenLineHBoxSide::HitDistance(int x, int y) {
  if (!Linked()) return QueenLineHLabelled::HitDistance(x, y);
  return SegmentDistance(y - MappedY(anchor.y), x, TruncToInt(MappedX(leftSide->anchor.x)),
                         TruncToInt(MappedX(rightSide->anchor.x)));
}

void QueenLineHBoxSide::DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  if (!Linked()) return QueenLineHLabelled::DrawBackground(dc, attributeDc, area, clip);
  auto segment = [&](double y, double xA, double xB, int* py, int* x1, int* x2) {
    *py = PixelY(y, area);
    const int a = PixelX(xA, area), b = PixelX(xB, area);
    *x1 = std::max(std::min(a, b), static_cast<int>(area.left));
    *x2 = std::min(std::max(a, b), static_cast<int>(area.right) - 1);
    return *x1 < area.right && *x2 >= area.left;
  };
  int py, x1, x2;
  if (segment(anchor.y, leftSide->anchor.x, rightSide->anchor.x, &py, &x1, &x2) && InsideY(py, area))
    Line(dc, PS_SOLID, shadowColour, x1, py, x2 + 1, py);
  const bool visible = segment(current.y, leftSide->current.x, rightSide->current.x, &py, &x1, &x2);
  if (!InsideY(py, area)) return;
  if (visible)
    Line(dc, PS_DASHDOT, fillColour, x2 + 1, py, area.right, py);
  else
    Line(dc, PS_DASHDOT, fillColour, area.left, py, area.right, py);
}

}  // namespace MGraph1
