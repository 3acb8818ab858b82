/*
 * Paints a push button with a glyph and text, and turns mouse and space key input into click
 * notifications. Message handlers change bits in state_ and call Repaint; Paint later reads those
 * bits to draw the frame, default border and face. SetGlyph merges up to three bitmaps into one
 * strip held by a TCelArray, from which PaintFace copies the cel that fits the state. A press sets
 * biPushed, and its release sends a click only if that bit is still set.
 */
#include "platform/owl/GlyphButton.h"

#include <algorithm>

#include "platform/owl/Dispatch.h"

namespace OWL {
namespace {
constexpr int kGlyphTextGap = 2;  // pixels between glyph and text
constexpr int kFaceMargin = 2;    // pixels between the face's left edge and the glyph
}  // namespace

TBtnBitmap::TBtnBitmap(HINSTANCE instance, TResId resId)
    : TBitmap(static_cast<HBITMAP>(::LoadImageW(instance, resId, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS)),
              AutoDelete) {}

// Raising the count to at least 1 keeps the division from being by zero. A 48-pixel bitmap of 3
// cels gives cels 16 wide; a null bitmap gives an empty size.
TCelArray::TCelArray(TBitmap* bitmap, int cels, TAutoDelete autoDelete)
    : bitmap_(bitmap), owned_(autoDelete == AutoDelete), cels_(std::max(1, cels)),
      celSize_(bitmap ? bitmap->Width() / std::max(1, cels) : 0, bitmap ? bitmap->Height() : 0) {}

TCelArray::~TCelArray() {
  if (owned_) delete bitmap_;
}

bool TCelArray::BitBlt(int cel, HDC dc, int x, int y, DWORD rop) const {
  if (!bitmap_ || cel < 0 || cel >= cels_) return false;
  HDC memory = ::CreateCompatibleDC(dc);
  // A bitmap can be selected into only one DC at a time, so it must be free here and is released
  // again before the DC is deleted.
  HGDIOBJ old = ::SelectObject(memory, bitmap_->GetHandle());
  bool done = ::BitBlt(dc, x, y, celSize_.cx, celSize_.cy, memory, cel * celSize_.cx, 0, rop) != FALSE;
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  return done;
}

// The raised and sunken edges are two pixels thick, which matches the 2 that GetClientRect takes
// off each side.
void TUIBorder::Paint(TDC& dc) const {
  RECT rect = frame_;
  ::DrawEdge(dc, &rect, style_ == ButtonDn ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | flags_);
}

void TUIFace::Paint(TDC& dc, TState state, bool pressed, bool fill) const {
  TRect rect = pressed ? rect_.OffsetBy(1, 1) : rect_;
  if (fill) dc.FillRect(rect, TBrush(fill_));
  // An opaque background would let the shadow pass wipe out the highlight drawn beneath it.
  int oldMode = dc.SetBkMode(TRANSPARENT);
  if (state == Disabled) {
    // Embossed: the highlight one pixel down and right, the shadow on top.
    TRect lower = rect.OffsetBy(1, 1);
    TColor old = dc.SetTextColor(highlight_);
    dc.DrawText(text_, -1, lower, format_);
    dc.SetTextColor(::GetSysColor(COLOR_3DSHADOW));
    dc.DrawText(text_, -1, rect, format_);
    dc.SetTextColor(old);
  } else {
    dc.DrawText(text_, -1, rect, format_);
  }
  dc.SetBkMode(oldMode);
}

DEFINE_RESPONSE_TABLE1(TGlyphButton, TButton)
  OWL_MESSAGE_ENTRY(WM_PAINT, NoArgs, TWindow::EvPaint),
  EV_MESSAGE(WM_PRINTCLIENT, EvPrintClient),
  EV_WM_ERASEBKGND,
  EV_MESSAGE(BM_SETSTATE, BmSetState),
  EV_MESSAGE(BM_SETSTYLE, BmSetStyle),
  EV_MESSAGE(BM_SETCHECK, Swallow),
  EV_MESSAGE(WM_UPDATEUISTATE, Swallow),
  EV_MESSAGE(WM_SETTEXT, EvSetText),
  EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureChanged),
  EV_WM_SETFOCUS,
  EV_WM_KILLFOCUS,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_MOUSEMOVE,
  EV_WM_KEYDOWN,
  EV_WM_KEYUP,
  EV_WM_ENABLE,
  EV_WM_CANCELMODE,
END_RESPONSE_TABLE;

TGlyphButton::TGlyphButton(TWindow* parent, int resourceId, int, TModule* module) : TButton(parent, resourceId, module) {}

TGlyphButton::~TGlyphButton() {
  // The window goes first, while the strip and glyphs that painting reads still exist.
  Destroy();
  delete celArray_;
  for (int i = 0; i < 3; ++i)
    if (ownsGlyph_[i]) delete glyphs_[i];
}

// WM_ENABLE and BM_SETSTYLE report only later changes, so the state the window was created with is
// read here.
void TGlyphButton::SetupWindow() {
  TButton::SetupWindow();
  if (GetStyle() & BS_DEFPUSHBUTTON) Set(biDefault);
  if (!IsWindowEnabled()) Set(biDisabled);
}

// A null bitmap empties the slot. The strip is rebuilt on each call.
void TGlyphButton::SetGlyph(TBitmap* bitmap, TGlyphType type, TAutoDelete autoDelete) {
  if (ownsGlyph_[type]) delete glyphs_[type];
  glyphs_[type] = bitmap;
  ownsGlyph_[type] = autoDelete == AutoDelete;
  BuildCelArray();
}

// The strip has three slots indexed by glyph type, however many glyphs are set; the two bits tell
// which extra slots were drawn. Without an up glyph there is no array, even if the others are set.
void TGlyphButton::BuildCelArray() {
  delete celArray_;
  celArray_ = nullptr;
  Clear(biPushedGlyph | biDisabledGlyph);
  if (!glyphs_[gtUp]) return;
  const TSize cel = glyphs_[gtUp]->Size();
  int cels = 1 + (glyphs_[gtDown] ? 1 : 0) + (glyphs_[gtDisabled] ? 1 : 0);
  HDC screen = ::GetDC(nullptr);
  // A 16 by 16 up glyph gives a 48 by 16 strip, with pushed at x = 16 and disabled at x = 32. The
  // screen DC is used because a new memory DC would yield a monochrome bitmap.
  auto* strip = new TBitmap(screen, cel.cx * 3, cel.cy);
  ::ReleaseDC(nullptr, screen);
  TMemoryDC target;
  target.SelectObject(*strip);
  for (int type = 0; type < 3; ++type) {
    if (!glyphs_[type]) continue;
    TMemoryDC source;
    source.SelectObject(*glyphs_[type]);
    target.BitBlt(type * cel.cx, 0, cel.cx, cel.cy, source, 0, 0);
  }
  // The strip must leave this DC before TCelArray::BitBlt can select it into another.
  target.RestoreBitmap();
  if (glyphs_[gtDown]) Set(biPushedGlyph);
  if (glyphs_[gtDisabled]) Set(biDisabledGlyph);
  (void)cels;
  celArray_ = new TCelArray(strip, 3);
}

// PaintFrame takes 2 pixels off each side and PaintDefaultRect 1 more, so a 75 by 23 default
// button keeps a face of (3, 3, 72, 20).
void TGlyphButton::Paint(TDC& dc, bool, TRect&) {
  TRect face = GetClientRect();
  PaintFrame(dc, face);
  if (IsSet(biDefault)) PaintDefaultRect(dc, face);
  PaintFace(dc, face);
}

// text and glyph come in as sizes and go out as positions, centred as a group but at least
// kFaceMargin from the left. In a face from 3 to 72, a 16-pixel glyph and 30-pixel text total 48
// with the gap, so the glyph starts at 3 + (69 - 48) / 2 = 13 and the text at 31.
void TGlyphButton::LayoutTextGlyph(const TRect& face, TRect& text, TRect& glyph) {
  const int glyphWidth = glyph.Width(), glyphHeight = glyph.Height();
  const int textWidth = text.Width(), textHeight = text.Height();
  const int total = glyphWidth + (glyphWidth && textWidth ? kGlyphTextGap : 0) + textWidth;
  int left = std::max<int>(face.left + kFaceMargin, face.left + (face.Width() - total) / 2);
  glyph = TRect(left, face.top + (face.Height() - glyphHeight) / 2, left + glyphWidth,
                face.top + (face.Height() - glyphHeight) / 2 + glyphHeight);
  int textLeft = glyph.right + (glyphWidth ? kGlyphTextGap : 0);
  text = TRect(textLeft, face.top, std::min<int>(face.right, textLeft + textWidth), face.bottom);
  (void)textHeight;
}

void TGlyphButton::PaintFrame(TDC& dc, TRect& rect) {
  TUIBorder border(rect, IsSet(biPushed) ? TUIBorder::ButtonDn : TUIBorder::ButtonUp);
  border.Paint(dc);
  rect = border.GetClientRect();
}

void TGlyphButton::PaintDefaultRect(TDC& dc, TRect& rect) {
  dc.FrameRect(rect, TBrush(::GetSysColor(COLOR_WINDOWFRAME)));
  rect = rect.InflatedBy(-1, -1);
}

void TGlyphButton::PaintFace(TDC& dc, TRect& rect) {
  dc.FillRect(rect, TBrush(::GetSysColor(COLOR_3DFACE)));
  TRect glyph;
  if (celArray_ && IsSet(biShowGlyph)) glyph = TRect(TPoint(0, 0), celArray_->CelSize());
  std::wstring text = GetWindowText();
  TRect textRect;
  if (IsSet(biShowText) && !text.empty()) {
    // DT_CALCRECT draws nothing; it only sizes textRect, using the DC's current font.
    dc.DrawText(text.c_str(), -1, textRect, DT_CALCRECT | DT_SINGLELINE);
  }
  LayoutTextGlyph(rect, textRect, glyph);
  if (celArray_ && IsSet(biShowGlyph)) {
    // Pushed wins over disabled, and a state without its own glyph falls back to cel 0.
    int cel = IsSet(biPushed) && IsSet(biPushedGlyph) ? 1 : IsSet(biDisabled) && IsSet(biDisabledGlyph) ? 2 : 0;
    celArray_->BitBlt(cel, dc, glyph.left, glyph.top);
  }
  if (IsSet(biShowText) && !text.empty()) {
    TUIFace(textRect, text.c_str(), TColor(::GetSysColor(COLOR_3DFACE)), TColor(::GetSysColor(COLOR_3DHILIGHT)),
            DT_SINGLELINE | DT_VCENTER)
        .Paint(dc, IsSet(biDisabled) ? TUIFace::Disabled : TUIFace::Normal, false, false);
  }
  if (IsSet(biFocus)) PaintFocusRect(dc, rect);
}

// DrawFocusRect works by XOR, so drawing twice would erase it; PaintFace refills the face before
// each call.
void TGlyphButton::PaintFocusRect(TDC& dc, const TRect& rect) { dc.DrawFocusRect(rect.InflatedBy(-2, -2)); }

void TGlyphButton::EvSetFocus(HWND) {
  Set(biFocus);
  Repaint();
}

// Drops a press in progress without a click: a later button or key release finds biPushed clear.
void TGlyphButton::EvKillFocus(HWND) {
  Clear(biFocus);
  if (IsSet(biPushed)) {
    if (::GetCapture() == GetHandle()) ::ReleaseCapture();
    Clear(biPushed);
  }
  Repaint();
}

void TGlyphButton::EvLButtonDown(UINT, const TPoint&) {
  Set(biPushed);
  // Capture brings the moves and the release here even when the pointer is outside the window.
  SetCapture();
  if (::GetFocus() != GetHandle()) SetFocus();
  Repaint();
}

// The second press of a quick pair arrives as a double click instead of a button-down, and would
// otherwise be lost.
void TGlyphButton::EvLButtonDblClk(UINT modKeys, const TPoint& point) { EvLButtonDown(modKeys, point); }

void TGlyphButton::EvLButtonUp(UINT, const TPoint& point) {
  // Worked out first, because the next lines end the capture and clear the bit it tests.
  bool click = ::GetCapture() == GetHandle() && IsSet(biPushed) && GetClientRect().Contains(point);
  if (::GetCapture() == GetHandle()) ::ReleaseCapture();
  Clear(biPushed);
  Repaint();
  if (click) ClickNotification();
}

void TGlyphButton::EvMouseMove(UINT, const TPoint& point) {
  if (::GetCapture() != GetHandle()) return;
  bool inside = GetClientRect().Contains(point);
  // Dragging off the button lifts it and dragging back pushes it again; only a change repaints.
  if (inside != IsSet(biPushed)) {
    inside ? Set(biPushed) : Clear(biPushed);
    Repaint();
  }
}

void TGlyphButton::EvKeyDown(UINT key, UINT, UINT) {
  // The biPushed test ignores the key-downs that auto-repeat sends while space is held.
  if (key == VK_SPACE && !IsSet(biPushed)) {
    Set(biPushed);
    Repaint();
  }
}

void TGlyphButton::EvKeyUp(UINT key, UINT, UINT) {
  if (key == VK_SPACE && IsSet(biPushed)) {
    Clear(biPushed);
    Repaint();
    ClickNotification();
  }
}

void TGlyphButton::EvEnable(bool enabled) {
  enabled ? Clear(biDisabled) : Set(biDisabled);
  Repaint();
}

void TGlyphButton::EvCancelMode() {
  if (::GetCapture() == GetHandle()) ::ReleaseCapture();
  Clear(biPushed);
  Repaint();
}

LRESULT TGlyphButton::BmSetState(WPARAM pushed, LPARAM) {
  pushed ? Set(biPushed) : Clear(biPushed);
  Repaint();
  return 0;
}

// The low four bits of the style hold the button type; only they are replaced. Dialogs send this
// message as the default button moves, so biDefault follows.
LRESULT TGlyphButton::BmSetStyle(WPARAM style, LPARAM redraw) {
  ::SetWindowLongW(GetHandle(), GWL_STYLE, (GetStyle() & ~0xFu) | (static_cast<DWORD>(style) & 0xFu));
  (style & 0xF) == BS_DEFPUSHBUTTON ? Set(biDefault) : Clear(biDefault);
  if (redraw) Repaint();
  return 0;
}

LRESULT TGlyphButton::EvSetText(WPARAM wParam, LPARAM text) {
  // DefWindowProcW stores the text without the system button's procedure, which would redraw the
  // button its own way.
  LRESULT result = ::DefWindowProcW(GetHandle(), WM_SETTEXT, wParam, text);
  Repaint();
  return result;
}

LRESULT TGlyphButton::EvPrintClient(WPARAM dc, LPARAM) {
  TDC target(reinterpret_cast<HDC>(dc));
  TRect rect = GetClientRect();
  Paint(target, false, rect);
  return 0;
}

// ReleaseCapture in the handlers above sends this message; they clear biPushed themselves.
LRESULT TGlyphButton::EvCaptureChanged(WPARAM, LPARAM) { return 0; }

}  // namespace OWL
