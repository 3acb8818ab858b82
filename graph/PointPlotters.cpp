#include "graph/PointPlotters.h"

#include <algorithm>
#include <cmath>

#include "graph/ClipSegment.h"
#include "graph/PixelMath.h"
#include "graph/SelectedPen.h"
#include "hostbinding/util/GuiFont.h"
#include "tracepane/ShellDlgFont.h"

namespace MGraph1 {

namespace {

constexpr double kNoHighlight = 2147483647.0;
constexpr int kLegendPoints = 9;
constexpr int kLegendLineChars = 15;  // the legend line's length in average characters

bool Valid(const Extent& e) { return e.max > e.min; }
bool Differs(const Extent& a, const Extent& b) { return a.min != b.min || a.max != b.max; }

void FillPolygon(HDC dc, HBRUSH brush, std::initializer_list<POINT> corners) {
  HRGN region = ::CreatePolygonRgn(corners.begin(), static_cast<int>(corners.size()), ALTERNATE);
  ::FillRgn(dc, region, brush);
  ::DeleteObject(region);
}

void Polyline(HDC dc, std::initializer_list<POINT> points) {
  auto p = points.begin();
  ::MoveToEx(dc, p->x, p->y, nullptr);
  for (++p; p != points.end(); ++p) ::LineTo(dc, p->x, p->y);
}

// One marker shape (a single shape bit, or 0 for the cross) with the given half sizes.
void DrawShape(HDC dc, HBRUSH brush, uint32_t shape, int x, int y, int w, int h, int a, int b, int crossExtra) {
  switch (shape) {
    case kMarkerFilledUp: FillPolygon(dc, brush, {{x, y - b}, {x - a, y + b}, {x + a, y + b}}); break;
    case kMarkerFilledRect: {
      HRGN region = ::CreateRectRgn(x - a, y + b, x + a, y - b);
      ::FillRgn(dc, region, brush);
      ::DeleteObject(region);
      break;
    }
    case kMarkerFilledDiamond: FillPolygon(dc, brush, {{x - a, y}, {x, y + b}, {x + a, y}, {x, y - b}}); break;
    case kMarkerFilledDown: FillPolygon(dc, brush, {{x, y + b}, {x - a, y - b}, {x + a, y - b}}); break;
    case kMarkerOutlinedUp:
      Polyline(dc, {{x, y - 2 * h}, {x - 2 * w, y + 2 * h}, {x + 2 * w, y + 2 * h}, {x, y - 2 * h}});
      break;
    case kMarkerOutlinedSquare:
      Polyline(dc, {{x - 2 * w, y + 2 * h}, {x + 2 * w, y + 2 * h}, {x + 2 * w, y - 2 * h}, {x - 2 * w, y - 2 * h},
                    {x - 2 * w, y + 2 * h}});
      break;
    case kMarkerOutlinedDiamond: Polyline(dc, {{x - a, y}, {x, y + b}, {x + a, y}, {x, y - b}, {x - a, y}}); break;
    case kMarkerOutlinedDown:
      Polyline(dc, {{x, y + 2 * h}, {x - 2 * w, y - 2 * h}, {x + 2 * w, y - 2 * h}, {x, y + 2 * h}});
      break;
    default:
      Polyline(dc, {{x - w, y + h}, {x + w + crossExtra, y - h - crossExtra}});
      Polyline(dc, {{x - w, y - h}, {x + w + crossExtra, y + h + crossExtra}});
      break;
  }
}

uint32_t FirstShape(uint32_t flags) {
  const uint32_t shapes = flags & kMarkerShapes;
  return shapes & (~shapes + 1);  // the lowest bit set: the first in the table's order
}

}  // namespace

// --- XYCPlotterBase

XYCPlotDataBase* XYCPlotterBase::GetXYCData() const { return dynamic_cast<XYCPlotDataBase*>(data_); }

void XYCPlotterBase::ShareXExtent(PlotDataBase& source) {
  if (Valid(GetXExtent()) && Differs(GetXExtent(), source.xExtent)) {
    source.xExtent = GetXExtent();
    source.SetModified(true);
  }
}

void XYCPlotterBase::ShareYExtent(PlotDataBase& source) {
  if (Valid(GetYExtent()) && Differs(GetYExtent(), source.yExtent)) {
    source.yExtent = GetYExtent();
    source.SetModified(true);
  }
}

void XYCPlotterBase::OnXExtentChanged() {
  if (XYCPlotDataBase* source = GetXYCData()) ShareXExtent(*source);
}

void XYCPlotterBase::OnYExtentChanged() {
  if (XYCPlotDataBase* source = GetXYCData()) ShareYExtent(*source);
}

void XYCPlotterBase::OnDataChanged() {
  OnXExtentChanged();
  OnYExtentChanged();
}

bool XYCPlotterBase::AlwaysRedraw() {
  XYCPlotDataBase* source = GetXYCData();
  return !source || source->NeedsRedraw();
}

bool XYCPlotterBase::NeedsRedraw() {
  if (needsRedraw_) return true;
  XYCPlotDataBase* source = GetXYCData();
  return source && source->NeedsRedraw();
}

// --- XYCPlotter

XYCPlotData* XYCPlotter::GetXYCData() const { return dynamic_cast<XYCPlotData*>(data_); }

void XYCPlotter::OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  XYCPlotData* source = GetXYCData();
  if (!source) return;
  ShareXExtent(*source);
  ShareYExtent(*source);
  XYCSeriesRecord r;
  uint32_t firstIndex = 0;
  const COLORREF* colours = nullptr;
  COLORREF single = 0;
  if (!source->IsSeriesReady(series_) ||
      !source->GetSeries(series_, &r.count, &firstIndex, &r.x, &r.y, &colours, &single, &r.flags)) {
    needsRedraw_ = false;
    return;
  }
  source->ClearRedraw();
  r.plot = area;
  r.clip = clip;
  r.xExtent = GetXExtent();
  r.yExtent = GetYExtent();
  r.firstIndex = static_cast<int>(firstIndex);
  r.markers = (r.flags & kSeriesMarkers) != 0;
  r.lines = (r.flags & kSeriesLines) != 0;
  if (colours) {
    r.colour = colour_;
    r.colours = colours;
    r.colourStride = 1;
  } else {
    r.colour = single;
    r.colourStride = 0;
  }
  HDC device = attributeDc ? attributeDc : dc;
  r.markerWidth = std::max(kMinMarkerPixels, TruncToInt(::GetDeviceCaps(device, LOGPIXELSX) * markerWidth / 72.0));
  r.markerHeight = std::max(kMinMarkerPixels, TruncToInt(::GetDeviceCaps(device, LOGPIXELSY) * markerHeight / 72.0));
  source->ClearCellMap();
  const bool mapped = source->BeginCellMap(std::abs(area.Width()), std::abs(area.Height()), nullptr);
  r.cellMap = mapped ? source : nullptr;
  DrawSeries(dc, r);
  if (mapped) source->EndCellMap();
  needsRedraw_ = false;
}

void XYCPlotter::DrawSeries(HDC dc, XYCSeriesRecord& r) {
  const uint32_t pass = ++pass_;
  if (r.count <= 0) return;
  const Transform xt = XTransform(), yt = YTransform();
  const OWL::TRect& a = r.plot;
  SelectedPen pen(dc, penStyle_, TruncToInt(penWidth_), 0);
  double previousX = -1.0, previousY = -1.0;
  bool previousOutside = true;
  COLORREF colour = r.colour;
  for (int i = 0; i < r.count; ++i) {
    if (r.colours) colour = r.colours[static_cast<size_t>(r.colourStride) * i];
    const double px = (r.x[i] + xt.offset) * xt.scale + a.left;
    const double py = (r.y[i] + yt.offset) * yt.scale + a.top;
    const int relX = TruncToInt(px - a.left), relY = TruncToInt(py - a.top);
    const bool outside = px < a.left || px >= a.right || py < a.top || py >= a.bottom - 1;
    bool alreadyDrawn = false;
    if (!(r.flags & kSeriesNoCellMap) && !outside && r.cellMap) {
      XYCPlotDataBase::CellRecord stored;
      if (r.cellMap->GetCell(relX, relY, &stored)) {
        alreadyDrawn = stored.colour == colour && stored.pass == pass;
        r.cellMap->SetCellValues(relX, relY, r.x[i], r.y[i], r.firstIndex + i, colour, pass);
      } else {
        XYCPlotDataBase::CellRecord record;
        record.x = r.x[i];
        record.y = r.y[i];
        record.pointIndex = r.firstIndex + i;
        record.pass = pass;
        record.colour = colour;
        r.cellMap->InsertCell(relX, relY, &record);
      }
    }
    // A line to or from a point whose coordinates are not finite is not drawn.
    const bool finite = std::isfinite(px) && std::isfinite(py) && std::isfinite(previousX) && std::isfinite(previousY);
    if (r.lines && i > 0 && finite) {
      pen.Use(colour);
      if (!outside && !previousOutside) {
        ::MoveToEx(dc, TruncToInt(previousX), TruncToInt(previousY), nullptr);
        ::LineTo(dc, TruncToInt(px), TruncToInt(py));
      } else {
        float x1 = float(previousX), y1 = float(previousY), x2 = float(px), y2 = float(py);
        if (ClipSegment(&x1, &y1, &x2, &y2, a.left + 1, a.top, a.right, a.bottom - 1)) {
          if (x2 == float(px) && y2 == float(py)) {
            ::MoveToEx(dc, TruncToInt(x1), TruncToInt(y1), nullptr);
            ::LineTo(dc, TruncToInt(x2), TruncToInt(y2));
          } else {
            ::MoveToEx(dc, TruncToInt(x2), TruncToInt(y2), nullptr);
            ::LineTo(dc, TruncToInt(x1), TruncToInt(y1));
          }
        }
      }
    }
    if (!outside && !alreadyDrawn) {
      pen.Use(colour);
      if (r.markers) {
        if (std::isnan(py)) {
          ::MoveToEx(dc, TruncToInt(px - r.markerWidth), a.top, nullptr);
          ::LineTo(dc, TruncToInt(px + r.markerWidth + 1.0), a.top);
        } else {
          DrawMarker(dc, *this, TruncToInt(px), TruncToInt(py), r.markerWidth, r.markerHeight, colour, r.flags);
        }
      } else {
        ::SetPixel(dc, TruncToInt(px), TruncToInt(py), colour);
      }
    }
    previousX = px;
    previousY = py;
    previousOutside = outside;
  }
  if (r.flags & kSeriesLegend) DrawLegendEntry(dc, *this, a.left + 1, a.top, r.markerWidth, r.markerHeight, colour, r.flags);
  DrawHighlight(dc, *this, r.markerWidth, r.markerHeight, a);
  needsRedraw_ = false;
}

// --- markers, legend and highlight

void DrawMarker(HDC dc, const Plotter& plotter, int x, int y, int w, int h, COLORREF colour, uint32_t flags) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  const int crossExtra = TruncToInt(2.0 - plotter.PenWidth());
  DrawShape(dc, brush, FirstShape(flags), x, y, w, h, TruncToInt(2.5 * w), TruncToInt(2.5 * h), crossExtra);
  ::DeleteObject(brush);
}

void DrawLegendEntry(HDC dc, const Plotter& plotter, int x0, int t, int w, int h, COLORREF colour, uint32_t flags) {
  HFONT font = nullptr;
  CreateShellDlgFontIndirect(&font, PointsToLogical(dc, kLegendPoints), 0, dc);
  HGDIOBJ previousFont = ::SelectObject(dc, font);
  TEXTMETRICW metrics = {};
  ::GetTextMetricsW(dc, &metrics);
  auto* source = dynamic_cast<XYCPlotDataBase*>(plotter.GetData());
  if (source) {
    const std::wstring& name = source->seriesName;
    const int row = source->legendRow;
    const double average = metrics.tmAveCharWidth;
    const int rowH = TruncToInt(1.5 * metrics.tmHeight);
    const int t1 = TruncToInt(0.5 * (kLegendLineChars * average - rowH) + rowH);
    const int t2 = TruncToInt(0.5 * metrics.tmHeight);
    const int t3 = TruncToInt(kLegendLineChars * average + 0.5 * rowH);
    const int a = TruncToInt(2.5 * w), b = TruncToInt(2.5 * h);
    HBRUSH brush = ::CreateSolidBrush(colour);
    const UINT previousAlign = ::SetTextAlign(dc, TA_LEFT | TA_TOP);
    int yoff = rowH;
    for (uint32_t bit = kMarkerFilledUp; bit <= kMarkerOutlinedDown; bit <<= 1) {
      if (!(flags & bit)) continue;
      yoff += rowH * row;
      const int y = t + yoff;
      ::MoveToEx(dc, x0 + rowH, y, nullptr);
      ::LineTo(dc, x0 + TruncToInt(kLegendLineChars * average), y);
      ::TextOutW(dc, x0 + t3, y - t2, name.c_str(), static_cast<int>(name.size()));
      DrawShape(dc, brush, bit, x0 + t1, y, 2 * w, 2 * h, a, b, 0);
    }
    auto& extent = source->legendExtent;
    extent.left = std::min(extent.left, x0 + rowH);
    extent.right = std::max(extent.right, x0 + t3 + TruncToInt(name.size() * average * 1.3));
    extent.bottom = std::max(extent.bottom, t + yoff + rowH / 2);
    extent.rowHeight = std::max(extent.rowHeight, rowH);
    ::SetTextAlign(dc, previousAlign);
    ::DeleteObject(brush);
  }
  ::SelectObject(dc, previousFont);
  ::DeleteObject(font);
}

void DrawHighlight(HDC dc, const Plotter& plotter, int w, int h, const OWL::TRect& plot) {
  auto* source = dynamic_cast<XYCPlotDataBase*>(plotter.GetData());
  if (!source) return;
  const double x = source->highlightX, y = source->highlightY;
  if (!std::isfinite(x) || !std::isfinite(y) || x == kNoHighlight || y == kNoHighlight) return;
  const Transform xt = plotter.XTransform(), yt = plotter.YTransform();
  const int hx = TruncToInt((x + xt.offset) * xt.scale + plot.left);
  const int hy = TruncToInt((y + yt.offset) * yt.scale + plot.top);
  int halfWidth = 4 * source->highlightSize * w, halfHeight = 4 * source->highlightSize * h;
  if (hx + halfWidth + 1 > plot.right) halfWidth = plot.right - hx - 1;
  if (hy + halfHeight + 1 > plot.bottom) halfHeight = plot.bottom - hy - 1;
  if (halfWidth <= 1 || halfHeight <= 1 || hx <= plot.left + 1 || hy <= plot.top + 1 || hx >= plot.right - 1 ||
      hy >= plot.bottom - 1)
    return;
  HPEN pen = ::CreatePen(plotter.PenStyle(), TruncToInt(plotter.PenWidth()), source->highlightColour);
  HGDIOBJ previous = ::SelectObject(dc, pen);
  Polyline(dc, {{hx - halfWidth, hy + halfHeight}, {hx + halfWidth, hy + halfHeight}, {hx + halfWidth, hy - halfHeight},
                {hx - halfWidth, hy - halfHeight}, {hx - halfWidth, hy + halfHeight}});
  ::SelectObject(dc, previous);
  ::DeleteObject(pen);
}

}  // namespace MGraph1
