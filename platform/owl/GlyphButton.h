#pragma once
// Glyph buttons: push buttons over a template BUTTON that paint a glyph and their text
// themselves. The glyph button answers every message on which the system's button would
// paint or change its state (painting, state and style changes, focus, enabling, text, the
// mouse buttons and the space key), keeping its own state word, so the system's drawing
// never covers its own and the only click notification is its own. Hit testing, the
// dialog code and creation stay with the system's button.
#include <windows.h>

#include "platform/owl/Button.h"
#include "platform/owl/Gdi.h"

namespace OWL {

// A bitmap resource whose light grey face maps to the system's 3-D face colour.
class TBtnBitmap : public TBitmap {
 public:
  TBtnBitmap(HINSTANCE instance, TResId resId);
};

// Glyphs of equal size side by side in one bitmap.
class TCelArray {
 public:
  TCelArray(TBitmap* bitmap, int cels, TAutoDelete autoDelete = AutoDelete);
  ~TCelArray();
  TCelArray(const TCelArray&) = delete;
  TCelArray& operator=(const TCelArray&) = delete;

  TSize CelSize() const { return celSize_; }
  int NumCels() const { return cels_; }
  // Copies a cel to (x, y) of the DC.
  bool BitBlt(int cel, HDC dc, int x, int y, DWORD rop = SRCCOPY) const;

 private:
  TBitmap* bitmap_;
  bool owned_;
  int cels_;
  TSize celSize_;
};

// The bordered frame of a button, raised (6) or pushed (7).
class TUIBorder {
 public:
  enum TStyle { ButtonUp = 6, ButtonDn = 7 };
  TUIBorder(const TRect& frame, TStyle style, UINT flags = 0) : frame_(frame), style_(style), flags_(flags) {}
  void Paint(TDC& dc) const;
  TRect GetClientRect() const { return frame_.InflatedBy(-2, -2); }

 private:
  TRect frame_;
  TStyle style_;
  UINT flags_;
};

// A text face; state 3 draws it embossed, as disabled text looks.
class TUIFace {
 public:
  enum TState { Normal = 0, Disabled = 3 };
  TUIFace(const TRect& rect, const wchar_t* text, TColor fillColor, TColor highlight, UINT format)
      : rect_(rect), text_(text), fill_(fillColor), highlight_(highlight), format_(format) {}
  void Paint(TDC& dc, TState state, bool pressed, bool fill) const;

 private:
  TRect rect_;
  const wchar_t* text_;
  TColor fill_;
  TColor highlight_;
  UINT format_;
};

class TGlyphButton : public TButton {
 public:
  // The state word.
  enum TState : UINT {
    biPushed = 0x01,
    biFocus = 0x02,
    biDefault = 0x04,
    biDisabled = 0x08,
    biShowText = 0x10,
    biShowGlyph = 0x20,
    biPushedGlyph = 0x100,
    biDisabledGlyph = 0x200,
  };
  // Which glyph SetGlyph sets.
  enum TGlyphType { gtUp = 0, gtDown = 1, gtDisabled = 2 };

  // A button over the dialog item; type 16 is the plain glyph-and-text button.
  TGlyphButton(TWindow* parent, int resourceId, int type = 16, TModule* module = nullptr);
  ~TGlyphButton() override;

  bool IsSet(UINT bits) const { return (state_ & bits) != 0; }
  UINT GetState() const { return state_; }
  void Set(UINT bits) { state_ |= bits; }
  void Clear(UINT bits) { state_ &= ~bits; }

  void SetGlyph(TBitmap* bitmap, TGlyphType type = gtUp, TAutoDelete autoDelete = AutoDelete);
  // The glyph of a cel (0 normal, 1 pushed, 2 disabled), built from the glyphs set.
  const TCelArray* GetCelArray() const { return celArray_; }

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  // Places the glyph at the face's left, vertically centred, and the text to its right.
  virtual void LayoutTextGlyph(const TRect& face, TRect& text, TRect& glyph);
  virtual void PaintFrame(TDC& dc, TRect& rect);
  virtual void PaintDefaultRect(TDC& dc, TRect& rect);
  virtual void PaintFace(TDC& dc, TRect& rect);
  virtual void PaintFocusRect(TDC& dc, const TRect& rect);
  virtual void BuildCelArray();

  // Sends the parent the click notification.
  void ClickNotification() { SendNotification(GetId(), BN_CLICKED, GetHandle()); }

 protected:
  void EvSetFocus(HWND lostFocus);
  void EvKillFocus(HWND getsFocus);
  void EvLButtonDown(UINT modKeys, const TPoint& point);
  void EvLButtonUp(UINT modKeys, const TPoint& point);
  void EvLButtonDblClk(UINT modKeys, const TPoint& point);
  void EvMouseMove(UINT modKeys, const TPoint& point);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
  void EvEnable(bool enabled);
  void EvCancelMode();
  bool EvEraseBkgnd(HDC) { return true; }
  LRESULT BmSetState(WPARAM pushed, LPARAM);
  LRESULT BmSetStyle(WPARAM style, LPARAM);
  LRESULT Swallow(WPARAM, LPARAM) { return 0; }
  LRESULT EvSetText(WPARAM, LPARAM text);
  LRESULT EvPrintClient(WPARAM dc, LPARAM);
  LRESULT EvCaptureChanged(WPARAM, LPARAM);
  void Repaint() { Invalidate(false); }

 private:
  UINT state_ = biShowText | biShowGlyph;
  TBitmap* glyphs_[3] = {};
  bool ownsGlyph_[3] = {};
  TCelArray* celArray_ = nullptr;

  DECLARE_RESPONSE_TABLE(TGlyphButton);
};

}  // namespace OWL
