#pragma once
// DataWin<P>: a data window and its pane P in one object. The window's messages go to the
// pane (layout, painting, the input of its interactive objects); the pane's window services
// go to the window. No handler lets an exception reach the window layer: a failed paint or
// layout leaves the pane as it was. The window destroys the pane's controls with its own
// window, before their parent's window object would delete them.
#include <windows.h>

#include <memory>

#include "foundation/ComEntry.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "tracepane/DataWinBase.h"

namespace KymoDraw {

template <class P>
class DataWin : public DataWinBase, public P {
 public:
  // recordingSource: the host data object whose recording the pane shows.
  DataWin(OWL::TWindow* parent, IUnknown* recordingSource) : DataWinBase(parent), P(recordingSource) {}
  // The window goes first, so that the pane is detached from it while both are whole.
  ~DataWin() override {
    if (GetHandle()) Destroy();
  }

  // ---- The pane's window services.
  UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds) override { return DataWinBase::SetTimer(id, milliseconds); }
  bool KillTimer(UINT_PTR id) override { return DataWinBase::KillTimer(id); }
  void InvalidateRect(const RECT& rect, bool erase) override { DataWinBase::InvalidateRect(rect, erase); }
  void Invalidate(bool erase) override { DataWinBase::Invalidate(erase); }
  int ScrollWindow(LONGLONG dx, const RECT* rect) override { return DataWinBase::ScrollWindow(dx, rect); }
  std::unique_ptr<ScrollBar> CreateScrollBar(DataPane& owner) override { return DataWinBase::CreateScrollBar(owner); }
  std::unique_ptr<ZoomControl> CreateZoomControl(DataPane& owner, ULONG style) override {
    return DataWinBase::CreateZoomControl(owner, style);
  }
  bool MoveWindow(int x, int y, int width, int height, bool repaint) override {
    return DataWinBase::MoveWindow(x, y, width, height, repaint);
  }
  void UpdateWindow() override { DataWinBase::UpdateWindow(); }
  // The window's own objects hear their input directly.
  void RelayObjectEventA(LONG) override {}

  // ---- The window.
  void SetupWindow() override {
    DataWinBase::SetupWindow();
    MVN::GuardedCall([&] { PaneHalf().AttachWindow(GetParentH(), GetHandle()); });
  }
  void CleanupWindow() override {
    MVN::GuardedCall([&] {
      PaneHalf().DetachWindow();
      PaneHalf().DestroyControls();
    });
    DataWinBase::CleanupWindow();
  }
  LRESULT EvNotify(UINT id, NMHDR& info) override {
    MVN::GuardedCall([&] { PaneHalf().DispatchNotify(id, reinterpret_cast<LPARAM>(&info)); });
    return 0;
  }
  void EvMove(const OWL::TPoint& clientOrigin) override {
    DataWinBase::EvMove(clientOrigin);
    PaneHalf().SetWindowPosition(clientOrigin);
  }
  // A window of height 0 (a collapsed dialog area) keeps the pane's layout.
  void EvSize(UINT sizeType, const OWL::TSize& size) override {
    DataWinBase::EvSize(sizeType, size);
    if (size.cx >= 0 && size.cy >= 1) MVN::GuardedCall([&] { PaneHalf().SetClientSize(size); });
  }
  void EvPaint() override {
    MVN::GuardedCall([&] { PaneHalf().UpdateBeforePaint(); });
    regionValid_ = ::GetUpdateRgn(GetHandle(), updateRegion_, FALSE) != ERROR;
    OWL::TPaintDC dc(GetHandle());
    MVN::GuardedCall([&] { PaneHalf().Paint(dc, dc.Ps.rcPaint, regionValid_ ? updateRegion_.GetHandle() : nullptr); });
  }
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override { Mouse(WM_LBUTTONDOWN, modKeys, point); }
  void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point) override { Mouse(WM_LBUTTONDBLCLK, modKeys, point); }
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override { Mouse(WM_LBUTTONUP, modKeys, point); }
  void EvRButtonDown(UINT modKeys, const OWL::TPoint& point) override { Mouse(WM_RBUTTONDOWN, modKeys, point); }
  void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override { Mouse(WM_RBUTTONUP, modKeys, point); }
  // One leave notice is asked for per visit of the pointer.
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override {
    if (!tracking_) {
      TrackMouseLeave();
      tracking_ = -1;
    }
    Mouse(WM_MOUSEMOVE, modKeys, point);
  }
  void EvMouseLeave() override {
    tracking_ = 0;
    DataWinBase::EvMouseLeave();
    MVN::GuardedCall([&] { PaneHalf().DispatchMouseLeave(); });
  }
  void EvTimer(UINT timerId) override {
    DataWinBase::EvTimer(timerId);
    MVN::GuardedCall([&] { PaneHalf().DispatchTimer(timerId); });
  }
  bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg) override {
    bool set = false;
    MVN::GuardedCall([&] { set = PaneHalf().DispatchSetCursor(window, hitTest, mouseMsg); });
    if (set || window != GetHandle()) return true;
    return DataWinBase::EvSetCursor(window, hitTest, mouseMsg);
  }

  SHORT MouseTracking() const { return tracking_; }

 private:
  // The pane half, whose operations are called as the virtual ones they are.
  P& PaneHalf() { return *this; }

  void Mouse(UINT message, UINT modKeys, const OWL::TPoint& point) {
    switch (message) {
      case WM_LBUTTONDOWN: DataWinBase::EvLButtonDown(modKeys, point); break;
      case WM_LBUTTONDBLCLK: DataWinBase::EvLButtonDblClk(modKeys, point); break;
      case WM_LBUTTONUP: DataWinBase::EvLButtonUp(modKeys, point); break;
      case WM_RBUTTONDOWN: DataWinBase::EvRButtonDown(modKeys, point); break;
      case WM_RBUTTONUP: DataWinBase::EvRButtonUp(modKeys, point); break;
      default: DataWinBase::EvMouseMove(modKeys, point); break;
    }
    MVN::GuardedCall([&] { PaneHalf().DispatchMouse(message, modKeys, point); });
  }

  OWL::TRegion updateRegion_;
  bool regionValid_ = false;
  SHORT tracking_ = 0;  // -1 while a leave notice is pending
};

}  // namespace KymoDraw
