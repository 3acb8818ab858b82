#pragma once
// Recordings as delimited text: one row per sample, one column per channel, separated by
// tabs, commas or semicolons (the first of these in the first row decides), or by blanks.
//
// An optional first row names the columns; a name may carry its unit as "ABP (mmHg)" or
// "ABP [mmHg]". A second row that is not numbers either gives the units ("mmHg"), and wins
// over units in the names. A column named "time" or "t" (unit s by default, or ms, min, h)
// gives the sample interval; it must be evenly spaced (each step within a quarter of the
// mean step). Without one, ReadOptions::sampleInterval is required; a file without a header
// row, such as a single column of values, is all channels. An empty field or "NaN" is a
// gap. Blank lines and lines starting with '#' are skipped.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/zef/recording/RecordingData.h"
#include "platform/zef/recording/RecordingReader.h"

namespace ZefStandIn::Rec {

// `source` names the text in messages.
RecordingData ParseDelimitedText(std::string_view text, const ReadOptions& options, const std::string& source);
RecordingData ReadDelimitedText(const std::filesystem::path& file, const ReadOptions& options);

}  // namespace ZefStandIn::Rec
