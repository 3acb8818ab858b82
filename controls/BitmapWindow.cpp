#include "controls/BitmapWindow.h"

#include <algorithm>

namespace MVNControls {

DEFINE_RESPONSE_TABLE1(BitmapWindow, OWL::TStatic)
  OWL_MESSAGE_ENTRY(WM_PAINT, NoArgs, TWindow::EvPaint),  // through Paint, never the static's own drawing
END_RESPONSE_TABLE;

BitmapWindow::BitmapWindow(OWL::TWindow* parent, OWL::TBitmap* bitmap)
    : OWL::TStatic(parent, kControlId, 0, nullptr), bitmap_(bitmap) {}

BitmapWindow::~BitmapWindow() {
  Destroy();  // the window goes before the bitmap it paints
  delete bitmap_;
}

void BitmapWindow::SetupWindow() {
  OWL::TStatic::SetupWindow();
  ModifyStyle(0, SS_NOTIFY);
  sourceExtent_ = OWL::TRect(0, 0, Attr.W, Attr.H);
}

void BitmapWindow::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
  OWL::TBrush face(::GetSysColor(COLOR_3DFACE));
  dc.FillRect(rect, face);
  if (!bitmap_) return;
  OWL::TMemoryDC memory(dc);
  memory.SelectObject(*bitmap_);
  COLORREF transparent = memory.GetPixel(0, 0);
  // Never read past the bitmap: a control larger than its picture shows the face colour
  // beyond it, where the bitmap has no pixels.
  const int sourceWidth = std::min(sourceExtent_.Width(), bitmap_->Width());
  const int sourceHeight = std::min(sourceExtent_.Height(), bitmap_->Height());
  const int width = sourceWidth < sourceExtent_.Width() ? std::min<int>(rect.Width(), sourceWidth) : rect.Width();
  const int height = sourceHeight < sourceExtent_.Height() ? std::min<int>(rect.Height(), sourceHeight) : rect.Height();
  if (!::TransparentBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, sourceWidth, sourceHeight, transparent))
    dc.BitBlt(0, 0, bitmap_->Width(), bitmap_->Height(), memory, 0, 0, SRCCOPY);
}

}  // namespace MVNControls
