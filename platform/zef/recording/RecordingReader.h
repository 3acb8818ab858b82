#pragma once
// Reading recordings from files: WFDB records (a .hea header with its signal files) and
// delimited text (.csv, .txt, .tsv). A file that is malformed, truncated or inconsistent
// gives a RecordingFileError naming the file and the line or byte offset.
#include <filesystem>
#include <vector>

#include "platform/zef/recording/RecordingData.h"

namespace ZefStandIn::Rec {

// How a WFDB record whose signals have several samples per frame becomes one record of
// equally long channels.
enum class FrameRate {
  kFrame,    // every channel once per frame: a channel's samples within a frame are averaged
  kHighest,  // every channel at the highest rate: slower channels linearly interpolated
};

struct ReadOptions {
  // Seconds per sample of a text file without a time column (required there).
  double sampleInterval = 0;
  FrameRate frameRate = FrameRate::kFrame;
  // WFDB: a signal whose samples do not sum to the header's checksum is an error.
  bool verifyChecksums = true;
};

// Dispatches on the extension: .hea is a WFDB record, .csv, .txt and .tsv delimited text.
RecordingData ReadRecordingFile(const std::filesystem::path& file, const ReadOptions& options = {});
// The files ReadRecordingFile reads: the file itself and, for a WFDB header, its signal files.
std::vector<std::filesystem::path> RecordingFiles(const std::filesystem::path& file);

}  // namespace ZefStandIn::Rec
