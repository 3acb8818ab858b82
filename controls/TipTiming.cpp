/*
 * Turns timer ticks into showing and removing one hover tip, which this object owns.
 */
#include "controls/TipTiming.h"

namespace MVNControls {
namespace {
constexpr OWL::TPoint kTipOffset{-3, 19};  // from the pointer
}  // namespace

void TipTiming::Tick(OWL::TWindow& owner, const MVN::String& text, bool mayShow) {
  elapsed_ += static_cast<int>(step_);
  // The budget itself still counts: with a step of 200, tick 25 reaches 5000 and tick 26 ends the
  // tip.
  if (elapsed_ > kBudget) {
    owner.KillTimer(kTimerId);
    elapsed_ = 0;
    delete tip_;
    tip_ = nullptr;
  } else if (mayShow && !shown_) {
    shown_ = true;
    POINT cursor;
    ::GetCursorPos(&cursor);
    delete tip_;
    tip_ = nullptr;
    // Popup adds its own (2, 2), so a pointer at (100, 100) puts the tip at (99, 121).
    tip_ = new MVN::Popup(&owner, OWL::TPoint(cursor.x + kTipOffset.x, cursor.y + kTipOffset.y), text);
  }
}

void TipTiming::Stop(OWL::TWindow& owner, bool clearShown) {
  owner.KillTimer(kTimerId);
  delete tip_;
  tip_ = nullptr;
  if (clearShown) shown_ = false;
}

}  // namespace MVNControls
