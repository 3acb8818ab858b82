// Bringing the views up to date after the analysis changed. The document's channel
// calculations are recalculated here once the host's channel container gives them.
#include "analysis/Doc.h"

namespace Vasora {

void Doc::UpdateViews(bool) { RefreshViews(); }

}  // namespace Vasora
