/*
 * Draws the Queens with GDI and measures the mouse's distance from them. Data values pass through
 * the layer's transforms; drawing then adds the area's origin and truncates, while hit tests stay
 * relative to the area. The line classes work in across and along coordinates, so one body serves
 * both directions, and each derived level builds on the one below it. Shadows and hit tests read
 * the anchor, lines and labels the current position. Constructors make fonts for the screen, and
 * PrepareForDC replaces them with fonts for the target context.
 */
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

constexpr bool IsVertical(LineAxis axis) { return axis == LineAxis::kVertical; }

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

// GDI leaves out the end point of a one-pixel line, so callers pass the pixel after the last one
// they want. The old pen goes back before the delete, because a selected pen must not be deleted.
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
  // The ends may come in either order. For a segment from 20 to 10 with d = 3, u = 14 gives 9,
  // while u = 24 lies 4 beyond the end and gives 9 + 16 = 25.
  const int lo = std::min(a, b), hi = std::max(a, b);
  double beyond = 0.0;
  if (u < lo) beyond = lo - u;
  if (u > hi) beyond = u - hi;
  return d * d + beyond * beyond;
}

}  // namespace

std::wstring FormatLabelValue(int precision, double value) { return MVN::DoubleToWString(precision, value); }

// Takes ownership of font and deletes the one held before, so the new handle must differ from the
// old, which must not be selected into a context.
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

// The origin is added before truncation. With offset 10, scale 2 and left 50, the value 5.3 gives
// 80.6 and lands on pixel 80.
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
    // A filled rectangle excludes its right and bottom edges, hence the + 1: around x = 100 it
    // covers pixels 95 to 105.
    FillColour(dc, OWL::TRect(x - kHalfSide, y - kHalfSide, x + kHalfSide + 1, y + kHalfSide + 1), c);
  };
  square(anchor, shadowColour);
  square(current, colour);
}

double QueenBlob::HitDistance(int x, int y) {
  const double dx = x - MappedX(anchor.x), dy = y - MappedY(anchor.y);
  return dx * dx + dy * dy;
}

// --- lines

template <LineAxis kAxis>
double QueenLine<kAxis>::Across(const QueenPoint& p) {
  return IsVertical(kAxis) ? p.x : p.y;
}
template <LineAxis kAxis>
double QueenLine<kAxis>::Along(const QueenPoint& p) {
  return IsVertical(kAxis) ? p.y : p.x;
}
template <LineAxis kAxis>
int QueenLine<kAxis>::AcrossPixel(double v, const OWL::TRect& area) const {
  return IsVertical(kAxis) ? PixelX(v, area) : PixelY(v, area);
}
template <LineAxis kAxis>
int QueenLine<kAxis>::AlongPixel(double v, const OWL::TRect& area) const {
  return IsVertical(kAxis) ? PixelY(v, area) : PixelX(v, area);
}
template <LineAxis kAxis>
double QueenLine<kAxis>::MappedAcross(double v) const {
  return IsVertical(kAxis) ? MappedX(v) : MappedY(v);
}
template <LineAxis kAxis>
double QueenLine<kAxis>::MappedAlong(double v) const {
  return IsVertical(kAxis) ? MappedY(v) : MappedX(v);
}
// Half-open like the area itself: for left 10 and right 110, pixel 10 is inside and 110 is
// outside.
template <LineAxis kAxis>
bool QueenLine<kAxis>::InsideAcross(int pixel, const OWL::TRect& area) {
  return IsVertical(kAxis) ? pixel >= area.left && pixel < area.right : pixel >= area.top && pixel < area.bottom;
}
template <LineAxis kAxis>
int QueenLine<kAxis>::AlongStart(const OWL::TRect& area) {
  return IsVertical(kAxis) ? area.top : area.left;
}
template <LineAxis kAxis>
int QueenLine<kAxis>::AlongEnd(const OWL::TRect& area) {
  return IsVertical(kAxis) ? area.bottom : area.right;
}
template <LineAxis kAxis>
void QueenLine<kAxis>::Span(HDC dc, int penStyle, COLORREF colour, int at, int from, int to) {
  if (IsVertical(kAxis))
    Line(dc, penStyle, colour, at, from, at, to);
  else
    Line(dc, penStyle, colour, from, at, to, at);
}

template <LineAxis kAxis>
QueenLine<kAxis>::QueenLine(int id) : QueenBlob(id) {
  MakeNameFont(nullptr);
}

template <LineAxis kAxis>
void QueenLine<kAxis>::MakeNameFont(HDC dc) {
  nameFont_.Reset(MakeFont(labelFontSize, IsVertical(kAxis) ? kVerticalAngle : 0, dc));
}

template <LineAxis kAxis>
void QueenLine<kAxis>::PrepareForDC(HDC dc) {
  MakeNameFont(dc);
}

template <LineAxis kAxis>
void QueenLine<kAxis>::OnDraw(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const int pixel = AcrossPixel(Across(current), area);
  if (!InsideAcross(pixel, area)) return;
  Span(dc, PS_SOLID, colour, pixel, AlongStart(area), AlongEnd(area));
  // With the text turned upwards, TA_BOTTOM puts its lower edge toward the line, so a vertical
  // line's name stands left of it and a horizontal line's name above it.
  if (IsVertical(kAxis))
    Text(dc, nameFont_.get(), TA_BOTTOM, pixel - kNameGap, area.bottom - kNameBottomGap, name);
  else
    Text(dc, nameFont_.get(), TA_BOTTOM, area.left + kNameGap, pixel, name);
}

template <LineAxis kAxis>
double QueenLine<kAxis>::HitDistance(int x, int y) {
  const double d = (IsVertical(kAxis) ? x : y) - MappedAcross(Across(anchor));
  return d * d;
}

template <LineAxis kAxis>
void QueenLine<kAxis>::DrawBackground(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const int pixel = AcrossPixel(Across(anchor), area);
  if (InsideAcross(pixel, area)) Span(dc, PS_SOLID, shadowColour, pixel, AlongStart(area), AlongEnd(area));
}

// --- labelled lines

template <LineAxis kAxis>
QueenLabelledLine<kAxis>::QueenLabelledLine(int id) : Base(id) {
  MakeLabelFont(nullptr);
}

template <LineAxis kAxis>
void QueenLabelledLine<kAxis>::MakeLabelFont(HDC dc) {
  labelFont_.Reset(MakeFont(this->labelFontSize, 0, dc));
  // Measured on the context the font was made for, so that the height fits the text DrawLabel
  // centres there.
  const TEXTMETRICW metrics = MetricsOf(labelFont_.get(), dc);
  labelTextHeight_ = metrics.tmHeight;
  averageCharWidth_ = metrics.tmAveCharWidth;
}

// labelFontSize must already hold the new size, as in AddQueen and SetLabelFontSize. The font is
// one for the screen until the next PrepareForDC.
template <LineAxis kAxis>
void QueenLabelledLine<kAxis>::RecalcLabelMetrics() {
  MakeLabelFont(nullptr);
}

// The name font is left as it is, because a labelled line writes its value and not its name.
template <LineAxis kAxis>
void QueenLabelledLine<kAxis>::PrepareForDC(HDC dc) {
  MakeLabelFont(dc);
}

template <LineAxis kAxis>
void QueenLabelledLine<kAxis>::DrawLabel(HDC dc, int pixel, const OWL::TRect& area) {
  // The label shows the position in the layer's second unit: with offset 0 and scale 0.5, a
  // position of 300 is written as 150.
  const Transform unit = IsVertical(kAxis) ? this->SecondXTransform() : this->SecondYTransform();
  const std::wstring text = FormatLabelValue(labelPrecision, (Base::Across(this->current) + unit.offset) * unit.scale);
  // GDI has no alignment for vertical centring, so beside a horizontal line half the text height
  // is subtracted: at pixel 100 with height 13 the text starts at 94.
  if (IsVertical(kAxis))
    Text(dc, labelFont_.get(), TA_BASELINE | TA_CENTER, pixel, area.top - kNameGap, text);
  else
    Text(dc, labelFont_.get(), TA_LEFT | TA_TOP, area.right + kNameGap, pixel - labelTextHeight_ / 2, text);
}

template <LineAxis kAxis>
void QueenLabelledLine<kAxis>::OnDraw(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const int pixel = this->AcrossPixel(Base::Across(this->current), area);
  if (!Base::InsideAcross(pixel, area)) return;
  Base::Span(dc, PS_SOLID, this->colour, pixel, Base::AlongStart(area), Base::AlongEnd(area));
  DrawLabel(dc, pixel, area);
}

template <LineAxis kAxis>
void QueenLabelledLine<kAxis>::DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  if (IsVertical(kAxis)) return Base::DrawBackground(dc, attributeDc, area, clip);
  // A horizontal label line casts no shadow on the area's top row.
  const int pixel = this->AcrossPixel(Base::Across(this->anchor), area);
  if (pixel > area.top && pixel < area.bottom)
    Base::Span(dc, PS_SOLID, this->shadowColour, pixel, Base::AlongStart(area), Base::AlongEnd(area));
}

int GetLabelTextWidth(const std::wstring& text, const QueenLabelledLine<LineAxis::kHorizontal>& queen) {
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ previous = ::SelectObject(screen, queen.LabelFont());
  SIZE extent = {};
  ::GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(screen, previous);
  ::ReleaseDC(nullptr, screen);
  return extent.cx;
}

// --- box sides

template <LineAxis kAxis>
bool QueenBoxSide<kAxis>::PartBetween(QueenPoint Queen::*position, const OWL::TRect& area, int* from, int* to) const {
  using Base = QueenLabelledLine<kAxis>;
  // Needs both crossing sides, in either order: pixels 120 and 30 in an area from 0 to 100 give
  // from = 30 and to = 100 for a vertical side, 99 for a horizontal one.
  const int a = this->AlongPixel(Base::Along(StartSide()->*position), area);
  const int b = this->AlongPixel(Base::Along(EndSide()->*position), area);
  const int start = Base::AlongStart(area), end = Base::AlongEnd(area);
  *from = std::max(std::min(a, b), start);
  *to = std::min(std::max(a, b), IsVertical(kAxis) ? end : end - 1);
  // A part wholly before the area fails on *to, one wholly beyond it on *from: pixels -20 and -5
  // give from = 0 and to = -5, which is below start.
  return *from < end && *to >= start;
}

template <LineAxis kAxis>
void QueenBoxSide<kAxis>::OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  using Base = QueenLabelledLine<kAxis>;
  if (!Linked()) return Base::OnDraw(dc, attributeDc, area, clip);
  const int pixel = this->AcrossPixel(Base::Across(this->current), area);
  if (!Base::InsideAcross(pixel, area)) return;
  int from, to;
  // The part can lie outside while the line's own pixel is inside; then only the label is drawn
  // here, and DrawBackground marks the whole line.
  if (PartBetween(&Queen::current, area, &from, &to)) Base::Span(dc, PS_SOLID, this->colour, pixel, from, to + 1);
  this->DrawLabel(dc, pixel, area);
}

template <LineAxis kAxis>
double QueenBoxSide<kAxis>::HitDistance(int x, int y) {
  using Base = QueenLabelledLine<kAxis>;
  if (!Linked()) return Base::HitDistance(x, y);
  const int across = IsVertical(kAxis) ? x : y, along = IsVertical(kAxis) ? y : x;
  // Past the ends the distance grows, so a pointer on the side's extension outside the box does
  // not count as lying on the side.
  return SegmentDistance(across - this->MappedAcross(Base::Across(this->anchor)), along,
                         TruncToInt(this->MappedAlong(Base::Along(StartSide()->anchor))),
                         TruncToInt(this->MappedAlong(Base::Along(EndSide()->anchor))));
}

template <LineAxis kAxis>
void QueenBoxSide<kAxis>::DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  using Base = QueenLabelledLine<kAxis>;
  if (!Linked()) return Base::DrawBackground(dc, attributeDc, area, clip);
  int from, to;
  const int shadowPixel = this->AcrossPixel(Base::Across(this->anchor), area);
  if (PartBetween(&Queen::anchor, area, &from, &to) && Base::InsideAcross(shadowPixel, area))
    Base::Span(dc, PS_SOLID, this->shadowColour, shadowPixel, from, to + 1);
  // The rest of the line, from the part to the area's side where the label stands: dash-dotted.
  const bool visible = PartBetween(&Queen::current, area, &from, &to);
  // from and to now hold the current part, no longer the anchor's. A vertical rest is drawn
  // upwards and stops at start - 1 so that the first row is included: with top 10 and from 40 it
  // covers 39 up to 10.
  const int pixel = this->AcrossPixel(Base::Across(this->current), area);
  if (!Base::InsideAcross(pixel, area)) return;
  if (!visible)
    Base::Span(dc, PS_DASHDOT, fillColour, pixel, Base::AlongStart(area), Base::AlongEnd(area));
  else if (IsVertical(kAxis))
    Base::Span(dc, PS_DASHDOT, fillColour, pixel, from - 1, Base::AlongStart(area) - 1);
  else
    Base::Span(dc, PS_DASHDOT, fillColour, pixel, to + 1, Base::AlongEnd(area));
}

// The header declares these instances extern, so their code has to be generated here, where the
// member bodies are visible; without these lines, code using the classes would not link.
template class QueenLine<LineAxis::kVertical>;
template class QueenLine<LineAxis::kHorizontal>;
template class QueenLabelledLine<LineAxis::kVertical>;
template class QueenLabelledLine<LineAxis::kHorizontal>;
template class QueenBoxSide<LineAxis::kVertical>;
template class QueenBoxSide<LineAxis::kHorizontal>;

}  // namespace MGraph1
