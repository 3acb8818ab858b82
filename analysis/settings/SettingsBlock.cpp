// The settings record's block in the document stream.
#include <algorithm>
#include <cmath>

#include "analysis/settings/AnalysisSettings.h"
#include "hostbinding/util/WindowUtils.h"
#include "analysis/module/ModuleStrings.h"
#include "foundation/MessageBox.h"
#include "resources/StringIds.h"

namespace Vasora {
namespace {

constexpr std::int32_t kWrittenVersion = 3;
// Blocks above version 2 hold the plots' scaling, the notch height and column flags 15 and 16.
constexpr std::int32_t kFirstFullVersion = 3;
constexpr std::int32_t kEndMarker = 29347;
constexpr int kStoredColumnFlags = 15;  // in every version

// What the Settings dialog's fields accept, and the averaging the module can run.
constexpr std::int32_t kMostCyclesToAverage = 10000;
constexpr double kLowestPeakHeight = 1e-9;  // channel units, exclusive
constexpr double kLongestMinPeriod = 10000.0;  // seconds
constexpr double kLargestFitEnd = 10000.0;     // channel units, either sign
constexpr double kLargestNotchHeight = 1.0;    // the whole pulse
// Channel indexes from 0; far more channels than any recording of the host holds.
constexpr std::int32_t kMostChannels = 10000;
// Both halves of the end position of a range that is still being sampled.
constexpr std::int32_t kOpenEnd = -1;

void Write(MVN::BinOStream& out, const SamplePosition& p) { out << p.record << p.sample; }

void Read(MVN::BinIStream& in, SamplePosition& p) { in >> p.record >> p.sample; }

// Stored values come from a file. Each check replaces a value the module cannot work with and
// says whether it did.
template <class T>
bool Replace(T& value, bool usable, T replacement) {
  if (usable) return false;
  value = replacement;
  return true;
}

// value when it is a number in [low, high], else fallback.
bool KeepIfWithin(double& value, double low, double high, double fallback) {
  return Replace(value, value >= low && value <= high, fallback);
}

bool KeepIfFinite(double& value, double fallback) { return Replace(value, std::isfinite(value), fallback); }

// The analysed channel of a record whose channel the user could not pick.
constexpr std::int32_t kNoChannel = -1;

// A channel index the host can have; its formula text adds 1 to it.
bool KeepChannel(std::int32_t& channel, std::int32_t fallback) {
  return Replace(channel, channel >= 0 && channel < kMostChannels, fallback);
}

// A position inside a recording, the unset position or the open end of a range while sampling.
bool IsRecordingPosition(const SamplePosition& p) {
  const SamplePosition unset;
  return (p.sample >= 0 && p.record >= 0) || p == unset || p == SamplePosition{kOpenEnd, kOpenEnd};
}

// Every stored value outside what the module can work with becomes its default (the cycle
// count is clamped instead). True when any was replaced.
bool Validate(AnalysisSettings& s) {
  const AnalysisSettings defaults;
  bool replaced = false;
  const std::int32_t cycles = std::clamp(s.cyclesToAverage, 1, kMostCyclesToAverage);
  replaced |= Replace(s.cyclesToAverage, cycles == s.cyclesToAverage, cycles);
  replaced |= Replace(s.pressureType, s.pressureType == kVentricularPressure || s.pressureType == kArterialPressure,
                      defaults.pressureType);
  // The Settings dialog stores -1 when the user's channel was refused: no channel to analyse.
  if (s.channel != kNoChannel) replaced |= KeepChannel(s.channel, defaults.channel);
  replaced |= KeepChannel(s.ecgChannel, defaults.ecgChannel);
  // A range that cannot lie in a recording loses the analysis that claims it.
  if (!IsRecordingPosition(s.rangeStart) || !IsRecordingPosition(s.rangeEnd)) {
    s.rangeStart = defaults.rangeStart;
    s.rangeEnd = defaults.rangeEnd;
    s.analysisPresent = false;
    replaced = true;
  }
  replaced |= Replace(s.minPeakHeight, s.minPeakHeight > kLowestPeakHeight && std::isfinite(s.minPeakHeight),
                      defaults.minPeakHeight);
  replaced |= KeepIfWithin(s.minPeriod, 0.0, kLongestMinPeriod, defaults.minPeriod);
  replaced |= KeepIfWithin(s.tauFitEnd, -kLargestFitEnd, kLargestFitEnd, defaults.tauFitEnd);
  replaced |= KeepIfWithin(s.notchMinHeight, 0.0, kLargestNotchHeight, defaults.notchMinHeight);
  replaced |= KeepIfFinite(s.smoothingWidth, defaults.smoothingWidth);
  ClassifierSettings& box = s.classifier;
  const ClassifierSettings& initial = defaults.classifier;
  for (auto field : {&ClassifierSettings::boxMinDuration, &ClassifierSettings::boxMaxDuration,
                     &ClassifierSettings::boxMinHeight, &ClassifierSettings::boxMaxHeight, &ClassifierSettings::plotXMin,
                     &ClassifierSettings::plotXMax, &ClassifierSettings::plotYMin, &ClassifierSettings::plotYMax})
    replaced |= KeepIfFinite(box.*field, initial.*field);
  for (auto field : {&AnalysisSettings::analysisPlotXMin, &AnalysisSettings::analysisPlotXMax,
                     &AnalysisSettings::analysisPlotYMin, &AnalysisSettings::analysisPlotYMax})
    replaced |= KeepIfFinite(s.*field, defaults.*field);
  return replaced;
}

void WarnSettingsNotLoaded() {
  MVN::ShowMessageBox(GetTopmostWindow(), ModuleString(IDS_SETTINGS_NOT_LOADED).c_str(), ModuleString(IDS_VASORA).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void ReadBoolAsInt(MVN::BinIStream& in, bool& value) {
  std::int32_t stored = 0;
  if (in.Good()) in >> stored;
  value = stored != 0;
}

MVN::BinOStream& AnalysisSettings::Write(MVN::BinOStream& out) const {
  out << kWrittenVersion << channel;
  Vasora::Write(out, rangeStart);
  Vasora::Write(out, rangeEnd);
  out << analysisPresent << showCycleMarkers << analyzeWhileSampling << pressureType << wholeChannel << minPeakHeight
      << minPeriod << smoothingWidth << edpFromEcg << ecgTriggerOnMaximum << ecgChannel << classifier.classifyAllGood
      << classifier.boxMaxDuration << classifier.boxMinDuration << classifier.boxMaxHeight << classifier.boxMinHeight
      << classifier.plotXMin << classifier.plotXMax << classifier.plotYMin << classifier.plotYMax << cyclesToAverage
      << tauFitWithoutAsymptote << tauFitEnd << analysisPlotXMin << analysisPlotXMax << analysisPlotYMin
      << analysisPlotYMax << notchMinHeight;
  for (bool shown : columnShown) out << shown;
  out << kEndMarker;
  return out;
}

MVN::BinIStream& AnalysisSettings::Read(MVN::BinIStream& in) {
  in >> loadedVersion >> channel;
  Vasora::Read(in, rangeStart);
  Vasora::Read(in, rangeEnd);
  ReadBoolAsInt(in, analysisPresent);
  ReadBoolAsInt(in, showCycleMarkers);
  ReadBoolAsInt(in, analyzeWhileSampling);
  in >> pressureType;
  ReadBoolAsInt(in, wholeChannel);
  in >> minPeakHeight >> minPeriod >> smoothingWidth;
  ReadBoolAsInt(in, edpFromEcg);
  ReadBoolAsInt(in, ecgTriggerOnMaximum);
  in >> ecgChannel;
  ReadBoolAsInt(in, classifier.classifyAllGood);
  in >> classifier.boxMaxDuration >> classifier.boxMinDuration >> classifier.boxMaxHeight >> classifier.boxMinHeight;
  const bool full = loadedVersion >= kFirstFullVersion;
  if (full) in >> classifier.plotXMin >> classifier.plotXMax >> classifier.plotYMin >> classifier.plotYMax;
  in >> cyclesToAverage;
  ReadBoolAsInt(in, tauFitWithoutAsymptote);
  in >> tauFitEnd;
  if (full) in >> analysisPlotXMin >> analysisPlotXMax >> analysisPlotYMin >> analysisPlotYMax >> notchMinHeight;
  for (int i = 0; i < kStoredColumnFlags; ++i) ReadBoolAsInt(in, columnShown[i]);
  if (full) {
    ReadBoolAsInt(in, columnShown[kAlwaysShowNewestRow]);
    ReadBoolAsInt(in, columnShown[kShowSummaryRows]);
  }
  std::int32_t endMarker = 0;
  in >> endMarker;
  if (endMarker != kEndMarker) {
    WarnSettingsNotLoaded();
    SetDefaults();
    return in;
  }
  // A value no dialog could have stored is replaced with its default, and the user told so.
  if (Validate(*this)) WarnSettingsNotLoaded();
  return in;
}

}  // namespace Vasora
