#pragma once
// Gadget windows: a window that tiles small windowless parts (gadgets) side by side or one
// below the other, paints each in its own coordinates (the DC's origin at the gadget's
// top-left), hands the mouse to the gadget under it (or to the one holding the capture), and
// at idle time asks every gadget to update itself from command enabling.
//
// Button gadgets send their command as WM_COMMAND to the gadget window, which passes it up
// its parents like any command. The exclusive buttons of one window form one group: pressing
// one releases the others.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/owl/CommandEnabler.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GlyphButton.h"
#include "platform/owl/Window.h"

namespace OWL {

class TGadgetWindow;

struct TEdges {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TGadget {
 public:
  enum TBorderStyle { None, Plain, Raised, Recessed };

  explicit TGadget(int id = 0, TBorderStyle borderStyle = None);
  TGadget(const TGadget&) = delete;
  TGadget& operator=(const TGadget&) = delete;
  virtual ~TGadget();

  int GetId() const { return id_; }
  TGadgetWindow* GetGadgetWindow() const { return window_; }
  const TRect& GetBounds() const { return bounds_; }
  virtual void SetBounds(const TRect& bounds);
  // Borders and margins; derived gadgets add their content. A size set by SetDesiredSize
  // is answered as it stands instead.
  virtual void GetDesiredSize(TSize& size);
  void SetDesiredSize(const TSize& size);
  void ClearDesiredSize() { fixedSize_ = false; }
  bool IsSizeSet() const { return fixedSize_; }
  virtual void SetEnabled(bool enabled);
  bool GetEnabled() const { return enabled_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool IsVisible() const { return visible_; }
  void SetShrinkWrap(bool width, bool height) {
    ShrinkWrapWidth = width;
    ShrinkWrapHeight = height;
  }
  // The size the gadget asks for from now on (SetDesiredSize), laid out at once.
  void SetSize(const TSize& size);

  // A point in the gadget's own coordinates.
  virtual bool PtIn(const TPoint& point) const;
  // Paints in the gadget's own coordinates: the border, then nothing more.
  virtual void Paint(TDC& dc);
  virtual void PaintBorder(TDC& dc);
  // The rectangle inside borders and margins, in the gadget's coordinates.
  TRect GetInnerRect() const;
  void Invalidate(bool erase = true) const;

  // Mouse events, points in the gadget's coordinates.
  virtual void MouseEnter(UINT modKeys, const TPoint& point);
  virtual void MouseMove(UINT modKeys, const TPoint& point);
  virtual void MouseLeave(UINT modKeys, const TPoint& point);
  virtual void LButtonDown(UINT modKeys, const TPoint& point);
  virtual void LButtonUp(UINT modKeys, const TPoint& point);
  virtual void RButtonDown(UINT modKeys, const TPoint& point);
  virtual void RButtonUp(UINT modKeys, const TPoint& point);

  virtual void SysColorChange() {}
  virtual void CommandEnable() {}
  virtual bool IdleAction(long) { return false; }
  virtual void Inserted() {}
  virtual void Removed() {}
  virtual void Moved() {}
  virtual void Created() {}

  TEdges Borders;
  TEdges Margins;
  bool ShrinkWrapWidth = false;
  bool ShrinkWrapHeight = false;
  // The gadget takes the room the others leave along the window's tiling direction (shared
  // among all gadgets that ask for it).
  bool WideAsPossible = false;
  // The flag word; kNoIdleEnable: the window's idle-time command enabling skips the gadget.
  enum : UINT { kNoIdleEnable = 0x0008 };
  UINT Flags = 0;

 protected:
  TBorderStyle borderStyle_;
  bool mouseInside_ = false;

 private:
  friend class TGadgetWindow;
  int id_;
  TGadgetWindow* window_ = nullptr;
  TRect bounds_;
  bool enabled_ = true;
  bool visible_ = true;
  bool fixedSize_ = false;
  TSize fixedSizeValue_;
};

class TButtonGadget : public TGadget {
 public:
  enum TType { Command, Exclusive, NonExclusive };
  enum TState { Up = 0, Down = 1, Indeterminate = 2 };

  TButtonGadget(int id, TType type = Command, bool enabled = false, TState state = Up);

  TType GetButtonType() const { return type_; }
  TState GetButtonState() const { return state_; }
  virtual void SetButtonState(TState state);
  bool IsPressed() const { return pressed_; }
  bool IsMouseInside() const { return mouseInside_; }

  void GetDesiredSize(TSize& size) override;
  void PaintBorder(TDC& dc) override;
  void LButtonDown(UINT modKeys, const TPoint& point) override;
  void MouseMove(UINT modKeys, const TPoint& point) override;
  void LButtonUp(UINT modKeys, const TPoint& point) override;
  void CommandEnable() override;

  // The pressed look begins; a press cancelled; the command carried out.
  virtual void BeginPressed(const TPoint& point);
  virtual void CancelPressed(const TPoint& point, bool mouseStillInside);
  virtual void Activate(const TPoint& point);

  // The glyph: bitmap resource GlyphResId of the gadget window's module as a DIB section,
  // null without one. A shared glyph is held by the gadget window, one per resource, for all
  // its gadgets; an own glyph is the caller's until ReleaseGlyphDib.
  virtual TBitmap* GetGlyphDib();
  virtual void ReleaseGlyphDib(TBitmap* glyph);
  // The glyph's cels side by side, each the glyph's size (kCelUp, kCelDown: moved one pixel
  // right and down, kCelDisabled: embossed grey, kCelIndeterminate: every other pixel the
  // face colour); null without a glyph. The caller owns it.
  virtual TCelArray* BuildCelArray();
  enum TCel { kCelUp, kCelDown, kCelDisabled, kCelIndeterminate, kCelCount };
  int GlyphResId = 0;
  bool SharedGlyph = false;

 protected:
  bool pressed_ = false;

 private:
  TType type_;
  TState state_;
};

// A button gadget with a caption and an image (drawn by derived gadgets).
class TButtonTextGadget : public TButtonGadget {
 public:
  enum TAlign { Left = 0, Center = 1, Right = 2 };
  enum TStyle { sBitmap = 1, sText = 2 };
  enum TLayoutStyle { lTextLeft = 0, lTextTop = 1, lTextRight = 2, lTextBottom = 3 };

  TButtonTextGadget(int id, int resId, int textStyle = sBitmap, TType type = Command, bool enabled = false,
                    TState state = Up, bool sharedGlyph = false, int numChars = 4);

  int GetResId() const { return resId_; }
  const std::wstring& GetText() const { return caption_; }
  // Replaces the caption; with repaint the window lays out and repaints at once.
  void SetText(const wchar_t* text, bool repaint = true);
  int GetStyle() const { return textStyle_; }
  void SetStyle(int style) { textStyle_ = style; }
  int GetLayoutStyle() const { return layoutStyle_; }
  void SetLayoutStyle(int style) { layoutStyle_ = style; }
  int GetAlign() const { return align_; }
  void SetAlign(int align) { align_ = align; }
  int GetNumChars() const { return numChars_; }
  void SetNumChars(int count) { numChars_ = count; }
  // The caption's font: its own, else the gadget window's.
  TFont* GetFont() const;
  void SetFont(TFont* font) { font_ = font; }
  // The caption's size in its font (0 x 0 without a caption or a window).
  TSize MeasureCaption() const;

  // Command enabling leaves the caption alone.
  bool LeaveCaption = false;
  // Command enabling's text is the gadget's tip, never its caption (a button that shows a
  // value of its own, such as a ratio).
  bool TipNotCaption = false;
  // The gadget keeps the size it was given: the window does not stretch it.
  bool KeepSize = false;

 private:
  int resId_;
  int textStyle_;
  int layoutStyle_ = lTextLeft;
  int align_ = Left;
  int numChars_;
  std::wstring caption_;
  TFont* font_ = nullptr;
};

// A gadget that shows a line of text in the gadget window's font, aligned in its inner
// rectangle. Unless a size is set it asks for room for numChars average characters of the
// font's height.
class TTextGadget : public TGadget {
 public:
  enum TAlign { Left, Center, Right };

  TTextGadget(int id = 0, TBorderStyle borderStyle = Recessed, TAlign align = Left, unsigned numChars = 10,
              const wchar_t* text = nullptr);

  const std::wstring& GetText() const { return text_; }
  // Replaces the text and repaints the gadget.
  void SetText(const wchar_t* text);
  TAlign GetAlign() const { return align_; }
  unsigned GetNumChars() const { return numChars_; }

  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;

 private:
  TAlign align_;
  unsigned numChars_;
  std::wstring text_;
};

// Applies the answers of command enabling to a button gadget.
class TButtonGadgetEnabler : public TCommandEnabler {
 public:
  TButtonGadgetEnabler(HWND receiver, TButtonGadget& gadget)
      : TCommandEnabler(gadget.GetId(), receiver), gadget_(gadget) {}
  void Enable(bool enable) override;
  void SetCheck(int state) override;

 private:
  TButtonGadget& gadget_;
};

class TGadgetWindow : public TWindow {
 public:
  enum TTileDirection { Horizontal, Vertical };

  // Without a font the window uses the standard small font of gadget windows.
  TGadgetWindow(TWindow* parent = nullptr, TTileDirection direction = Horizontal, TFont* font = nullptr,
                TModule* module = nullptr);
  ~TGadgetWindow() override;

  // The window owns the gadgets inserted and deletes them.
  void Insert(TGadget& gadget);
  TGadget* Remove(TGadget& gadget);
  const std::vector<TGadget*>& Gadgets() const { return gadgets_; }
  TGadget* GadgetWithId(int id) const;
  // The visible gadget under a point in window coordinates, or null.
  TGadget* GadgetFromPoint(const TPoint& point) const;
  TGadget* GadgetAtMouse() const { return atMouse_; }
  // The window's one copy of a glyph shared by its gadgets (null when the resource is missing).
  TBitmap* SharedGlyph(int resId);
  TGadget* GadgetWithCapture() const { return capture_; }

  // The size that fits the gadgets tiled, with the margins, along shrink-wrapped directions.
  virtual void GetDesiredSize(TSize& size);
  // Tiles the gadgets again, resizes a shrink-wrapped window and repaints.
  virtual void LayoutSession();

  // The tool tip control: one tool per gadget, whose text comes from command enabling (the
  // text the gadget's command-enable handler sets). Made with the window when the option is
  // on then, or when it is turned on later.
  void EnableTooltip(bool enable);
  bool IsTooltipEnabled() const { return tooltipOption_; }
  HWND GetTooltip() const { return tooltip_; }

  bool GadgetSetCapture(TGadget& gadget);
  void GadgetReleaseCapture(TGadget& gadget);
  TFont& GetFont() const { return *font_; }
  TTileDirection GetDirection() const { return direction_; }

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  bool IdleAction(long idleCount) override;

  TEdges Margins;
  bool ShrinkWrapWidth = true;
  bool ShrinkWrapHeight = true;
  // Bit 0: the flat look of button gadgets.
  UINT FlatStyle = 0;
  // The window's background is its parent's: the window erases with the 3-D face colour
  // (derived windows draw the parent's themed background), so a bar blends into its dialog.
  bool ParentBackground = false;

 protected:
  void EvMouseMove(UINT modKeys, const TPoint& point);
  void EvLButtonDown(UINT modKeys, const TPoint& point);
  void EvLButtonUp(UINT modKeys, const TPoint& point);
  void EvRButtonDown(UINT modKeys, const TPoint& point);
  void EvRButtonUp(UINT modKeys, const TPoint& point);
  void EvMouseLeave();
  void EvSize(UINT sizeType, const TSize& size);
  void EvSysColorChange();
  virtual bool EvEraseBkgnd(HDC dc);
  LRESULT EvNotify(UINT id, NMHDR& info) override;

 private:
  TPoint ToGadget(const TGadget& gadget, const TPoint& point) const;
  // The gadget a mouse button event goes to: the one holding the capture, else the one under
  // the point; a press only to an enabled one.
  TGadget* MouseTarget(const TPoint& point, bool pressing) const;
  void TileGadgets();
  void CreateTooltip();
  void UpdateTools();

  TTileDirection direction_;
  std::map<int, std::unique_ptr<TBitmap>> sharedGlyphs_;
  TFont* font_;
  bool ownsFont_;
  std::vector<TGadget*> gadgets_;
  TGadget* atMouse_ = nullptr;
  TGadget* capture_ = nullptr;
  bool trackingLeave_ = false;
  bool tooltipOption_ = false;
  HWND tooltip_ = nullptr;
  std::wstring tipText_;  // the text handed to the tool tip control last

  DECLARE_RESPONSE_TABLE(TGadgetWindow);
};

}  // namespace OWL
