#pragma once
// The data pane: the model and controller of one trace display, without a window of its own.
// It shows a strip of a host record source, or of the data arriving while the host samples, as
// channel panes stacked over a time scale; keeps the horizontal scale as an exact fraction
// (samples per pixel column) and the position as the 64-bit pixel of the data area's right
// edge in its record map; lays out, scrolls, paints block by block and follows live data. It
// is the host's online-data sink and comments observer, a framework subject, the drawers'
// IDrawerDataPane, the child panes' owner and a printable object; it relays window events to
// the interactive objects a client adds.
//
// The pane's own virtual operations follow IOnlineDataSink's in a fixed order (74 slots in
// all, with IUnknown's); the window services among them stay abstract for the data window
// (timers, invalidation, scrolling, moving, the control factories). Overrides of the secondary
// bases are declared after them, so that they do not move those slots.
//
// The host keeps the pane without a reference: AddRef and Release answer 1 and never delete
// it, and the destructor unregisters it from its record source. Every operation the host
// calls (IOnlineDataSink, ICommentsObserver) runs inside MVN::GuardedCall.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>

#include "foundation/BinStream.h"
#include "foundation/Bitset.h"
#include "hostbinding/framework/Arrays.h"
#include "hostbinding/messages/ZEFSubject.h"
#include "platform/owl/CommandEnabler.h"
#include "platform/zef/include/Zef.h"
#include "tracepane/ChannelPane.h"
#include "tracepane/PaneControls.h"
#include "tracepane/TimeScale.h"

namespace KymoDraw {

class DataPane;

// An object a client lets share a data pane's window: it hears the window's input and the
// pane's events, in the order of its key among the pane's objects.
struct IInteractiveObject : IUnknown {
  // Window input.
  virtual void OnMouse(UINT message, UINT keys, POINT point) = 0;
  virtual void OnMouseLeave() = 0;
  virtual void OnTimer(UINT id) = 0;
  virtual bool OnNotify(WPARAM wParam, LPARAM lParam) = 0;
  // True when it set the cursor; *goOn false ends the dispatch there.
  virtual bool OnSetCursor(HWND window, UINT hitCode, UINT message, bool* goOn) = 0;
  // Painting, scrolling and layout.
  virtual void PaintBegun(const RECT& rect) = 0;
  virtual void PaintEnded(HDC dc, const RECT& rect) = 0;
  virtual void ScrollBegun() = 0;
  virtual void ScrollEnded(LONGLONG dx, ULONG flags) = 0;
  virtual void ScrollBarUpdated() = 0;
  // The client area less the time scale; true when the object lays the panes out itself.
  virtual bool TakeLayout(const RECT& client) = 0;
  virtual void PaneRectangle(int index, const RECT& rect) = 0;
  // The pane's window and record map.
  virtual void SetRecordMap(ZEF::IRecordDataPixMap* map) = 0;
  virtual void Attached() = 0;
  // Live data.
  virtual void SamplingStarted(ULONG word) = 0;
  virtual void SamplingStopped() = 0;
  virtual void DataAppended() = 0;
  // Settings and state.
  virtual void DisplaySettings(IUnknown* settings, LONG a, LONG b) = 0;
  virtual void DisplayMode(LONG word, LONG mode) = 0;
  virtual void InvalidateAll(ULONG flags) = 0;
  virtual void SaveState(MVN::IBinOutStream& out) = 0;
  virtual void LoadState(MVN::IBinInStream& in) = 0;
  virtual bool Check(LONG argument) = 0;
  // Events the pane passes on unchanged (kind 0 and 1: its two object events).
  virtual void ObjectEvent(int kind, LONG value) = 0;
  virtual void Relay(LONG a, LONG b, LONG c) = 0;
};

// Lets a client drag the borders of the channel panes: their tops and heights.
class IMVNDraggableRects {
 public:
  virtual void SetPaneRects(const AssignableArray<int, 0>& tops, const AssignableArray<int, 0>& heights) = 0;

 protected:
  ~IMVNDraggableRects() = default;
};

class InteractiveObjectContainer {
 public:
  // Both insert (counted); objects of equal order stay in the order they came.
  virtual void AddObject(IInteractiveObject* object, int order) = 0;
  virtual void InsertObject(IInteractiveObject* object, int order) = 0;

 protected:
  ~InteractiveObjectContainer() = default;
};

// Which host channel each channel pane shows (a concrete pane fills it).
class PaneChannelPolicy {
 public:
  // The channel pair of pane i; (0x80000000, 0xC0000000) when it shows none.
  virtual ZEF::TraceChannel ChannelOfPane(int pane) = 0;
  // i when the pane exists, else 0x80000000.
  virtual ULONG CheckPaneIndex(int pane) = 0;
  // The pair itself when it names a shown channel, else (0x80000000, 0xC0000000).
  virtual ZEF::TraceChannel CheckChannel(const ZEF::TraceChannel& channel) = 0;
  virtual ZEF::TraceChannel CheckDrawnChannel(const ZEF::TraceChannel& channel) = 0;

 protected:
  ~PaneChannelPolicy() = default;
};

// The scroll bar's numbers for a total length in pixels: pixels per unit (so that positions
// stay below 2^31), page and line steps in units, the range and the position.
struct ScrollArithmetic {
  LONG unit;
  LONG page;
  LONG line;
  LONG maximum;
  LONG pagePositions;
  LONG position;
};
ScrollArithmetic ScrollBarArithmetic(LONGLONG total, LONG dataWidth, LONGLONG rightEdge);

// The tops and bottoms of count channel panes and the time scale's top in a client area of
// height clientHeight (truncated tops, rounded bottoms, the last pane ending a gap above the
// time scale's share, timeScaleHeight: its strip with a gap above and below).
struct PaneRows {
  std::vector<std::pair<int, int>> panes;  // (top, bottom)
  int timeScaleTop;
};
PaneRows PaneLayout(int clientHeight, int count, int timeScaleHeight, int gap);

// Pending redraw flags.
constexpr ULONG kRedrawEverything = 0x80000000;
constexpr ULONG kRedrawAllLayers = 0xFF000000;
// Option flags (ChannelPane.h names bits 31, 27 and 23).
constexpr ULONG kDefaultOptions = 0x80000000;
// Paint flags of the record blocks.
constexpr ULONG kPaintBlock = 0x2000000;
constexpr ULONG kPaintDropPicture = 0x400000;
// SetDocument: keep the map and the position, only rebind the map to the source.
constexpr ULONG kDocumentRebind = 0x40000000;
// The record range a channel pane gets without a record.
constexpr LONG kNoRecordPair = 0x7FFFFFFE;
constexpr double kScreenPixelsPerMillimetre = 3.7795276158179276;
constexpr LONG kDataPaneVersion = 2;
constexpr LONG kInteractiveObjectsVersion = 2;

// The record of the channel event (ChannelEventId): the host channel pair and two words.
struct ChannelEventNotice {
  ULONG channel;
  ULONG selector;
  ULONG a;
  ULONG b;
};

// The pane's state, with its defaults.
struct DataPaneBase {
  HWND window = nullptr;
  HWND parent = nullptr;
  ULONG controlStyle = 0;
  LONG refreshMode = 0;  // 1: scrolling leaves the channel panes' record range
  ULONG channelScaleOptions = kLeftScale;
  ULONG channelScaleStyle = 0x2F30;
  LONG axisQueryValue = 10;
  LONG leftAxisWidth = 0;
  LONG rightAxisWidth = 0;
  RECT paneRect = {0, 0, 0, 0};
  POINT windowPosition = {0, 0};
  LONG clientWidth = 0;
  LONG clientHeight = 0;
  LONGLONG rightEdge = 0;  // pixel of the data area's right end in the record map
  LONGLONG liveEnd = 0;
  Rational scale{10, 1};
  LONG liveX = 0;
  LONG scrollUnit = 1;
  LONG displayMode = 2;
  MVN::Bitset leftAutoScale;
  MVN::Bitset rightAutoScale;
  ULONG pendingRedraw = 0;
  LONG minimumLeftWidth = 0;
  LONG minimumRightWidth = 0;
  VARIANT_BOOL redrawBeforePaint = 0;
  VARIANT_BOOL sampling = 0;
  VARIANT_BOOL layeredDrawing = 0;
  VARIANT_BOOL unusedFlag = 0;
  LONG blockArgument = 0;
  VARIANT_BOOL blockFlag = 0;
  ULONG lastObjectNotice = 0;
  ULONG optionFlags = kDefaultOptions;
  ULONG appendOption = 0;
  ULONG paintOption = 0;
  VARIANT_BOOL paintPending = 0;
  LONG paintPendingMark = -1;
  AssignableArrayInit<int, 1> tops;
  AssignableArrayInit<int, 1> heights;
  LONG printMarks[2] = {-1, -1};
  LONG dataWidthCopy = 0;
  COLORREF background = RGB(255, 255, 255);
  BYTE blockActive = 0;
  BYTE scrolling = 0;
  BYTE scrollWhileSampling = 1;
  BYTE liveMarker = 0;
  BYTE visible = 1;
  BYTE firstDataPending = 1;
};

class DataPane : public ZEF::IOnlineDataSink,
                 public ZEF::ICommentsObserver,
                 public ZEFSubject,
                 public IMVNDraggableRects,
                 public IDrawerDataPane,
                 public InteractiveObjectContainer,
                 public PaneChannelPolicy,
                 public DrawPrintableBase,
                 public ChildPaneOwner,
                 public DataPaneBase {
 public:
  // source: the host object whose records are shown (it answers ITraceRecordSource), or null.
  explicit DataPane(IUnknown* source = nullptr);
  DataPane(const DataPane&) = delete;
  DataPane& operator=(const DataPane&) = delete;

  // ---- The primary interface: IUnknown, then IOnlineDataSink (each guarded).
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CheckBeforeStart(BSTR* message, VARIANT_BOOL* allow) override;
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG word) override;
  HRESULT STDMETHODCALLTYPE BlockStarted(LONG block, ULONG reserved, double time, ULONG w1, ULONG w2, ULONG w3,
                                         ULONG w4, ULONG w5, ULONG w6, ULONG w7, VARIANT_BOOL flag) override;
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG word) override;
  HRESULT STDMETHODCALLTYPE BlockEnded(ULONG a, ULONG b) override;
  HRESULT STDMETHODCALLTYPE SamplingStopped(ULONG flag) override;
  HRESULT STDMETHODCALLTYPE Slot9(ULONG a, ULONG b) override;  // the relayed sink event
  HRESULT STDMETHODCALLTYPE Slot10() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot11() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCallback(IUnknown* callback) override;
  HRESULT STDMETHODCALLTYPE GetInterval(ULONG* value) override;
  HRESULT STDMETHODCALLTYPE Slot14(ULONG a1, ULONG a2, ULONG a3, ULONG* out) override;

  // ---- The pane's own operations, in slot order.
  virtual void AttachWindow(HWND parent, HWND window);
  virtual void DetachWindow();
  virtual void SetDisplayRect(const RECT& rect);
  virtual UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds);
  virtual bool KillTimer(UINT_PTR id);
  virtual void SetDisplaySettings(IUnknown* settings, LONG a, LONG b);
  virtual HRESULT ScrollToSample(LONGLONG offset, LONG record);
  virtual HRESULT ScrollToPosition(LONGLONG leftEdge);
  virtual HRESULT PutScale(LONGLONG numerator, LONGLONG denominator, const int* anchor);
  // rightEdge null: 0.
  virtual void SetDocument(ULONG flags, IUnknown* source, const LONGLONG* rightEdge);
  // The left and right pixels as record positions (block, columns from its start); 1 when
  // there is no data or the first is not before the last.
  virtual HRESULT GetVisibleRange(ZEF::RecordOffset* first, ZEF::RecordOffset* last);
  virtual HRESULT ReservedNotImplemented();
  // A version above 2 throws XMVN kVersionTooNew; below 2 nothing more is read.
  virtual void LoadState(MVN::IBinInStream& in);
  virtual void SaveState(MVN::IBinOutStream& out);
  virtual void InvalidateRect(const RECT& rect, bool erase);
  virtual void SetClientSize(SIZE size);
  virtual VARIANT_BOOL SetUnusedFlag(bool value);
  virtual bool UpdateBeforePaint();
  virtual void Paint(OWL::TDC& dc, const RECT& rect, HRGN region);
  virtual void RedrawLayer(int layer, bool keepPicture, ULONG flags, OWL::TDC* dc, int paneIndex, bool markDamaged);
  virtual void PaintOverlay(OWL::TDC& dc);
  // The zoom: an anchor x in the window keeps its data in view (the zoom control's work).
  virtual void SetScale(LONGLONG numerator, LONGLONG denominator, const int* anchor);
  virtual void ReservedEmpty(LONG a, LONG b, LONG c);
  virtual void EnableZoomCommand(int kind, OWL::TCommandEnabler& enabler);
  virtual void ExecuteZoomCommand(int kind, UINT id);
  virtual void BuildZoomMenu(HMENU menu, UINT first, UINT end);
  virtual void EnsureVisible(LONGLONG offset, LONG record);
  virtual void ZoomStep(bool zoomIn);
  virtual void SetScrollWhileSampling(bool value, bool notify);
  virtual void RelayToInteractiveObjects(LONG a, LONG b, LONG c);
  virtual void RaiseChannelEvent(int pane, ULONG a, ULONG b, IUnknown* c);
  virtual HRESULT AutoScaleHorizontally(int kind);
  virtual bool IsLiveScrolling();
  virtual void SetScrollWhileSamplingAndControl(bool value, bool notify);
  virtual void SetLiveMarker(bool value);
  virtual void Invalidate(bool erase) = 0;
  virtual int ScrollWindow(LONGLONG dx, const RECT* rect) = 0;
  virtual Rational GetScale();
  virtual double ReservedZero();
  virtual void InvalidateAll(ULONG flags);
  virtual void ReservedEmptyA();
  virtual void ReservedEmptyB();
  virtual VARIANT_BOOL SetSampling(bool value);
  virtual int GetHorizontalMargin() { return 2; }
  virtual int GetVerticalGap() { return 2; }
  virtual bool CanZoom(int kind);
  virtual void SetScaleValue(const Rational& scale);
  virtual void SetBackgroundColour(COLORREF colour);
  virtual std::unique_ptr<ScrollBar> CreateScrollBar(DataPane& owner) = 0;
  virtual std::unique_ptr<ZoomControl> CreateZoomControl(DataPane& owner, ULONG style) = 0;
  virtual bool MoveWindow(int x, int y, int width, int height, bool repaint) = 0;
  virtual void UpdateWindow() = 0;
  virtual void RelayObjectEventA(LONG value);
  virtual void RelayObjectEventB(LONG value);
  virtual ChannelPane* CreateChannelPane(int index);
  // False when the settings cannot give the channel's scaling.
  virtual bool ApplyChannelScaling(ZEF::ITraceChannelSettings* settings, LONG record, int pane);
  virtual void ClampPosition();
  virtual void EndScroll(bool notify);
  // Paints the record blocks between the window's x0 and x1.
  virtual void DrawData(OWL::TDC& dc, ULONG flags, const RECT& rect, int x0, int x1);

  // ---- Operations of the pane's clients (not virtual).
  // A drawer for the first channel pane: given the record map and added with alpha 255.
  // E_INVALIDARG without a channel pane.
  HRESULT AddChannelDrawer(IKymoRecordDrawer* drawer);
  // The first channel pane's vertical range: S_OK when it changed, else E_FAIL.
  HRESULT SetChannelRange(double low, double high);
  void RefreshChannelPanes();
  void InvalidatePanes();
  void NotifyInteractiveObjects(LONG value);
  // The window's input to the interactive objects, in order. Mouse messages carry the key
  // flags and the point in the window.
  void DispatchMouse(UINT message, UINT keys, POINT point);
  void DispatchMouseLeave();
  void DispatchTimer(UINT id);
  // True when an object set the cursor; an object that set it without asking to go on ends
  // the dispatch.
  bool DispatchSetCursor(HWND window, UINT hitCode, UINT message);
  // True when any object took the notification.
  bool DispatchNotify(WPARAM wParam, LPARAM lParam);
  // True when every object passes the check; else the first that failed, with a reference,
  // in *failed (when given).
  bool CheckInteractiveObjects(LONG argument, IInteractiveObject** failed);
  // A scroll-bar request (SB_ codes).
  void ScrollRequest(UINT code);
  void UpdateScrollBar();
  // The window position from the window's move message.
  void SetWindowPosition(POINT position) { windowPosition = position; }
  // Window x and record-map pixel.
  LONGLONG PixelOfX(int x) const { return rightEdge - (clientWidth - GetMargin()) + x; }
  LONGLONG XOfPixel(LONGLONG pixel) const { return pixel - rightEdge + clientWidth - GetMargin(); }
  LONG DataWidth() const { return clientWidth - 2 * GetMargin(); }
  int TimeScaleHeight();
  RECT DataArea() const { return RECT{GetMargin(), 0, clientWidth - GetMargin(), clientHeight}; }

  // The scroll bar and the zoom control deleted: the data window lets them go with its own
  // window, before their parent's window object would delete them.
  void DestroyControls() {
    scrollBar_.reset();
    zoom_.reset();
  }

  // For the data window and the tests.
  ULONG PaneCount() const { return panes_.Count(); }
  ChannelPane* Pane(ULONG i) const { return panes_.At(i); }
  TimeScale* Scale() const { return timeScale_; }
  ZEF::IRecordDataPixMap* RecordMap() const { return map_; }
  ZEF::ITraceRecordSource* RecordSource() const { return source_; }
  ScrollBar* ScrollBarControl() const { return scrollBar_.get(); }
  ZoomControl* ZoomControlWindow() const { return zoom_.get(); }
  const TimeTickRecord& Ticks() const { return ticks_; }

  // ---- ICommentsObserver.
  HRESULT STDMETHODCALLTYPE CommentsChanged(ULONG a1, ULONG a2, ULONG a3, ULONG a4, ULONG a5, ULONG a6) override;
  // ---- IMVNDraggableRects.
  void SetPaneRects(const AssignableArray<int, 0>& tops, const AssignableArray<int, 0>& heights) override;
  // ---- IDrawerDataPane.
  HRESULT STDMETHODCALLTYPE GetPrintContext(HDC* dc) override;
  HRESULT STDMETHODCALLTYPE GetPixelsPerMillimetreX(double* pixels) override;
  HRESULT STDMETHODCALLTYPE GetPixelsPerMillimetreY(double* pixels) override;
  HRESULT STDMETHODCALLTYPE GetPrintScale(double* x, double* y) override;
  HRESULT STDMETHODCALLTYPE GetNoLayers(VARIANT_BOOL* noLayers) override;
  HRESULT STDMETHODCALLTYPE SetLayerArea(LONG paneIndex, LONG order, const RECT* area) override;
  HRESULT STDMETHODCALLTYPE SetLayerAlpha(LONG paneIndex, LONG order, LONG alpha) override;
  HRESULT STDMETHODCALLTYPE GetDrawArea(LONG index, RECT* area) override;
  HRESULT STDMETHODCALLTYPE InvalidateArea(const RECT* area) override;
  // S_OK while sampling, S_FALSE (*idle true) when not.
  HRESULT STDMETHODCALLTYPE IsIdle(VARIANT_BOOL* idle) override;
  HRESULT STDMETHODCALLTYPE IsIdleForDrawing(VARIANT_BOOL* idle) override;
  HRESULT STDMETHODCALLTYPE GetBackgroundColour(COLORREF* colour) override;
  HRESULT STDMETHODCALLTYPE GetContrastColour(COLORREF colour, COLORREF* contrast) override;
  // ---- InteractiveObjectContainer.
  void AddObject(IInteractiveObject* object, int order) override;
  void InsertObject(IInteractiveObject* object, int order) override;
  // ---- IDrawPrintable: the time scale's font follows the printing context.
  HRESULT BeginPrint(HDC context) override;
  HRESULT EndPrint() override;
  // ---- ChildPaneOwner.
  void InvalidateRect(const RECT& rect) override { InvalidateRect(rect, false); }
  void ScrollRect(const RECT& rect, LONGLONG dx) override { ScrollWindow(dx, &rect); }
  bool IsSweeping() override { return IsLiveScrolling(); }
  int SweepPosition() override { return liveX; }
  bool LayeredDrawing() override { return layeredDrawing != 0; }
  bool NoLayersOption() override { return (optionFlags & kOptionNoLayers) != 0; }
  bool IsSampling() override { return sampling != 0; }
  LONGLONG EndPosition() override { return rightEdge; }
  int RightDataEdge() override { return clientWidth - GetMargin(); }
  void FlushDirtyState() override;
  IDrawerDataPane* DrawerDataPane() override { return this; }
  HRESULT GetVisibleInterval(LONGLONG* first, LONGLONG* last) override;
  LONG BlockAt(LONGLONG position) override;
  IUnknown* HostRecord() override { return map_; }
  bool AutoScaleCallback(ULONG side, const ZEF::TraceChannel& channel) override;
  ZEF::ISubject* Subject() override { return this; }
  ULONG OptionFlags() override { return optionFlags; }
  IDrawPrintable* Printable() override { return this; }
  void ScaleDragFinished(int paneId, ULONG side, ULONG word, ZEF::IDragScaleWindow* window) override;

  virtual ~DataPane();

 protected:
  // The system's tick count (tests inject their own).
  virtual ULONG TickCount();
  // The position of the active object (the Ctrl-zoom's anchor): a sample offset in a record.
  // This system gives the pane no active-object source, so the pane answers false.
  virtual bool ActiveObjectPosition(LONGLONG& offset, LONG& record);
  int GetMargin() const { return 2; }

  // The regional settings of the time labels (the user's).
  TimeLocale timeLocale;

  // The optional callbacks; nothing in this system sets them.
  std::function<void(const ZEF::TraceChannel&, ULONG, ULONG, IUnknown*)> channelEventHandler;
  std::function<void(LONG record, double seconds, double ratio)> viewChangedHandler;
  std::function<bool(ULONG side, const ZEF::TraceChannel&)> channelPaneHook;  // the auto-scale request
  std::function<void(bool)> scrollWhileSamplingHandler;
  std::function<void()> spareCallback;

 private:
  IUnknown* SinkIdentity() { return static_cast<ZEF::IOnlineDataSink*>(this); }
  // The host channel of a channel pane (the policy's, which two bases name alike).
  ZEF::TraceChannel HostChannel(int pane) { return static_cast<PaneChannelPolicy&>(*this).ChannelOfPane(pane); }
  // The time scale, then every channel pane.
  template <class Action>
  void ForEachChild(Action&& action) {
    if (timeScale_) action(static_cast<ChildPaneBase&>(*timeScale_));
    for (ULONG i = 0; i < panes_.Count(); ++i) action(static_cast<ChildPaneBase&>(*panes_.At(i)));
  }
  // The interactive objects in the order of their keys.
  template <class Action>
  void ForEachObject(Action&& action) {
    for (auto& entry : objects_) action(*entry.second);
  }
  void LayOut();
  void SetChildRect(ChildPaneBase& child, LONG tag, const RECT& rect);
  void ScrollBy(LONGLONG dx, bool rebuild);
  void MoveRightEdge(LONGLONG rightEdge);
  void ReportViewChange();
  // The x of the Ctrl-zoom's anchor in the window, or the middle.
  int ZoomAnchor();
  void FillBackground(OWL::TDC& dc, ChildPaneBase& child, const RECT& rect, bool layered);
  // The block locator and time description of a segment starting at pixel p of block.
  bool DescribeSegment(LONG block, LONGLONG p, ZEF::RecordOffset* locator, ZEF::BlockTimeDescription* time);
  void ComputeTicks(LONGLONG p, const ZEF::RecordOffset& locator, const ZEF::BlockTimeDescription& time);
  double PrintScale() const { return 1.0; }

  ZEF::ITraceRecordSource* source_ = nullptr;  // counted
  ZEF::IRecordDataPixMap* map_ = nullptr;      // counted
  TimeScale* timeScale_ = nullptr;             // counted
  InterfaceArrayWithClone<ChannelPane> panes_;
  std::unique_ptr<ScrollBar> scrollBar_;
  std::unique_ptr<ZoomControl> zoom_;
  std::multimap<int, IInteractiveObject*> objects_;  // counted
  TimeTickRecord ticks_;
};

}  // namespace KymoDraw

MVN_DECLARE_IID(KymoDraw::IInteractiveObject, IID_IInteractiveObject, 0x6d4f2a90, 0x1c3b, 0x4e7d, 0x9a, 0x58, 0x27, 0xe1, 0x0b, 0x64, 0xc3, 0x9f)
