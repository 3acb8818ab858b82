/*
 * Keeps two one-pixel-wide monochrome columns as tall as the pane, one black at the scale's tick
 * rows and one black at evenly spaced dots, and stamps them across the strip to form the grid.
 * SetPaneRect sizes the columns, and OnScaleChanged then fills the row column and works out the
 * limit lines, so a pane rectangle has to come before a scale. Draw paints background, block bar,
 * limit shading and grid in that order, each over the last. The metafile variant inherits Draw but
 * has no bitmaps and replaces the two stamping methods with pen lines taken from tickRows_.
 */
#include "tracepane/GraticuleDrawer.h"

#include <algorithm>
#include <cmath>
#include <climits>

#include "hostbinding/framework/ComPtr.h"
#include "tracepane/TimeLabels.h"

namespace KymoDraw {

namespace {

constexpr double kMillimetresPerInch = 25.399999618530273;  // 25.4 as a float holds it
constexpr int kDotsPerStep = 3;
// Keeps the cast in GridDotStep within int and lets the column loop in DrawRows add a step without
// overflow.
constexpr int kLargestDotStep = 1 << 16;
constexpr ULONG kMetafileClone = 0x40000000;
constexpr int kBlockBarInset = 2;
// The bar's pen is two pixels wide, so three columns to the left keeps it clear of the block's
// first sample.
constexpr int kBlockBarLeft = 3;
// A pen for metafiles: geometric, dotted.
constexpr DWORD kDottedPen = PS_GEOMETRIC | PS_DOT;

// The one memory context every grid drawer blits its columns from, for the life of the module.
OWL::TMemoryDC& SharedGridContext() {
  static OWL::TMemoryDC context;
  return context;
}

// Selects a bitmap into the shared context for a scope.
class SelectedColumn {
 public:
  // Scopes must not overlap: there is one context, and the destructor puts back whatever was
  // selected before. A column has to be out of the context again before ReleaseBitmaps deletes it.
  explicit SelectedColumn(HBITMAP bitmap) : previous_(::SelectObject(SharedGridContext(), bitmap)) {}
  SelectedColumn(const SelectedColumn&) = delete;
  SelectedColumn& operator=(const SelectedColumn&) = delete;
  ~SelectedColumn() { ::SelectObject(SharedGridContext(), previous_); }

 private:
  HGDIOBJ previous_;
};

// Also turns away NaN, which would pass a plain test for step <= 0.
bool UsableStep(double step) { return std::isfinite(step) && step > 0; }

// A window x of a tick, or false when it is out of reach of the int coordinates.
bool TickX(double tick, LONGLONG origin, int x0, LONGLONG* x) {
  // The tick is rounded before the whole-number shift, so its column in the block does not depend
  // on where the strip starts. Tick 100.5 with origin 40 and x0 10 gives 101 - 40 + 10 = 71.
  const double rounded = std::floor(tick + 0.5) - static_cast<double>(origin) + x0;
  // Half of INT_MAX leaves callers room to add to the result; an infinite or NaN tick ends here
  // too.
  if (!std::isfinite(rounded) || std::fabs(rounded) > INT_MAX / 2) return false;
  *x = static_cast<LONGLONG>(rounded);
  return true;
}

// The caller owns the pen and must delete it after selecting the previous one back.
HPEN DottedPen(COLORREF colour) {
  const LOGBRUSH brush = {BS_SOLID, colour, 0};
  return ::ExtCreatePen(kDottedPen, 1, &brush, 0, nullptr);
}

}  // namespace

// With 10 pixels per millimetre at 96 dpi the ratio is 10 / 3.78 = 2.65, times 3 is 7.9, so the
// step is 8. At 0 dpi the division gives infinity or NaN, and the answer is 1.
int GridDotStep(double pixelsPerMillimetre, int dotsPerInch) {
  const double step = std::ceil(pixelsPerMillimetre / (dotsPerInch / kMillimetresPerInch) * kDotsPerStep);
  if (!std::isfinite(step) || step < 1) return 1;
  return static_cast<int>(std::min<double>(step, kLargestDotStep));
}

GraticuleDrawer::GraticuleDrawer(OWL::TColor gridColour, LONG channel, ULONG selector)
    : DrawerBase(1, 0x1000, channel, selector, kIdentityOfChannel1, kIdentityOfChannel2), gridColour_(gridColour) {
  // Creates the shared context now, if no earlier drawer has, rather than in the middle of a
  // paint.
  SharedGridContext();
}

// Bitmaps are left out because each drawer deletes its own. The transform, tick rows and limits
// also start afresh, so a copy needs its own SetPaneRect and OnScaleChanged before it can show a
// grid.
GraticuleDrawer::GraticuleDrawer(const GraticuleDrawer& other)
    : DrawerBase(other),
      recordLength_(other.recordLength_),
      axis_(other.axis_),
      blockBarPen_(other.blockBarPen_),
      blockBarColour_(other.blockBarColour_),
      gridColour_(other.gridColour_),
      state_(other.state_),
      useRows_(other.useRows_),
      showGrid_(other.showGrid_) {}

GraticuleDrawer::~GraticuleDrawer() { ReleaseBitmaps(); }

void GraticuleDrawer::ReleaseBitmaps() {
  if (rowBitmap_) ::DeleteObject(rowBitmap_);
  if (dotBitmap_) ::DeleteObject(dotBitmap_);
  rowBitmap_ = dotBitmap_ = nullptr;
  bitmapHeight_ = 0;
}

HRESULT STDMETHODCALLTYPE GraticuleDrawer::SetRecord(LONG index, IUnknown* record) {
  DrawerBase::SetRecord(index, record);
  if (auto host = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(record)) {
    host->Register(0, 0);
    host->Register(1, 7);
    host->Register(2, 7);
  }
  // The length stays 0 until a Refresh finds changed data.
  recordLength_ = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GraticuleDrawer::SetPaneRect(LONG tag, const RECT* rect) {
  DrawerBase::SetPaneRect(tag, rect);
  // Only the height matters, since the columns are one pixel wide and serve a pane of whatever
  // width. A rebuild leaves the row column blank; its ticks come back with the next OnScaleChanged
  // that carries a scale.
  if (PaneHeight() > 0 && (!rowBitmap_ || bitmapHeight_ != PaneHeight())) RebuildBitmaps();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GraticuleDrawer::GetKind(LONG, ULONG* kind, LONG* leftMargin, LONG* rightMargin) {
  return AnswerKind(kind, leftMargin, rightMargin, kKindGrid, 0, 0);
}

int GraticuleDrawer::DotStep(HDC dc, bool vertical) {
  IDrawerDataPane* pane = DataPane();
  if (!pane) return kDotsPerStep;  // as the screen's
  // A failed answer becomes NaN, which GridDotStep turns into a step of 1.
  double pixels = std::nan("");
  if (FAILED(vertical ? pane->GetPixelsPerMillimetreY(&pixels) : pane->GetPixelsPerMillimetreX(&pixels)))
    pixels = std::nan("");
  return GridDotStep(pixels, ::GetDeviceCaps(dc, vertical ? LOGPIXELSY : LOGPIXELSX));
}

void GraticuleDrawer::RebuildBitmaps() {
  ReleaseBitmaps();
  const int height = PaneHeight();
  if (height <= 0) return;
  rowBitmap_ = ::CreateBitmap(1, height, 1, 1, nullptr);
  dotBitmap_ = ::CreateBitmap(1, height, 1, 1, nullptr);
  // Both columns exist or neither does, so rowBitmap_ alone can stand for the pair in SetPaneRect.
  if (!rowBitmap_ || !dotBitmap_) {
    ReleaseBitmaps();
    return;
  }
  bitmapHeight_ = height;
  const int step = DotStep(SharedGridContext(), true);
  {
    // The inner scope takes the row column out of the context before the dot column goes in. White
    // means "leave the pane alone" in the later blit, so an all-white column draws nothing.
    SelectedColumn row(rowBitmap_);
    ::PatBlt(SharedGridContext(), 0, 0, 1, height, WHITENESS);
  }
  SelectedColumn dots(dotBitmap_);
  ::PatBlt(SharedGridContext(), 0, 0, 1, height, WHITENESS);
  for (int y = 0; y < height; y += step) ::SetPixel(SharedGridContext(), 0, y, RGB(0, 0, 0));
}

HRESULT STDMETHODCALLTYPE GraticuleDrawer::OnScaleChanged(ULONG axis, const ZEF::DragScaleTransform* transform,
                                                          IUnknown* scale) {
  if (static_cast<LONG>(axis) != axis_) return S_FALSE;
  // Stored before the rows are rebuilt, because RebuildRows places the limits with it.
  if (transform) transform_ = *transform;
  if (scale) RebuildRows(scale);
  return S_OK;
}

void GraticuleDrawer::RebuildRows(IUnknown* scale) {
  const RECT& pane = PaneRect();
  // An empty pane keeps the previous rows and limits.
  if (pane.left >= pane.right || pane.top >= pane.bottom) return;
  topVisible_ = bottomVisible_ = 0;
  state_ &= ~kNoTicks;
  auto drawing = MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(scale);
  LONG count = 0;
  if (!drawing || FAILED(drawing->GetTickCount(&count))) {
    // Draw sees this state, paints the grey background and stops before the grid.
    state_ = kNoTicks;
  } else {
    tickRows_.clear();
    if (count > 0) {
      tickRows_.resize(static_cast<size_t>(count));
      LONG filled = 0;
      if (FAILED(drawing->GetTicks(count, tickRows_.data(), &filled))) filled = 0;
      // Keeps the size within what was asked for, whatever number the scale reports.
      tickRows_.resize(static_cast<size_t>(std::clamp<LONG>(filled, 0, count)));
    }
    double a = 0, b = 0;
    if (SUCCEEDED(drawing->GetLimits(&a, &b))) {
      // With offset -100 and scale -2, limits 0 and 80 become 200 and 40; the swap makes 40 the
      // top. In a pane 150 high the top limit shows at 40, while the bottom one at 200 is out of
      // view and gets no shading.
      double ya = (transform_.offset + a) * transform_.scale, yb = (transform_.offset + b) * transform_.scale;
      if (ya > yb) std::swap(ya, yb);
      const int height = PaneHeight();
      if (std::isfinite(ya) && ya > 0 && ya < height) {
        topLimit_ = static_cast<int>(ya);
        topVisible_ = 1;
      }
      if (std::isfinite(yb) && yb > 0 && yb < height) {
        bottomLimit_ = static_cast<int>(yb);
        bottomVisible_ = 1;
      }
    }
  }
  // Without a bitmap, as in the metafile variant, the rows live in tickRows_ alone.
  if (!rowBitmap_) return;
  SelectedColumn row(rowBitmap_);
  ::PatBlt(SharedGridContext(), 0, 0, 1, bitmapHeight_, WHITENESS);
  // Tested after the wipe, so that old rows vanish even when the scale has no ticks to replace
  // them.
  if ((state_ & kNoTicks) || count <= 0) return;
  for (const ZEF::DragScaleTick& tick : tickRows_)
    if (tick.position >= 0 && tick.position < bitmapHeight_) ::SetPixel(SharedGridContext(), 0, tick.position, 0);
}

HRESULT STDMETHODCALLTYPE GraticuleDrawer::Refresh(ULONG) {
  if (DataChanged())
    if (auto host = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(Record())) host->GetLength(&recordLength_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GraticuleDrawer::ApplySettings(IUnknown* settings, LONG, LONG) {
  auto grid = MVN::COMPtr<ZEF::ITraceGridSettings>::Query(settings);
  VARIANT_BOOL show = VARIANT_TRUE;
  COLORREF colour = gridColour_;
  ULONG useRows = useRows_;
  // Only S_OK is taken; with another success code the settings stay as they were.
  if (grid && grid->GetGrid(&show, &colour, &useRows) == S_OK) {
    gridColour_ = colour;
    showGrid_ = show != 0;
    useRows_ = useRows;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GraticuleDrawer::Clone(ULONG flags, IKymoRecordDrawer** out) {
  if (!out) return S_OK;
  GraticuleDrawer* copy = (flags & kMetafileClone) ? new MetafileGraticuleDrawer(*this) : new GraticuleDrawer(*this);
  // This reference belongs to the caller.
  copy->AddRef();
  *out = copy;
  return S_OK;
}

COLORREF GraticuleDrawer::GridInk(const OWL::TDC& dc) {
  COLORREF colour = gridColour_;
  if (IDrawerDataPane* pane = DataPane()) pane->GetContrastColour(gridColour_, &colour);
  return ::GetNearestColor(dc, colour);
}

HRESULT GraticuleDrawer::Draw(OWL::TDC& dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x0,
                              const RECT& clip, ULONG, TimeTickRecord* ticks, const ZEF::BlockTimeDescription*) {
  const LONGLONG width = end - first;
  const LONGLONG xEnd = x0 + width;
  const int height = PaneHeight();
  // The background; a later block's from its own first column, so that it leaves the
  // blocks before it as they were painted.
  const LONGLONG blockX = locator.offset < 0 ? x0 - locator.offset : x0;
  // With x0 10 and offset -40 the block's first column is 50, and a later block's background
  // starts no further left than that. The first block fills from the clip edge.
  const LONG xa = locator.record ? static_cast<LONG>(std::max<LONGLONG>(clip.left, blockX)) : clip.left;
  const LONG xb = static_cast<LONG>(std::min<LONGLONG>(clip.right, xEnd));
  if (xa < xb) {
    COLORREF background = RGB(255, 255, 255);
    if (state_ & kNoTicks)
      background = ::GetSysColor(COLOR_3DLIGHT);
    else if (IDrawerDataPane* pane = DataPane())
      pane->GetBackgroundColour(&background);
    HBRUSH brush = ::CreateSolidBrush(background);
    const RECT area = {xa, 0, xb, height};
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
  }
  // The bar left of a later block's first sample; then the strip starts with the block.
  LONGLONG offset = locator.offset;
  if (offset < 0 && locator.record > 0) {
    // width + offset is the distance from the block's start to the strip's end. The bar stands
    // three columns before the block, so it can fall inside a strip that the block itself misses:
    // width 100 and offset -102 put it at x0 + 99.
    if (offset <= -2 && width + offset >= -kBlockBarLeft) {
      HPEN pen = ::CreatePenIndirect(&blockBarPen_);
      HGDIOBJ previous = ::SelectObject(dc, pen);
      const int x = static_cast<int>(x0 - offset - kBlockBarLeft);
      ::MoveToEx(dc, x, kBlockBarInset, nullptr);
      ::LineTo(dc, x, height - kBlockBarInset);
      ::SelectObject(dc, previous);
      ::DeleteObject(pen);
    }
    first -= offset;
    x0 = static_cast<int>(x0 - offset);
    offset = 0;
    // The block starts at or beyond the strip's end, so only its bar could show here.
    if (first >= end) return S_OK;
  }
  if (!ticks || !showGrid_ || (state_ & kNoTicks)) return S_OK;
  // The time ticks from the strip's block on; no usable step, no grid (never an endless loop).
  const double t0 = ticks->firstTickX, step = ticks->minorSpacing;
  if (!UsableStep(step) || !std::isfinite(t0)) return S_OK;
  const double p = static_cast<double>(offset);
  // Goes in whole steps to the tick nearest the strip's start instead of walking there from t0.
  // With t0 5, step 20 and offset 58, 53 / 20 rounds to 3 and the first tick is 65.
  const double firstTick = p > std::floor(t0 + 0.5) ? std::floor((p - t0) / step + 0.5) * step + t0 : t0;
  DrawGrid(dc, x0, end - first, offset, firstTick, step);
  return S_OK;
}

void GraticuleDrawer::DrawGrid(OWL::TDC& dc, int x0, LONGLONG width, LONGLONG p, double firstTick, double step) {
  const int xEnd = static_cast<int>(std::min<LONGLONG>(x0 + width, INT_MAX / 2));
  HBRUSH shade = ::CreateSolidBrush(kOutsideLimitsColour);
  if (topVisible_) {
    const RECT above = {x0, 0, xEnd, topLimit_};
    ::FillRect(dc, &above, shade);
  }
  if (bottomVisible_) {
    const RECT below = {x0, bottomLimit_, xEnd, PaneHeight()};
    ::FillRect(dc, &below, shade);
  }
  ::DeleteObject(shade);
  HBRUSH ink = ::CreateSolidBrush(GridInk(dc));
  HGDIOBJ previousBrush = ::SelectObject(dc, ink);
  // A monochrome source takes the target's text colour for its black bits and the background
  // colour for its white ones. The raster operation needs true black and white here, or the brush
  // would land on the wrong pixels.
  const COLORREF previousText = ::SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF previousBack = ::SetBkColor(dc, RGB(255, 255, 255));
  // With useRows_ set there are no separate rows: DrawColumns then stamps the row column, which
  // marks just the points where time ticks and scale ticks cross.
  if (!useRows_) {
    // Dots at the same block columns whatever the strip's start: they stay while data scroll.
    const int stepX = DotStep(dc, false);
    // With p 100 and a step of 3, r is 1 and the dots start at x0 + 2, block column 102. Scrolled
    // on by one, p 101 gives x0 + 1, which is column 102 again.
    const int r = static_cast<int>(p % stepX);
    DrawRows(dc, r ? x0 + stepX - r : x0, xEnd, stepX);
  }
  bool drewAny = false;
  DrawColumns(dc, x0, p, xEnd, firstTick, step, &drewAny);
  ::SetBkColor(dc, previousBack);
  ::SetTextColor(dc, previousText);
  ::SelectObject(dc, previousBrush);
  ::DeleteObject(ink);
}

void GraticuleDrawer::DrawRows(OWL::TDC& dc, int from, int to, int step) {
  if (!rowBitmap_ || step < 1) return;
  SelectedColumn row(rowBitmap_);
  for (int x = from; x < to; x += step)
    ::BitBlt(dc, x, 0, 1, bitmapHeight_, SharedGridContext(), 0, 0, kBlitBrushOnBlack);
}

void GraticuleDrawer::DrawColumns(OWL::TDC& dc, int x0, LONGLONG origin, int xEnd, double tick, double step,
                                  bool* drewAny) {
  HBITMAP column = useRows_ ? rowBitmap_ : dotBitmap_;
  if (!column || !UsableStep(step)) return;
  SelectedColumn selected(column);
  LONGLONG x = 0;
  // Ticks only grow, so the first one past the right edge or out of range ends the loop.
  while (TickX(tick, origin, x0, &x) && x < xEnd) {
    ::BitBlt(dc, static_cast<int>(x), 0, 1, bitmapHeight_, SharedGridContext(), 0, 0, kBlitBrushOnBlack);
    if (drewAny) *drewAny = true;
    const double next = tick + step;
    if (!(next > tick)) break;  // a step lost in a far tick's precision
    tick = next;
  }
}

// The pen supplies the dots, so the step goes unused and each row is a single line.
void MetafileGraticuleDrawer::DrawRows(OWL::TDC& dc, int from, int to, int) {
  HPEN pen = DottedPen(GridInk(dc));
  HGDIOBJ previous = ::SelectObject(dc, pen);
  for (const ZEF::DragScaleTick& tick : tickRows_) {
    if (tick.position < 0) continue;
    ::MoveToEx(dc, from, tick.position, nullptr);
    ::LineTo(dc, to, tick.position);
  }
  ::SelectObject(dc, previous);
  ::DeleteObject(pen);
}

// Draws full-height lines whatever useRows_ says, since there is no column bitmap to choose.
void MetafileGraticuleDrawer::DrawColumns(OWL::TDC& dc, int x0, LONGLONG origin, int xEnd, double tick, double step,
                                          bool* drewAny) {
  if (!UsableStep(step)) return;
  HPEN pen = DottedPen(GridInk(dc));
  HGDIOBJ previous = ::SelectObject(dc, pen);
  LONGLONG x = 0;
  while (TickX(tick, origin, x0, &x) && x < xEnd) {
    ::MoveToEx(dc, static_cast<int>(x), 0, nullptr);
    ::LineTo(dc, static_cast<int>(x), PaneHeight());
    if (drewAny) *drewAny = true;
    const double next = tick + step;
    // At 2^53 a step of 1 leaves the tick unchanged, and with an origin close by the loop would
    // never end.
    if (!(next > tick)) break;
    tick = next;
  }
  ::SelectObject(dc, previous);
  ::DeleteObject(pen);
}

}  // namespace KymoDraw
