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
//
// A text column states no converter and may have no name: each channel gets the title
// "Channel n" (n counting the channels from 1) where the file gives none, and the converter
// that covers its values (CoveringConverter.h): no offset, and steps that let its range hold
// twice the channel's largest magnitude.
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
