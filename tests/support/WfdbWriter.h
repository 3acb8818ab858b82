#pragma once
// Synthetic signals written as a WFDB record: a header and one signal file with the channels'
// samples interleaved frame by frame, each with its checksum, in format 16 (16-bit) or 80
// (8-bit, the coarse steps of many archives), noise added where a channel asks for it, as a
// transducer's front end adds it before the converter. Plain C++, for the tests and the
// benchmark, which make their recordings where they need them.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/SyntheticPressure.h"

namespace Synthetic {

struct WfdbChannel {
  WfdbChannel(std::string description, std::vector<float> samples, Noise noise = {})
      : description(std::move(description)), samples(std::move(samples)), noise(noise) {}

  std::string description;     // "ABP"
  std::vector<float> samples;  // mmHg; every channel as long as the first
  Noise noise;                 // added to the samples before they are stored; none by default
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

// The samples of a channel as a record written at gain with storage holds them, in mmHg: its
// noise added and each rounded to the nearest step of 1 / gain, what a reader gets back. Throws
// as WriteWfdb does when a sample does not fit the format.
std::vector<float> StoredSamples(const WfdbChannel& channel, double gain, const WfdbStorage& storage = {});

}  // namespace Synthetic
