#pragma once
// The small tip window: a bordered, pale-yellow popup that never takes input and shows a
// word-wrapped text near a screen point, kept inside the work area of the monitor under the
// point. It shows itself only while the host application is visible; its owner deletes it
// to hide it.
#include "foundation/String.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/Window.h"

namespace MVN {

// The tip window's background.
constexpr COLORREF kPopupBackground = RGB(255, 255, 225);

// Where a window of the given size at origin goes inside the work area: its right edge at
// least 10 pixels inside, and above the origin (bottom 3 pixels above it) when it would
// reach below the work area. The work area's left and top edges play no part.
OWL::TPoint PlacePopup(const OWL::TPoint& origin, const OWL::TSize& size, const OWL::TRect& workArea);

// The window size for a measured text: 5 wider and 2 higher.
OWL::TSize PopupSizeForText(const OWL::TRect& measured);

class Popup : public OWL::TWindow {
 public:
  // Creates the window at point + (2, 2), sized to the text wrapped at 300 pixels.
  Popup(OWL::TWindow* parent, const OWL::TPoint& point, const String& text);
  ~Popup() override;

  bool Create() override;
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
  void SetupWindow() override;

  const OWL::TPoint& Origin() const { return origin_; }

 protected:
  bool EvEraseBkgnd(HDC dc);

 private:
  String text_;
  OWL::TGadgetWindowFont2* font_;
  OWL::TPoint origin_;

  DECLARE_RESPONSE_TABLE(Popup);
};

// Whether the host application is visible: the host's boolean option
// "mvn\application\visible", true without an option store. The store is fetched while none
// has been found and then kept for the process without a reference (the host keeps it alive).
bool IsHostApplicationVisible();

}  // namespace MVN
