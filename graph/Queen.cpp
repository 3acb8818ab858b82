/*
 * Moves a point under two lists of constraints and reports its position by message. Track handles
 * the queen's own drag, OnOtherQueenMoved reacts to another queen's, and EndTrack settles the
 * result into anchor. They all go through ApplyRecord, which can adjust both a proposed point and
 * current, and movedByLink tells EndTrack that a follow took place.
 */
#include "graph/Queen.h"

#include <algorithm>

namespace MGraph1 {

namespace {

// Sets target to value; true when that changed it.
bool Assign(double& target, double value) {
  if (target == value) return false;
  target = value;
  return true;
}

}  // namespace

Queen::Queen(int id) : id_(id) {}

void Queen::DrawBackground(HDC, HDC, OWL::TRect&, OWL::TRect&) {}

void Queen::OnTrackEnded(double, double) {}

void Queen::PrepareForDC(HDC) {}

// The proposal is limited first because current is then pulled to it: with kProposalXAtLeast and
// value 10, a proposed x of 7 becomes 10, and kCurrentXUpToP lifts a current.x of 8 to 10.
bool Queen::ApplyRecord(const QueenConstraint& r, bool allFlags, bool followFlags, double* px, double* py) {
  const uint32_t f = r.flags;
  bool changed = false;
  if (f & kProposalXAtLeast) changed |= Assign(*px, std::max(*px, r.value));
  if (f & kProposalXAtMost) changed |= Assign(*px, std::min(*px, r.value));
  if (f & kProposalYAtLeast) changed |= Assign(*py, std::max(*py, r.value));
  if (f & kProposalYAtMost) changed |= Assign(*py, std::min(*py, r.value));
  if (!allFlags) return changed;
  if ((f & kCurrentXDownToP) && current.x > *px) changed |= Assign(current.x, *px);
  if ((f & kCurrentXUpToP) && current.x < *px) changed |= Assign(current.x, *px);
  if ((f & kCurrentYDownToP) && current.y > *py) changed |= Assign(current.y, *py);
  if ((f & kCurrentYUpToP) && current.y < *py) changed |= Assign(current.y, *py);
  if (followFlags) {
    if (f & kFollowXFromPY)
      changed |= Assign(current.x, *py);
    else if (f & kFollowYFromPX)
      changed |= Assign(current.y, *px);
    if (f & kFollowX) changed |= Assign(current.x, *px);
    if (f & kFollowY) changed |= Assign(current.y, *py);
  }
  if (const Queen* linked = r.linked) {
    // In the own list the "at most" flags give way to the "at least" ones; in the follow list
    // each is evaluated on its own.
    if (f & kXAtLeastLinked) changed |= Assign(current.x, std::max(current.x, linked->current.x));
    if ((f & kXAtMostLinked) && (followFlags || !(f & kXAtLeastLinked)))
      changed |= Assign(current.x, std::min(current.x, linked->current.x));
    if (f & kYAtLeastLinked) changed |= Assign(current.y, std::max(current.y, linked->current.y));
    if ((f & kYAtMostLinked) && (followFlags || !(f & kYAtLeastLinked)))
      changed |= Assign(current.y, std::min(current.y, linked->current.y));
  }
  return changed;
}

bool Queen::ApplyConstraints(double* px, double* py) {
  bool changed = false;
  // Each record starts from what the earlier ones left, so the list order matters, and |= applies
  // a record even after a change.
  for (const QueenConstraint& record : ownConstraints_) changed |= ApplyRecord(record, true, false, px, py);
  return changed;
}

bool Queen::ApplyFollowConstraints(Queen* mover, double* px, double* py) {
  bool changed = false;
  // A record linked to a queen other than the mover only limits the proposal.
  for (const QueenConstraint& record : followConstraints)
    changed |= ApplyRecord(record, record.linked == mover, true, px, py);
  return changed;
}

void Queen::SendTrackMessage(bool end) {
  if (end) {
    MessageQueenTrackEnd message(id_, anchor, current);
    Send(&message);
  } else {
    MessageQueenChanged message(id_, anchor, current);
    Send(&message);
  }
}

bool Queen::Track(double x, double y) {
  const QueenPoint before = current;
  current = {grabOffset.x + x, grabOffset.y + y};
  double px = x, py = y;
  ApplyConstraints(&px, &py);
  bool moved = false;
  // A drag that leaves current where it was sends no message, but OnTracked still runs.
  if (current.x != before.x || current.y != before.y) {
    SendTrackMessage(false);
    moved = true;
  }
  OnTracked();
  return moved;
}

bool Queen::OnOtherQueenMoved(Queen* mover, double x, double y) {
  const QueenPoint before = current;
  bool moved = false;
  double px = x, py = y;
  if (ApplyFollowConstraints(mover, &px, &py)) {
    // Set even if current ends up unmoved, so that EndTrack still settles this queen.
    movedByLink = true;
    ApplyConstraints(&px, &py);
    if (current.x != before.x || current.y != before.y) {
      grabOffset = {0.0, 0.0};
      SendTrackMessage(false);
      moved = true;
    }
  }
  OnTracked();
  return moved;
}

void Queen::EndTrack(Queen* ender, double x, double y) {
  // A null ender settles nothing, yet the tracking state is cleared and OnTrackEnded is called.
  const QueenPoint oldAnchor = anchor;
  bool settled = false;
  if (ender == this) {
    current = {grabOffset.x + x, grabOffset.y + y};
    // Here the proposal is current itself, so the limits act on it directly and the flags that
    // pull current to the proposal find no difference.
    ApplyConstraints(&current.x, &current.y);
    anchor = current;
    settled = true;
  } else if (ender) {
    QueenPoint p = ender->current;
    // The follow records may change current as well, but p replaces it below.
    if (ApplyFollowConstraints(ender, &p.x, &p.y)) {
      ApplyConstraints(&p.x, &p.y);
      current = anchor = p;
      settled = true;
    } else if (movedByLink) {
      ApplyConstraints(&current.x, &current.y);
      anchor = current;
      settled = true;
    }
  }
  movedByLink = false;
  if (settled) SendTrackMessage(true);
  tracking = false;
  OnTrackEnded(oldAnchor.x, oldAnchor.y);
}

}  // namespace MGraph1
