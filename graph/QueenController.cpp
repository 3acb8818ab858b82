/*
 * Keeps Queens in two lists: owned_ records which of them to delete, and order_ holds them front
 * first for drawing, hit testing and dragging. A drag runs BeginTrack, ContinueTrack and EndTrack;
 * the first sets tracked_, and the other two do nothing while it is null. PointerValue turns the
 * mouse pixel into data units for the tracked Queen, and the position this Queen takes is then
 * offered to the others. A Queen that is not owned must stay alive until RemoveQueen, because
 * drawing and dragging use the stored pointers.
 */
#include "graph/QueenController.h"

#include <algorithm>

#include "graph/PixelMath.h"

namespace MGraph1 {

QueenController::~QueenController() {
  for (const Entry& entry : owned_)
    if (entry.owned) delete entry.queen;
}

// Two passes keep all backgrounds below all Queens; in a single pass the shadow of a front Queen
// could cover a Queen behind it.
void QueenController::OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) {
  for (auto q = order_.rbegin(); q != order_.rend(); ++q)
    if ((*q)->visible) (*q)->DrawBackground(dc, attributeDc, area, clip);
  for (auto q = order_.rbegin(); q != order_.rend(); ++q)
    if ((*q)->visible) (*q)->DrawChain(dc, attributeDc, area, clip);
}

void QueenController::OnXExtentChanged() {
  for (Queen* q : order_) q->SetXExtent(GetXExtent().min, GetXExtent().max);
}

void QueenController::OnYExtentChanged() {
  for (Queen* q : order_) q->SetYExtent(GetYExtent().min, GetYExtent().max);
}

// An owned Queen may be added only once, since the destructor deletes once per entry.
bool QueenController::AddQueen(Queen* q, bool owned) {
  if (!q) return false;
  q->CopyLayerFields(*this);
  q->SetXExtent(GetXExtent().min, GetXExtent().max);
  q->SetYExtent(GetYExtent().min, GetYExtent().max);
  q->visible = true;
  if (q->labelFontSize != labelFontSize_) {
    q->labelFontSize = labelFontSize_;
    q->RecalcLabelMetrics();
  }
  owned_.push_back({q, owned});
  order_.insert(order_.begin(), q);
  return true;
}

bool QueenController::RemoveQueen(Queen* q) {
  // Cleared first, so that no later drag step reaches a deleted Queen.
  if (q && q == tracked_) tracked_ = nullptr;
  auto inOrder = std::find(order_.begin(), order_.end(), q);
  const bool ordered = inOrder != order_.end();
  if (ordered) order_.erase(inOrder);
  auto entry = std::find_if(owned_.begin(), owned_.end(), [q](const Entry& e) { return e.queen == q; });
  const bool listed = entry != owned_.end();
  if (listed) {
    const bool deleteIt = entry->owned;
    owned_.erase(entry);
    if (deleteIt) delete q;
  }
  return ordered && listed;
}

bool QueenController::HitTest(double* best, int* index, Queen** queen, double x, double y) const {
  Queen* found = nullptr;
  double nearest = 0.0;
  int position = -1;
  for (size_t i = 0; i < order_.size(); ++i) {
    Queen* q = order_[i];
    if (!q->visible || !q->draggable) continue;
    const double d = q->HitDistance(TruncToInt(x), TruncToInt(y));
    // The strict comparison keeps the earlier Queen on a tie: distances 9, 4, 4 give position 1.
    if (!found || d < nearest) {
      found = q;
      nearest = d;
      position = static_cast<int>(i);
    }
  }
  if (best) *best = nearest;
  if (index) *index = position;
  if (queen) *queen = found;
  return found && nearest < hitLimit;
}

// Inverts pixel = (value + offset) * scale + origin. With left 50, offset 10 and scale 2, pixel 80
// gives 30 / 2 - 10 = 5. The scales must not be zero.
QueenPoint QueenController::PointerValue(int x, int y, const OWL::TRect& area) const {
  const Transform tx = XTransform(), ty = YTransform();
  return {(x - area.left) / tx.scale - tx.offset, (y - area.top) / ty.scale - ty.offset};
}

bool QueenController::BeginTrack(int x, int y, const OWL::TRect& area) {
  MessageQueenControllerTrackBegin begin;
  Send(&begin);
  double best = 0.0;
  int index = -1;
  Queen* hit = nullptr;
  if (!HitTest(&best, &index, &hit, x - area.left, y - area.top)) return false;
  order_.erase(order_.begin() + index);
  order_.insert(order_.begin(), hit);
  tracked_ = hit;
  const QueenPoint v = PointerValue(x, y, area);
  // All Queens start from their anchors, not just the one hit, since constraints may move others
  // during the drag.
  for (Queen* q : order_) {
    q->tracking = true;
    q->movedByLink = false;
    q->grabOffset = {q->anchor.x - v.x, q->anchor.y - v.y};
    q->current = q->anchor;
    q->OnTrackBegin();
  }
  return tracked_ != nullptr;
}

bool QueenController::ContinueTrack(int x, int y, const OWL::TRect& area) {
  if (!tracked_) return false;
  const QueenPoint v = PointerValue(x, y, area);
  bool changed = tracked_->Track(v.x, v.y);
  const QueenPoint moved = tracked_->current;
  // BeginTrack put the tracked Queen at index 0; the comparison still skips it if a Queen added
  // meanwhile has pushed it back.
  for (size_t i = 1; i < order_.size(); ++i)
    if (order_[i] != tracked_) changed |= order_[i]->OnOtherQueenMoved(tracked_, moved.x, moved.y);
  return changed;
}

void QueenController::EndTrack(int x, int y, const OWL::TRect& area) {
  if (!tracked_) return;
  const QueenPoint v = PointerValue(x, y, area);
  // Loops over a copy, so a change of order_ during the calls does not invalidate the iteration.
  for (Queen* q : std::vector<Queen*>(order_)) q->EndTrack(tracked_, v.x, v.y);
  tracked_ = nullptr;
  MessageQueenControllerTrackEnd end;
  Send(&end);
}

void QueenController::SetLabelFontSize(int points) {
  labelFontSize_ = points;
  for (const Entry& entry : owned_) {
    if (entry.queen->labelFontSize == points) continue;
    entry.queen->labelFontSize = points;
    entry.queen->RecalcLabelMetrics();
  }
}

void QueenController::ForEachQueen(void (GraphDrawer::*operation)(double, double), double a, double b) {
  for (Queen* q : order_)
    if (q) (q->*operation)(a, b);
}

void QueenController::ForEachQueen(void (GraphDrawer::*operation)(int, int), int a, int b) {
  for (Queen* q : order_)
    if (q) (q->*operation)(a, b);
}

void QueenController::PrepareQueensForDC(HDC dc) {
  for (const Entry& entry : owned_) entry.queen->PrepareForDC(dc);
}

}  // namespace MGraph1
