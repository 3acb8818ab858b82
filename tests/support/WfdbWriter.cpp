/*
 * Converts channels in mmHg to the integers of a WFDB record and writes them as a data file and a
 * text header. WriteWfdb first has Digital add the noise, scale and range-check each channel, then
 * writes the values interleaved, and last the header with each signal's first value and checksum.
 * StoredSamples runs the same Digital and scales back, so it gives what the record holds for equal
 * channel, gain and storage.
 */
#include "tests/support/WfdbWriter.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace Synthetic {
namespace {

// Frames written at a time.
constexpr size_t kFramesPerWrite = 65536;

// The digital values of a format, the one that marks an invalid sample left out.
struct DigitalRange {
  // Both ends are included.
  long lowest, highest;
};
DigitalRange RangeOf(int format) {
  if (format == 16) return {-32767, 32767};
  if (format == 80) return {-127, 127};
  throw std::runtime_error("WFDB format " + std::to_string(format) + " is not one this writer writes");
}

// The digital values of a channel's samples with its noise.
std::vector<long> Digital(const WfdbChannel& channel, double gain, const WfdbStorage& storage) {
  const DigitalRange range = RangeOf(storage.format);
  // The noise goes into a copy, so the channel keeps its plain samples and a second call gives the
  // same digits.
  std::vector<float> physical = channel.samples;
  AddNoise(physical, channel.noise);
  std::vector<long> digital(physical.size());
  for (size_t i = 0; i < physical.size(); ++i) {
    // The baseline is added after rounding: at gain 2 and baseline -100, 93.3 mmHg gives 186.6,
    // then 187, stored as 87.
    digital[i] = std::lround(physical[i] * gain) + storage.baseline;
    // Throwing here keeps a value from wrapping in AppendSample's narrowing casts: at gain 2 and
    // baseline 0, 70 mmHg gives 140, too much for format 80.
    if (digital[i] < range.lowest || digital[i] > range.highest)
      throw std::runtime_error("a sample of " + std::to_string(physical[i]) + " does not fit WFDB format " +
                               std::to_string(storage.format));
  }
  return digital;
}

// The header's checksum: the 16-bit sum of the samples, as a signed value.
int Checksum(const std::vector<long>& digital) {
  std::uint16_t sum = 0;
  // The casts keep the sum modulo 65536: two samples of 32767 add up to 65534, returned as -2.
  for (long v : digital) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint16_t>(v));
  return static_cast<std::int16_t>(sum);
}

// A sample's bytes: format 16 little-endian two's complement, format 80 offset by 128.
void AppendSample(std::vector<char>& bytes, long digital, int format) {
  // -127 becomes byte 1, 0 becomes 128 and 127 becomes 255.
  if (format == 80) {
    bytes.push_back(static_cast<char>(static_cast<std::uint8_t>(digital + 128)));
    return;
  }
  // The low byte goes first: -2 is 0xFFFE, written as FE FF.
  const auto value = static_cast<std::uint16_t>(digital);
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

}  // namespace

std::filesystem::path WriteWfdb(const std::filesystem::path& folder, const std::string& name, double rate, double gain,
                                const std::vector<WfdbChannel>& channels, const std::string& comment,
                                const WfdbStorage& storage) {
  std::filesystem::create_directories(folder);
  std::vector<std::vector<long>> signals;
  // All channels are converted before either file is opened, so a sample that does not fit leaves
  // an existing record untouched.
  for (const WfdbChannel& channel : channels) signals.push_back(Digital(channel, gain, storage));
  // Every signal is indexed up to the first one's length, so a shorter one would be read past its
  // end, and a longer one's checksum would cover samples not written.
  const size_t frames = signals.empty() ? 0 : signals[0].size();

  std::ofstream data(folder / (name + ".dat"), std::ios::binary);
  std::vector<char> bytes;
  // Writing in batches bounds the buffer: 70000 frames go out as 65536 and then 4464.
  for (size_t first = 0; first < frames; first += kFramesPerWrite) {
    bytes.clear();
    for (size_t i = first; i < frames && i < first + kFramesPerWrite; ++i)
      for (const auto& signal : signals) AppendSample(bytes, signal[i], storage.format);
    data.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Binary mode keeps "\n" a single byte on Windows.
  std::ofstream header(folder / (name + ".hea"), std::ios::binary);
  header << name << ' ' << signals.size() << ' ' << rate << ' ' << frames << "\n";
  // After the gain, baseline and unit come the resolution in bits, the ADC zero, the first value,
  // the checksum, the block size and the description.
  for (size_t s = 0; s < signals.size(); ++s)
    header << name << ".dat " << storage.format << ' ' << gain << '(' << storage.baseline << ")/mmHg "
           << (storage.format == 80 ? 8 : 16) << " 0 " << (frames ? signals[s][0] : 0) << ' ' << Checksum(signals[s])
           << " 0 " << channels[s].description << "\n";
  header << "# " << comment << "\n";
  if (!data || !header) throw std::runtime_error("the recording could not be written to " + folder.string());
  return folder / (name + ".hea");
}

std::vector<float> StoredSamples(const WfdbChannel& channel, double gain, const WfdbStorage& storage) {
  const std::vector<long> digital = Digital(channel, gain, storage);
  std::vector<float> stored(digital.size());
  // The inverse of Digital: 87 at baseline -100 and gain 2 reads back as 93.5 mmHg, not the
  // original 93.3.
  for (size_t i = 0; i < digital.size(); ++i)
    stored[i] = static_cast<float>(static_cast<double>(digital[i] - storage.baseline) / gain);
  return stored;
}

}  // namespace Synthetic
