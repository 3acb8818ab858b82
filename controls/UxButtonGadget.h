#pragma once
// Themed button gadgets: a themed button background (the window's button theme) with a GDI+
// image loaded lazily from the "PNG" resource of the gadget's id (or, failing that, the
// bitmap of the same id, its light grey transparent) and an optional caption.
#include <windows.h>
#include <uxtheme.h>

#include "platform/owl/Gadget.h"

namespace Gdiplus {
class Bitmap;
}

class UxSizableButtonGadget : public OWL::TButtonTextGadget {
 public:
  // Visual-state bits.
  enum : UINT { kVisualPressed = 1, kVisualHot = 2, kVisualDisabled = 8 };
  // The id every gadget made from an image carries.
  static constexpr int kImageGadgetId = 214;

  // An image button for the resource id.
  UxSizableButtonGadget(int id, int resId, TType type, TState state);
  // A button for an image of its own (owned; may be null) with the given theme class.
  UxSizableButtonGadget(Gdiplus::Bitmap* image, int themeClassSelector, int textStyle, TType type, bool enabled,
                        TState state, bool sharedGlyph, int numChars);
  // An exclusive image button that keeps the size it is given.
  UxSizableButtonGadget(int id, int resId);
  ~UxSizableButtonGadget() override;

  void GetDesiredSize(OWL::TSize& size) override;
  void SetBounds(const OWL::TRect& bounds) override;
  void CommandEnable() override;
  void SysColorChange() override;
  void Created() override;
  void Paint(OWL::TDC& dc) override;
  void PaintBorder(OWL::TDC& dc) override;
  void MouseEnter(UINT modKeys, const OWL::TPoint& point) override;
  void MouseLeave(UINT modKeys, const OWL::TPoint& point) override;
  void LButtonDown(UINT modKeys, const OWL::TPoint& point) override;
  void LButtonUp(UINT modKeys, const OWL::TPoint& point) override;

  virtual void PaintFace(OWL::TDC& dc, const OWL::TRect& imageRect);
  virtual void PaintText(OWL::TDC& dc, const OWL::TRect& captionRect, const std::wstring& caption);
  virtual void DrawBackground(OWL::TDC& dc, const OWL::TRect& rect);
  // Replaces the normal (0) or down (1) image; the one replaced goes to the caller. A gadget
  // in a window that shows its image draws the face again at once.
  Gdiplus::Bitmap* SetImage(int which, Gdiplus::Bitmap* image);
  virtual const wchar_t* GetGadgetClassName() const { return L"UxSizableButtonGadget"; }

  // Loads the image on first need; whether there is one.
  bool EnsureImage();
  OWL::TSize ImageSize() const { return imageSize_; }
  UINT VisualState() const { return visual_; }
  HTHEME Theme() const { return theme_; }
  const OWL::TPoint& GlyphOrigin() const { return glyphOrigin_; }

 protected:
  void OpenTheme(HWND window);
  void CloseTheme();
  // The themed background: the parent's background first or not, and whether a disabled
  // gadget keeps its hot bit.
  void DrawThemedBackground(OWL::TDC& dc, const OWL::TRect& rect, bool parentBackground, bool disabledKeepsHot);

 private:
  void Init();
  void RecalcImageSize();
  void RedrawFace();

  HTHEME theme_ = nullptr;
  UINT visual_ = 0;
  int themeClass_ = 1;
  Gdiplus::Bitmap* image_ = nullptr;
  Gdiplus::Bitmap* downImage_ = nullptr;
  OWL::TSize imageSize_;
  OWL::TPoint glyphOrigin_;
};

// A themed button for an image of its own, drawn on the theme alone (not on its parent's
// background) and only while it is in a window.
class UxCustomButtonGadget : public UxSizableButtonGadget {
 public:
  // An image button for the resource id.
  UxCustomButtonGadget(int id, int resId, TType type, TState state) : UxSizableButtonGadget(id, resId, type, state) {}
  UxCustomButtonGadget(Gdiplus::Bitmap* image, int themeClassSelector, int textStyle, TType type, bool enabled,
                       TState state, bool sharedGlyph, int numChars)
      : UxSizableButtonGadget(image, themeClassSelector, textStyle, type, enabled, state, sharedGlyph, numChars) {}
  const wchar_t* GetGadgetClassName() const override { return L"UxCustomButtonGadget"; }
  void DrawBackground(OWL::TDC& dc, const OWL::TRect& rect) override;
};

// Applies command enabling to a themed button gadget.
class UxSizableButtonGadgetEnabler : public OWL::TCommandEnabler {
 public:
  UxSizableButtonGadgetEnabler(HWND receiver, UxSizableButtonGadget& gadget)
      : TCommandEnabler(gadget.GetId(), receiver), gadget_(gadget) {}
  void Enable(bool enable) override;
  void SetText(const wchar_t* text) override;
  void SetCheck(int state) override;

 private:
  UxSizableButtonGadget& gadget_;
};
