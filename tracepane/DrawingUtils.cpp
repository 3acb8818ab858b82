/*
 * Supplies an off-screen context that owns its bitmap, and a two-colour frame drawn with opaque
 * empty text.
 */
#include "tracepane/DrawingUtils.h"

#include "foundation/XMVN.h"

namespace KymoDraw {

namespace {
// A positive Win32 code is wrapped as an HRESULT, so 8 gives 0x80070008; 0 stays S_OK.
HRESULT LastErrorCode() {
  const DWORD error = ::GetLastError();
  return static_cast<LONG>(error) > 0 ? static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu))
                                      : static_cast<HRESULT>(error);
}

// ETO_OPAQUE fills the rectangle with the current background colour, so the caller sets that first
// and no brush is needed.
void FillEdge(HDC dc, int left, int top, int right, int bottom) {
  const RECT edge = {left, top, right, bottom};
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &edge, nullptr, 0, nullptr);
}
}  // namespace

ScreenBitMapDC::ScreenBitMapDC(int width, int height) : OWL::TMemoryDC(), height_(height), width_(width) {
  if (width <= 0 || height <= 0) return;
  HDC screen = ::GetDC(nullptr);
  bitmap_ = ::CreateCompatibleBitmap(screen, width, height);
  // Read before ReleaseDC, which could change the last error.
  const HRESULT failure = bitmap_ ? S_OK : LastErrorCode();
  ::ReleaseDC(nullptr, screen);
  if (!bitmap_) throw XMVN(MVN::String(L"ScreenBitMapDC:: ctor fail"), failure);
  original_ = ::SelectObject(GetHDC(), bitmap_);
}

ScreenBitMapDC::~ScreenBitMapDC() {
  ::SetViewportOrgEx(GetHDC(), 0, 0, nullptr);
  ::SetWindowOrgEx(GetHDC(), 0, 0, nullptr);
  // The first bitmap goes back before the deletion, because GDI does not delete a bitmap that is
  // still selected.
  if (bitmap_) {
    ::SelectObject(GetHDC(), original_);
    ::DeleteObject(bitmap_);
  }
}

ScreenBitMapDC* CreateScreenBitMapDC(int width, int height) { return new ScreenBitMapDC(width, height); }

void Draw3dRect(const OWL::TDC& dc, const RECT& r, COLORREF a, COLORREF b) {
  const COLORREF previous = ::SetBkColor(dc, a);
  FillEdge(dc, r.left, r.top, r.right, r.top + 1);
  FillEdge(dc, r.left, r.top, r.left + 1, r.bottom);
  ::SetBkColor(dc, b);
  // Drawn last, these edges give the top-right and bottom-left corners colour b.
  FillEdge(dc, r.right - 1, r.top, r.right, r.bottom);
  FillEdge(dc, r.left, r.bottom - 1, r.right, r.bottom);
  ::SetBkColor(dc, previous);
}

}  // namespace KymoDraw
