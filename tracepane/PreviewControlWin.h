#pragma once
// The preview pane's sampling bar: three exclusive image buttons, "Kymo View" (the recorded
// data; left out with style bit 30), Start and Pause, in a gadget window beside the data
// window. A button pressed sets the pane's state and publishes the mode through the pane's
// subject (PreviewBarNotice); command enabling greys Start and Pause without a sampling source
// and Pause while "Kymo View" is down, and gives the buttons their tips.
#include <windows.h>

#include <cstddef>

#include "controls/UxButtonGadget.h"
#include "platform/owl/Gadget.h"
#include "platform/zef/include/Zef.h"
#include "tracepane/PaneControlWindow.h"
#include "tracepane/PaneControls.h"

namespace KymoDraw {

class PreviewDataPane;

// The bar's notice (PreviewBarNoticeId): the mode now shown and its record source, which
// holds a reference for the call.
struct PreviewBarNotice {
  ULONG code;
  ULONG live;  // 0: the recording, 1: live data (sampling or paused)
  ZEF::ITraceRecordSource* source;
};
static_assert(offsetof(PreviewBarNotice, source) == 8 && sizeof(PreviewBarNotice) == 8 + sizeof(void*),
              "the bar's notice is two words and a pointer");

// A gadget window whose commands go straight to the response tables.
class FixedGadgetWindow : public OWL::TGadgetWindow {
 public:
  FixedGadgetWindow(OWL::TWindow* parent, OWL::TFont* font);
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
};

class PreviewControlWin : public PaneControlWindow<FixedGadgetWindow, PreviewControl> {
 public:
  enum : int { kKymoViewId = 100, kStartId = 101, kPauseId = 102 };
  enum : ULONG { kWithoutKymoView = 0x40000000 };

  // owner may be null: the bar then ignores its commands.
  PreviewControlWin(OWL::TWindow* parent, PreviewDataPane* owner, ULONG style);

  // ---- PreviewControl.
  void GetDesiredSize(SIZE& size) override;
  void Notify(ULONG) override {}
  void SelectKymoView() override;

  using FixedGadgetWindow::GetDesiredSize;
  void SetupWindow() override;

  UxSizableButtonGadget* KymoViewButton() const { return kymoView_; }
  UxSizableButtonGadget& StartButton() const { return *start_; }
  UxSizableButtonGadget& PauseButton() const { return *pause_; }

 protected:
  void CmKymoView() { ModeCommand(kKymoViewId); }
  void CmStart() { ModeCommand(kStartId); }
  void CmPause() { ModeCommand(kPauseId); }
  void CeKymoView(OWL::TCommandEnabler& enabler);
  void CeStart(OWL::TCommandEnabler& enabler);
  void CePause(OWL::TCommandEnabler& enabler);
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonUp(UINT modKeys, const OWL::TPoint& point);

 private:
  void ModeCommand(int id);
  bool HasSamplingSource() const;
  void ShowTips(bool show);

  PreviewDataPane* owner_;
  // Owned by the window, as every gadget inserted; "Kymo View" is null when left out.
  UxSizableButtonGadget* kymoView_ = nullptr;
  UxSizableButtonGadget* start_ = nullptr;
  UxSizableButtonGadget* pause_ = nullptr;

  DECLARE_RESPONSE_TABLE(PreviewControlWin);
};

}  // namespace KymoDraw
