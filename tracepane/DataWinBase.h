#pragma once
// The window half of a data window: a child window of the layer that owns no pixels of its
// own (the pane paints every one) and routes its messages through virtual handlers that
// DataWin<P> joins to its pane; also the factories of the pane's scroll bar and zoom control,
// made as siblings of the window. Invalidation and client-rectangle requests before the
// window exists do nothing.
#include <windows.h>

#include <memory>

#include "platform/owl/Window.h"
#include "tracepane/PaneControls.h"

namespace KymoDraw {

class DataPane;

class DataWinBase : public OWL::TWindow {
 public:
  explicit DataWinBase(OWL::TWindow* parent);

  // Answers 0 without looking.
  LRESULT EvNotify(UINT id, NMHDR& info) override;

  // ---- The window services of the pane, in slot order. The factories answer null when the
  // control cannot be made.
  virtual std::unique_ptr<ScrollBar> CreateScrollBar(DataPane& owner);
  virtual std::unique_ptr<ZoomControl> CreateZoomControl(DataPane& owner, ULONG style);
  virtual bool MoveWindow(int x, int y, int width, int height, bool repaint);
  // Moves the pixels of rect (clipped to it) by dx; what scrolls in is invalidated.
  virtual int ScrollWindow(LONGLONG dx, const RECT* rect);
  virtual void Invalidate(bool erase);
  virtual void InvalidateRect(const RECT& rect, bool erase);
  virtual void GetClientRect(RECT& rect);
  virtual void EvMove(const OWL::TPoint& clientOrigin);
  virtual void EvSize(UINT sizeType, const OWL::TSize& size);
  // True: the background is never erased.
  virtual bool EvEraseBkgnd(HDC dc);
  virtual void EvPaint() = 0;
  virtual void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  virtual void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point);
  virtual void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);
  virtual void EvRButtonDown(UINT modKeys, const OWL::TPoint& point);
  virtual void EvRButtonUp(UINT modKeys, const OWL::TPoint& point);
  virtual void EvTimer(UINT timerId);
  virtual void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  virtual void EvMouseLeave();
  // True for another window's handle (a child's or a sibling's).
  virtual bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg);

 protected:
  // Creates a control made for this window's parent once the parent's window exists (a
  // control made later than the parent's set-up is not created with it); null when the
  // control's construction or creation failed.
  template <class Control, class Interface, class... Args>
  std::unique_ptr<Interface> MakeSiblingControl(Args&&... args);

  DECLARE_RESPONSE_TABLE(DataWinBase);
};

template <class Control, class Interface, class... Args>
std::unique_ptr<Interface> DataWinBase::MakeSiblingControl(Args&&... args) {
  try {
    auto control = std::make_unique<Control>(GetParentO(), std::forward<Args>(args)...);
    if (GetParentO() && GetParentO()->GetHandle() && !control->Create()) return nullptr;
    return control;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace KymoDraw
