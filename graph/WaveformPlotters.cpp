/*
 * Draws sampled waveforms and labelled events with GDI. A waveform plotter hands its valid extents
 * to the data source, fetches a series into a WaveformRecord, completes the record in DrawFetched
 * and passes it to DrawRecord, which maps samples to pixels. DrawRecord and DrawClipped collect
 * points in static lists reused between calls, so neither may be nested in itself or run on two
 * threads at once. The event plotter passes extents on when they change and asks the source for
 * the events of the current x extent at each drawing.
 */
#include "graph/WaveformPlotters.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "graph/ClipSegment.h"
#include "graph/PixelMath.h"
#include "graph/SelectedPen.h"
#include "hostbinding/util/GuiFont.h"
#include "tracepane/ShellDlgFont.h"

namespace MGraph1 {

namespace {

constexpr double kCrossPoints = 2.0;  // the cross's size in points
constexpr int kMinCrossPixels = 2;

// Poly-lines collected for one PolyPolyline call. Kept from call to call (one list for each
// core), so their storage is not allocated again for every drawing.
struct PolyLines {
  std::vector<POINT> points;
  // counts[i] is the number of points in line i, taken in order from points; at a Flush the counts
  // must add up to points.size().
  std::vector<DWORD> counts;

  void Clear() {
    points.clear();
    counts.clear();
  }
  void Add(std::initializer_list<POINT> line) {
    points.insert(points.end(), line);
    counts.push_back(static_cast<DWORD>(line.size()));
  }
  // The lines are drawn with the pen selected at this moment, so lines collected together must
  // share a colour.
  void Flush(HDC dc) {
    if (!counts.empty()) ::PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(counts.size()));
    Clear();
  }
};

// The reusable lists of a core; the flag catches a drawing started inside another one.
class ReusedLists {
 public:
  explicit ReusedLists(PolyLines& lines, bool& busy) : lines_(lines), busy_(busy) {
    if (busy_) std::abort();  // the cores are not re-entrant: drawing stays on one thread
    busy_ = true;
    lines_.Clear();
  }
  ~ReusedLists() { busy_ = false; }
  ReusedLists(const ReusedLists&) = delete;
  ReusedLists& operator=(const ReusedLists&) = delete;
  PolyLines& get() { return lines_; }

 private:
  PolyLines& lines_;
  bool& busy_;
};

bool Differs(const Extent& a, const Extent& b) { return a.min != b.min || a.max != b.max; }
bool Valid(const Extent& e) { return e.min < e.max; }

}  // namespace

// --- YCPlotter

void YCPlotter::OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  DrawSeries(dc, attributeDc, area, clip);
  needsRedraw_ = false;
}

bool YCPlotter::NeedsRedraw() {
  if (needsRedraw_) return true;
  auto* source = dynamic_cast<YCPlotData*>(data_);
  return source && source->NeedsRedraw();
}

// Runs before the series is fetched, so that the source can answer for the extents shown.
// SetModified is called just for a real change; otherwise each drawing would mark the source as
// modified.
void YCPlotter::ShareExtents(PlotDataBase& source) {
  if (Valid(GetXExtent()) && Differs(GetXExtent(), source.xExtent)) {
    source.xExtent = GetXExtent();
    source.SetModified(true);
  }
  if (Valid(GetYExtent()) && Differs(GetYExtent(), source.yExtent)) {
    source.yExtent = GetYExtent();
    source.SetModified(true);
  }
}

void YCPlotter::SetCrossSize(HDC dc, HDC attributeDc, WaveformRecord& record) const {
  HDC device = attributeDc ? attributeDc : dc;
  // At 96 dots an inch 2.67 is cut to 2 and gives a half width of 1; at 600, 16.67 becomes 16 and
  // gives 8. The minimum keeps the half width at 1 or more.
  const int cx = std::max(kMinCrossPixels, TruncToInt(kCrossPoints * ::GetDeviceCaps(device, LOGPIXELSX) / 72.0));
  const int cy = std::max(kMinCrossPixels, TruncToInt(kCrossPoints * ::GetDeviceCaps(device, LOGPIXELSY) / 72.0));
  record.crossHalfWidth = cx / 2;
  record.crossHalfHeight = cy / 2;
}

void YCPlotter::DrawSeries(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  auto* source = dynamic_cast<YCPlotData*>(data_);
  if (!source) return;
  ShareExtents(*source);
  WaveformRecord record;
  const COLORREF* colours = nullptr;
  COLORREF single = 0;
  if (!source->GetSeries(series_, &record.count, &record.x0, &record.step, &record.values, &colours, &single)) {
    needsRedraw_ = false;
    return;
  }
  record.marks = record.count < std::abs(area.Width()) / kMarkSpacing;
  DrawFetched(dc, attributeDc, area, clip, *source, record, colours, single);
}

void YCPlotter::DrawFetched(HDC dc, HDC attributeDc, const OWL::TRect& area, const OWL::TRect& clip,
                            PlotDataBase& source, WaveformRecord& record, const COLORREF* colours,
                            const COLORREF& single) {
  source.ClearRedraw();
  record.area = area;
  record.clip = clip;
  record.colour = colour_;
  // A lone colour is read through its address, so single must outlive the DrawRecord call. Stride
  // 0 makes each sample read index 0, which spares the core a separate case.
  record.colours = colours ? colours : &single;
  record.colourStride = colours ? 1 : 0;
  SetCrossSize(dc, attributeDc, record);
  DrawRecord(dc, attributeDc, &record);
  needsRedraw_ = false;
}

void YCPlotter::DrawRecord(HDC dc, HDC, WaveformRecord* r) {
  const Transform* xt = GetTransform(kX);
  const Transform* yt = GetTransform(kY);
  if (!xt || !yt || !r->values) return;
  static PolyLines lines;
  static bool busy = false;
  ReusedLists reused(lines, busy);
  PolyLines& list = reused.get();
  // With one colour the segments can wait for a joint call; with a colour per sample each must be
  // drawn while its pen is selected.
  const bool batched = r->colourStride == 0;
  const OWL::TRect& a = r->area;
  const int clipLeft = a.left + 1, clipTop = a.top, clipRight = a.right, clipBottom = a.bottom - 1;
  SelectedPen pen(dc, penStyle_, TruncToInt(penWidth_), 0);
  auto segment = [&](POINT from, POINT to) {
    if (batched) {
      list.Add({from, to});
    } else {
      ::MoveToEx(dc, from.x, from.y, nullptr);
      ::LineTo(dc, to.x, to.y);
    }
  };
  POINT previous = {-1, -1};
  bool previousOutside = true;
  // Set at the start and after a non-finite sample. The next finite sample then begins a new run
  // without a line to it, so previous is not used before it holds a real pixel.
  bool gap = true;
  for (int i = 0; i < r->count; ++i) {
    const COLORREF c = r->colours[static_cast<size_t>(i) * r->colourStride];
    const float v = r->values[i];
    if (!std::isfinite(v)) {
      gap = true;
      continue;
    }
    // Floor, because truncation rounds toward zero: with top 0, -0.4 becomes -1 and counts as
    // outside, where truncation would give row 0.
    const int y = FloorToInt((v + yt->offset) * yt->scale + a.top);
    const int x = TruncToInt((i * r->step + r->x0 + xt->offset) * xt->scale + a.left);
    const bool outside = y < a.top || y > a.bottom - 1 || x < a.left || x >= a.right;
    if (!gap) {
      if (!outside && !previousOutside) {
        pen.Use(c);
        segment(previous, {x, y});
      } else {
        // Even with both ends outside, the segment may cross the area, so it is clipped and not
        // simply dropped.
        float x1 = float(previous.x), y1 = float(previous.y), x2 = float(x), y2 = float(y);
        if (ClipSegment(&x1, &y1, &x2, &y2, clipLeft, clipTop, clipRight, clipBottom)) {
          pen.Use(c);
          const POINT first = {TruncToInt(x1), TruncToInt(y1)}, second = {TruncToInt(x2), TruncToInt(y2)};
          // A line's end pixel is not painted. If the second end was cut, the segment is drawn
          // backwards, so that the pixel at the border is painted and the other end is left out.
          if (x2 == float(x) && y2 == float(y))
            segment(first, second);
          else
            segment(second, first);
        }
      }
    }
    if (!outside) {
      pen.Use(c);
      if (r->marks) {
        const int hw = r->crossHalfWidth, hh = r->crossHalfHeight;
        // The far ends lie one pixel further because GDI leaves them out: for x = 50, y = 20 and
        // half sizes of 1, the stroke from (49, 21) to (52, 18) paints x 49 to 51.
        segment({x - hw, y + hh}, {x + hw + 1, y - hh - 1});
        segment({x - hw, y - hh}, {x + hw + 1, y + hh + 1});
      }
    }
    if (list.points.size() > kBatchPoints) list.Flush(dc);
    previous = {x, y};
    previousOutside = outside;
    gap = false;
  }
  list.Flush(dc);
}

// --- YCPlotterEx

void YCPlotterEx::DrawSeries(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  auto* source = dynamic_cast<YCPlotDataEx*>(data_);
  if (!source) return;
  ShareExtents(*source);
  WaveformRecord record;
  const COLORREF* colours = nullptr;
  COLORREF single = 0;
  uint32_t flags = 0;
  if (!source->GetSeriesEx(series_, &record.count, &record.x0, &record.step, &record.values, &colours, &single,
                           &flags)) {
    needsRedraw_ = false;
    return;
  }
  record.marks = (flags & kSeriesMarkEverySample) != 0;
  DrawFetched(dc, attributeDc, area, clip, *source, record, colours, single);
}

void YCPlotterEx::DrawClipped(HDC dc, HDC, WaveformRecord* r) {
  const Transform* xt = GetTransform(kX);
  const Transform* yt = GetTransform(kY);
  if (!xt || !yt || !r->values || !r->colours) return;
  static PolyLines lines;
  static bool busy = false;
  ReusedLists reused(lines, busy);
  PolyLines& list = reused.get();
  const OWL::TRect& a = r->area;
  // The whole series takes the first colour, and cutting at the area's edges is left to the
  // context's clip region instead of ClipSegment.
  SelectedPen pen(dc, penStyle_, TruncToInt(penWidth_), r->colours[0]);
  ::IntersectClipRect(dc, a.left + 1, a.top, a.right, a.bottom - 1);
  size_t lineStart = 0;  // index of the current poly-line's first point
  // PolyPolyline needs at least two points in a line, so a lone point is doubled; with no points,
  // no count is added.
  auto closeLine = [&] {
    const size_t n = list.points.size() - lineStart;
    if (n == 0) return;
    if (n == 1) list.points.push_back(list.points.back());
    list.counts.push_back(static_cast<DWORD>(list.points.size() - lineStart));
  };
  bool any = false;
  POINT last = {};
  for (int i = 0; i < r->count; ++i) {
    const double v = r->values[i];
    const POINT p = {TruncToInt((i * r->step + r->x0 + xt->offset) * xt->scale + a.left),
                     TruncToInt((v + yt->offset) * yt->scale + a.top)};
    // Successive samples on the same pixel are stored once: x at 10.0, 10.25 and 10.5 with equal y
    // gives one point.
    if (!any || p.x != last.x || p.y != last.y) {
      list.points.push_back(p);
      last = p;
      any = true;
    }
    if (list.points.size() > kBatchPoints) {
      closeLine();
      list.Flush(dc);
      lineStart = 0;
    }
  }
  closeLine();
  list.Flush(dc);
  ::SelectClipRgn(dc, nullptr);
}

// --- EventPlotter

void EventPlotter::OnDraw(HDC dc, HDC, OWL::TRect& area, OWL::TRect&) {
  // The inner block ends the pen's lifetime before the previous raster operation is put back.
  const int previousMix = ::SetROP2(dc, rasterOperation);
  {
    SelectedPen pen(dc, PS_SOLID, 1, kFirstPenColour);
    int count = 0;
    const EventLabel* labels = nullptr;
    auto* source = dynamic_cast<EventPlotData*>(data_);
    if (source && source->GetEvents(GetXExtent().min, GetXExtent().max, series_, &count, &labels) && labels) {
      const Transform xt = XTransform();
      pen.SetStyle(penStyle_);  // the labels' pens take the plotter's style
      for (int i = 0; i < count; ++i) {
        const EventLabel& label = labels[i];
        const double px = (label.position + xt.offset) * xt.scale + area.left;
        // Both borders are excluded, and NaN is skipped too. With left 100, 100.0 is skipped and
        // 100.5 is drawn at pixel 100.
        if (!(px > area.left && px < area.right)) continue;
        pen.Use(label.colour);
        const int x = TruncToInt(px);
        ::MoveToEx(dc, x, area.top, nullptr);
        ::LineTo(dc, x, area.bottom);
        if (label.text.empty()) continue;
        HFONT font = nullptr;
        HDC screen = dc ? nullptr : ::GetDC(nullptr);
        CreateShellDlgFontIndirect(&font, PointsToLogical(dc ? dc : screen, kLabelPoints), 900, dc);
        if (screen) ::ReleaseDC(nullptr, screen);
        // The previous font is kept because the label's font must be deselected before it can be
        // deleted.
        HGDIOBJ previousFont = ::SelectObject(dc, font);
        const UINT previousAlign = ::SetTextAlign(dc, TA_BOTTOM);
        ::TextOutW(dc, TruncToInt(px - 2.0), area.bottom - 5, label.text.c_str(), static_cast<int>(label.text.size()));
        ::SetTextAlign(dc, previousAlign);
        ::SelectObject(dc, previousFont);
        ::DeleteObject(font);
      }
    }
  }
  ::SetROP2(dc, previousMix);
  needsRedraw_ = false;
}

// An empty or reversed extent is not passed on, so the source keeps the one it had.
void EventPlotter::OnXExtentChanged() {
  auto* source = dynamic_cast<EventPlotData*>(data_);
  if (source && Valid(GetXExtent()) && Differs(GetXExtent(), source->xExtent)) {
    source->xExtent = GetXExtent();
    source->SetModified(true);
  }
}

void EventPlotter::OnYExtentChanged() {
  auto* source = dynamic_cast<EventPlotData*>(data_);
  if (source && Valid(GetYExtent()) && Differs(GetYExtent(), source->yExtent)) {
    source->yExtent = GetYExtent();
    source->SetModified(true);
  }
}

}  // namespace MGraph1
