#pragma once
// The analysis settings of one document: source channel and range, cycle detection, the
// classifier box, the Tau fit and the dicrotic notch, the Table View's columns and the plots'
// last scaling. A plain value, copied whole; stored with the document as one versioned block.
#include <cstdint>

#include "foundation/BinStream.h"
#include "foundation/String.h"
#include "platform/zef/include/Zef.h"

namespace Vasora {

// A position in the host's recording.
struct SamplePosition {
  static constexpr std::int32_t kUnset = 0x7FFFFFFF;
  std::int32_t sample = kUnset;  // sample index inside the record
  std::int32_t record = kUnset;  // record index, from 0
};

inline bool operator==(const SamplePosition& a, const SamplePosition& b) {
  return a.sample == b.sample && a.record == b.record;
}

// The good-cycle box of the Classifier View and its plot's last scaling.
struct ClassifierSettings {
  bool classifyAllGood;   // every cycle counts as good; the box then follows the cycles
  double boxMinDuration;  // seconds
  double boxMaxDuration;
  double boxMinHeight;  // channel units
  double boxMaxHeight;
  double plotXMin, plotXMax, plotYMin, plotYMax;
};

enum PressureType : std::int32_t { kVentricularPressure = 0, kArterialPressure = 1 };

// The Table View's display flags: 15 measurement columns, then these two.
constexpr int kColumnFlags = 17;
constexpr int kAlwaysShowNewestRow = 15;
constexpr int kShowSummaryRows = 16;

struct AnalysisSettings {
  AnalysisSettings() { SetDefaults(); }

  // Every field to its default, except channelRange.
  void SetDefaults();

  // Appends the stored block (always version 3) to the stream; a failing stream only sets
  // its error state.
  MVN::BinOStream& Write(MVN::BinOStream& out) const;
  // Reads a stored block of any version. A block without its end marker shows the settings
  // warning and leaves the defaults. Every value read is checked as outside input: one the
  // module cannot work with gets its default, with the same warning.
  MVN::BinIStream& Read(MVN::BinIStream& in);

  // The column flags for a pressure type, as the Settings dialog sets them when the type changes.
  void ApplyColumnPreset(std::int32_t type);

  // Captures the host's current selection for the Settings dialog's preview (record, start,
  // end, samples per pixel), then the channel scaling. hostDocument may be null.
  void CaptureSelection(IUnknown* hostDocument);
  // The source channel's unit factor, unit prefix and full range in the preview record
  // (asked again of any record when the record has none): 1.0, no prefix and 10.0 when the
  // host does not tell. dataObject may be null.
  void UpdateChannelScaling(ZEF::IHostDataObject* dataObject);

  // The display name of per-cycle measurement index (the analysis function's output selector)
  // for this record's pressure type; "?" for an index without one.
  MVN::String MeasurementName(std::int32_t index) const;

  std::int32_t channel;  // pressure source channel, from 0
  bool wholeChannel;     // Analyze works on the whole channel, else on the selection
  SamplePosition rangeStart;  // the range last analysed
  SamplePosition rangeEnd;
  bool analysisPresent;
  bool showCycleMarkers;  // write a comment at each detected cycle
  bool analyzeWhileSampling;
  std::int32_t pressureType;  // PressureType
  double minPeakHeight;       // channel units
  double minPeriod;           // seconds; used only above 1e-10
  double smoothingWidth;      // seconds; used only above 1e-10

  // Captured for the Settings dialog's preview; never stored.
  std::int32_t previewRecord;
  SamplePosition previewStart;
  SamplePosition previewEnd;
  double previewCompression;
  std::int32_t unitFlag;
  double unitScale;  // stored value x unitScale = displayed value
  double channelRange = 10.0;  // full range of the channel, channel units

  bool edpFromEcg;           // end of diastole from an ECG channel (ventricular only)
  bool ecgTriggerOnMaximum;  // the ECG trigger is the R-wave maximum, else the minimum
  std::int32_t ecgChannel;
  bool ecgAvailable;  // run-time: the ECG channel has data in the record being evaluated

  ClassifierSettings classifier;
  std::int32_t cyclesToAverage;
  bool tauFitWithoutAsymptote;
  double tauFitEnd;       // the fit ends below EDP + this, channel units
  double notchMinHeight;  // smallest dicrotic notch, as a fraction of the pulse
  double analysisPlotXMin, analysisPlotXMax, analysisPlotYMin, analysisPlotYMax;
  bool columnShown[kColumnFlags];
  std::int32_t loadedVersion;  // version of the block last read; 1 after SetDefaults
};

// Reads a stored bool (a 32-bit integer, true when not 0); false, without reading, when the
// stream is already in error.
void ReadBoolAsInt(MVN::BinIStream& in, bool& value);

// The columnShown flag of the Table View's measurement column columnId (1 to 15), which is also
// the ventricular output the column shows.
std::int32_t ColumnFlagOf(std::int32_t columnId);

// Whether the Table View shows its measurement column columnId (1 to 15); other ids always.
bool IsColumnShown(const bool (&columnShown)[kColumnFlags], std::int32_t columnId);

}  // namespace Vasora
