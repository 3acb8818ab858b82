#pragma once
// The hover tip of a control: timer ticks of a fixed step add up to a budget of tip time
// that is carried across visits of the pointer; the tip shows at the first tick of a visit at
// the pointer plus (-3, 19) and goes once the budget is spent (the time then starts again).
#include "controls/Popup.h"
#include "foundation/String.h"
#include "platform/owl/Window.h"

namespace MVNControls {

class TipTiming {
 public:
  static constexpr UINT kTimerId = 1;
  static constexpr int kBudget = 5000;  // milliseconds of tip time

  explicit TipTiming(UINT stepMilliseconds) : step_(stepMilliseconds) {}
  ~TipTiming() { delete tip_; }
  TipTiming(const TipTiming&) = delete;
  TipTiming& operator=(const TipTiming&) = delete;

  // (Re)starts the timer of the owner with the step.
  void Start(OWL::TWindow& owner) const { owner.SetTimer(kTimerId, step_); }
  // One tick: the budget grows by the step; past it the timer stops, the time starts again
  // and the tip goes (the shown flag stays); else, when showing is allowed and no tip has
  // been shown this visit, the tip comes up with the text.
  void Tick(OWL::TWindow& owner, const MVN::String& text, bool mayShow);
  // Stops the timer and removes the tip; clearShown lets the next tick show a new one.
  void Stop(OWL::TWindow& owner, bool clearShown);

  const MVN::Popup* Tip() const { return tip_; }
  bool Shown() const { return shown_; }
  int Elapsed() const { return elapsed_; }
  void Reset() {
    shown_ = false;
    elapsed_ = 0;
  }

 private:
  UINT step_;
  MVN::Popup* tip_ = nullptr;
  bool shown_ = false;
  int elapsed_ = 0;  // milliseconds
};

}  // namespace MVNControls
