#pragma once
// The bundled sample recording: a left-ventricular pressure channel and an arterial pressure
// channel of the synthetic generator, every beat alike, written as a WFDB record (a header
// and one format-16 signal file). The recording is made where it is needed, never stored.
#include <filesystem>
#include <string>

#include "tests/support/SyntheticPressure.h"

namespace SampleRecording {

constexpr double kRate = 1000.0;       // samples per second
constexpr double kSeconds = 180.0;     // length of the recording
constexpr double kHeartRate = 75.0;    // beats per minute: one beat every 0.8 s
constexpr int kBeats = 225;            // kSeconds x kHeartRate / 60, each starting at its onset
constexpr double kGain = 100.0;        // digital units per mmHg: 0.01 mmHg resolution
constexpr int kVentricularChannel = 1;  // channel numbers, from 1
constexpr int kArterialChannel = 2;

Synthetic::VentricularShape Ventricle();
Synthetic::ArterialShape Artery();

// Writes <folder>/<name>.hea and <folder>/<name>.dat, seconds long (the sample: kSeconds);
// the header's path.
std::filesystem::path Write(const std::filesystem::path& folder, const std::string& name = "vasora-sample",
                            double seconds = kSeconds);

}  // namespace SampleRecording
