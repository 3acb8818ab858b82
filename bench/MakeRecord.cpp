// Makes a recording of the whole-process benchmark (scripts/bench --whole): one channel of
// synthetic arterial or ventricular pressure, with the benchmark's noise and beat-to-beat
// variation, as a format-16 WFDB record.
//
//   vasora_make_record FOLDER NAME arterial|ventricular RATE SECONDS
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "tests/support/SyntheticPressure.h"
#include "tests/support/WfdbWriter.h"

namespace {

// The realism of the in-process benchmark's signals: white noise, beat-to-beat variation.
constexpr double kNoiseSd = 0.5;  // mmHg
constexpr double kPeriodVariation = 0.03;
constexpr double kAmplitudeVariation = 0.03;
constexpr double kGain = 100.0;  // digital units per mmHg
constexpr std::uint64_t kSeed = 1;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || (std::strcmp(argv[3], "arterial") && std::strcmp(argv[3], "ventricular"))) {
    std::fprintf(stderr, "usage: vasora_make_record FOLDER NAME arterial|ventricular RATE SECONDS\n");
    return 1;
  }
  const bool arterial = !std::strcmp(argv[3], "arterial");
  const double rate = std::atof(argv[4]), seconds = std::atof(argv[5]);
  try {
    const Synthetic::Noise noise{kNoiseSd, kSeed};
    const Synthetic::Variation variation{kPeriodVariation, kAmplitudeVariation, kSeed};
    std::vector<float> samples =
        arterial ? Synthetic::Sample(Synthetic::ArterialWaveform(Synthetic::HumanArtery()), rate, 0, seconds, noise, variation)
                 : Synthetic::Sample(Synthetic::VentricularWaveform(Synthetic::HumanVentricle()), rate, 0, seconds, noise,
                                     variation);
    Synthetic::WriteWfdb(argv[1], argv[2], rate, kGain, {{arterial ? "ABP" : "LVP", std::move(samples)}},
                         std::string("Synthetic ") + argv[3] + " pressure of the whole-process benchmark");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vasora_make_record: %s\n", failure.what());
    return 1;
  }
  return 0;
}
