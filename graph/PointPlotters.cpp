/*
 * Draws x-y-colour series as pixels or markers, with optional connecting lines, a legend entry and
 * an outline around a highlighted point. OnDraw pushes the plotter's extents into its source,
 * fetches one series and passes it to DrawFetched, which completes the record, opens the source's
 * cell map and reaches DrawSeries through DrawRecord. There a SeriesWalk takes the points in
 * order, because each connecting line starts from the point kept by the previous call, and closes
 * with Finish. The cell map also spares repeated marks on one pixel.
 */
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
constexpr uint32_t kFilledMarkers = kMarkerFilledUp | kMarkerFilledRect | kMarkerFilledDiamond | kMarkerFilledDown;

bool Valid(const Extent& e) { return e.max > e.min; }
bool Differs(const Extent& a, const Extent& b) { return a.min != b.min || a.max != b.max; }

void FillPolygon(HDC dc, HBRUSH brush, std::initializer_list<POINT> corners) {
  HRGN region = ::CreatePolygonRgn(corners.begin(), static_cast<int>(corners.size()), ALTERNATE);
  ::FillRgn(dc, region, brush);
  ::DeleteObject(region);
}

// Needs at least one point, as the first is read unconditionally. LineTo leaves out its end pixel,
// and closed outlines repeat their first corner to draw the last edge.
void Polyline(HDC dc, std::initializer_list<POINT> points) {
  auto p = points.begin();
  ::MoveToEx(dc, p->x, p->y, nullptr);
  for (++p; p != points.end(); ++p) ::LineTo(dc, p->x, p->y);
}

// One marker shape (a single shape bit, or 0 for the cross) with the given half sizes.
void DrawShape(HDC dc, HBRUSH brush, uint32_t shape, int x, int y, int w, int h, int a, int b, int crossExtra) {
  // Outlined up, square and down shapes reach twice w and h, the cross reaches w and h, and the
  // others reach a and b. With w = 2 and a = 5 that is 4, 2 and 5 pixels to each side of x.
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
      // LineTo omits the end pixel, so with a one-pixel pen crossExtra is 1 and a stroke with w =
      // 2 covers x - 2 to x + 2.
      Polyline(dc, {{x - w, y + h}, {x + w + crossExtra, y - h - crossExtra}});
      Polyline(dc, {{x - w, y - h}, {x + w + crossExtra, y + h + crossExtra}});
      break;
  }
}

uint32_t FirstShape(uint32_t flags) {
  const uint32_t shapes = flags & kMarkerShapes;
  // Flags 0x91 leave shapes 0x90, of which 0x10 remains. Without a shape bit the result is 0,
  // which DrawShape takes as the cross.
  return shapes & (~shapes + 1);  // the lowest bit set: the first in the table's order
}

}  // namespace

// --- XYCPlotterBase

XYCPlotDataBase* XYCPlotterBase::GetXYCData() const { return dynamic_cast<XYCPlotDataBase*>(data_); }

void XYCPlotterBase::ShareXExtent(PlotDataBase& source) {
  // Equal extents are left alone, so drawing again with the same range does not mark the source
  // modified.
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

void XYCPlotterBase::DrawFetched(HDC dc, HDC attributeDc, const OWL::TRect& area, const OWL::TRect& clip,
                                 XYCPlotDataBase& source, XYCSeriesRecord& r, const COLORREF* colours,
                                 COLORREF single) {
  source.ClearRedraw();
  r.plot = area;
  r.clip = clip;
  r.xExtent = GetXExtent();
  r.yExtent = GetYExtent();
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
  // Marker sizes are in points of 1/72 inch. At 96 dpi, 3 points give 96 * 3 / 72 = 4 pixels,
  // while 1 point gives 1.33 and is raised to the minimum of 2.
  HDC device = attributeDc ? attributeDc : dc;
  r.markerWidth = std::max(kMinMarkerPixels, TruncToInt(::GetDeviceCaps(device, LOGPIXELSX) * markerWidth / 72.0));
  r.markerHeight = std::max(kMinMarkerPixels, TruncToInt(::GetDeviceCaps(device, LOGPIXELSY) * markerHeight / 72.0));
  source.ClearCellMap();
  // EndCellMap is called only after a successful BeginCellMap. With a null cellMap the series is
  // still drawn, but no point is registered and none is skipped as a repeat.
  const bool mapped = source.BeginCellMap(std::abs(area.Width()), std::abs(area.Height()), nullptr);
  r.cellMap = mapped ? &source : nullptr;
  DrawRecord(dc, r);
  if (mapped) source.EndCellMap();
  needsRedraw_ = false;
}

// One series drawn point by point: registration in the cell map, connecting lines, markers.
class XYCPlotterBase::SeriesWalk {
 public:
  // Keeps references to the plotter and the record, so both have to outlive the walk.
  // honourNoCellMap decides whether kSeriesNoCellMap is obeyed, and nanTopEdge whether a marker
  // with a NaN y becomes a dash on the top edge.
  SeriesWalk(HDC dc, XYCPlotterBase& plotter, const XYCSeriesRecord& record, uint32_t pass, bool honourNoCellMap,
             bool nanTopEdge)
      : dc_(dc),
        plotter_(plotter),
        r_(record),
        pass_(pass),
        register_(!(honourNoCellMap && (record.flags & kSeriesNoCellMap))),
        nanTopEdge_(nanTopEdge),
        pen_(dc, plotter.PenStyle(), TruncToInt(plotter.PenWidth()), 0),
        xt_(plotter.XTransform()),
        yt_(plotter.YTransform()),
        colour_(record.colour) {}

  // Point number index of the series (0 for its first), with its values and its colour when
  // the series has a colour array.
  void Point(int index, float xValue, float yValue, const COLORREF* colour) {
    if (colour) colour_ = *colour;
    const OWL::TRect& a = r_.plot;
    // The offset is added before scaling: value 5 with offset -2, scale 10 and a.left 100 gives px
    // = 130 and relX = 30.
    const double px = (xValue + xt_.offset) * xt_.scale + a.left;
    const double py = (yValue + yt_.offset) * yt_.scale + a.top;
    const int relX = TruncToInt(px - a.left), relY = TruncToInt(py - a.top);
    // Comparisons with NaN are false, so a NaN coordinate alone does not make a point outside, and
    // it can still reach the marker code below.
    const bool outside = px < a.left || px >= a.right || py < a.top || py >= a.bottom - 1;
    bool alreadyDrawn = false;
    if (register_ && !outside && r_.cellMap) {
      XYCPlotDataBase::CellRecord stored;
      // A later point on an occupied pixel hands its own values to the cell. Its mark is skipped
      // only when the cell's latest colour and pass match: red, blue, red on one pixel draws three
      // times, red, red once.
      if (r_.cellMap->GetCell(relX, relY, &stored)) {
        alreadyDrawn = stored.colour == colour_ && stored.pass == pass_;
        r_.cellMap->SetCellValues(relX, relY, xValue, yValue, r_.firstIndex + index, colour_, pass_);
      } else {
        XYCPlotDataBase::CellRecord record;
        record.x = xValue;
        record.y = yValue;
        record.pointIndex = r_.firstIndex + index;
        record.pass = pass_;
        record.colour = colour_;
        r_.cellMap->InsertCell(relX, relY, &record);
      }
    }
    // A line to or from a point whose coordinates are not finite is not drawn.
    const bool finite = std::isfinite(px) && std::isfinite(py) && std::isfinite(previousX_) && std::isfinite(previousY_);
    // The index test keeps the first point from being joined to the initial previous values. Lines
    // come first so that the point's marker covers them.
    if (r_.lines && index > 0 && finite) {
      pen_.Use(colour_);
      if (!outside && !previousOutside_) {
        Line(TruncToInt(previousX_), TruncToInt(previousY_), TruncToInt(px), TruncToInt(py));
      } else {
        float x1 = float(previousX_), y1 = float(previousY_), x2 = float(px), y2 = float(py);
        if (ClipSegment(&x1, &y1, &x2, &y2, a.left + 1, a.top, a.right, a.bottom - 1)) {
          // LineTo omits its end pixel. A line whose new end was not clipped runs towards it,
          // leaving the gap where the point is marked. Otherwise it runs backwards, so that the
          // pixel at the clipped end is painted.
          if (x2 == float(px) && y2 == float(py))
            Line(TruncToInt(x1), TruncToInt(y1), TruncToInt(x2), TruncToInt(y2));
          else
            Line(TruncToInt(x2), TruncToInt(y2), TruncToInt(x1), TruncToInt(y1));
        }
      }
    }
    if (!outside && !alreadyDrawn) {
      pen_.Use(colour_);
      if (!r_.markers) {
        ::SetPixel(dc_, TruncToInt(px), TruncToInt(py), colour_);
      } else if (std::isnan(py) && nanTopEdge_) {
        // With no usable y, a dash on the top edge shows the point's x. The added 1 makes up for
        // the end pixel LineTo omits.
        Line(TruncToInt(px - r_.markerWidth), a.top, TruncToInt(px + r_.markerWidth + 1.0), a.top);
      } else {
        DrawMarker(dc_, plotter_, TruncToInt(px), TruncToInt(py), r_.markerWidth, r_.markerHeight, colour_, r_.flags);
      }
    }
    // Kept even for a point that is not drawn. A NaN at point 3 therefore breaks the line on both
    // sides, leaving out segments 2-3 and 3-4.
    previousX_ = px;
    previousY_ = py;
    previousOutside_ = outside;
  }

  // The legend entry and the highlight after the last point.
  void Finish() {
    const OWL::TRect& a = r_.plot;
    // The legend line is drawn with the pen selected at this moment, so this runs while the walk
    // exists. For a series with a colour array, colour_ is now the last point's colour.
    if (r_.flags & kSeriesLegend)
      DrawLegendEntry(dc_, plotter_, a.left + 1, a.top, r_.markerWidth, r_.markerHeight, colour_, r_.flags);
    DrawHighlight(dc_, plotter_, r_.markerWidth, r_.markerHeight, a);
  }

 private:
  void Line(int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc_, x1, y1, nullptr);
    ::LineTo(dc_, x2, y2);
  }

  HDC dc_;
  XYCPlotterBase& plotter_;
  const XYCSeriesRecord& r_;
  uint32_t pass_;
  bool register_;
  bool nanTopEdge_;
  SelectedPen pen_;
  Transform xt_, yt_;
  COLORREF colour_;
  double previousX_ = -1.0, previousY_ = -1.0;
  bool previousOutside_ = true;
};

// --- XYCPlotter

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
    // Only the plotter's own flag is cleared. ClearRedraw is not reached on this path, so
    // NeedsRedraw still reports a request the source holds.
    needsRedraw_ = false;
    return;
  }
  r.firstIndex = static_cast<int>(firstIndex);
  DrawFetched(dc, attributeDc, area, clip, *source, r, colours, single);
}

void XYCPlotter::DrawSeries(HDC dc, XYCSeriesRecord& r) {
  const uint32_t pass = NextPass();
  if (r.count <= 0) return;
  {
    SeriesWalk walk(dc, *this, r, pass, true, true);
    for (int i = 0; i < r.count; ++i)
      walk.Point(i, r.x[i], r.y[i], r.colours ? &r.colours[static_cast<size_t>(r.colourStride) * i] : nullptr);
    walk.Finish();
  }
  needsRedraw_ = false;
}

// --- XYCPlotter2

void XYCPlotter2::OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  XYCPlotData2* source = GetXYCData();
  if (!source) return;
  ShareXExtent(*source);
  ShareYExtent(*source);
  XYCSeriesRecord r;
  uint32_t firstIndex = 0;
  COLORREF single = 0;
  xIterator_ = yIterator_ = nullptr;
  colourIterator_ = nullptr;
  if (!source->IsSeriesReady(series_) || !source->GetSeries(series_, &r.count, &firstIndex, &xIterator_, &yIterator_,
                                                             &colourIterator_, &single, &r.flags)) {
    needsRedraw_ = false;
    return;
  }
  r.firstIndex = static_cast<int>(firstIndex);
  // One element makes data() non-null, which DrawFetched takes as having colours. DrawSeries
  // replaces it with the first block's colours before a point uses it.
  colours_.assign(1, single);
  // With a colour iterator the record points at the block's colours (stride 1).
  DrawFetched(dc, attributeDc, area, clip, *source, r, colourIterator_ ? colours_.data() : nullptr, single);
}

void XYCPlotter2::DrawSeries(HDC dc, XYCSeriesRecord& r) {
  const uint32_t pass = NextPass();
  if (r.count <= 0 || !xIterator_ || !yIterator_) return;
  {
    SeriesWalk walk(dc, *this, r, pass, false, false);
    int done = 0;
    while (done < r.count) {
      const int wanted = std::min(kBlock, r.count - done);
      // Each Read gets a full-size buffer, which is then cut to the delivered count, with the
      // clamp catching negative or too large answers. The y reader is asked only for as many
      // values as x gave.
      xs_.resize(kBlock);
      ys_.resize(kBlock);
      xs_.resize(static_cast<size_t>(std::clamp(xIterator_->Read(wanted, xs_.data()), 0, wanted)));
      ys_.resize(static_cast<size_t>(std::clamp(yIterator_->Read(static_cast<int>(xs_.size()), ys_.data()), 0,
                                                static_cast<int>(xs_.size()))));
      size_t usable = std::min(xs_.size(), ys_.size());
      if (r.colourStride != 0 && colourIterator_) {
        colours_.resize(kBlock);
        colours_.resize(static_cast<size_t>(
            std::clamp(colourIterator_->Read(static_cast<int>(usable), colours_.data()), 0, static_cast<int>(usable))));
        usable = std::min(usable, colours_.size());
      }
      for (size_t i = 0; i < usable; ++i)
        walk.Point(done + static_cast<int>(i), xs_[i], ys_[i], r.colourStride != 0 ? &colours_[i] : nullptr);
      done += static_cast<int>(usable);
      // With 100 x values and 90 y values, 90 points are drawn and the loop ends. When only x is
      // short and the others match it, usable equals xs_.size() and the loop reads on.
      if (usable == 0 || usable < xs_.size()) break;  // an iterator fell short: the drawing ends
    }
    walk.Finish();
  }
  needsRedraw_ = false;
}

// --- markers, legend and highlight

void DrawMarker(HDC dc, const Plotter& plotter, int x, int y, int w, int h, COLORREF colour, uint32_t flags) {
  const uint32_t shape = FirstShape(flags);
  // The cross and the outlines draw with the pen alone: no brush is made for each of their points.
  HBRUSH brush = (shape & kFilledMarkers) ? ::CreateSolidBrush(colour) : nullptr;
  const int crossExtra = TruncToInt(2.0 - plotter.PenWidth());
  DrawShape(dc, brush, shape, x, y, w, h, TruncToInt(2.5 * w), TruncToInt(2.5 * h), crossExtra);
  if (brush) ::DeleteObject(brush);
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
    // With an average width of 6 and a text height of 16, rowH is 24 and the line runs from x0 +
    // 24 to x0 + 90. The marker sits at its middle, t1 = 57, and the name starts at t3 = 102,
    // raised by t2 = 8 to centre it.
    const double average = metrics.tmAveCharWidth;
    const int rowH = TruncToInt(1.5 * metrics.tmHeight);
    const int t1 = TruncToInt(0.5 * (kLegendLineChars * average - rowH) + rowH);
    const int t2 = TruncToInt(0.5 * metrics.tmHeight);
    const int t3 = TruncToInt(kLegendLineChars * average + 0.5 * rowH);
    const int a = TruncToInt(2.5 * w), b = TruncToInt(2.5 * h);
    HBRUSH brush = ::CreateSolidBrush(colour);
    const UINT previousAlign = ::SetTextAlign(dc, TA_LEFT | TA_TOP);
    int yoff = rowH;
    // Unlike DrawMarker, this makes an entry for each shape bit set, and none when there is no
    // shape bit. With rowH 24 and row 2 the first lies at yoff = 24 + 48 = 72.
    for (uint32_t bit = kMarkerFilledUp; bit <= kMarkerOutlinedDown; bit <<= 1) {
      if (!(flags & bit)) continue;
      yoff += rowH * row;
      const int y = t + yoff;
      ::MoveToEx(dc, x0 + rowH, y, nullptr);
      ::LineTo(dc, x0 + TruncToInt(kLegendLineChars * average), y);
      ::TextOutW(dc, x0 + t3, y - t2, name.c_str(), static_cast<int>(name.size()));
      DrawShape(dc, brush, bit, x0 + t1, y, 2 * w, 2 * h, a, b, 0);
    }
    // The extent only grows here, so successive entries add up in it. The name's width is an
    // estimate: 10 characters of average width 6 count as 78 pixels.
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
  // The outline stays centred, so a cut at the right edge narrows both sides: hx = 95, plot.right
  // = 100 and a half width of 8 give 4.
  if (hx + halfWidth + 1 > plot.right) halfWidth = plot.right - hx - 1;
  if (hy + halfHeight + 1 > plot.bottom) halfHeight = plot.bottom - hy - 1;
  // Nothing is drawn when the cut leaves a half size of 1 or less, or when the centre is within a
  // pixel of the border or beyond it.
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
