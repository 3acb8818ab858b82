#pragma once
// The error marker beside an input field of a dialog: a static control of the template that
// stays hidden while the field is valid, shows a 12 x 12 error icon once the owner reports an
// error, and explains the error in a balloon when the pointer moves over it or clicks it.
#include <windows.h>

#include <boost/function.hpp>

#include "controls/TipTiming.h"
#include "foundation/String.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/Static.h"

namespace MVNControls {

// The style word: one presentation and one icon.
enum : DWORD {
  kErrBalloon = 0x01,      // balloon on hover and click
  kErrDelayedTip = 0x02,   // tip window after the pointer rests
  kErrNoPresentation = 0x04,
  kErrIconError = 0x08,
  kErrIconWarning = 0x10,
  kErrIconInformation = 0x20,
};

// Exactly one bit of each group: warning over error over information, balloon over tip over
// nothing; an empty group takes error and balloon.
DWORD NormaliseErrorProviderStyle(DWORD style);

// The marker's rectangle (parent coordinates) for an icon: the template's left and bottom
// edges kept.
OWL::TRect MarkerRect(const OWL::TRect& templateRect, const OWL::TSize& icon);

// Whether a pointer at point opens a new balloon: more than 3 pixels from the last one.
bool MovedFarEnoughForBalloon(const OWL::TPoint& lastBalloonPoint, const OWL::TPoint& point);

class ErrorProvider : public OWL::TStatic {
 public:
  ErrorProvider(OWL::TWindow* parent, int controlId);
  ~ErrorProvider() override;

  // Keeps the texts; shows the marker when show is set, else hides it.
  void SetError(const MVN::String& title, bool show, const MVN::String& message);
  void SetClickCallback(boost::function<void()> callback) { clickCallback_ = std::move(callback); }

  void SetupWindow() override;
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

  DWORD Style() const { return style_; }
  const MVN::String& Title() const { return title_; }
  const MVN::String& Message() const { return message_; }

 protected:
  void EvMouseMove(UINT modKeys, const OWL::TPoint& point);
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvMButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvRButtonDown(UINT modKeys, const OWL::TPoint& point);
  void EvMouseLeave();
  void EvTimer(UINT timerId);

  DWORD style_ = kErrBalloon | kErrIconError;

 private:
  void Press();
  void OpenBalloon();
  void StartTipTimer();
  const OWL::TBitmap& Icon() const;
  OWL::TSize IconSize() const;

  OWL::TBitmap* errorIcon_;
  OWL::TBitmap* warningIcon_;
  OWL::TBitmap* informationIcon_;
  MVN::String title_;
  MVN::String message_;
  OWL::TPoint lastBalloonPoint_;
  boost::function<void()> clickCallback_;
  TipTiming tip_{50};  // 50 ms steps
  bool trackingLeave_ = false;

  DECLARE_RESPONSE_TABLE(ErrorProvider);
};

}  // namespace MVNControls
