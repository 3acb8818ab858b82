#pragma once
// The graticule drawers: GraticuleDrawer paints the lowest layer of a channel strip: the
// background, the shading outside the channel scale's limits, dotted rows at the vertical
// scale's ticks and dotted columns at the time axis's ticks, and a bar where a new block
// starts. On screen the dots are blitted from one-pixel-wide monochrome columns (ROP 0xB8074A:
// the brush where the source is black), laid so that they stay in place while the data scroll;
// MetafileGraticuleDrawer, its clone for metafiles, draws the same lines with pens. Every grid
// drawer of the process blits through one shared memory context.
//
// A time tick step that is not positive and finite draws no columns and no rows (never an
// endless column loop), and the dot step is at least 1 (a device that reports 0 dots per inch,
// a pixels-per-millimetre answer that is not finite).
#include <vector>

#include "platform/owl/Color.h"
#include "tracepane/RecordDrawer.h"

namespace KymoDraw {

// The dot step of the grid in one direction: ceil(m / (dpi / 25.399999618530273) x 3), m the
// data pane's pixels per millimetre (3 at 96 dpi on screen); at least 1.
int GridDotStep(double pixelsPerMillimetre, int dotsPerInch);

constexpr ULONG kNoTicks = 0xC0000000;     // the scale could not give its ticks
constexpr DWORD kBlitBrushOnBlack = 0xB8074A;
constexpr COLORREF kBlockBarColour = RGB(0, 0, 128);
constexpr COLORREF kOutsideLimitsColour = RGB(245, 242, 230);

class GraticuleDrawer : public DrawerBase {
 public:
  GraticuleDrawer(OWL::TColor gridColour, LONG channel, ULONG selector);
  GraticuleDrawer(const GraticuleDrawer& other);
  ~GraticuleDrawer() override;

  // The three registrations (0, 0), (1, 7), (2, 7) on the host record.
  HRESULT STDMETHODCALLTYPE SetRecord(LONG index, IUnknown* record) override;
  HRESULT STDMETHODCALLTYPE SetPaneRect(LONG tag, const RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetKind(LONG reserved, ULONG* kind, LONG* leftMargin, LONG* rightMargin) override;
  HRESULT STDMETHODCALLTYPE GetText(ULONG, LONG, MVN::String*, SHORT*) override { return S_FALSE; }
  // The left scale's transform; its ticks and limits from the scale's drawing interface.
  HRESULT STDMETHODCALLTYPE OnScaleChanged(ULONG axis, const ZEF::DragScaleTransform* transform,
                                           IUnknown* scale) override;
  HRESULT STDMETHODCALLTYPE Refresh(ULONG reserved) override;
  HRESULT Draw(OWL::TDC& dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x, const RECT& clip,
               ULONG flags, TimeTickRecord* ticks, const ZEF::BlockTimeDescription* context) override;
  HRESULT STDMETHODCALLTYPE GetExtent(ULONG, ULONG, LONGLONG, LONGLONG, ZEF::DragScaleInterval*) override {
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE ApplySettings(IUnknown* settings, LONG reserved, LONG channel) override;
  // flags 0x40000000: a MetafileGraticuleDrawer.
  HRESULT STDMETHODCALLTYPE Clone(ULONG flags, IKymoRecordDrawer** out) override;

  // Own operations, in slot order.
  virtual void RebuildBitmaps();
  virtual void DrawRows(OWL::TDC& dc, int from, int to, int step);
  virtual void DrawColumns(OWL::TDC& dc, int x0, LONGLONG origin, int xEnd, double tick, double step, bool* drewAny);

  // For the tests.
  ULONG State() const { return state_; }
  const std::vector<ZEF::DragScaleTick>& TickRows() const { return tickRows_; }
  bool TopLimitVisible() const { return topVisible_ != 0; }
  bool BottomLimitVisible() const { return bottomVisible_ != 0; }
  int TopLimit() const { return topLimit_; }
  int BottomLimit() const { return bottomLimit_; }
  HBITMAP RowBitmap() const { return rowBitmap_; }
  HBITMAP DotBitmap() const { return dotBitmap_; }

 protected:
  int PaneHeight() const { return PaneRect().bottom - PaneRect().top; }
  // The grid colour's contrast on the pane background, the nearest the device has.
  COLORREF GridInk(const OWL::TDC& dc);
  // The dot step on a device (3 without a data pane, as on the screen).
  int DotStep(HDC dc, bool vertical);
  void RebuildRows(IUnknown* scale);
  void DrawGrid(OWL::TDC& dc, int x0, LONGLONG width, LONGLONG p, double firstTick, double step);
  void ReleaseBitmaps();

  LONGLONG recordLength_ = 0;
  LONG axis_ = 1;
  LOGPEN blockBarPen_ = {PS_SOLID, {2, 0}, kBlockBarColour};
  OWL::TColor blockBarColour_{kBlockBarColour};
  OWL::TColor gridColour_;
  HBITMAP rowBitmap_ = nullptr;
  HBITMAP dotBitmap_ = nullptr;
  int bitmapHeight_ = 0;
  ZEF::DragScaleTransform transform_ = {1, 0};
  std::vector<ZEF::DragScaleTick> tickRows_;
  ULONG state_ = 0;
  ULONG useRows_ = 0;
  int topLimit_ = 0;
  int bottomLimit_ = 0;
  SHORT topVisible_ = 0;
  SHORT bottomVisible_ = 0;
  BYTE showGrid_ = 1;
};

class MetafileGraticuleDrawer : public GraticuleDrawer {
 public:
  explicit MetafileGraticuleDrawer(const GraticuleDrawer& other) : GraticuleDrawer(other) {}
  void RebuildBitmaps() override {}
  void DrawRows(OWL::TDC& dc, int from, int to, int step) override;
  void DrawColumns(OWL::TDC& dc, int x0, LONGLONG origin, int xEnd, double tick, double step, bool* drewAny) override;
};

}  // namespace KymoDraw
