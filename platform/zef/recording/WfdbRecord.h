#pragma once
// WFDB records: the header (.hea) and the binary signal files it names. The parse and the
// decode work on memory, so they can be driven without files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zef/recording/RecordingData.h"
#include "platform/zef/recording/RecordingReader.h"

namespace ZefStandIn::Rec {

struct WfdbSignal {
  int line = 0;  // of the header, for messages
  std::string fileName;
  int format = 0;
  int samplesPerFrame = 1;
  int skew = 0;             // frames
  int64_t byteOffset = 0;   // bytes before the first sample in the file
  double gain = 200;        // digital units per physical unit
  int64_t baseline = 0;     // the digital value of physical zero
  std::string units;
  int adcResolution = 0;    // bits; 0 when unstated
  int64_t adcZero = 0;
  int64_t initialValue = 0; // the first sample (the start of a difference format)
  bool hasChecksum = false;
  int checksum = 0;         // 16-bit sum of the signal's digital samples, as a signed value
  int blockSize = 0;
  std::string description;
};

struct WfdbHeader {
  std::string recordName;
  int recordLine = 1;       // of the header, for messages
  double frameRate = 250;   // frames per second
  int64_t frames = -1;      // -1: unstated, as many as the signal files hold
  std::vector<WfdbSignal> signals;
  std::vector<std::string> comments;  // the text after '#', in order
};

// The signals kept in one file: a run of consecutive header entries naming it.
struct WfdbFileGroup {
  std::string fileName;
  size_t first = 0, count = 0;
  int64_t byteOffset = 0;
  int format = 0;
  int samplesPerFrame = 0;  // all the group's samples in one frame
};

// Digital samples as stored, one vector per signal, samplesPerFrame x frames each.
using WfdbDigital = std::vector<std::vector<int32_t>>;

// `source` names the header in messages.
WfdbHeader ParseWfdbHeader(std::string_view text, const std::string& source);
std::vector<WfdbFileGroup> WfdbFileGroups(const WfdbHeader& header, const std::string& source);

// The frames a group's file holds: the header's count, or when unstated what the file's
// `fileSize` bytes hold. Checks the file is long enough before anything is allocated.
int64_t WfdbFramesIn(const WfdbHeader& header, const WfdbFileGroup& group, uint64_t fileSize,
                     const std::string& file);
// The group's signals from the file's bytes (the whole file), `frames` frames of them.
void DecodeWfdbGroup(const WfdbHeader& header, const WfdbFileGroup& group, const uint8_t* data, size_t size,
                     int64_t frames, const std::string& file, WfdbDigital& digital);
// The recording from the digital samples of every signal: checksums, skews, physical
// values, invalid samples as NaN, the channels brought to one rate (null signals' channels
// stay empty).
RecordingData WfdbRecording(const WfdbHeader& header, const WfdbDigital& digital, const ReadOptions& options,
                            const std::string& source);

// The whole record from its header file, the signal files beside it, each read in pieces
// and decoded straight into its channel's samples.
RecordingData ReadWfdbRecord(const std::filesystem::path& headerFile, const ReadOptions& options);
// The signal files the header names, beside it, in the order of its signals (null signals
// name none); throws RecordingFileError as ReadWfdbRecord does.
std::vector<std::filesystem::path> WfdbSignalFiles(const std::filesystem::path& headerFile);

}  // namespace ZefStandIn::Rec
