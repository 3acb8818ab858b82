#include "tests/platform/kymora/SampleRecording.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace SampleRecording {
namespace {

std::vector<std::int16_t> Digital(const std::vector<float>& physical) {
  std::vector<std::int16_t> digital(physical.size());
  for (size_t i = 0; i < physical.size(); ++i)
    digital[i] = static_cast<std::int16_t>(std::lround(physical[i] * kGain));
  return digital;
}

// The header's checksum: the 16-bit sum of the samples, as a signed value.
int Checksum(const std::vector<std::int16_t>& digital) {
  std::uint16_t sum = 0;
  for (std::int16_t v : digital) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint16_t>(v));
  return static_cast<std::int16_t>(sum);
}

}  // namespace

Synthetic::VentricularShape Ventricle() {
  Synthetic::VentricularShape shape = Synthetic::HumanVentricle();
  shape.heartRate = kHeartRate;
  return shape;
}

Synthetic::ArterialShape Artery() {
  Synthetic::ArterialShape shape = Synthetic::HumanArtery();
  shape.heartRate = kHeartRate;
  return shape;
}

std::filesystem::path Write(const std::filesystem::path& folder, const std::string& name, double seconds) {
  std::filesystem::create_directories(folder);
  const std::vector<std::int16_t> signals[] = {
      Digital(Synthetic::Sample(Synthetic::VentricularWaveform(Ventricle()), kRate, 0.0, seconds)),
      Digital(Synthetic::Sample(Synthetic::ArterialWaveform(Artery()), kRate, 0.0, seconds)),
  };
  const char* descriptions[] = {"LVP", "ABP"};
  const size_t frames = signals[0].size();

  std::ofstream data(folder / (name + ".dat"), std::ios::binary);
  for (size_t i = 0; i < frames; ++i)
    for (const auto& signal : signals) {
      const auto value = static_cast<std::uint16_t>(signal[i]);
      const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
      data.write(bytes, 2);
    }
  std::ofstream header(folder / (name + ".hea"), std::ios::binary);
  header << name << " 2 " << kRate << ' ' << frames << "\n";
  for (int s = 0; s < 2; ++s)
    header << name << ".dat 16 " << kGain << "(0)/mmHg 16 0 " << signals[s][0] << ' ' << Checksum(signals[s]) << " 0 "
           << descriptions[s] << "\n";
  header << "# Synthetic " << kHeartRate << " bpm left-ventricular and arterial pressure\n";
  if (!data || !header) throw std::runtime_error("the sample recording could not be written to " + folder.string());
  return folder / (name + ".hea");
}

}  // namespace SampleRecording
