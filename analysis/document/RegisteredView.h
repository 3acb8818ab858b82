#pragma once
// What the document calls on the views registered with it. The views implement it in their
// own room above the document, which knows them only through this interface, one view per
// slot (Classifier View, Analysis View, Table View). Each view answers the calls that
// concern it; the others do nothing.
#include <cstdint>

#include "foundation/String.h"

namespace Vasora {

class RegisteredView {
 public:
  virtual ~RegisteredView() = default;

  // Every view: redraws from the document's current results.
  virtual void Refresh() = 0;

  // The Analysis View: its status line for the current group from the group's count of
  // used cycles k, the cycles-to-average setting m and a note; 0, 0 and no note clear it.
  virtual void SetStatusText(std::int32_t /*used*/, std::int32_t /*toAverage*/, const MVN::String& /*note*/) {}
  // The Analysis View: recomputes its cycle scroll bar from the document's groups.
  virtual void UpdateScrollBar() {}
  // The Analysis View: set while the user drags its scroll bar's thumb.
  virtual bool IsTracking() const { return false; }

  // The Table View: selects the row of a cycle group without telling the document back.
  virtual void SelectCycleInTable(std::uint32_t /*group*/) {}
  // The Table View: brings its last row into view.
  virtual void ScrollTableToLastRow() {}
};

}  // namespace Vasora
