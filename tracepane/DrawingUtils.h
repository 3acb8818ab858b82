#pragma once
// The trace panes' off-screen drawing and bevel: ScreenBitMapDC, a
// memory device context with a screen-compatible bitmap of its own, and Draw3dRect. The
// fonts are in ShellDlgFont.h, the system colour table in hostbinding/util/SystemColors.h.
#include <windows.h>

#include "platform/owl/DC.h"

namespace KymoDraw {

// A memory context compatible with the screen, holding a bitmap of width x height selected
// for its whole life. Width or height 0 (or less) gives a working context without a bitmap
// of its own. A bitmap that cannot be made throws XMVN ("ScreenBitMapDC:: ctor fail",
// HRESULT_FROM_WIN32 of the last error).
class ScreenBitMapDC : public OWL::TMemoryDC {
 public:
  ScreenBitMapDC(int width, int height);
  // Puts the origins back to (0, 0), the context's first bitmap back, and deletes its own.
  ~ScreenBitMapDC() override;

  int Height() const { return height_; }
  int Width() const { return width_; }
  HBITMAP Bitmap() const { return bitmap_; }

 private:
  int height_;
  int width_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ original_ = nullptr;
};

// A new ScreenBitMapDC owned by the caller.
ScreenBitMapDC* CreateScreenBitMapDC(int width, int height);

// A one-pixel frame: top and left edges in colour a, then right and bottom edges in colour b
// (right and bottom exclusive), each an opaque ExtTextOut of no text.
void Draw3dRect(const OWL::TDC& dc, const RECT& rect, COLORREF a, COLORREF b);

}  // namespace KymoDraw
