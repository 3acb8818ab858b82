#pragma once
// Synthetic signals written as a WFDB record: a header and one signal file with the channels'
// samples interleaved frame by frame, each with its checksum, in format 16 (16-bit) or 80
// (8-bit, the coarse steps of many archives). Plain C++, for the tests and the benchmark,
// which make their recordings where they need them.
#include <filesystem>
#include <string>
#include <vector>

namespace Synthetic {

struct WfdbChannel {
  std::string description;     // "ABP"
  std::vector<float> samples;  // mmHg; every channel as long as the first
};

// How the samples are stored: digital = round(mmHg x gain) + baseline, in a format's bytes.
struct WfdbStorage {
  int format = 16;   // 16 or 80
  int baseline = 0;  // the digital value of 0 mmHg
};

// Writes <folder>/<name>.hea and <folder>/<name>.dat at rate (Hz), gain digital units per
// mmHg, with the comment as the header's last line; the header's path. Throws
// std::runtime_error when a file cannot be written or a sample does not fit the format.
std::filesystem::path WriteWfdb(const std::filesystem::path& folder, const std::string& name, double rate, double gain,
                                const std::vector<WfdbChannel>& channels, const std::string& comment,
                                const WfdbStorage& storage = {});

}  // namespace Synthetic
