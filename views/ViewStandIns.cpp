/*
 * Counts refreshes, repainting once a window handle exists, and supplies the table view's name.
 */
#include "views/ViewStandIns.h"

namespace Vasora {

void StandInView::Refresh() {
  ++refreshes_;
  if (GetHandle()) Invalidate();
}

const MVN::String& VSTableViewEx::GetViewName() {
  static const MVN::String name(L"Vasora Table View");
  return name;
}

}  // namespace Vasora
