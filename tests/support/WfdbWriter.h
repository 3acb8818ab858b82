#pragma once
// Synthetic signals written as a WFDB record: a header and one format-16 signal file with the
// channels' samples interleaved frame by frame, each with its checksum. Plain C++, for the
// tests and the benchmark, which make their recordings where they need them.
#include <filesystem>
#include <string>
#include <vector>

namespace Synthetic {

struct WfdbChannel {
  std::string description;     // "ABP"
  std::vector<float> samples;  // mmHg; every channel as long as the first
};

// Writes <folder>/<name>.hea and <folder>/<name>.dat at rate (Hz), gain digital units per
// mmHg, with the comment as the header's last line; the header's path. Throws
// std::runtime_error when a file cannot be written.
std::filesystem::path WriteWfdb(const std::filesystem::path& folder, const std::string& name, double rate, double gain,
                                const std::vector<WfdbChannel>& channels, const std::string& comment);

}  // namespace Synthetic
