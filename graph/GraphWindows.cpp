/*
 * Connects a graph's window messages and its axis windows to the drawer. Sizing gives the drawer
 * its bounds, and painting has it draw into a cached bitmap that is then copied to the screen in
 * one step. The 2-D window creates two axis windows, registers as a receiver of both and hands
 * their controls to the drawer in SetupWindow. An axis drag then arrives as begin, scaling and end
 * messages, from which Receive updates the drawer's holds, transforms, domain and range.
 */
#include "graph/GraphWindows.h"

#include "platform/owl/DC.h"

namespace MGraph1 {

// --- GraphWindowBase

DEFINE_RESPONSE_TABLE1(GraphWindowBase, OWL::TWindow)
  EV_WM_RBUTTONDOWN,
  EV_WM_PAINT,
  EV_WM_MOUSEMOVE,
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
  EV_MESSAGE(WM_MOUSELEAVE, EvMouseLeave),
END_RESPONSE_TABLE;

GraphWindowBase::GraphWindowBase(OWL::TWindow* parent, const wchar_t* title, OWL::TModule* module)
    : TWindow(parent, title, module) {
  // Clipping children keeps the full-client BitBlt in EvPaint from painting over the axis windows.
  Attr.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

GraphWindowBase::~GraphWindowBase() {
  if (bitmap_) ::DeleteObject(bitmap_);
}

void GraphWindowBase::Layout(const OWL::TRect& client, bool repaint) {
  if (repaint && GetHandle()) TWindow::Invalidate(true);
  LayoutDrawer(client);
}

// Only the fallback for a window without a drawer; GraphWindow overrides it to paint the drawer
// inside the margins.
void GraphWindowBase::PaintGraph(HDC dc, int, const OWL::TRect& client) {
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
}

void GraphWindowBase::EvRButtonDown(UINT, const OWL::TPoint& point) {
  if (!menuOn) return;
  OWL::TPoint screen = point;
  // The mouse message gives client coordinates, while TrackPopupMenu expects screen coordinates.
  ClientToScreen(screen);
  menu_.Show(GetHandle(), screen.x, screen.y);
}

void GraphWindowBase::EvPaint() {
  OWL::TPaintDC paint(GetHandle());
  const OWL::TRect client = GetClientRect();
  const int w = client.right - client.left, h = client.bottom - client.top;
  // The bitmap is kept between paints, but its content is drawn anew each time. The sizes start at
  // -1, so they match no real client area.
  if (!bitmap_ || bitmapWidth_ != w || bitmapHeight_ != h) {
    if (bitmap_) ::DeleteObject(bitmap_);
    bitmap_ = ::CreateBitmap(w, h, ::GetDeviceCaps(paint, PLANES), ::GetDeviceCaps(paint, BITSPIXEL), nullptr);
    ::SetBitmapDimensionEx(bitmap_, w, h, nullptr);
    bitmapWidth_ = w;
    bitmapHeight_ = h;
    ++bitmapsMade_;
  }
  HDC memory = ::CreateCompatibleDC(paint);
  // The previous bitmap goes back before DeleteDC: bitmap_ outlives this DC, and GDI does not
  // delete a bitmap that is still selected into one.
  HGDIOBJ previous = ::SelectObject(memory, bitmap_);
  ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  PaintGraph(memory, 1, client);
  ::BitBlt(paint, 0, 0, w, h, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
}

void GraphWindowBase::EvMouseMove(UINT, const OWL::TPoint&) {
  // A TME_LEAVE request is used up by one WM_MOUSELEAVE, so EvMouseLeave clears the flag and the
  // next move asks again. A failed request leaves it false and is retried at the next move.
  if (trackingLeave_) return;
  TRACKMOUSEEVENT request = {sizeof request, TME_LEAVE, GetHandle(), HOVER_DEFAULT};
  trackingLeave_ = ::TrackMouseEvent(&request) != FALSE;
}

void GraphWindowBase::EvSize(UINT, const OWL::TSize& size) {
  // A minimized window reports 0 by 0; skipping that keeps the last layout.
  if (size.cx != 0 && size.cy != 0) Layout(OWL::TRect(0, 0, size.cx, size.cy), true);
}

// True tells Windows that the background is done. EvPaint covers the whole client area, so erasing
// first would only flicker.
bool GraphWindowBase::EvEraseBkgnd(HDC) { return true; }

LRESULT GraphWindowBase::EvMouseLeave(WPARAM, LPARAM) {
  trackingLeave_ = false;
  OnMouseLeft();
  return 0;
}

// --- Graph2DWindowBase

Graph2DWindowBase::Graph2DWindowBase(OWL::TWindow* parent, const wchar_t* title, OWL::TModule* module)
    : GraphWindow<Graph2DDrawer>(parent, title, module) {
  CreateAxes();
}

void Graph2DWindowBase::CreateAxes() {
  GraphDragScaleWindow* x = nullptr;
  GraphDragScaleWindow* y = nullptr;
  CreateGraphDragScaleWindow(&x, this, kXCreationWord, kXAxisId, 0, -1);
  CreateGraphDragScaleWindow(&y, this, kYCreationWord, kYAxisId, 0, -1);
  // In the constructor both members are still null and the deletes do nothing; on a repeated call
  // they would free the replaced windows, unless the same window came back.
  if (xAxis_ != x) delete xAxis_;
  if (yAxis_ != y) delete yAxis_;
  xAxis_ = x;
  yAxis_ = y;
  if (xAxis_) xAxis_->AddReceiver(this);
  if (yAxis_) yAxis_->AddReceiver(this);
  // A grid at the axis windows' ticks; the drawer hands it their controls (or their drag
  // snapshots) again before every drawing.
  SetGraticule(std::make_unique<GraphGraticule>(GetDisplayInfo(), xAxis_ ? xAxis_->GetControl() : nullptr,
                                                yAxis_ ? yAxis_->GetControl() : nullptr));
}

Graph2DWindowBase::~Graph2DWindowBase() {
  // Unregistering comes first, so that nothing the axis windows send during the teardown reaches
  // this partly destroyed object.
  if (xAxis_) xAxis_->RemoveReceiver(this);
  if (yAxis_) yAxis_->RemoveReceiver(this);
  yHolds_.clear();
  xHolds_.clear();
  // The axis controls go with their windows; the drawer lets go of its references first.
  ReleaseAxisControls();
  delete yAxis_;
  delete xAxis_;
}

void Graph2DWindowBase::SetupWindow() {
  OWL::TWindow::SetupWindow();
  // Sets bounds to the client area less the margins: 400 by 300 gives (5, 5) to (395, 295). A
  // client area smaller than the margins leaves bounds as they were.
  GraphWindowBase::Layout(GetClientRect(), false);
  SetAxisControls(xAxis_ ? xAxis_->GetControl() : nullptr, yAxis_ ? yAxis_->GetControl() : nullptr,
                  xAxis_ && xAxis_->HasControl(), yAxis_ && yAxis_->HasControl());
  // Laid out a second time because the first pass ran before the axis controls were handed over.
  Graph2DDrawer::Layout(bounds, false);
  // The flag keeps OnFirstDraw to one call even if the window is set up again.
  if (!firstDrawDone) {
    OnFirstDraw();
    firstDrawDone = true;
  }
}

// Returns true for a known message from either axis, even when that axis window is missing, and
// false for other ids and message kinds.
bool Graph2DWindowBase::Receive(MessSys::Message* message) {
  auto isX = [](ULONG id) { return id == kXAxisId; };
  auto known = [](ULONG id) { return id == kXAxisId || id == kYAxisId; };
  if (auto* begin = dynamic_cast<MsgBeginDrag*>(message)) {
    if (!known(begin->axisId)) return false;
    if (isX(begin->axisId)) {
      TakeXDragSnapshot();
      // Each begin message adds one hold and each end message takes one off, so nested begins stay
      // held until the last end.
      xHolds_.push_back(BeginXDrag());
    } else {
      TakeYDragSnapshot();
      yHolds_.push_back(BeginYDrag());
    }
    return true;
  }
  if (auto* end = dynamic_cast<MsgEndDrag*>(message)) {
    if (!known(end->axisId)) return false;
    GraphDragScaleWindow* axis = isX(end->axisId) ? xAxis_ : yAxis_;
    std::vector<DragLock>& holds = isX(end->axisId) ? xHolds_ : yHolds_;
    if (axis) {
      // This hold is released before the final scale is reported. An end without a begin finds the
      // list empty and still reports the scale.
      if (!holds.empty()) holds.pop_back();
      // The message carries only the axis id, so the limits are read back from the axis window.
      const GraphDragScale::Scale scale = axis->GetScale();
      isX(end->axisId) ? OnDomainChanged(scale.min, scale.max) : OnRangeChanged(scale.min, scale.max);
    }
    return true;
  }
  if (auto* scaling = dynamic_cast<MsgScalingChanged*>(message)) {
    if (!known(scaling->axisId)) return false;
    GraphDragScaleWindow* axis = isX(scaling->axisId) ? xAxis_ : yAxis_;
    if (axis) {
      // Copied into values, since the message's pointers are valid only during the send.
      const Transform transform{scaling->transform->scale, scaling->transform->offset};
      const Transform unit{scaling->conversion->scale, scaling->conversion->offset};
      const GraphDragScale::Scale scale = axis->GetScale();
      if (isX(scaling->axisId)) {
        // Both transforms are in place before the new domain is announced, so code reacting to the
        // change sees them together with it.
        SetXTransform(transform);
        SetXUnitTransform(unit);
        OnDomainChanged(scale.min, scale.max);
      } else {
        SetYTransform(transform);
        SetYUnitTransform(unit);
        OnRangeChanged(scale.min, scale.max);
      }
    }
    return true;
  }
  if (auto* autoScale = dynamic_cast<MsgAutoScale*>(message)) {
    if (!known(autoScale->axisId)) return false;
    // The interval 0 to 1 stands if the range query writes nothing.
    double min = 0.0, max = 1.0;
    if (isX(autoScale->axisId) && xAxis_) {
      GetXRange(min, max);
      SetDomain(min, max);
    } else if (!isX(autoScale->axisId) && yAxis_) {
      GetYRange(min, max);
      SetRange(min, max);
    }
    return true;
  }
  return false;
}

// --- Graph2DWindow

DEFINE_RESPONSE_TABLE1(Graph2DWindow, GraphWindowBase)
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureChanged),
END_RESPONSE_TABLE;

Graph2DWindow::Graph2DWindow(OWL::TWindow* parent, const wchar_t* title, OWL::TModule* module)
    : Graph2DWindowBase(parent, title, module) {}

void Graph2DWindow::EvLButtonUp(UINT modKeys, const OWL::TPoint& point) { OnLButtonUp(modKeys, point); }

void Graph2DWindow::EvLButtonDown(UINT, const OWL::TPoint& point) { OnLButtonDown(point); }

void Graph2DWindow::EvMouseMove(UINT modKeys, const OWL::TPoint& point) {
  // This class's table entry takes WM_MOUSEMOVE, so the base handler must be called here or leave
  // tracking would never start.
  GraphWindowBase::EvMouseMove(modKeys, point);
  OnMouseMove(point);
}

LRESULT Graph2DWindow::EvCaptureChanged(WPARAM, LPARAM newCapture) {
  // The message names the window gaining the capture. Null, as after ReleaseCapture, also counts
  // as lost; only this window itself does not.
  if (reinterpret_cast<HWND>(newCapture) != GetHandle()) OnCaptureLost();
  return 0;
}

}  // namespace MGraph1
