/*
 * Tracks a point of a data source and marks it over the drawn graph. OnMouseMove and SetPosition
 * fill a hint record and pass it to LookUp, which moves the stored position onto the point the
 * source reports and sets the two validity flags. GetHintText and OnDraw work from that stored
 * result, so a lookup has to come first. Clicks are handed on to OnClicked with an id.
 */
#include "graph/Annotations.h"

#include <cmath>

#include "graph/PixelMath.h"

namespace MGraph1 {

bool Annotation::OnClick(const OWL::TRect&, uint32_t, OWL::TPoint, OWL::TPoint) { return false; }
bool Annotation::OnMouseMove(int, int, const OWL::TRect&, const OWL::TRect&) { return false; }
bool Annotation::SetPosition(double, double, uint32_t, uint32_t) { return false; }
bool Annotation::GetHintText(std::wstring&) { return false; }
bool Annotation::OnClicked(int, const OWL::TRect&, uint32_t, OWL::TPoint, OWL::TPoint) { return false; }

bool ClickAnnotation::OnClick(const OWL::TRect& plot, uint32_t keys, OWL::TPoint down, OWL::TPoint up) {
  return OnClicked(clickId, plot, keys, down, up);
}

void ClickAnnotation::OnDraw(HDC, HDC, OWL::TRect&, OWL::TRect&) {}

BasicAnnotation::~BasicAnnotation() {
  if (ownsSource_) delete source_;
}

void BasicAnnotation::SetSource(PlotDataBase* source, int series, bool owns) {
  source_ = source;
  series_ = series;
  ownsSource_ = owns;
}

bool BasicAnnotation::OnClick(const OWL::TRect& plot, uint32_t keys, OWL::TPoint down, OWL::TPoint up) {
  return OnClicked(series_, plot, keys, down, up);
}

bool BasicAnnotation::LookUp(HintRecord& record) {
  // Cleared first, so a failed lookup leaves no old hint or marker position in force.
  positionValid_ = hintValid_ = false;
  if (!source_) return false;
  if (!source_->GetHint(series_, &record) || std::isnan(record.valueX) || std::isnan(record.valueY)) return false;
  hintText_ = record.text;
  x_ = record.valueX;
  y_ = record.valueY;
  // A position can be valid while its hint is not: GetHintText still supplies the text, but OnDraw
  // draws no marker.
  hintValid_ = record.valid;
  positionValid_ = true;
  return true;
}

bool BasicAnnotation::OnMouseMove(int x, int y, const OWL::TRect& plot, const OWL::TRect& area) {
  const Transform* xt = GetTransform(kX);
  const Transform* yt = GetTransform(kY);
  if (!xt || !yt) return false;
  // Inverse of the mapping in OnDraw: with left 10, scale 2 and offset 5, pixel 30 gives 20 / 2 -
  // 5 = 5, and (5 + 5) * 2 + 10 is 30 again.
  x_ = (x - plot.left) / xt->scale - xt->offset;
  y_ = (y - plot.top) / yt->scale - yt->offset;
  HintRecord record;
  record.x = x;
  record.y = y;
  record.plotX = x - plot.left;
  record.plotY = y - plot.top;
  record.plot = plot;
  record.area = area;
  record.mouseX = x_;
  record.mouseY = y_;
  LookUp(record);
  return positionValid_;
}

bool BasicAnnotation::SetPosition(double x, double y, uint32_t, uint32_t) {
  x_ = x;
  y_ = y;
  const Transform xt = XTransform(), yt = YTransform();
  HintRecord record;
  record.plotX = TruncToInt((x + xt.offset) * xt.scale);
  record.plotY = TruncToInt((y + yt.offset) * yt.scale);
  record.mouseX = x;
  record.mouseY = y;
  LookUp(record);
  // True even when no point was found; PositionValid tells whether one was.
  return true;
}

bool BasicAnnotation::GetHintText(std::wstring& text) {
  if (positionValid_) text = hintText_;
  return positionValid_;
}

void BasicAnnotation::DrawMarker(HDC dc, int px, int py, const OWL::TRect& area) const {
  const int s = markerSize;
  auto stroke = [dc](int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
  };
  if (py >= area.top && py < area.bottom) {  // a plus
    // LineTo leaves out its end point, hence the + 1: with s = 3 the stroke covers py - 3 to py +
    // 3, seven pixels.
    stroke(px, py - s, px, py + s + 1);
    stroke(px - s, py, px + s + 1, py);
  } else if (py < area.top) {  // a caret at the top edge
    const int t = area.top;
    ::MoveToEx(dc, px - s, t + s, nullptr);
    ::LineTo(dc, px, t);
    ::LineTo(dc, px + s + 1, t + s + 1);
  } else {  // a V two pixels above the bottom edge
    const int b = area.bottom - 2;
    ::MoveToEx(dc, px - s, b - s, nullptr);
    ::LineTo(dc, px, b);
    ::LineTo(dc, px + s + 1, b - s - 1);
  }
}

void BasicAnnotation::OnDraw(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  const Transform* xt = GetTransform(kX);
  const Transform* yt = GetTransform(kY);
  if (!positionValid_ || !hintValid_ || !visible || std::isnan(x_) || std::isnan(y_) || !xt || !yt) return;
  const int px = TruncToInt((x_ + xt->offset) * xt->scale + area.left);
  const int py = TruncToInt((y_ + yt->offset) * yt->scale + area.top);
  // Off to the side nothing is drawn, whereas above or below the area DrawMarker shows an edge
  // mark.
  if (px < area.left || px >= area.right) return;
  const int previous = ::SetROP2(dc, mixMode);
  if (markerKind == kCross) {
    // R2_NOT inverts pixels, so drawing the last marker again erases it. After OnPaintStart the
    // flag is off and this step is skipped.
    if (mixMode == R2_NOT && markerDrawn_) DrawMarker(dc, lastMarker_.x, lastMarker_.y, area);
    DrawMarker(dc, px, py, area);
    lastMarker_ = {px, py};
    markerDrawn_ = true;
  }
  ::SetROP2(dc, previous);
}

}  // namespace MGraph1
