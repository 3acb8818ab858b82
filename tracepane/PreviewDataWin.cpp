/*
 * Makes the pane's sampling bar as a sibling control and takes its texts from the window's module,
 * null without one.
 */
#include "tracepane/PreviewDataWin.h"

#include "tracepane/PreviewControlWin.h"

namespace KymoDraw {

std::unique_ptr<PreviewControl> PreviewDataWin::CreatePreviewControl(PreviewDataPane& owner, ULONG style) {
  return MakeSiblingControl<PreviewControlWin, PreviewControl>(&owner, style);
}

HINSTANCE PreviewDataWin::TextModule() { return GetModule() ? GetModule()->GetHandle() : nullptr; }

}  // namespace KymoDraw
