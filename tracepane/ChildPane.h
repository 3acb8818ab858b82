#pragma once
// The child pane base: one horizontal strip of a data pane (a channel
// strip or the time axis). It owns the strip's drawers, stable-sorted into eight layers by
// order / 256, keeps per layer a damaged x-range and, where wanted, an off-screen picture,
// paints the damaged parts through the drawers, scrolls the pictures by a self-BitBlt that
// damages only the uncovered strip, composites the layers (layer 7 alpha-blended) onto the
// screen and draws the sunken border. It is also the IDragScaleObserver of the strip's
// scale controls, whose operations only the channel pane implements.
//
// The owner services a child pane needs of its data pane are one interface,
// ChildPaneOwner, which the data pane implements. Its rotation switch is always false, so
// the rotated branches of Paint and the composition are kept minimal (s = 0).
//
// Every operation the host calls (IDragScaleObserver) runs inside MVN::GuardedCall; the
// throws inside C++ call chains (SetRect through ScreenBitMapDC, Load of a newer version)
// pass to the caller.
#include <windows.h>

#include <memory>

#include "foundation/Bitset.h"
#include "foundation/BinStream.h"
#include "foundation/ComObject.h"
#include "hostbinding/framework/Arrays.h"
#include "platform/owl/DC.h"
#include "platform/zef/include/Zef.h"
#include "tracepane/DrawingUtils.h"
#include "tracepane/RecordDrawer.h"

namespace KymoDraw {

// Paint flags of the child panes (the data pane composes them).
constexpr ULONG kPaintIntoPicture = 0x4000000;   // draw into layer 0's picture, not the context
constexpr ULONG kPaintNoWhite = 0x10000000;      // do not clear pictures to white
constexpr ULONG kPaintNoCopy = 0x100000;         // do not copy layer pictures into layer 0
constexpr ULONG kPaintSkipTraces = 0x200000;     // skip drawers of kind kKindTrace
constexpr ULONG kPaintClearWhite = 0x80000;      // (internal) clear the picture to white first
constexpr ULONG kPaintRecordingBlock = 0x80000000;
constexpr ULONG kPaintOtherBlock = 0x8000000;
// GetDamagedExtent flags.
constexpr ULONG kExtentPaneOnly = 0x1000000;
constexpr ULONG kExtentDamaged = 0x4000000;

// Layer flags.
constexpr ULONG kLayerKeepsPicture = 0x80000000;
constexpr ULONG kLayerRedraw = 0x40000000;
constexpr ULONG kLayerOnWhite = 0x20000000;
constexpr ULONG kLayerDrawn = 0x10000000;

constexpr int kLayerCount = 8;

// What a child pane uses of its owner, the data pane.
class ChildPaneOwner {
 public:
  // Invalidates a rectangle of the data window (erase false).
  virtual void InvalidateRect(const RECT& rect) = 0;
  // Scrolls a rectangle horizontally by dx, invalidating what it uncovers.
  virtual void ScrollRect(const RECT& rect, LONGLONG dx) = 0;
  // True while the owner samples with its sweep display on (its live scrolling).
  virtual bool IsSweeping() = 0;
  // Whether layer pictures are held rotated during a sweep: always false in this system.
  virtual bool IsRotated() { return false; }
  // The owner's live x; kept at the pane width outside rotated mode (s = 0).
  virtual int SweepPosition() = 0;
  // The layered-drawing flag and the no-layers option (option bit 23).
  virtual bool LayeredDrawing() = 0;
  virtual bool NoLayersOption() = 0;
  bool IsLayered() { return LayeredDrawing() && !NoLayersOption(); }
  virtual bool IsSampling() = 0;
  // The position drawn at the right edge of the data area, the x of that edge (client
  // width less the margin) and the inner margin (2).
  virtual LONGLONG EndPosition() = 0;
  virtual int RightDataEdge() = 0;
  virtual int InnerMargin() { return 2; }
  // When the owner's redraw-before-paint flag is set, flushes its cached state and clears it.
  virtual void FlushDirtyState() = 0;
  virtual IDrawerDataPane* DrawerDataPane() = 0;
  // The channel policy: the channel pair of a pane id.
  virtual ZEF::TraceChannel ChannelOfPane(int paneId) = 0;
  // The visible interval of positions [first, last].
  virtual HRESULT GetVisibleInterval(LONGLONG* first, LONGLONG* last) = 0;
  // The block shown at a position (-1 when there is none).
  virtual LONG BlockAt(LONGLONG position) = 0;
  // The host record (the record map's object), not counted; null without a record.
  virtual IUnknown* HostRecord() = 0;
  // The auto-scale callback; false when it is empty.
  virtual bool AutoScaleCallback(ULONG side, const ZEF::TraceChannel& channel) = 0;
  // The owner's subject (the channel pane's message sink).
  virtual ZEF::ISubject* Subject() = 0;
  // Option flags: bit 31 ignore units, bit 27 hides the second button without a record,
  // bit 23 the no-layers option.
  virtual ULONG OptionFlags() = 0;
  // The owner's printing flag (KymoDraw::IDrawPrintable; null: never printing).
  virtual IDrawPrintable* Printable() { return nullptr; }
  // A scale drag of a channel pane ended (the data pane's RaiseChannelEvent).
  virtual void ScaleDragFinished(int paneId, ULONG side, ULONG word, ZEF::IDragScaleWindow* window) = 0;

 protected:
  ~ChildPaneOwner() = default;
};

// One layer's record.
struct PaneLayer {
  std::unique_ptr<RECT> translucentArea;
  RECT damaged = {0, 0, 0, 0};
  std::shared_ptr<ScreenBitMapDC> picture;
  int first = -1;
  int end = -1;
  ULONG flags = kLayerOnWhite;
  int alpha = 255;
};

// The plain init record of a child pane (fields in their stored order).
struct ChildPaneBaseInit {
  LONG paneTag = 0;
  LONG leftMargin = 0;
  LONG rightMargin = 0;
  LONG paneId = 0;
  SHORT painted = 0;
  POINT anchor = {0, 0};
  RECT rect = {0, 0, 0, 0};
  BYTE rightUnitsFound = 0;
  BYTE leftUnitsFound = 0;
  BYTE marginsStale = 1;
};

class ChildPaneBase : public MVN::SimpleUnknownImp1<ZEF::IDragScaleObserver>, public ChildPaneBaseInit {
 public:
  ChildPaneBase(ChildPaneOwner* owner, LONG paneId);
  ~ChildPaneBase() override;

  // IDragScaleObserver: E_NOTIMPL here.
  HRESULT STDMETHODCALLTYPE BeginDrag(ULONG id, ULONG value) override;
  HRESULT STDMETHODCALLTYPE EndDrag(ULONG id, ULONG value) override;
  HRESULT STDMETHODCALLTYPE ScalingChanged(ULONG id, ULONG value, const ZEF::DragScaleTransform* transform) override;
  HRESULT STDMETHODCALLTYPE AutoScale(ULONG id) override;
  HRESULT STDMETHODCALLTYPE GetDataRange(ULONG axis, ZEF::DragScaleInterval* range, VARIANT_BOOL* sameScaling) override;

  virtual void DrawBorder(const OWL::TDC& dc, ULONG word);
  // Lays the pane out: tag, scale anchor, rectangle (data-window coordinates), the scale
  // widths and the gap (used by the channel pane). May throw (a picture that cannot be made).
  virtual HRESULT SetRect(LONG tag, POINT anchor, const RECT& rect, int leftWidth, int rightWidth, int gap);
  virtual HRESULT ApplySettings(IUnknown* settings, LONG word, LONG channel);
  virtual HRESULT AddDrawer(ULONG flags, IKymoRecordDrawer* drawer, int alpha);
  virtual HRESULT RemoveDrawers(ULONG kindMask, ULONG id1, ULONG id2);
  virtual HRESULT Refresh(ULONG word);
  virtual HRESULT OnSamplingStarted(LONG word);
  virtual HRESULT OnBlockStarted(LONG block, SHORT flag);
  virtual HRESULT OnDataAppended(LONGLONG newEnd, LONGLONG change, LONGLONG* furthest, ULONG flags);
  virtual HRESULT OnBlockEnded(LONG block, LONG word);
  virtual HRESULT OnSamplingStopped(SHORT flag);
  virtual HRESULT OnOnlineNotice(LONG a, LONG b);
  // Renders the damaged parts of the layers in the set (dc may be null).
  virtual HRESULT Paint(OWL::TDC* dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x0,
                        const RECT& update, ULONG flags, TimeTickRecord* ticks,
                        const ZEF::BlockTimeDescription* context, const MVN::Bitset& layers);
  virtual void Load(MVN::IBinInStream& in) = 0;
  virtual void Save(MVN::IBinOutStream& out) = 0;
  virtual bool HasUnits() { return leftUnitsFound || rightUnitsFound; }
  virtual HRESULT GetLeftScale(ULONG word, ZEF::IDragScale** out);
  virtual HRESULT GetRightScale(ULONG word, ZEF::IDragScale** out);
  virtual HRESULT ForwardReservedB(LONG word);
  // Copies the pane picture to the screen.
  virtual void Composite(const OWL::TDC& dc, int x, bool drawLine);
  // Left and top inclusive, right and bottom exclusive.
  virtual bool HitTest(POINT point) const;

  void DamageAll();
  void InvalidatePane();
  // Damages [x0, x1) from layer a up to b (exclusive), optionally forcing layer 0.
  void DamageRange(int x0, int x1, int a, int b, bool forceLayer0);
  // The damaged extent for the owner: (left, right) widened by the drawers' margins.
  void GetDamagedExtent(HRGN updateOrNull, ULONG flags, int* left, int* right);
  void ScrollLayers(LONGLONG dx, bool shiftPictures, bool scrollScreen);
  static void DrawPaneBorder(ChildPaneOwner* owner, const OWL::TDC& dc, const RECT& rect, LONG id);

  // For the owner and the tests.
  const PaneLayer& Layer(int i) const { return layers_[i]; }
  PaneLayer& Layer(int i) { return layers_[i]; }
  const RECT& LayerArea() const { return layerArea_; }
  ULONG DrawerCount() const { return drawers_.Count(); }
  IKymoRecordDrawer* Drawer(ULONG i) const { return drawers_.At(i); }
  ChildPaneOwner* Owner() const { return owner_; }
  const RECT& Rect() const { return rect; }
  static int LayerOfOrder(LONG order) { return order / 256; }

 protected:
  void RecomputeLayerIndices();
  void RecomputeMarginsIfStale();
  // Draws the drawers of one layer into dc (step 8a).
  void DrawLayerDrawers(OWL::TDC& dc, const PaneLayer& layer, const RECT& R, LONGLONG P, LONGLONG Q,
                        const ZEF::RecordOffset& S, int x0, ULONG flags, TimeTickRecord* ticks,
                        const ZEF::BlockTimeDescription* context);

  ChildPaneOwner* owner_;
  InterfaceArray<IKymoRecordDrawer> drawers_;
  PaneLayer layers_[kLayerCount];
  RECT layerArea_ = {0, 0, 0, 0};
};

}  // namespace KymoDraw
