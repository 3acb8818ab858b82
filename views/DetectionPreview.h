#pragma once
// Vasora::DetectionPreview: what the settings dialog asks of its preview of the detected
// cycles, a window over the dialog's placeholder that shows the analysed channel with a
// mark at every cycle the settings find. The cycle preview is the one the module shows; a
// test puts its own in its place to see what the dialog asks and when.
#include <windows.h>

#include "foundation/String.h"

namespace Vasora {

class DetectionPreview {
 public:
  virtual ~DetectionPreview() = default;
  // rect: the preview's place in the dialog's client coordinates.
  virtual void Place(const RECT& rect) = 0;
  // The horizontal part (the selection's compression and start) and the vertical part (the
  // host's display range and the unit prefix).
  virtual void ApplyScaling(bool horizontal, bool vertical) = 0;
  // Brings the preview up to date with the settings; nothing when they shape what it shows.
  virtual void Rebuild() = 0;
  // Asks the host anew for the unit text of the settings' channel.
  virtual void FetchUnits() = 0;
  // The channel's unit text; "?" when the host gives none.
  virtual MVN::String GetUnitText() const = 0;
};

}  // namespace Vasora
