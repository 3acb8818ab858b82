#pragma once
// The window of the preview of detected cycles: a data window over a preview pane, which also
// makes the pane's sampling bar beside it.
#include "tracepane/DataWin.h"
#include "tracepane/PreviewDataPane.h"

namespace KymoDraw {

class PreviewDataWin : public DataWin<PreviewDataPane> {
 public:
  PreviewDataWin(OWL::TWindow* parent, IUnknown* recordingSource) : DataWin(parent, recordingSource) {}

  std::unique_ptr<PreviewControl> CreatePreviewControl(PreviewDataPane& owner, ULONG style) override;
  // No second bar exists in this system.
  std::unique_ptr<PreviewControl> CreateSecondPreviewControl(ULONG, ULONG) override { return nullptr; }

 protected:
  // The texts of the window's module.
  HINSTANCE TextModule() override;
};

}  // namespace KymoDraw
