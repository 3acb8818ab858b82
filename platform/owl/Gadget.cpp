/*
 * Lays out, paints and feeds input to small windowless parts held by one real window. The window
 * keeps them in an ordered list, and that order drives tiling, painting and hit testing. A change
 * of size or membership goes through LayoutSession, which measures, resizes the window if it
 * shrink-wraps, tiles, refreshes the tool tips and repaints. Mouse messages are turned into a
 * part's own coordinates and go to the capture holder first, else to the part under the pointer.
 * Buttons turn a press and release into WM_COMMAND, and at idle time command enabling flows back
 * into their enabled and checked state.
 */
#include "platform/owl/Gadget.h"

#include <algorithm>

#include "platform/owl/Control.h"
#include "platform/owl/Dispatch.h"

namespace OWL {
namespace {
constexpr int kBorderWidth = 1;        // pixels of a plain, raised or recessed border
constexpr int kButtonBorderWidth = 2;  // pixels of a button gadget's border
}  // namespace

// ---------------------------------------------------------------------------------------------
// TGadget

TGadget::TGadget(int id, TBorderStyle borderStyle) : borderStyle_(borderStyle), id_(id) {
  if (borderStyle != None) Borders.Left = Borders.Top = Borders.Right = Borders.Bottom = kBorderWidth;
}

// Deleting a gadget takes it out of its window. By now the derived parts are gone, so the Removed
// call made from Remove reaches only the base version.
TGadget::~TGadget() {
  if (window_) window_->Remove(*this);
}

// Bounds are in the gadget window's client coordinates. Moved runs only on a real change, so
// tiling again with the same result costs the gadgets nothing. Nothing is repainted here;
// LayoutSession does that.
void TGadget::SetBounds(const TRect& bounds) {
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Moved();
}

void TGadget::SetDesiredSize(const TSize& size) {
  fixedSize_ = true;
  fixedSizeValue_ = size;
}

// The base answer is the frame alone: with 1 pixel borders and no margins it is 2 x 2. Overrides
// add their content to it and must check IsSizeSet first, or they would enlarge a size that was
// fixed.
void TGadget::GetDesiredSize(TSize& size) {
  if (fixedSize_) {
    size = fixedSizeValue_;
    return;
  }
  size = TSize(Borders.Left + Borders.Right + Margins.Left + Margins.Right,
               Borders.Top + Borders.Bottom + Margins.Top + Margins.Bottom);
}

void TGadget::SetSize(const TSize& size) {
  SetDesiredSize(size);
  if (window_) window_->LayoutSession();
}

// Command enabling calls this again and again at idle time; the early return keeps an unchanged
// gadget from being repainted each time.
void TGadget::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Invalidate(true);
}

// Right and bottom edges are outside: a gadget 10 wide takes x from 0 to 9, so neighbours that
// touch never both claim a point. A hidden gadget contains no point, which also keeps it out of
// GadgetFromPoint.
bool TGadget::PtIn(const TPoint& point) const {
  return visible_ && point.x >= 0 && point.y >= 0 && point.x < bounds_.Width() && point.y < bounds_.Height();
}

void TGadget::Paint(TDC& dc) { PaintBorder(dc); }

void TGadget::PaintBorder(TDC& dc) {
  if (borderStyle_ == None) return;
  RECT rect{0, 0, bounds_.Width(), bounds_.Height()};
  if (borderStyle_ == Plain)
    dc.FrameRect(rect, TBrush(::GetSysColor(COLOR_WINDOWFRAME)));
  else
    ::DrawEdge(dc, &rect, borderStyle_ == Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
}

// For a gadget 100 wide with 1 pixel borders and 2 pixel margins the result runs from x = 3 to x =
// 97.
TRect TGadget::GetInnerRect() const {
  return TRect(Borders.Left + Margins.Left, Borders.Top + Margins.Top,
               bounds_.Width() - Borders.Right - Margins.Right, bounds_.Height() - Borders.Bottom - Margins.Bottom);
}

// The bounds are already in window coordinates, so they serve directly as the update rectangle.
// Before the window has a handle there is nothing to repaint and the call does nothing.
void TGadget::Invalidate(bool erase) const {
  if (window_ && window_->GetHandle()) window_->InvalidateRect(bounds_, erase);
}

void TGadget::MouseEnter(UINT, const TPoint&) { mouseInside_ = true; }
void TGadget::MouseMove(UINT, const TPoint&) {}
void TGadget::MouseLeave(UINT, const TPoint&) { mouseInside_ = false; }
void TGadget::LButtonDown(UINT, const TPoint&) {}
void TGadget::LButtonUp(UINT, const TPoint&) {}
void TGadget::RButtonDown(UINT, const TPoint&) {}
void TGadget::RButtonUp(UINT, const TPoint&) {}

// ---------------------------------------------------------------------------------------------
// TTextGadget

TTextGadget::TTextGadget(int id, TBorderStyle borderStyle, TAlign align, unsigned numChars, const wchar_t* text)
    : TGadget(id, borderStyle), align_(align), numChars_(numChars), text_(text ? text : L"") {}

// A repaint is enough, with no new layout, because the size asked for depends on numChars_ and the
// font, not on the text.
void TTextGadget::SetText(const wchar_t* text) {
  std::wstring next = text ? text : L"";
  if (next == text_) return;
  text_ = std::move(next);
  Invalidate(true);
}

void TTextGadget::GetDesiredSize(TSize& size) {
  TGadget::GetDesiredSize(size);
  TGadgetWindow* window = GetGadgetWindow();
  // The font can be measured only once the window exists; until then the answer is the frame
  // alone. SetupWindow lays out again when the handle is there.
  if (IsSizeSet() || !window || !window->GetHandle()) return;
  TClientDC dc(window->GetHandle());
  dc.SelectObject(window->GetFont());
  TEXTMETRICW metrics{};
  dc.GetTextMetrics(metrics);
  // With 10 characters averaging 6 pixels and 1 pixel borders the width comes to 60 + 2 = 62.
  size.cx += static_cast<int>(numChars_) * metrics.tmAveCharWidth;
  size.cy += metrics.tmHeight;
}

void TTextGadget::Paint(TDC& dc) {
  PaintBorder(dc);
  TGadgetWindow* window = GetGadgetWindow();
  if (!window || text_.empty()) return;
  TRect inner = GetInnerRect();
  dc.SelectObject(window->GetFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(GetEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  const UINT alignment = align_ == Center ? DT_CENTER : align_ == Right ? DT_RIGHT : DT_LEFT;
  // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter; text too long
  // for the rectangle ends in an ellipsis.
  dc.DrawText(text_.c_str(), static_cast<int>(text_.size()), inner,
              alignment | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  dc.RestoreFont();
}

// ---------------------------------------------------------------------------------------------
// TButtonGadget

TButtonGadget::TButtonGadget(int id, TType type, bool enabled, TState state)
    : TGadget(id, None), type_(type), state_(state) {
  // The base got style None and left the borders at zero, so the room for the edge is set here.
  // PaintBorder is overridden and draws that edge without looking at the border style.
  Borders.Left = Borders.Top = Borders.Right = Borders.Bottom = kButtonBorderWidth;
  SetEnabled(enabled);
  ShrinkWrapWidth = ShrinkWrapHeight = true;
}

void TButtonGadget::SetButtonState(TState state) {
  if (state_ == state) return;
  state_ = state;
  Invalidate(true);
}

void TButtonGadget::GetDesiredSize(TSize& size) { TGadget::GetDesiredSize(size); }

namespace {

// Each call loads a new bitmap that the caller must delete; the TBitmap owns the handle. Null when
// there is no module, the id is not positive or the load fails.
TBitmap* LoadGlyph(const TModule* module, int resId) {
  if (!module || resId <= 0) return nullptr;
  HANDLE image = ::LoadImageW(module->GetHandle(), MAKEINTRESOURCEW(resId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  return image ? new TBitmap(static_cast<HBITMAP>(image), AutoDelete) : nullptr;
}

}  // namespace

// SharedGlyph decides who owns the result, and ReleaseGlyphDib reads the same flag again, so it
// must not change between the two calls.
TBitmap* TButtonGadget::GetGlyphDib() {
  TGadgetWindow* window = GetGadgetWindow();
  if (SharedGlyph) return window ? window->SharedGlyph(GlyphResId) : nullptr;
  return LoadGlyph(window ? window->GetModule() : nullptr, GlyphResId);
}

void TButtonGadget::ReleaseGlyphDib(TBitmap* glyph) {
  if (!SharedGlyph) delete glyph;
}

// Draws the cels into one strip four glyphs wide. With a 16 pixel glyph the strip is 64 wide and
// the cels start at x = 0, 16, 32 and 48. The face colour is fixed into the pixels, so a strip
// kept by a gadget goes stale when the system colours change.
TCelArray* TButtonGadget::BuildCelArray() {
  TBitmap* glyph = GetGlyphDib();
  if (!glyph) return nullptr;
  const int w = glyph->Width(), h = glyph->Height();
  HDC screen = ::GetDC(nullptr);
  // Made from the screen DC and not from a memory DC: a new memory DC holds a monochrome bitmap,
  // and a bitmap compatible with it would lose the colours.
  auto* cels = new TBitmap(screen, w * kCelCount, h);
  HDC source = ::CreateCompatibleDC(screen), target = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldSource = ::SelectObject(source, glyph->GetHandle());
  HGDIOBJ oldTarget = ::SelectObject(target, cels->GetHandle());
  const COLORREF face = ::GetSysColor(COLOR_3DFACE);
  HBRUSH faceBrush = ::CreateSolidBrush(face);
  // The whole strip gets the face colour first, because the down cel's copy is shifted by one
  // pixel and leaves its top row and left column uncovered.
  const RECT all = {0, 0, w * kCelCount, h};
  ::FillRect(target, &all, faceBrush);
  ::DeleteObject(faceBrush);
  ::BitBlt(target, kCelUp * w, 0, w, h, source, 0, 0, SRCCOPY);
  ::BitBlt(target, kCelDown * w + 1, 1, w - 1, h - 1, source, 0, 0, SRCCOPY);
  ::DrawStateW(target, nullptr, nullptr, reinterpret_cast<LPARAM>(glyph->GetHandle()), 0, kCelDisabled * w, 0, w, h,
               DST_BITMAP | DSS_DISABLED);
  ::BitBlt(target, kCelIndeterminate * w, 0, w, h, source, 0, 0, SRCCOPY);
  // Odd x on even rows and even x on odd rows: row 0 changes x = 1, 3, 5 and row 1 changes x = 0,
  // 2, 4, which gives a checkerboard.
  for (int y = 0; y < h; ++y)
    for (int x = 1 - (y & 1); x < w; x += 2) ::SetPixel(target, kCelIndeterminate * w + x, y, face);  // x + y odd
  ::SelectObject(target, oldTarget);
  ::SelectObject(source, oldSource);
  ::DeleteDC(target);
  ::DeleteDC(source);
  // Must follow the restoring of the old bitmaps above, since GDI does not delete a bitmap that is
  // still selected into a DC.
  ReleaseGlyphDib(glyph);
  return new TCelArray(cels, kCelCount, AutoDelete);
}

// The edge is sunken both while the mouse holds the button and while its state is Down, so a
// checked button looks the same as a pressed one.
void TButtonGadget::PaintBorder(TDC& dc) {
  RECT rect{0, 0, GetBounds().Width(), GetBounds().Height()};
  bool sunken = pressed_ || state_ == Down;
  ::DrawEdge(dc, &rect, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

// Takes the capture so that the moves and the release reach this button even when the pointer has
// left it or the window.
void TButtonGadget::LButtonDown(UINT, const TPoint& point) {
  if (!GetEnabled() || !GetGadgetWindow()) return;
  GetGadgetWindow()->GadgetSetCapture(*this);
  BeginPressed(point);
}

// Reacts only during its own press. Sliding off the button raises it and sliding back presses it
// again, while the capture stays, so the user can still change their mind before letting go.
void TButtonGadget::MouseMove(UINT, const TPoint& point) {
  if (!GetGadgetWindow() || GetGadgetWindow()->GadgetWithCapture() != this) return;
  const bool inside = PtIn(point);
  if (inside && !pressed_)
    BeginPressed(point);
  else if (!inside && pressed_)
    CancelPressed(point, false);
}

void TButtonGadget::LButtonUp(UINT, const TPoint& point) {
  if (!GetGadgetWindow() || GetGadgetWindow()->GadgetWithCapture() != this) return;
  // The capture goes before Activate, whose command handler runs at once and may open a window or
  // start a capture of its own.
  GetGadgetWindow()->GadgetReleaseCapture(*this);
  if (pressed_ && PtIn(point))
    Activate(point);
  else if (pressed_)
    CancelPressed(point, false);
}

void TButtonGadget::BeginPressed(const TPoint&) {
  pressed_ = true;
  Invalidate(true);
}

void TButtonGadget::CancelPressed(const TPoint&, bool) {
  pressed_ = false;
  Invalidate(true);
}

// Settles the group, the state and the pressed look before sending the command, so a handler that
// reads the buttons sees the final state.
void TButtonGadget::Activate(const TPoint& point) {
  TGadgetWindow* window = GetGadgetWindow();
  switch (type_) {
    case Exclusive:
      if (window)
        for (TGadget* other : window->Gadgets()) {
          // Other kinds of gadget, and buttons that are not Exclusive, are passed over. Pressing
          // the exclusive button that is already down leaves it down.
          auto* button = dynamic_cast<TButtonGadget*>(other);
          if (button && button != this && button->type_ == Exclusive) button->SetButtonState(Up);
        }
      SetButtonState(Down);
      break;
    case NonExclusive:
      SetButtonState(state_ == Down ? Up : Down);
      break;
    default:
      break;
  }
  CancelPressed(point, true);
  // SendMessage returns only after the handler has run, and nothing here touches the gadget
  // afterwards; keep it last. The id travels in the low word, so it must fit 16 bits. The zero
  // high word and lParam make it look like a menu command.
  if (window && window->GetHandle()) window->SendMessage(WM_COMMAND, MAKEWPARAM(GetId(), 0), 0);
}

// Sends an enabler for this button's id through the window's command-enable handling. The
// handler's answers come back through Enable and SetCheck of TButtonGadgetEnabler.
void TButtonGadget::CommandEnable() {
  TGadgetWindow* window = GetGadgetWindow();
  if (!window || !window->GetHandle()) return;
  TButtonGadgetEnabler enabler(window->GetHandle(), *this);
  window->EvCommandEnable(enabler);
}

// ---------------------------------------------------------------------------------------------
// TButtonTextGadget

TButtonTextGadget::TButtonTextGadget(int id, int resId, int textStyle, TType type, bool enabled, TState state,
                                     bool sharedGlyph, int numChars)
    : TButtonGadget(id, type, enabled, state), resId_(resId), textStyle_(textStyle), numChars_(numChars) {
  GlyphResId = resId;
  SharedGlyph = sharedGlyph;
}

// Without repaint the caption is only stored: the old layout and picture stay until something else
// lays out or paints.
void TButtonTextGadget::SetText(const wchar_t* text, bool repaint) {
  caption_ = text ? text : L"";
  if (repaint && GetGadgetWindow() && GetGadgetWindow()->GetHandle()) GetGadgetWindow()->LayoutSession();
}

TFont* TButtonTextGadget::GetFont() const {
  if (font_) return font_;
  return GetGadgetWindow() ? &GetGadgetWindow()->GetFont() : nullptr;
}

// DT_CALCRECT only measures and draws nothing. An ampersand counts as a prefix here, so "A&B" is
// measured as "AB".
TSize TButtonTextGadget::MeasureCaption() const {
  TFont* font = GetFont();
  if (caption_.empty() || !font) return TSize(0, 0);
  TScreenDC dc;
  dc.SelectObject(*font);
  TRect rect;
  dc.DrawText(caption_.c_str(), -1, rect, DT_CALCRECT | DT_SINGLELINE);
  return rect.Size();
}

void TButtonGadgetEnabler::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  gadget_.SetEnabled(enable);
}

// A state other than Checked or Indeterminate raises the button. SetButtonState ignores an
// unchanged state, so repeating this at idle time causes no flicker.
void TButtonGadgetEnabler::SetCheck(int state) {
  TCommandEnabler::SetCheck(state);
  gadget_.SetButtonState(state == Checked ? TButtonGadget::Down
                         : state == Indeterminate ? TButtonGadget::Indeterminate
                                                  : TButtonGadget::Up);
}

// ---------------------------------------------------------------------------------------------
// TGadgetWindow

DEFINE_RESPONSE_TABLE1(TGadgetWindow, TWindow)
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_RBUTTONDOWN,
  EV_WM_RBUTTONUP,
  EV_WM_MOUSELEAVE,
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
  EV_WM_SYSCOLORCHANGE,
END_RESPONSE_TABLE;

// A font passed in stays the caller's and must outlive the window; only the default font made here
// is deleted by the destructor.
TGadgetWindow::TGadgetWindow(TWindow* parent, TTileDirection direction, TFont* font, TModule* module)
    : TWindow(parent, nullptr, module), direction_(direction), font_(font ? font : new TGadgetWindowFont2),
      ownsFont_(font == nullptr) {
  Attr.Style |= WS_CLIPCHILDREN;
}

// The map keeps the bitmap until the window is destroyed, so callers must not delete it. A failed
// load leaves an empty entry, and the next call tries again.
TBitmap* TGadgetWindow::SharedGlyph(int resId) {
  std::unique_ptr<TBitmap>& glyph = sharedGlyphs_[resId];
  if (!glyph) {
    HANDLE image = resId > 0 ? ::LoadImageW(GetModule()->GetHandle(), MAKEINTRESOURCEW(resId), IMAGE_BITMAP, 0, 0,
                                            LR_CREATEDIBSECTION)
                             : nullptr;
    if (image) glyph = std::make_unique<TBitmap>(static_cast<HBITMAP>(image), AutoDelete);
  }
  return glyph.get();
}

// The loop ends only because each gadget's destructor calls Remove, which shrinks the list. The
// shared glyphs are a member and so outlive the gadgets deleted here.
TGadgetWindow::~TGadgetWindow() {
  if (tooltip_) ::DestroyWindow(tooltip_);
  Destroy();
  while (!gadgets_.empty()) delete gadgets_.back();  // each removes itself
  if (ownsFont_) delete font_;
}

// A gadget belongs to one window at a time, so it leaves its old one first; inserting it again
// into the same window moves it to the end. Created follows at once if the window exists,
// otherwise SetupWindow calls it.
void TGadgetWindow::Insert(TGadget& gadget) {
  if (gadget.window_) gadget.window_->Remove(gadget);
  gadget.window_ = this;
  gadgets_.push_back(&gadget);
  gadget.Inserted();
  if (GetHandle()) {
    gadget.Created();
    LayoutSession();
  }
}

// Does not delete: the caller owns the gadget again. Returns null if it is not in this window.
TGadget* TGadgetWindow::Remove(TGadget& gadget) {
  auto it = std::find(gadgets_.begin(), gadgets_.end(), &gadget);
  if (it == gadgets_.end()) return nullptr;
  gadgets_.erase(it);
  // Both pointers must be dropped here, or the next mouse message would go to a gadget that may
  // already be deleted. No MouseLeave is sent.
  if (atMouse_ == &gadget) atMouse_ = nullptr;
  if (capture_ == &gadget) GadgetReleaseCapture(gadget);
  // The gadget can still reach its window inside Removed, though it is no longer in the list.
  gadget.Removed();
  gadget.window_ = nullptr;
  if (GetHandle()) LayoutSession();
  return &gadget;
}

// With duplicate ids the one inserted first wins.
TGadget* TGadgetWindow::GadgetWithId(int id) const {
  for (TGadget* gadget : gadgets_)
    if (gadget->GetId() == id) return gadget;
  return nullptr;
}

TGadget* TGadgetWindow::GadgetFromPoint(const TPoint& point) const {
  for (TGadget* gadget : gadgets_)
    if (gadget->PtIn(ToGadget(*gadget, point))) return gadget;
  return nullptr;
}

// For a gadget at left 20, top 3, the window point (25, 5) becomes (5, 2).
TPoint TGadgetWindow::ToGadget(const TGadget& gadget, const TPoint& point) const {
  return TPoint(point.x - gadget.GetBounds().left, point.y - gadget.GetBounds().top);
}

// Sums the sizes along the tiling direction and takes the largest across it. Two gadgets of 20 x
// 10 and 30 x 15 in a horizontal window need 50 x 15 plus the margins. A direction that is not
// shrink-wrapped answers the present client size, so LayoutSession leaves it alone.
void TGadgetWindow::GetDesiredSize(TSize& size) {
  int along = 0, across = 0;
  for (TGadget* gadget : gadgets_) {
    if (!gadget->IsVisible()) continue;
    TSize desired;
    gadget->GetDesiredSize(desired);
    along += direction_ == Horizontal ? desired.cx : desired.cy;
    across = std::max<int>(across, direction_ == Horizontal ? desired.cy : desired.cx);
  }
  TSize content = direction_ == Horizontal ? TSize(along, across) : TSize(across, along);
  TRect client = GetHandle() ? GetClientRect() : TRect(0, 0, Attr.W, Attr.H);
  size.cx = ShrinkWrapWidth ? content.cx + Margins.Left + Margins.Right : client.Width();
  size.cy = ShrinkWrapHeight ? content.cy + Margins.Top + Margins.Bottom : client.Height();
}

// Works in two passes, since the spare room is known only after every visible gadget has been
// measured.
void TGadgetWindow::TileGadgets() {
  TRect client = GetHandle() ? GetClientRect() : TRect(0, 0, Attr.W, Attr.H);
  const bool horizontal = direction_ == Horizontal;
  // The room the gadgets leave along the tiling direction goes to those as wide as possible.
  std::vector<TSize> sizes;
  int used = 0;
  int wide = 0;
  for (TGadget* gadget : gadgets_) {
    if (!gadget->IsVisible()) continue;
    TSize desired;
    gadget->GetDesiredSize(desired);
    sizes.push_back(desired);
    used += horizontal ? desired.cx : desired.cy;
    if (gadget->WideAsPossible) ++wide;
  }
  int room = (horizontal ? client.Width() - Margins.Left - Margins.Right : client.Height() - Margins.Top - Margins.Bottom) -
             used;
  // When the gadgets need more than there is, they keep their sizes and run past the edge; none is
  // shrunk.
  if (room < 0 || wide == 0) room = 0;
  // With 46 pixels left and three gadgets that want them, the share is 15 and the remainder 1: the
  // first gets 16, the others 15 each, and no pixel is left over.
  const int share = wide ? room / wide : 0;
  int remainder = wide ? room % wide : 0;  // to the first of them
  int position = horizontal ? Margins.Left : Margins.Top;
  size_t index = 0;
  for (TGadget* gadget : gadgets_) {
    // Must skip just the gadgets the first pass skipped, because sizes holds entries for the
    // visible ones only and index counts along with them.
    if (!gadget->IsVisible()) continue;
    TSize desired = sizes[index++];
    if (gadget->WideAsPossible) {
      (horizontal ? desired.cx : desired.cy) += share + remainder;
      remainder = 0;
    }
    TRect bounds;
    if (direction_ == Horizontal) {
      // Across the tiling direction a gadget keeps its own size only if it shrink-wraps; otherwise
      // it fills the window between the margins.
      int height = gadget->ShrinkWrapHeight ? desired.cy : client.Height() - Margins.Top - Margins.Bottom;
      bounds = TRect(position, Margins.Top, position + desired.cx, Margins.Top + height);
      position += desired.cx;
    } else {
      int width = gadget->ShrinkWrapWidth ? desired.cx : client.Width() - Margins.Left - Margins.Right;
      bounds = TRect(Margins.Left, position, Margins.Left + width, position + desired.cy);
      position += desired.cy;
    }
    gadget->SetBounds(bounds);
  }
}

void TGadgetWindow::LayoutSession() {
  if (GetHandle() && (ShrinkWrapWidth || ShrinkWrapHeight)) {
    TSize size;
    GetDesiredSize(size);
    TRect window = GetWindowRect();
    TRect client = GetClientRect();
    // SetWindowPos takes the outer size, so the frame is added back. With a window of 110 x 40 and
    // a client area of 104 x 34 the frame is 6 x 6, and a wanted 150 x 30 becomes 156 x 36.
    TSize frame(window.Width() - client.Width(), window.Height() - client.Height());
    if (size != client.Size()) {
      ::SetWindowPos(GetHandle(), nullptr, 0, 0, size.cx + frame.cx, size.cy + frame.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Needed even after a resize was considered: when the size already fits, no WM_SIZE arrives to
  // do the tiling, though gadgets may have been added or changed.
  TileGadgets();
  UpdateTools();
  if (GetHandle()) Invalidate(true);
}

// One gadget holds the capture at a time. A second is refused until the first lets go; the holder
// may ask again.
bool TGadgetWindow::GadgetSetCapture(TGadget& gadget) {
  if (capture_ && capture_ != &gadget) return false;
  capture_ = &gadget;
  SetCapture();
  return true;
}

void TGadgetWindow::GadgetReleaseCapture(TGadget& gadget) {
  if (capture_ != &gadget) return;
  // Cleared before ReleaseCapture, which sends its notification before it returns. The test below
  // avoids taking the capture from another window.
  capture_ = nullptr;
  if (::GetCapture() == GetHandle()) ::ReleaseCapture();
}

namespace {
// Takes the text that command enabling gives a command, for its tool tip.
class TTipTextEnabler : public TCommandEnabler {
 public:
  TTipTextEnabler(UINT id, HWND receiver, std::wstring& text) : TCommandEnabler(id, receiver), text_(text) {}
  void SetText(const wchar_t* text) override {
    TCommandEnabler::SetText(text);
    text_ = text ? text : L"";
  }

 private:
  std::wstring& text_;
};
}  // namespace

// Before the window exists this only records the wish, and SetupWindow makes the control. Turning
// the option off deactivates the control but keeps it for later.
void TGadgetWindow::EnableTooltip(bool enable) {
  tooltipOption_ = enable;
  if (enable && GetHandle() && !tooltip_) CreateTooltip();
  if (tooltip_) ::SendMessageW(tooltip_, TTM_ACTIVATE, enable, 0);
}

void TGadgetWindow::CreateTooltip() {
  InitCommonControlClasses();
  tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetHandle(), nullptr,
                               GetModule() ? GetModule()->GetHandle() : nullptr, nullptr);
  UpdateTools();
}

// Rebuilds the tool list from nothing, so it must run after each tiling: the control keeps its own
// copies of the rectangles.
void TGadgetWindow::UpdateTools() {
  if (!tooltip_) return;
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = GetHandle();
  // Index 0 is asked for each time because a deletion moves the next tool into its place; the loop
  // ends when none is left.
  while (::SendMessageW(tooltip_, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)))
    ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  for (TGadget* gadget : gadgets_) {
    tool = TOOLINFOW{};
    tool.cbSize = sizeof tool;
    // TTF_SUBCLASS lets the control watch the window's mouse messages itself, so the mouse
    // handlers here need not relay them.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = GetHandle();
    tool.uId = static_cast<UINT_PTR>(gadget->GetId());
    tool.rect = gadget->GetBounds();
    // The text is requested when a tip is about to show. The request carries the tool's id, which
    // is the gadget's id, and EvNotify answers it.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

LRESULT TGadgetWindow::EvNotify(UINT id, NMHDR& info) {
  if (!tooltip_ || info.hwndFrom != tooltip_ || info.code != TTN_GETDISPINFOW) return TWindow::EvNotify(id, info);
  auto& request = reinterpret_cast<NMTTDISPINFOW&>(info);
  tipText_.clear();
  TTipTextEnabler enabler(static_cast<UINT>(info.idFrom), GetHandle(), tipText_);
  EvCommandEnable(enabler);
  // The control reads this pointer after the handler has returned, so the text lives in a member
  // and not in a local. It stays valid until the next request.
  request.lpszText = const_cast<wchar_t*>(tipText_.c_str());
  return 0;
}

void TGadgetWindow::SetupWindow() {
  TWindow::SetupWindow();
  if (tooltipOption_) CreateTooltip();
  // Created comes before the layout so that a gadget can prepare whatever its desired size depends
  // on.
  for (TGadget* gadget : gadgets_) gadget->Created();
  LayoutSession();
}

void TGadgetWindow::Paint(TDC& dc, bool, TRect& rect) {
  dc.SelectObject(*font_);
  for (TGadget* gadget : gadgets_) {
    if (!gadget->IsVisible()) continue;
    TRect intersection = gadget->GetBounds() & rect;
    if (intersection.IsEmpty()) continue;
    int saved = dc.SaveDC();
    // The bounds are in window coordinates, so the clipping has to be set before the origin moves
    // to the gadget. RestoreDC lifts it again for the next one.
    dc.IntersectClipRect(gadget->GetBounds());
    TPoint old = dc.SetViewportOrg(gadget->GetBounds().TopLeft());
    gadget->Paint(dc);
    dc.SetViewportOrg(old);
    dc.RestoreDC(saved);
  }
  dc.RestoreFont();
}

bool TGadgetWindow::IdleAction(long idleCount) {
  // Command enabling runs once per idle period, on its first pass. The loop walks a copy because a
  // handler may insert or remove gadgets, which would invalidate iterators into the real list.
  if (idleCount == 0)
    for (TGadget* gadget : std::vector<TGadget*>(gadgets_))
      if (!(gadget->Flags & TGadget::kNoIdleEnable)) gadget->CommandEnable();
  bool more = false;
  // The call stands left of the || so that each gadget gets its turn even after one has asked for
  // more time.
  for (TGadget* gadget : gadgets_) more = gadget->IdleAction(idleCount) || more;
  return TWindow::IdleAction(idleCount) || more;
}

void TGadgetWindow::EvMouseMove(UINT modKeys, const TPoint& point) {
  // Windows reports the leaving once per request, so the request is made again on the first move
  // after EvMouseLeave has cleared the flag.
  if (!trackingLeave_) {
    trackingLeave_ = TrackMouseLeave();
  }
  // During a capture only its holder hears of moves; atMouse_ stays as it was and catches up on
  // the first move after the release.
  if (capture_) {
    capture_->MouseMove(modKeys, ToGadget(*capture_, point));
    return;
  }
  TGadget* under = GadgetFromPoint(point);
  // The old gadget is left before the new one is entered. The move that enters a gadget gives it
  // MouseEnter and no MouseMove.
  if (under != atMouse_) {
    if (atMouse_) atMouse_->MouseLeave(modKeys, ToGadget(*atMouse_, point));
    atMouse_ = under;
    if (atMouse_) atMouse_->MouseEnter(modKeys, ToGadget(*atMouse_, point));
  } else if (atMouse_) {
    atMouse_->MouseMove(modKeys, ToGadget(*atMouse_, point));
  }
}

void TGadgetWindow::EvMouseLeave() {
  trackingLeave_ = false;
  if (atMouse_ && !capture_) {
    // Coordinates of -1 lie outside every gadget, as PtIn accepts none below zero.
    atMouse_->MouseLeave(0, TPoint(-1, -1));
    atMouse_ = nullptr;
  }
}

// A release ignores the enabled state so that a button disabled in the middle of a press still
// gets it and can give up the capture.
TGadget* TGadgetWindow::MouseTarget(const TPoint& point, bool pressing) const {
  TGadget* target = capture_ ? capture_ : GadgetFromPoint(point);
  return target && (!pressing || target->GetEnabled()) ? target : nullptr;
}

// Presses go to enabled gadgets only; releases to whichever gadget is there (or captured).
void TGadgetWindow::EvLButtonDown(UINT keys, const TPoint& point) {
  if (TGadget* target = MouseTarget(point, true)) target->LButtonDown(keys, ToGadget(*target, point));
}
void TGadgetWindow::EvLButtonUp(UINT keys, const TPoint& point) {
  if (TGadget* target = MouseTarget(point, false)) target->LButtonUp(keys, ToGadget(*target, point));
}
void TGadgetWindow::EvRButtonDown(UINT keys, const TPoint& point) {
  if (TGadget* target = MouseTarget(point, true)) target->RButtonDown(keys, ToGadget(*target, point));
}
void TGadgetWindow::EvRButtonUp(UINT keys, const TPoint& point) {
  if (TGadget* target = MouseTarget(point, false)) target->RButtonUp(keys, ToGadget(*target, point));
}

// Only tiles and does not call LayoutSession, which could set the window's size again while it is
// being changed.
void TGadgetWindow::EvSize(UINT sizeType, const TSize& size) {
  TWindow::EvSize(sizeType, size);
  TileGadgets();
  UpdateTools();
}

bool TGadgetWindow::EvEraseBkgnd(HDC dc) {
  if (!ParentBackground) return TWindow::EvEraseBkgnd(dc);
  RECT client = GetClientRect();
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_3DFACE));
  return true;
}

void TGadgetWindow::EvSysColorChange() {
  // The gadgets hear of it before the repaint, so those that keep pictures made with the old
  // colours can renew them first.
  for (TGadget* gadget : gadgets_) gadget->SysColorChange();
  Invalidate(true);
}

}  // namespace OWL
