#pragma once
// Queens: the markers of a 2-D graph that the user drags. A Queen keeps its anchor (where it
// was last settled) and its current position (which follows the pointer during a drag), and
// ties them to other Queens and fixed values through constraint lists.
#include <cstdint>
#include <vector>

#include "graph/GraphLayers.h"
#include "graph/GraphMessages.h"
#include "graph/MessageSystem.h"

namespace MGraph1 {

class Queen;

// Flags of a constraint record. p is the proposal (the pointer in data units), c the Queen's
// current position, v the record's value, linked the record's Queen.
enum QueenConstraintFlag : uint32_t {
  kProposalXAtLeast = 0x1,     // p.x = max(p.x, v)
  kProposalYAtLeast = 0x2,     // p.y = max(p.y, v)
  kProposalXAtMost = 0x4,      // p.x = min(p.x, v)
  kProposalYAtMost = 0x8,      // p.y = min(p.y, v)
  kCurrentXDownToP = 0x10,     // c.x = p.x when c.x > p.x
  kCurrentYDownToP = 0x20,     // c.y = p.y when c.y > p.y
  kCurrentXUpToP = 0x40,       // c.x = p.x when c.x < p.x
  kCurrentYUpToP = 0x80,       // c.y = p.y when c.y < p.y
  kFollowXFromPY = 0x100,      // follow list: c.x = p.y
  kFollowYFromPX = 0x200,      // follow list: c.y = p.x (not with 0x100)
  kFollowX = 0x400,            // follow list: c.x = p.x
  kFollowY = 0x800,            // follow list: c.y = p.y
  kXAtLeastLinked = 0x1000,    // c.x = max(c.x, linked.x)
  kXAtMostLinked = 0x2000,     // c.x = min(c.x, linked.x)
  kYAtLeastLinked = 0x4000,    // c.y = max(c.y, linked.y)
  kYAtMostLinked = 0x8000,     // c.y = min(c.y, linked.y)
};

struct QueenConstraint {
  Queen* linked = nullptr;
  double value = 0.0;
  uint32_t flags = 0;
};

class Queen : public GraphDrawer, public MessSys::MessageSender {
 public:
  explicit Queen(int id);

  virtual void RecalcLabelMetrics() {}
  // Squared pixel distance of (x, y), relative to the plot area's top left.
  virtual double HitDistance(int x, int y) = 0;
  virtual void DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip);
  virtual void OnTrackBegin() {}
  virtual void OnTracked() {}
  virtual void OnTrackEnded(double oldAnchorX, double oldAnchorY);
  virtual void PrepareForDC(HDC dc);

  void AddConstraint(const QueenConstraint& constraint) { ownConstraints_.push_back(constraint); }

  // The dragged Queen follows the pointer (x, y in data units); true when it moved.
  bool Track(double x, double y);
  // Another Queen m moved to (x, y); true when this one moved with it.
  bool OnOtherQueenMoved(Queen* mover, double x, double y);
  // The drag of ender (never null) ended with the pointer at (x, y).
  void EndTrack(Queen* ender, double x, double y);

  // The own list's constraints on proposal (px, py) and the current position.
  bool ApplyConstraints(double* px, double* py);
  // The follow list's, when mover moved to the proposal.
  bool ApplyFollowConstraints(Queen* mover, double* px, double* py);

  int Id() const { return id_; }

  std::vector<QueenConstraint> followConstraints;
  int labelFontSize = 8;  // points
  QueenPoint anchor;
  QueenPoint current;
  QueenPoint grabOffset;
  COLORREF colour = 0xFF;
  COLORREF shadowColour = 0xDCDCDC;
  bool movedByLink = false;
  bool tracking = false;
  bool draggable = true;

 private:
  bool ApplyRecord(const QueenConstraint& record, bool allFlags, bool followFlags, double* px, double* py);
  void SendTrackMessage(bool end);

  int id_;
  std::vector<QueenConstraint> ownConstraints_;
};

}  // namespace MGraph1
