#pragma once
// The keeper of a drawer's Queens: their drawing order, which of them it owns, the hit test
// under the mouse, and a drag from press to release.
#include <cfloat>
#include <vector>

#include "graph/Queen.h"

namespace MGraph1 {

class QueenController : public GraphDrawer, public MessSys::MessageSender {
 public:
  QueenController() = default;
  ~QueenController() override;

  // Draws every visible Queen's background, then every visible Queen, from the back to the
  // front (the front Queen on top).
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void OnXExtentChanged() override;
  void OnYExtentChanged() override;

  // Takes q at the front of the order, giving it the controller's layer fields and label font
  // size. False for null.
  bool AddQueen(Queen* q, bool owned);
  // Deletes q when owned; true only when q was in both the ownership list and the order.
  bool RemoveQueen(Queen* q);
  // The nearest visible draggable Queen to (x, y), relative to the plot area; true when it
  // lies below the hit limit. Ties go to the Queen nearer the front.
  bool HitTest(double* best, int* index, Queen** queen, double x, double y) const;
  // x and y in window pixels.
  bool BeginTrack(int x, int y, const OWL::TRect& area);
  bool ContinueTrack(int x, int y, const OWL::TRect& area);
  // Settles every Queen; nothing without a tracked Queen.
  void EndTrack(int x, int y, const OWL::TRect& area);
  void SetLabelFontSize(int points);
  int LabelFontSize() const { return labelFontSize_; }
  void ForEachQueen(void (GraphDrawer::*operation)(double, double), double a, double b);
  void ForEachQueen(void (GraphDrawer::*operation)(int, int), int a, int b);
  void PrepareQueensForDC(HDC dc);

  Queen* TrackedQueen() const { return tracked_; }
  // Front first.
  const std::vector<Queen*>& Order() const { return order_; }

  // Squared pixel distance below which the nearest Queen counts as hit.
  double hitLimit = DBL_MAX;

 private:
  struct Entry {
    Queen* queen;
    bool owned;
  };
  QueenPoint PointerValue(int x, int y, const OWL::TRect& area) const;

  Queen* tracked_ = nullptr;
  std::vector<Queen*> order_;
  std::vector<Entry> owned_;
  int labelFontSize_ = 8;
};

}  // namespace MGraph1
