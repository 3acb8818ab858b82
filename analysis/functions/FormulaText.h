#pragma once
// The formula texts that run the analysis in the host's calculation engine: they chain the
// module's formula functions with the host's SmoothSec, PeakCyc and EventInterp. Numbers are
// written in the classic locale; a number that is not finite is written as 0, so a text never
// holds "nan" or "inf".
#include <cstdint>

#include "analysis/settings/AnalysisSettings.h"
#include "foundation/String.h"

namespace Vasora {

// The pressure channel, smoothed when a smoothing width is set.
MVN::String BuildSourceFormula(const AnalysisSettings& settings);
// The host's peak-cycle detector over the source.
MVN::String BuildEventsFormula(const AnalysisSettings& settings);
// The cycle comments of the Settings dialog's preview: over the source when channel is -1, else
// over that raw channel; computedChannel is capped at 31.
MVN::String BuildCommentFormula(const AnalysisSettings& settings, std::int32_t channel,
                                std::int32_t computedChannel);
// The alignment function over the channel, limited to the stored range.
MVN::String BuildAlignFormula(const AnalysisSettings& settings);
// The average function over the aligned cycles, with the classifier limits.
MVN::String BuildAverageFormula(const AnalysisSettings& settings);
// The analysis function over the averages, handing out measurement output; useEorNan adds the
// end-of-data event.
MVN::String BuildAnalysisFormula(const AnalysisSettings& settings, std::int32_t output, bool useEorNan);
// A measurement as a channel: the averaged waveforms themselves for their output number, else
// the per-cycle values interpolated.
MVN::String BuildOutputFormula(const AnalysisSettings& settings, std::int32_t output);

}  // namespace Vasora
