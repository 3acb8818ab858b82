#pragma once
// The formulas a user types to have the host's engine measure what the module's document
// analysed: the module's alignment, average and analysis functions over the host's peak
// detector, with the document's settings and analysed range as it saved them.
#include <string>

#include "platform/kymora/DocumentSettings.h"

namespace Kymora {

// The longest cycle the average function takes, seconds, whatever the box allows.
constexpr double kLongestPeriod = 600.0;

// The aligned cycles of the analysed range (one event per cycle found).
std::wstring AlignmentFormula(const DocumentSettings& settings);
// Measurement `output` of every group of averaged cycles, one event per group at the start
// of its first cycle.
std::wstring AnalysisFormula(const DocumentSettings& settings, int output);
// Whether the analysis formula reads the ECG channel (a second source).
bool UsesEcg(const DocumentSettings& settings);

}  // namespace Kymora
