#pragma once
// The host's display preferences for the module's plots: line width, the two plot colours
// and three further settings of the host's own.
#include <windows.h>

#include "platform/zef/include/Zef.h"

namespace Vasora {

struct HostDisplaySettings {
  LONG lineWidth = 1;  // never 0
  COLORREF traceColor = 0;
  COLORREF secondColor = 0;
  LONG setting0B = 0;
  LONG value0E = 0;
  LONG setting09 = 0;

  // Fills the record from the host's preferences (the colour mapping, when they answer one,
  // maps the second colour). A host value outside the palette wraps around it.
  void Read(ZEF::IHostDisplayPreferences* preferences);
};

}  // namespace Vasora
