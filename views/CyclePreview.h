#pragma once
// The settings dialog's preview of detected cycles: the analysed channel of the host's
// recording from the captured selection on, at the selection's compression and the host's
// vertical range, with a comment mark at every cycle that the dialog's current detection
// settings find. The cycles are found by the host's calculation engine over two temporary
// calculation channels of the recording's data object: one holds the source signal (raw or
// smoothed), the other runs the peak detector through the module's comment function. The
// preview defines their formulas again only when what shapes them changed, pauses and
// resumes sampling around such a change, and gives both channels back when it goes (with
// them the host drops every comment generated on them).
//
// The preview draws nothing itself: it fills a preview trace window of the trace-pane library
// (a PreviewDataWin, whose pane has the Start/Pause bar) with its drawers. The window is a
// child of the dialog that the dialog's window creates with its own children; the preview
// owns the window object and must go before the dialog's object does.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "analysis/settings/AnalysisSettings.h"
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"
#include "views/DetectionPreview.h"

namespace OWL {
class TWindow;
}
namespace KymoDraw {
class PreviewDataPane;
class PreviewDataWin;
}

namespace Vasora {

// What the preview's drawers and calculations were last built from.
struct CyclePreviewState {
  bool valid = false;     // false in a fresh state
  bool smoothed = false;  // the smoothing width is above 0.0001 s: a black smoothed trace
  std::int32_t channel = 0;
  MVN::String sourceFormula;
  MVN::String commentFormula;
  MVN::String unitText;

  // All six fields equal, texts by value.
  bool operator==(const CyclePreviewState& other) const;
  bool operator!=(const CyclePreviewState& other) const { return !(*this == other); }
};

// The valid state the settings shape for a comment calculation channel of that index and the
// channel's unit text.
CyclePreviewState MakeCyclePreviewState(const AnalysisSettings& settings, LONG commentChannelIndex,
                                        const MVN::String& unitText);

// Which of the two calculations a rebuild from stored to next defines again.
struct CyclePreviewDefinitions {
  bool source = false;
  bool comment = false;
};
CyclePreviewDefinitions DefinitionsToMake(const CyclePreviewState& stored, const CyclePreviewState& next);

class CyclePreview : public DetectionPreview {
 public:
  static constexpr ZEF::TraceChannel kNoChannel = {0x80000000, 0xC0000000};

  // settings: the dialog's record, read at each rebuild (not owned); hostDocument: the host
  // document of the module's document; parent: the dialog.
  CyclePreview(const AnalysisSettings& settings, IUnknown* hostDocument, OWL::TWindow* parent);
  ~CyclePreview() override;
  CyclePreview(const CyclePreview&) = delete;
  CyclePreview& operator=(const CyclePreview&) = delete;

  // The pane's rectangle in the dialog's client coordinates.
  void Place(const RECT& rect) override;
  // The horizontal part (the selection's compression and start) and the vertical part (the
  // host's display range and the unit prefix); nothing while the host gave no unit answer.
  void ApplyScaling(bool horizontal, bool vertical) override;
  // Brings drawers and calculations up to date with the settings; nothing when they shape
  // the state of the last rebuild.
  void Rebuild() override;
  // The unit text of the analysed channel ("?" until the host gives one).
  MVN::String GetUnitText() const override { return unitText_; }
  // Asks the host for the unit text of the settings' channel in the selection record.
  void FetchUnits() override;

  // For the tests: the window, the state and the calculation channels.
  KymoDraw::PreviewDataWin* Window() const { return window_.get(); }
  const CyclePreviewState& State() const { return state_; }
  ZEF::TraceChannel SourceChannel() const { return sourceChannel_; }
  ZEF::TraceChannel CommentChannel() const { return commentChannel_; }

 private:
  // The host's sampling source for the pane's Start/Pause bar, when the host can sample.
  void UseSamplingSource();
  void MakeCalculationChannels();
  void GiveCalculationChannelsBack();
  // Defines the calculations that changed on the data of hostDocument.
  void DefineCalculations(IUnknown* hostDocument, const CyclePreviewDefinitions& definitions,
                          const CyclePreviewState& next);
  KymoDraw::PreviewDataPane& Pane() const;
  void AddDrawers();
  // Adds the drawers of the state once the pane has its channel pane (its window exists).
  void AddPendingDrawers();
  // Stops the pane's sampling for the calculations of its live data; true when it sampled.
  bool PauseSampling();

  std::unique_ptr<KymoDraw::PreviewDataWin> window_;
  OWL::TWindow* parent_;
  const AnalysisSettings& settings_;
  CyclePreviewState state_;
  MVN::COMPtr<IUnknown> hostDocument_;
  MVN::COMPtr<ZEF::IHostChannelData> dataInterface_;
  MVN::COMPtr<ZEF::IHostDataObject> dataObject_;
  MVN::String unitText_;
  bool unitsFound_ = false;
  bool drawersPending_ = false;
  ZEF::TraceChannel sourceChannel_ = kNoChannel;
  ZEF::TraceChannel commentChannel_ = kNoChannel;
};

}  // namespace Vasora
