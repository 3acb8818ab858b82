#include "tests/support/WfdbWriter.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace Synthetic {
namespace {

// Frames written at a time.
constexpr size_t kFramesPerWrite = 65536;

std::vector<std::int16_t> Digital(const std::vector<float>& physical, double gain) {
  std::vector<std::int16_t> digital(physical.size());
  for (size_t i = 0; i < physical.size(); ++i) digital[i] = static_cast<std::int16_t>(std::lround(physical[i] * gain));
  return digital;
}

// The header's checksum: the 16-bit sum of the samples, as a signed value.
int Checksum(const std::vector<std::int16_t>& digital) {
  std::uint16_t sum = 0;
  for (std::int16_t v : digital) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint16_t>(v));
  return static_cast<std::int16_t>(sum);
}

}  // namespace

std::filesystem::path WriteWfdb(const std::filesystem::path& folder, const std::string& name, double rate, double gain,
                                const std::vector<WfdbChannel>& channels, const std::string& comment) {
  std::filesystem::create_directories(folder);
  std::vector<std::vector<std::int16_t>> signals;
  for (const WfdbChannel& channel : channels) signals.push_back(Digital(channel.samples, gain));
  const size_t frames = signals.empty() ? 0 : signals[0].size();

  std::ofstream data(folder / (name + ".dat"), std::ios::binary);
  std::vector<char> bytes;
  for (size_t first = 0; first < frames; first += kFramesPerWrite) {
    bytes.clear();
    for (size_t i = first; i < frames && i < first + kFramesPerWrite; ++i)
      for (const auto& signal : signals) {
        const auto value = static_cast<std::uint16_t>(signal[i]);
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>(value >> 8));
      }
    data.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::ofstream header(folder / (name + ".hea"), std::ios::binary);
  header << name << ' ' << signals.size() << ' ' << rate << ' ' << frames << "\n";
  for (size_t s = 0; s < signals.size(); ++s)
    header << name << ".dat 16 " << gain << "(0)/mmHg 16 0 " << (frames ? signals[s][0] : 0) << ' ' << Checksum(signals[s])
           << " 0 " << channels[s].description << "\n";
  header << "# " << comment << "\n";
  if (!data || !header) throw std::runtime_error("the recording could not be written to " + folder.string());
  return folder / (name + ".hea");
}

}  // namespace Synthetic
