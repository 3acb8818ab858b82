/*
 * Gives the settings their starting values and turns column ids and output indexes into flags and
 * names. SetDefaults serves the constructor and Read's fallback alike, and Validate takes its
 * replacements from a freshly constructed object, so a default changed here also changes how bad
 * stored blocks are repaired. The column functions share one flag order, which is also the order
 * in which the flags are stored.
 */
#include "analysis/settings/AnalysisSettings.h"

#include "analysis/module/ModuleStrings.h"
#include "resources/StringIds.h"

namespace Vasora {
namespace {

// The columnShown flag of each Table View measurement column 1 to 15.
constexpr int kFlagOfColumn[15] = {0, 1, 7, 2, 3, 8, 9, 10, 4, 5, 13, 6, 14, 11, 12};
// Flags that only ventricular measurements have columns for.
constexpr int kVentricularOnlyFlags[] = {6, 11, 12, 14};

constexpr std::int32_t kArterialNames = 11;     // outputs 0 to 10
constexpr std::int32_t kVentricularNames = 15;  // outputs 0 to 14

}  // namespace

void AnalysisSettings::SetDefaults() {
  channel = 0;
  wholeChannel = true;
  rangeStart = {0, 0};
  rangeEnd = {0, 0};
  analysisPresent = false;
  showCycleMarkers = true;
  analyzeWhileSampling = false;
  pressureType = kVentricularPressure;
  minPeakHeight = 20.0;
  minPeriod = 0.0;
  smoothingWidth = 0.0;
  previewRecord = -1;
  previewStart = {0, 0};
  previewEnd = {0, 0};
  previewCompression = 1.0;
  unitFlag = 1;
  unitScale = 1.0;
  edpFromEcg = false;
  ecgTriggerOnMaximum = true;
  ecgChannel = 0;
  ecgAvailable = false;
  classifier = ClassifierSettings{true, 0.0, 1.0, 0.0, 1.0, -1.0, 1.0, -1.0, 1.0};
  cyclesToAverage = 1;
  tauFitWithoutAsymptote = false;
  tauFitEnd = 5.0;
  notchMinHeight = 0.05;
  analysisPlotXMin = -1.0;
  analysisPlotXMax = 1.0;
  analysisPlotYMin = -1.0;
  analysisPlotYMax = 1.0;
  for (int i = 0; i < kColumnFlags; ++i) columnShown[i] = i != kAlwaysShowNewestRow;
  loadedVersion = 1;
}

// Turns every flag on first, then takes away what the type lacks. Arterial clears flags 6, 11, 12
// and 14, which hides columns 12, 14, 15 and 13.
void AnalysisSettings::ApplyColumnPreset(std::int32_t type) {
  for (int i = 0; i < kColumnFlags; ++i) columnShown[i] = true;
  for (int flag : kVentricularOnlyFlags) columnShown[flag] = type != kArterialPressure;
  columnShown[kAlwaysShowNewestRow] = false;
}

MVN::String AnalysisSettings::MeasurementName(std::int32_t index) const {
  if (pressureType == kArterialPressure) {
    if (index < 0 || index >= kArterialNames) return MVN::String(L"?");
    // Index 10 has a string id of its own; index 3 gives IDS_ARTERIAL_MEASUREMENTS + 3.
    return ModuleString(index == kArterialNames - 1 ? IDS_MEAN_DIASTOLIC_PRESSURE : IDS_ARTERIAL_MEASUREMENTS + index);
  }
  if (index < 0 || index >= kVentricularNames) return MVN::String(L"?");
  return ModuleString(IDS_VENTRICULAR_MEASUREMENTS + index);
}

// No range check: columnId must be 1 to 15. Column 3 reads entry 2, which is flag 7.
std::int32_t ColumnFlagOf(std::int32_t columnId) { return kFlagOfColumn[columnId - 1]; }

bool IsColumnShown(const bool (&columnShown)[kColumnFlags], std::int32_t columnId) {
  // This test also keeps ids outside the table away from ColumnFlagOf.
  if (columnId < 1 || columnId > 15) return true;
  return columnShown[ColumnFlagOf(columnId)];
}

}  // namespace Vasora
