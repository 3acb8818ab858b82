/*
 * Builds a two-channel pressure recording from the generator's human shapes, set to one shared
 * heart rate, and writes it as a WFDB record.
 */
#include "tests/platform/kymora/SampleRecording.h"

#include <sstream>

#include "tests/support/WfdbWriter.h"

namespace SampleRecording {

Synthetic::VentricularShape Ventricle() {
  Synthetic::VentricularShape shape = Synthetic::HumanVentricle();
  shape.heartRate = kHeartRate;
  return shape;
}

Synthetic::ArterialShape Artery() {
  Synthetic::ArterialShape shape = Synthetic::HumanArtery();
  // The same rate as the ventricle's; with different ones the two channels' beats would drift
  // apart.
  shape.heartRate = kHeartRate;
  return shape;
}

std::filesystem::path Write(const std::filesystem::path& folder, const std::string& name, double seconds) {
  std::ostringstream comment;
  comment << "Synthetic " << kHeartRate << " bpm left-ventricular and arterial pressure";
  // The order here must match kVentricularChannel (1) and kArterialChannel (2). Both channels
  // start at 0.0 and share rate and length, so they stay aligned sample by sample.
  return Synthetic::WriteWfdb(
      folder, name, kRate, kGain,
      {{"LVP", Synthetic::Sample(Synthetic::VentricularWaveform(Ventricle()), kRate, 0.0, seconds)},
       {"ABP", Synthetic::Sample(Synthetic::ArterialWaveform(Artery()), kRate, 0.0, seconds)}},
      comment.str());
}

}  // namespace SampleRecording
