#include "views/GraphCore.h"

#include "analysis/document/HostDisplaySettings.h"
#include "hostbinding/framework/FrameworkIds.h"

namespace Vasora {

ULONG* HostDisplayEventId(ULONG* out) {
  USHORT eventClass = 0;
  *out = (static_cast<ULONG>(*GetHostEventClassId(&eventClass)) << 16) | ZEF::kHostEventTableRefresh;
  return out;
}

GraphCore::GraphCore(OWL::TWindow* parent, const wchar_t* title, OWL::TModule* module)
    : TWindow(parent, title, module) {
  Attr.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

void GraphCore::ApplyHostDisplaySettings() {
  MGraph1::Graph2DDrawer* graph = GetGraphWindow();
  if (!graph || !document_) return;
  HostDisplaySettings preferences;
  preferences.Read(document_->DisplayPreferences());
  MGraph1::GraphDisplayInfo info;
  info.value = 1;
  info.colour = 175;
  info.gridColour = preferences.secondColor;
  info.gridStyle = preferences.value0E;
  info.showGraticule = preferences.setting09 != 0;
  graph->SetDisplayInfo(info);
  Refresh();
}

}  // namespace Vasora
