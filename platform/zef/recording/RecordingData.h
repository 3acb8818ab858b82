#pragma once
// A recording as the host holds it in memory: channels, records (blocks) of samples and
// comments. Plain C++: the readers build it from files, the host's data object serves it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZefStandIn::Rec {

// The steps a converter spans either side of its offset, as the host's converters do.
constexpr double kConverterStepsEachSide = 32000;

struct ChannelInfo {
  std::string name;  // UTF-8; empty when the file names none (a text column is never without one)
  std::string unit;  // UTF-8, as the file states it ("mmHg"); empty when unknown
  // The converter the samples were digitised with, where the file states one, or that the
  // reader gives a text column: a physical value is (digital + converterOffset) *
  // converterStep. Step 0: none is known.
  double converterStep = 0;
  double converterOffset = 0;  // digital units
};

struct Record {
  double sampleInterval = 0;  // seconds per sample, > 0
  double startTime = 0;       // seconds from the recording's start to the record's first sample
  // samples[channel][i]: physical values in the channel's unit; NaN marks a gap.
  // Every channel of a record has the same length, but for a channel that stores nothing (a
  // WFDB null signal), which is empty.
  std::vector<std::vector<float>> samples;

  int64_t Length() const {
    size_t length = 0;
    for (const auto& channel : samples) length = channel.size() > length ? channel.size() : length;
    return static_cast<int64_t>(length);
  }
};

struct Comment {
  int channel = -1;  // -1: all channels
  int record = 0;
  int64_t sample = 0;
  std::string text;  // UTF-8
};

struct RecordingData {
  std::string source;  // the file it was read from, for messages
  std::vector<ChannelInfo> channels;
  std::vector<Record> records;
  std::vector<Comment> comments;
  // What the reader found doubtful but read all the same (shown to the user), in order.
  std::vector<std::string> warnings;
};

// A file that cannot be read as a recording: what names the file and the line or byte.
class RecordingFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text file without a time column read without a sample interval: the one refusal that a
// sample interval given by the user mends.
class MissingSampleInterval : public RecordingFileError {
 public:
  using RecordingFileError::RecordingFileError;
};

}  // namespace ZefStandIn::Rec
