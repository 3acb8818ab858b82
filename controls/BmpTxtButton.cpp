/*
 * Runs and paints a push button with a glyph, a wrapped caption and a hover tip, in the visual
 * style or the classic 3-D look. The mouse handlers keep the hover, click and tracking flags and
 * the base class's state bits; painting reads those bits, and both looks draw their content
 * through FaceContent. EvLButtonUp reports a click only while the button still holds the mouse
 * capture, so losing the capture cancels a press. After a release, clicked_ holds back the tip and
 * further hover changes until the pointer leaves.
 */
#include "controls/BmpTxtButton.h"

#include <objidl.h>
#include <gdiplus.h>
#include <vsstyle.h>

#include <cmath>
#include <utility>

#include "controls/GdiplusStarter.h"
#include "controls/UxThemeDLL.h"
#include "hostbinding/util/WindowUtils.h"

namespace MVNControls {
namespace {

using MVNLinkingUtils::UxThemeDLL;

constexpr UINT kMeasureFormat = DT_CALCRECT | DT_WORDBREAK;
constexpr UINT kDrawFormat = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
constexpr int kMeasureHeight = 32767;
constexpr DWORD kAddedStyle = 0x0E;

// Every system this module runs on draws a 3-D user interface.
constexpr bool kHas3dUi = true;

}  // namespace

// The order of the tests is the priority, so a button that is both focused and pushed gives
// PBS_PRESSED. The focus bit maps to the hot look because the themed hover is shown through that
// bit.
int ThemedButtonState(UINT word) {
  int state = PBS_NORMAL;
  if (word & OWL::TGlyphButton::biDefault) state = PBS_DEFAULTED;
  if (word & OWL::TGlyphButton::biFocus) state = PBS_HOT;
  if (word & OWL::TGlyphButton::biPushed) state = PBS_PRESSED;
  if (word & OWL::TGlyphButton::biDisabled) state = PBS_DISABLED;
  return state;
}

MVN::String RemoveAmpersands(const MVN::String& text) {
  MVN::String result(text);
  // The search resumes at i, not i + 1, because the erase moves the next character into that
  // place. "A&&B" becomes "A&B" and then "AB".
  for (int i = result.FindAnyOf(0, L"&"); i >= 0; i = result.FindAnyOf(i, L"&")) result.Erase(i, 1);
  return result;
}

DEFINE_RESPONSE_TABLE1(TBmpTxtButton, OWL::TGlyphButton)
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_KEYUP,
  EV_WM_KEYDOWN,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_MOUSELEAVE,
  EV_WM_TIMER,
  EV_WM_THEMECHANGED,
  EV_WM_RBUTTONDOWN,
  EV_WM_MBUTTONDOWN,
  EV_WM_CANCELMODE,
  EV_WM_KILLFOCUS,
  EV_WM_ENABLE,
END_RESPONSE_TABLE;

TBmpTxtButton::TBmpTxtButton(OWL::TWindow* parent, const MVN::String& tipText, OWL::TModule* module)
    : OWL::TGlyphButton(parent, kHelpButtonId, 16, module), tipText_(tipText) {}

TBmpTxtButton::~TBmpTxtButton() {
  if (theme_) UxThemeDLL::CloseThemeData(theme_);
}

void TBmpTxtButton::SetGlyph(UINT bitmapResourceId) {
  HINSTANCE instance = GetModule() ? GetModule()->GetHandle() : nullptr;
  OWL::TGlyphButton::SetGlyph(new OWL::TBtnBitmap(instance, bitmapResourceId), gtUp, OWL::AutoDelete);
  Invalidate(true);
}

void TBmpTxtButton::SetupWindow() {
  if (IsWinXPOrLater()) theme_ = UxThemeDLL::OpenThemeData(GetHandle(), themeClass_);
  classic_ = theme_ == nullptr || !UxThemeDLL::IsAppThemed();
  // Reset here as well, so that a window created again from the same object starts without the old
  // pointer state.
  focusCue_ = clicked_ = hover_ = trackingLeave_ = false;
  tip_.Reset();
  ModifyStyle(0, kAddedStyle);
  OWL::TGlyphButton::SetupWindow();
}

// Shared by the real loss of focus and by LeaveActions, as the hover look uses the focus bit too.
// Releasing the capture here means that a later button-up does not count as a click.
void TBmpTxtButton::KillFocusActions() {
  Clear(biFocus);
  if (IsSet(biPushed)) {
    if (::GetCapture() == GetHandle()) ::ReleaseCapture();
    Clear(biPushed);
  }
  Repaint();
}

void TBmpTxtButton::LeaveActions() {
  hover_ = false;
  // The press is abandoned: the capture goes with the pushed look, which BM_SETSTATE ends.
  const bool pushed = IsSet(biPushed);
  // The pushed state was saved beforehand because this message clears it, and the capture test
  // below still needs to know.
  if (pushed) SendMessage(BM_SETSTATE, FALSE);
  if (pushed && ::GetCapture() == GetHandle()) ::ReleaseCapture();
  KillFocusActions();
}

void TBmpTxtButton::EvMouseMove(UINT modKeys, const OWL::TPoint& point) {
  // Windows reports a leave once per request. The flag avoids asking again on each move, and
  // EvMouseLeave clears it so that the next visit asks anew.
  if (!trackingLeave_) {
    TrackMouseLeave();
    trackingLeave_ = true;
  }
  if (!tip_.Shown() && !tipText_.IsEmpty()) {
    if (clicked_) {
      OWL::TGlyphButton::EvMouseMove(modKeys, point);
      return;
    }
    tip_.Start(*this);  // every move restarts it: the first tick comes after the pointer rests
  }
  if (clicked_) {
    OWL::TGlyphButton::EvMouseMove(modKeys, point);
    return;
  }
  const bool inside = GetClientRect().Contains(point);
  if (!classic_) {
    if (inside && !hover_) {
      hover_ = true;
      // The base class's focus handler is called directly to get the hot look; this is not a
      // SetFocus call. LeaveActions takes the look away again.
      OWL::TGlyphButton::EvSetFocus(GetHandle());
      Repaint();
    } else if (!inside && hover_) {
      // Moves outside the client area arrive while the button holds the capture, that is, when the
      // pointer is dragged off during a press.
      LeaveActions();
    }
  } else if (inside) {
    hover_ = true;
  } else if (hover_) {
    hover_ = false;
    if (IsSet(biPushed)) SendMessage(BM_SETSTATE, FALSE);
  }
}

void TBmpTxtButton::EvLButtonDown(UINT modKeys, const OWL::TPoint& point) {
  OWL::TGlyphButton::EvLButtonDown(modKeys, point);
  SetCapture();
  if (!tipText_.IsEmpty() && tip_.Shown()) tip_.Stop(*this, true);
  hover_ = true;
  Repaint();
}

void TBmpTxtButton::EvLButtonUp(UINT, const OWL::TPoint& point) {
  // A press that was abandoned has already given up the capture, so its button-up ends without a
  // notification. A release outside the button only ends the pushed look.
  if (::GetCapture() == GetHandle()) {
    SendMessage(BM_SETSTATE, FALSE);
    if (GetClientRect().Contains(point)) ClickNotification();
  }
  ::ReleaseCapture();
  clicked_ = true;
  Repaint();
}

// The first button-up of a double click has released the capture, so neither this call nor the
// final button-up passes the capture test, and a double click notifies once.
void TBmpTxtButton::EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point) { EvLButtonUp(modKeys, point); }

void TBmpTxtButton::EvKeyUp(UINT key, UINT, UINT) {
  OWL::TGlyphButton::EvKeyUp(key, 0, 0);
  if (key == VK_TAB) {
    // The release of Tab reaches the control that has just received the focus, so this marks
    // arrival by keyboard and lets the themed look draw its focus rectangle.
    focusCue_ = true;
    Clear(biDefault);
  }
  Repaint();
}

void TBmpTxtButton::EvKeyDown(UINT key, UINT, UINT) {
  OWL::TGlyphButton::EvKeyDown(key, 0, 0);
  if (!tipText_.IsEmpty()) tip_.Stop(*this, false);  // the shown flag stays: no tip until the pointer leaves
  Repaint();
}

void TBmpTxtButton::EvMouseLeave() {
  if (!tipText_.IsEmpty()) tip_.Stop(*this, true);
  if (hover_) LeaveActions();
  // Both flags are reset for the next visit: tracking is requested again, and tips and hover
  // changes work again after a click.
  trackingLeave_ = false;
  clicked_ = false;
}

void TBmpTxtButton::EvTimer(UINT) {
  // A tick can still arrive after a press or a click, when the tip is no longer wanted.
  if (IsSet(biPushed) || clicked_) {
    tip_.Stop(*this, false);
    return;
  }
  if (!tipText_.IsEmpty()) tip_.Tick(*this, tipText_, true);
}

void TBmpTxtButton::EvThemeChanged() {
  // Theme handles are out of date after a theme change. The exchange leaves null behind, so the
  // destructor cannot close the old handle a second time.
  if (theme_) UxThemeDLL::CloseThemeData(std::exchange(theme_, nullptr));
  if (!IsWinXPOrLater()) {
    classic_ = true;
    return;
  }
  theme_ = UxThemeDLL::OpenThemeData(GetHandle(), themeClass_);
  classic_ = false;
}

void TBmpTxtButton::EvRButtonDown(UINT modKeys, const OWL::TPoint& point) {
  OWL::TGlyphButton::EvRButtonDown(modKeys, point);
  if (!tipText_.IsEmpty()) tip_.Stop(*this, false);
}

void TBmpTxtButton::EvMButtonDown(UINT modKeys, const OWL::TPoint& point) {
  OWL::TWindow::EvMButtonDown(modKeys, point);
  if (!tipText_.IsEmpty()) tip_.Stop(*this, false);
}

void TBmpTxtButton::EvCancelMode() {
  // Without the capture, the button-up that may still follow does not count as a click.
  if (::GetCapture() == GetHandle()) ::ReleaseCapture();
  Clear(biPushed);
  Repaint();
}

void TBmpTxtButton::EvKillFocus(HWND) { KillFocusActions(); }

void TBmpTxtButton::EvEnable(bool enabled) {
  if (!enabled) {
    // A button disabled in the middle of a press gives up the capture, so that releasing the mouse
    // does not send a click.
    if (::GetCapture() == GetHandle()) ::ReleaseCapture();
    Clear(biPushed);
    Repaint();
    Set(biDisabled);
  } else {
    Clear(biDisabled);
  }
  Repaint();
}

void TBmpTxtButton::PaintFrame(OWL::TDC& dc, OWL::TRect& rect) {
  // In the themed look the border is part of the background that PaintFace draws, so the rectangle
  // stays whole. The classic border shrinks it to the area left for the face.
  if (!classic_) return;
  OWL::TUIBorder border(rect, IsSet(biPushed) ? OWL::TUIBorder::ButtonDn : OWL::TUIBorder::ButtonUp);
  border.Paint(dc);
  rect = border.GetClientRect();
}

void TBmpTxtButton::PaintDefaultRect(OWL::TDC& dc, OWL::TRect& rect) {
  if (classic_) OWL::TGlyphButton::PaintDefaultRect(dc, rect);
}

void TBmpTxtButton::PaintFace(OWL::TDC& dc, OWL::TRect& rect) {
  if (classic_ || !UxThemeDLL::IsAppThemed()) {
    PaintClassicFace(dc, rect);
    return;
  }
  // This handle lives for one paint and is closed at the end. If the theme cannot be opened, the
  // button turns classic for the following paints too.
  HTHEME theme = UxThemeDLL::OpenThemeData(GetHandle(), themeClass_);
  if (!theme) {
    classic_ = true;
    PaintClassicFace(dc, rect);
    return;
  }
  // The parent's background goes first, because themed buttons can have transparent parts such as
  // rounded corners.
  UxThemeDLL::DrawThemeParentBackground(GetHandle(), dc, &rect);
  UxThemeDLL::DrawThemeBackground(theme, dc, BP_PUSHBUTTON, ThemedButtonState(GetState()), &rect);
  FaceContent(dc, rect, false);
  UxThemeDLL::CloseThemeData(theme);
}

void TBmpTxtButton::PaintClassicFace(OWL::TDC& dc, OWL::TRect& rect) {
  dc.FillRect(rect, OWL::TBrush(::GetSysColor(COLOR_3DFACE)));
  FaceContent(dc, rect, true);
}

void TBmpTxtButton::PaintFocusRect(OWL::TDC& dc, const OWL::TRect& rect) {
  const int inset = classic_ ? 2 : 3;
  dc.DrawFocusRect(rect.InflatedBy(-inset, -inset));
  // The themed cue is used up by the paint that draws it; FaceContent shows it again only after
  // another Tab release.
  focusCue_ = false;
}

void TBmpTxtButton::FaceContent(OWL::TDC& dc, OWL::TRect& rect, bool classic) {
  const bool pushed = IsSet(biPushed);
  const bool disabled = IsSet(biDisabled);
  const OWL::TCelArray* cels = GetCelArray();
  int cel = -1;
  OWL::TRect glyph;
  if (IsSet(biShowGlyph) && cels) {
    // Cel 0 is the normal picture, 1 the pushed and 2 the disabled one. A missing special picture
    // falls back to 0, and -1 above means that no glyph is drawn.
    cel = pushed && IsSet(biPushedGlyph) ? 1 : disabled && IsSet(biDisabledGlyph) ? 2 : 0;
    glyph = OWL::TRect(OWL::TPoint(0, 0), cels->CelSize());
  }
  MVN::String text = RemoveAmpersands(MVN::String(GetWindowText().c_str()));
  const bool showText = IsSet(biShowText) && !text.IsEmpty();
  HFONT font = GetWindowFont();
  // The font is the button's own, else the parent's, else the stock GUI font, for which a
  // temporary object is made and deleted at the end.
  if (!font && GetParentH()) font = reinterpret_cast<HFONT>(::SendMessageW(GetParentH(), WM_GETFONT, 0, 0));
  OWL::TFont* ownFont = nullptr;
  if (!font) {
    LOGFONTW description{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    ownFont = new OWL::TFont(description);
    font = *ownFont;
  }
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  OWL::TRect textRect;
  int measuredHeight = 0;
  COLORREF textColour = ::GetSysColor(COLOR_BTNTEXT);
  if (showText) {
    // DT_CALCRECT with word breaks keeps this width and sets the height to what the wrapped lines
    // need. Without a glyph its width is 0 and the text gets the full width.
    textRect = OWL::TRect(0, 0, rect.Width() - glyph.Width(), kMeasureHeight);
    dc.DrawText(text, -1, textRect, kMeasureFormat);
    measuredHeight = textRect.Height();
    if (disabled) textColour = ::GetSysColor(kHas3dUi ? COLOR_3DSHADOW : COLOR_GRAYTEXT);
  }
  LayoutTextGlyph(rect, textRect, glyph);
  // If the layout left less height than the wrapped text needs, the full height is restored around
  // the middle. For a face from 0 to 24 and a text 26 high, top is 12 - 13 = -1 and bottom is 25.
  if (showText && !classic && textRect.Height() < measuredHeight) {
    textRect.top = (rect.top + rect.bottom) / 2 - static_cast<int>(std::floor(measuredHeight * 0.5 + 0.5));
    textRect.bottom = textRect.top + measuredHeight;
  }
  if (classic && pushed) {
    textRect = textRect.OffsetBy(1, 1);
    // A separate pushed picture stays in place, while the normal one moves with the text to look
    // pressed.
    if (cel != 1) glyph = glyph.OffsetBy(1, 1);
  }
  if (cel >= 0) {
    OWL::TSize size = cels->CelSize();
    OWL::TMemoryDC memory(dc);
    OWL::TBitmap picture(dc, size.cx, size.cy);
    memory.SelectObject(picture);
    cels->BitBlt(cel, memory, 0, 0, SRCCOPY);
    if (!disabled) {
      ::TransparentBlt(dc, glyph.left, glyph.top, size.cx, size.cy, memory, 0, 0, size.cx, size.cy,
                       memory.GetPixel(0, 0));
    } else {
      // GDI+ must not be given a bitmap that is still selected into a device context, so it is
      // taken out first.
      memory.RestoreBitmap();
      DrawDisabledGlyph(dc, picture, glyph);
    }
  }
  if (showText) {
    if (disabled && kHas3dUi) {
      OWL::TUIFace(textRect, text, OWL::TColor(CLR_NONE), OWL::TColor(::GetSysColor(COLOR_3DHILIGHT)), kDrawFormat)
          .Paint(dc, OWL::TUIFace::Disabled, false, false);
    } else {
      int oldMode = dc.SetBkMode(TRANSPARENT);
      OWL::TColor oldColour = dc.SetTextColor(textColour);
      dc.DrawText(text, -1, textRect, kDrawFormat);
      dc.SetTextColor(oldColour);
      dc.SetBkMode(oldMode);
    }
  }
  if (IsSet(biFocus) && (classic || focusCue_)) PaintFocusRect(dc, rect);
  ::SelectObject(dc, oldFont);
  // Deleted only after the old font is back, because a GDI font must not be deleted while it is
  // selected.
  delete ownFont;
}

void TBmpTxtButton::DrawDisabledGlyph(HDC dc, HBITMAP cel, const OWL::TRect& glyph) {
  if (!GdiplusStarter::EnsureStarted()) return;
  Gdiplus::Bitmap image(cel, nullptr);
  Gdiplus::ImageAttributes attributes;
  if (image.GetPixelFormat() != PixelFormat32bppPARGB) {
    Gdiplus::ColorMap silver;
    // Silver becomes fully transparent. Pictures with premultiplied alpha skip this, as they carry
    // their own transparency.
    silver.oldColor = Gdiplus::Color(255, 192, 192, 192);
    silver.newColor = Gdiplus::Color(0, 0, 0, 0);
    attributes.SetRemapTable(1, &silver);
  }
  const float a = 0.4f * std::cos(45.0f * 3.14159265f / 180) * std::cos(38.0f * 3.14159265f / 180);
  const float c = 0.4f * std::sin(38.0f * 3.14159265f / 180);
  // Red, green and blue are summed with equal weight, so only brightness survives, with blue
  // weighted slightly higher. Black becomes 0.4 in all three channels, and white exceeds 1 and is
  // clipped; alpha is unchanged.
  Gdiplus::ColorMatrix matrix = {{{a, a, c, 0, 0}, {a, a, c, 0, 0}, {a, a, c, 0, 0}, {0, 0, 0, 1, 0},
                                  {0.4f, 0.4f, 0.4f, 0, 1}}};
  attributes.SetColorMatrix(&matrix);
  Gdiplus::Graphics graphics(dc);
  graphics.DrawImage(&image, Gdiplus::Rect(glyph.left, glyph.top, glyph.Width(), glyph.Height()), 0, 0,
                     glyph.Width(), glyph.Height(), Gdiplus::UnitPixel, &attributes);
}

}  // namespace MVNControls
