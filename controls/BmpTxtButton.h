#pragma once
// The Help button of the module's dialogs (control 9): a push button with a glyph and a
// word-wrapped caption, themed or classic, with a hover tip (500 ms after the pointer rests,
// within a budget of 5000 ms of tip time carried across visits) and one click notification
// per click.
#include <windows.h>
#include <uxtheme.h>

#include "controls/Popup.h"
#include "controls/TipTiming.h"
#include "foundation/String.h"
#include "platform/owl/GlyphButton.h"

namespace MVNControls {

constexpr int kHelpButtonId = 9;

// The themed push-button state for a state word: the last true test wins of normal (1),
// default (5), hot (2, the focus bit), pressed (3), disabled (4).
int ThemedButtonState(UINT stateWord);

// The window text without ampersands (a doubled one disappears entirely).
MVN::String RemoveAmpersands(const MVN::String& text);

// The colour matrix of the disabled glyph: red and green rows (A, A, C, 0, 0) for every
// colour input, the translation 0.4.
constexpr float kDisabledMatrixA = 0.22288f;  // 0.4 cos 45° cos 38°
constexpr float kDisabledMatrixC = 0.24626f;  // 0.4 sin 38°

class TBmpTxtButton : public OWL::TGlyphButton {
 public:
  TBmpTxtButton(OWL::TWindow* parent, const MVN::String& tipText, OWL::TModule* module = nullptr);
  ~TBmpTxtButton() override;

  void SetGlyph(UINT bitmapResourceId);
  void SetTipText(const MVN::String& text) { tipText_ = text; }
  const MVN::String& TipText() const { return tipText_; }

  void SetupWindow() override;
  void PaintFrame(OWL::TDC& dc, OWL::TRect& rect) override;
  void PaintDefaultRect(OWL::TDC& dc, OWL::TRect& rect) override;
  void PaintFace(OWL::TDC& dc, OWL::TRect& rect) override;
  void PaintFocusRect(OWL::TDC& dc, const OWL::TRect& rect) override;
  virtual void PaintClassicFace(OWL::TDC& dc, OWL::TRect& rect);

  bool IsClassic() const { return classic_; }
  const MVN::Popup* Tip() const { return tip_.Tip(); }
  int TipElapsed() const { return tip_.Elapsed(); }
  bool TipShown() const { return tip_.Shown(); }

  static constexpr UINT kTipTimer = TipTiming::kTimerId;
  static constexpr UINT kTipStep = 500;  // milliseconds

 protected:
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point);
  void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvMouseLeave();
  void EvTimer(UINT timerId);
  void EvThemeChanged();
  void EvRButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvMButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvCancelMode();
  void EvKillFocus(HWND getsFocus);
  void EvEnable(bool enabled);

 private:
  void FaceContent(OWL::TDC& dc, OWL::TRect& rect, bool classic);
  void DrawDisabledGlyph(HDC dc, HBITMAP cel, const OWL::TRect& glyph);
  void LeaveActions();
  void KillFocusActions();

  HTHEME theme_ = nullptr;
  bool classic_ = false;
  bool hover_ = false;
  bool clicked_ = false;
  bool focusCue_ = false;
  bool trackingLeave_ = false;
  const wchar_t* themeClass_ = L"BUTTON";
  MVN::String tipText_;
  TipTiming tip_{kTipStep};

  DECLARE_RESPONSE_TABLE(TBmpTxtButton);
};

}  // namespace MVNControls
