/*
 * Gives the window half its default behaviour: the response table routes messages to virtual
 * handlers, and most of these pass straight on to TWindow. DataWin<P> overrides many of them,
 * calls the versions here first in its mouse, move, size and timer handlers, and then tells the
 * pane. The drawing services check for a window handle, since the pane may ask before the window
 * exists.
 */
#include "tracepane/DataWinBase.h"

#include "tracepane/ScrollBarWin.h"
#include "tracepane/ZoomControlWin.h"

namespace KymoDraw {

DataWinBase::DataWinBase(OWL::TWindow* parent) : TWindow(parent, L"", nullptr) {}

// The handlers are virtual, so an override in DataWin<P> is reached through these entries without
// a table of its own.
DEFINE_RESPONSE_TABLE1(DataWinBase, OWL::TWindow)
  EV_WM_ERASEBKGND,
  EV_WM_PAINT,
  EV_WM_MOVE,
  EV_WM_SIZE,
  EV_WM_MOUSEMOVE,
  EV_WM_MOUSELEAVE,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_LBUTTONUP,
  EV_WM_RBUTTONDOWN,
  EV_WM_RBUTTONUP,
  EV_WM_TIMER,
  EV_WM_SETCURSOR,
END_RESPONSE_TABLE;

LRESULT DataWinBase::EvNotify(UINT, NMHDR&) { return 0; }

std::unique_ptr<ScrollBar> DataWinBase::CreateScrollBar(DataPane& owner) {
  return MakeSiblingControl<ScrollBarWin, ScrollBar>(owner);
}

std::unique_ptr<ZoomControl> DataWinBase::CreateZoomControl(DataPane& owner, ULONG style) {
  return MakeSiblingControl<ZoomControlWin, ZoomControl>(owner, style);
}

bool DataWinBase::MoveWindow(int x, int y, int width, int height, bool repaint) {
  return TWindow::MoveWindow(x, y, width, height, repaint);
}

// ERROR is also what ScrollWindowEx returns on failure, so a missing window looks like a failed
// scroll. A null rect scrolls the whole client area. dx is narrowed to int, so it must fit one.
int DataWinBase::ScrollWindow(LONGLONG dx, const RECT* rect) {
  if (!GetHandle()) return ERROR;
  return ::ScrollWindowEx(GetHandle(), static_cast<int>(dx), 0, rect, rect, nullptr, nullptr, SW_INVALIDATE);
}

void DataWinBase::Invalidate(bool erase) {
  if (GetHandle()) TWindow::Invalidate(erase);
}

void DataWinBase::InvalidateRect(const RECT& rect, bool erase) {
  if (GetHandle()) TWindow::InvalidateRect(OWL::TRect(rect), erase);
}

// Without a window rect keeps the caller's values, so the caller should set it beforehand.
void DataWinBase::GetClientRect(RECT& rect) {
  if (GetHandle()) rect = TWindow::GetClientRect();
}

void DataWinBase::EvMove(const OWL::TPoint& clientOrigin) { TWindow::EvMove(clientOrigin); }
void DataWinBase::EvSize(UINT sizeType, const OWL::TSize& size) { TWindow::EvSize(sizeType, size); }
// Windows takes true as "already erased", so old pixels stay until the pane paints over them.
bool DataWinBase::EvEraseBkgnd(HDC) { return true; }
void DataWinBase::EvLButtonDown(UINT modKeys, const OWL::TPoint& point) { TWindow::EvLButtonDown(modKeys, point); }
void DataWinBase::EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point) { TWindow::EvLButtonDblClk(modKeys, point); }
void DataWinBase::EvLButtonUp(UINT modKeys, const OWL::TPoint& point) { TWindow::EvLButtonUp(modKeys, point); }
void DataWinBase::EvRButtonDown(UINT modKeys, const OWL::TPoint& point) { TWindow::EvRButtonDown(modKeys, point); }
void DataWinBase::EvRButtonUp(UINT modKeys, const OWL::TPoint& point) { TWindow::EvRButtonUp(modKeys, point); }
void DataWinBase::EvTimer(UINT timerId) { TWindow::EvTimer(timerId); }
void DataWinBase::EvMouseMove(UINT modKeys, const OWL::TPoint& point) { TWindow::EvMouseMove(modKeys, point); }
void DataWinBase::EvMouseLeave() { TWindow::EvMouseLeave(); }

// True ends the processing of WM_SETCURSOR, which keeps the cursor the other window chose.
bool DataWinBase::EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg) {
  if (window != GetHandle()) return true;
  return TWindow::EvSetCursor(window, hitTest, mouseMsg);
}

}  // namespace KymoDraw
