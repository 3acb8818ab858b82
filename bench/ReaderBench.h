#pragma once
// The text reader's rows of the analysis benchmark: one channel of a million rows read from
// memory with each kind of line end, each read paired with a read of the same rows ending in
// LF, so that the ratio shows what the line end costs (CR alone, old Mac text, as LF does).

namespace Bench {

// Prints the Markdown table of the text reader: medians of `pairs` pairs.
void PrintTextReaderTable(int pairs);

}  // namespace Bench
