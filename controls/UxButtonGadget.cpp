/*
 * Draws toolbar button gadgets with the system's visual theme and GDI+ images, and lets command
 * enablers drive their state. Sizing loads the image and measures the caption, SetBounds then
 * fixes where the glyph goes, and Paint lays background, caption and image over each other in that
 * order. Mouse handlers only change bits in visual_ and invalidate; the next paint turns those
 * bits, the button state and the enabled state into a theme state. Without a theme handle, the
 * border is left to the base class.
 */
#include "controls/UxButtonGadget.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <utility>

#include "controls/GadgetRules.h"
#include "controls/GdiPlusBitmap.h"
#include "controls/GdiplusStarter.h"
#include "controls/UxThemeDLL.h"
#include "controls/UxThemeUIFace.h"
#include "hostbinding/util/WindowUtils.h"
#include "platform/owl/Application.h"

using MVNLinkingUtils::UxThemeDLL;
using namespace MVNControls;

namespace {

constexpr UINT kCaptionFormat = DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS;  // 0x8120
constexpr int kButtonPart = 1;

}  // namespace

UxSizableButtonGadget::UxSizableButtonGadget(int id, int resId, TType type, TState state)
    : OWL::TButtonTextGadget(id, resId, sBitmap, type, true, state, false, 4) {
  Init();
}

// Takes ownership of image. The resource id passed to the base is 0, so EnsureImage has nothing to
// load in its place if image is null.
UxSizableButtonGadget::UxSizableButtonGadget(Gdiplus::Bitmap* image, int themeClassSelector, int textStyle,
                                             TType type, bool enabled, TState state, bool sharedGlyph, int numChars)
    : OWL::TButtonTextGadget(kImageGadgetId, 0, textStyle, type, enabled, state, sharedGlyph, numChars),
      themeClass_(themeClassSelector), image_(image) {
  Init();
}

UxSizableButtonGadget::UxSizableButtonGadget(int id, int resId)
    : OWL::TButtonTextGadget(id, resId, sBitmap, Exclusive, true, Up, false, 0) {
  KeepSize = true;
  Init();
}

// The gadget owns both images, so a caller must not delete one it has handed over unless SetImage
// has given it back.
UxSizableButtonGadget::~UxSizableButtonGadget() {
  CloseTheme();
  delete downImage_;
  delete image_;
}

// GDI+ must be running before EnsureImage loads a bitmap. The gadget has no window of its own yet,
// so the theme is opened on the main window if that exists; otherwise Created tries again.
void UxSizableButtonGadget::Init() {
  GdiplusStarter::EnsureStarted();
  OWL::TApplication* application = OWL::GetApplicationObject();
  OWL::TWindow* main = application ? application->GetMainWindow() : nullptr;
  if (main && main->GetHandle()) OpenTheme(main->GetHandle());
  RecalcImageSize();
}

void UxSizableButtonGadget::OpenTheme(HWND window) {
  if (IsWinXPOrLater()) theme_ = UxThemeDLL::OpenThemeData(window, ThemeClassName(themeClass_));
}

void UxSizableButtonGadget::CloseTheme() {
  // The handle is cleared as it is closed, so a second call does nothing.
  if (theme_) UxThemeDLL::CloseThemeData(std::exchange(theme_, nullptr));
}

void UxSizableButtonGadget::Created() {
  OWL::TButtonTextGadget::Created();
  if (!theme_ && GetGadgetWindow() && GetGadgetWindow()->GetHandle()) OpenTheme(GetGadgetWindow()->GetHandle());
}

// Drops the old theme handle and opens a new one only while theming is active. Otherwise theme_
// stays null and PaintBorder falls back to the base class.
void UxSizableButtonGadget::SysColorChange() {
  CloseTheme();
  if (UxThemeDLL::IsAppThemed() && UxThemeDLL::IsThemeActive() && GetGadgetWindow())
    theme_ = UxThemeDLL::OpenThemeData(GetGadgetWindow()->GetHandle(), ThemeClassName(themeClass_));
}

void UxSizableButtonGadget::RecalcImageSize() {
  imageSize_ = image_ ? OWL::TSize(image_->GetWidth(), image_->GetHeight()) : OWL::TSize(0, 0);
}

// Loads the image at first need, because the module to load from is known only through the gadget
// window. The PNG loader goes first and a bitmap resource is the fallback. A failed load leaves
// image_ null, so the next call tries again. imageSize_ is refreshed on every call, which is why
// callers run this before they use it for layout.
bool UxSizableButtonGadget::EnsureImage() {
  if (!image_ && GetResId() && GetGadgetWindow()) {
    HINSTANCE module = GetGadgetWindow()->GetModule() ? GetGadgetWindow()->GetModule()->GetHandle() : nullptr;
    image_ = LoadPngAsPargbBitmap(module, static_cast<UINT>(GetResId()));
    if (!image_) {
      image_ = Gdiplus::Bitmap::FromResource(module, MAKEINTRESOURCEW(GetResId()));
      // FromResource can return an object even when loading failed; only its status tells.
      if (image_ && image_->GetLastStatus() != Gdiplus::Ok) {
        delete image_;
        image_ = nullptr;
      }
    }
  }
  RecalcImageSize();
  return image_ != nullptr;
}

void UxSizableButtonGadget::GetDesiredSize(OWL::TSize& size) {
  if (!IsVisible()) {
    // A hidden gadget takes up no room in the layout.
    size = OWL::TSize(0, 0);
    return;
  }
  OWL::TSize base;
  OWL::TGadget::GetDesiredSize(base);
  // Must precede the size calculation, which would otherwise work with an image size of 0 by 0.
  EnsureImage();
  size = GadgetDesiredSize(base, GetStyle(), GetLayoutStyle(), imageSize_, MeasureCaption(), ShrinkWrapWidth,
                           ShrinkWrapHeight);
}

// Stores the glyph's origin for PaintFace. With a caption, the image is placed within its share of
// the split; without one, it has the whole inner rectangle.
void UxSizableButtonGadget::SetBounds(const OWL::TRect& bounds) {
  OWL::TButtonTextGadget::SetBounds(bounds);
  if (!(GetStyle() & kGadgetImage)) return;
  OWL::TRect inner = GetInnerRect();
  OWL::TRect area = (GetStyle() & kGadgetCaption)
                        ? LayoutGadget(inner, GetStyle(), GetLayoutStyle(), MeasureCaption(), imageSize_.cx).image
                        : inner;
  glyphOrigin_ = MVNControls::GlyphOrigin(area, imageSize_);
}

void UxSizableButtonGadget::Paint(OWL::TDC& dc) {
  if (!IsVisible()) return;
  // The background covers the whole gadget, so it has to be painted before caption and image.
  PaintBorder(dc);
  EnsureImage();
  GadgetSplit split = LayoutGadget(GetInnerRect(), GetStyle(), GetLayoutStyle(), MeasureCaption(), imageSize_.cx);
  if (GetStyle() & kGadgetCaption) PaintText(dc, split.caption, GetText());
  if (GetStyle() & kGadgetImage) PaintFace(dc, split.image);
}

void UxSizableButtonGadget::PaintBorder(OWL::TDC& dc) {
  if (!theme_) {
    OWL::TButtonTextGadget::PaintBorder(dc);
    return;
  }
  DrawBackground(dc, OWL::TRect(0, 0, GetBounds().Width(), GetBounds().Height()));
}

void UxSizableButtonGadget::DrawBackground(OWL::TDC& dc, const OWL::TRect& rect) {
  DrawThemedBackground(dc, rect, true, false);
}

// This variant leaves out the parent's background and keeps the hot bit while disabled.
void UxCustomButtonGadget::DrawBackground(OWL::TDC& dc, const OWL::TRect& rect) {
  if (GetGadgetWindow()) DrawThemedBackground(dc, rect, false, true);
}

// Brings the disabled bit in line with the gadget on every paint, then picks the theme state from
// all the bits. The parent's background goes first because themed parts can be partly transparent,
// and the wash for a down or pressed button goes last so that it lies over the theme. A disabled
// gadget gets no wash, even if its pressed bit is set.
void UxSizableButtonGadget::DrawThemedBackground(OWL::TDC& dc, const OWL::TRect& rect, bool parentBackground,
                                                 bool disabledKeepsHot) {
  if (!GetEnabled()) {
    visual_ |= kVisualDisabled;
    if (!disabledKeepsHot) visual_ &= ~kVisualHot;
  } else {
    visual_ &= ~kVisualDisabled;
  }
  int state = GadgetBackgroundState((visual_ & kVisualHot) != 0, (visual_ & kVisualPressed) != 0, GetButtonState(),
                                    (visual_ & kVisualDisabled) != 0);
  // The parent's background under the gadget: the DC's origin is the gadget's corner.
  if (parentBackground && GetGadgetWindow())
    UxThemeDLL::DrawThemeParentBackground(GetGadgetWindow()->GetHandle(), dc, &rect);
  UxThemeDLL::DrawThemeBackground(theme_, dc, kButtonPart, state, &rect);
  if ((GetButtonState() == Down || (visual_ & kVisualPressed)) && GetEnabled()) {
    OWL::TRect wash = DownWashRect(rect);
    Gdiplus::Graphics graphics(dc);
    Gdiplus::SolidBrush brush{Gdiplus::Color(kDownWashArgb)};
    graphics.FillRectangle(&brush, wash.left, wash.top, wash.Width(), wash.Height());
  }
}

void UxSizableButtonGadget::PaintFace(OWL::TDC& dc, const OWL::TRect& imageRect) {
  if (!EnsureImage()) return;
  // The painter works relative to imageRect, while glyphOrigin_ is relative to the gadget: an
  // origin of 12 in an area starting at 4 becomes 8.
  OWL::TPoint destination(glyphOrigin_.x - imageRect.left, glyphOrigin_.y - imageRect.top);
  // The second image is used only in the Down state. Both are painted with the size of image_, so
  // a down image should have the same dimensions.
  Gdiplus::Bitmap* image = downImage_ && GetButtonState() == Down ? downImage_ : image_;
  const bool flat = GetGadgetWindow() && (GetGadgetWindow()->FlatStyle & 1);
  const bool capture = GetGadgetWindow() && GetGadgetWindow()->GadgetWithCapture() == this;
  ImageFace face = GadgetImageFace(!GetEnabled(), GetButtonState(), flat, IsMouseInside(), capture, IsPressed());
  destination = OWL::TPoint(destination.x + face.offset.x, destination.y + face.offset.y);
  UxThemeUIFace painter(imageRect, image, ::GetSysColor(COLOR_3DFACE), RGB(255, 255, 255));
  painter.PaintImage(dc, OWL::TRect(0, 0, imageSize_.cx, imageSize_.cy), destination, face.state);
}

void UxSizableButtonGadget::PaintText(OWL::TDC& dc, const OWL::TRect& captionRect, const std::wstring& caption) {
  OWL::TFont* font = GetFont();
  if (!font || caption.empty()) return;
  dc.SelectObject(*font);
  const bool disabled = !GetEnabled();
  OWL::TColor old = dc.SetTextColor(::GetSysColor(disabled ? COLOR_3DHILIGHT : COLOR_BTNTEXT));
  // DT_VCENTER takes effect only together with DT_SINGLELINE, which kCaptionFormat contains. Any
  // alignment other than Center or Right adds 0, which means left.
  UINT format = kCaptionFormat | DT_VCENTER | (GetAlign() == Center ? DT_CENTER : GetAlign() == Right ? DT_RIGHT : 0);
  UxThemeUIFace painter(captionRect, caption, format, UxThemeUIFace::kNoColour, ::GetSysColor(COLOR_3DFACE));
  painter.PaintCaption(dc, GadgetCaptionState(disabled, GetButtonState(), true));
  dc.SetTextColor(old);
  dc.RestoreFont();
}

// Index 0 is the normal image, any other index the down image. The gadget takes over the new
// bitmap and the caller gets the previous one, possibly null, to delete.
Gdiplus::Bitmap* UxSizableButtonGadget::SetImage(int which, Gdiplus::Bitmap* image) {
  Gdiplus::Bitmap*& slot = which == 0 ? image_ : downImage_;
  Gdiplus::Bitmap* previous = std::exchange(slot, image);
  if (which == 0) RecalcImageSize();
  // Before the window exists there is nothing to redraw; the first paint picks up the new image.
  if (GetGadgetWindow() && GetGadgetWindow()->GetHandle() && (GetStyle() & kGadgetImage)) RedrawFace();
  return previous;
}

void UxSizableButtonGadget::RedrawFace() {
  // The new image at once, through the window's client area with the gadget's corner as the
  // origin; the invalidation then repaints the background under it, which the image alone
  // does not cover where it is transparent.
  OWL::TClientDC dc(GetGadgetWindow()->GetHandle());
  ::SetViewportOrgEx(dc, GetBounds().left, GetBounds().top, nullptr);
  // Refreshes imageSize_, on which the layout in the next line depends.
  EnsureImage();
  PaintFace(dc, LayoutGadget(GetInnerRect(), GetStyle(), GetLayoutStyle(), MeasureCaption(), imageSize_.cx).image);
  Invalidate(true);
}

// A disabled gadget does not turn hot, and entering it causes no repaint here.
void UxSizableButtonGadget::MouseEnter(UINT modKeys, const OWL::TPoint& point) {
  OWL::TButtonTextGadget::MouseEnter(modKeys, point);
  if (GetEnabled()) {
    visual_ |= kVisualHot;
    Invalidate(true);
  }
}

void UxSizableButtonGadget::MouseLeave(UINT modKeys, const OWL::TPoint& point) {
  OWL::TButtonTextGadget::MouseLeave(modKeys, point);
  if (GetEnabled()) {
    visual_ &= ~kVisualHot;
    Invalidate(true);
  }
}

void UxSizableButtonGadget::LButtonDown(UINT modKeys, const OWL::TPoint& point) {
  OWL::TButtonTextGadget::LButtonDown(modKeys, point);
  // Pressed replaces hot. Releasing the button clears only the pressed bit, so the gadget becomes
  // hot again at the next MouseEnter.
  visual_ = (visual_ & ~kVisualHot) | kVisualPressed;
  Invalidate(true);
}

void UxSizableButtonGadget::LButtonUp(UINT modKeys, const OWL::TPoint& point) {
  OWL::TButtonTextGadget::LButtonUp(modKeys, point);
  visual_ &= ~kVisualPressed;
  Invalidate(true);
}

void UxSizableButtonGadget::CommandEnable() {
  if (!GetGadgetWindow() || !GetGadgetWindow()->GetHandle()) return;
  // The enabler lives on the stack and holds a reference to this gadget, so it must not be kept
  // beyond this call.
  UxSizableButtonGadgetEnabler enabler(GetGadgetWindow()->GetHandle(), *this);
  GetGadgetWindow()->EvCommandEnable(enabler);
}

void UxSizableButtonGadgetEnabler::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  gadget_.SetEnabled(enable);
}

void UxSizableButtonGadgetEnabler::SetText(const wchar_t* text) {
  TCommandEnabler::SetText(text);
  if (gadget_.LeaveCaption || gadget_.TipNotCaption) return;  // the tip takes the text itself
  std::wstring before = gadget_.GetText();
  if (gadget_.GetStyle() & kGadgetCaption) gadget_.SetText(text, false);
  // Repaints only when the text really changed, so repeated enabling with the same caption does
  // not make the button flicker.
  if (gadget_.GetText() != before) gadget_.Invalidate(true);
}

void UxSizableButtonGadgetEnabler::SetCheck(int state) {
  TCommandEnabler::SetCheck(state);
  // Any state other than Checked or Indeterminate counts as unchecked and puts the button up.
  gadget_.SetButtonState(state == Checked ? OWL::TButtonGadget::Down
                         : state == Indeterminate ? OWL::TButtonGadget::Indeterminate
                                                  : OWL::TButtonGadget::Up);
}
