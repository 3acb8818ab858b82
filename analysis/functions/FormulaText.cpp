#include "analysis/functions/FormulaText.h"

#include <algorithm>
#include <cmath>
#include <locale>

#include "analysis/measure/CycleMeasurements.h"
#include "foundation/StringStream.h"

namespace Vasora {
namespace {

// Below this a smoothing width or a minimum period (seconds) counts as none.
constexpr double kNoDuration = 1e-10;
// The longest cycle period the average function is given, seconds.
constexpr double kLongestPeriod = 600.0;
// The highest computed-channel number a comment formula names, less one.
constexpr std::int32_t kLastComputedChannel = 31;

// A text stream in the classic locale whatever the program's locale is.
class FormulaStream {
 public:
  FormulaStream() { stream_.imbue(std::locale::classic()); }
  FormulaStream& operator<<(const wchar_t* text) {
    stream_ << text;
    return *this;
  }
  FormulaStream& operator<<(const MVN::String& text) { return *this << text.c_str(); }
  FormulaStream& operator<<(std::int32_t value) {
    stream_ << value;
    return *this;
  }
  FormulaStream& operator<<(double value) {
    stream_ << (std::isfinite(value) ? value : 0.0);
    return *this;
  }
  MVN::String Str() { return stream_.Str(); }

 private:
  MVN::OStringStream stream_;
};

std::int32_t ChannelNumber(std::int32_t channel) { return channel + 1; }

bool IsArterial(const AnalysisSettings& s) { return s.pressureType == kArterialPressure; }

bool UsesEcg(const AnalysisSettings& s) { return s.edpFromEcg && s.ecgAvailable && !IsArterial(s); }

// The peak-cycle detector's arguments after its source: the height and, when set, the period.
void WriteDetectionLimits(FormulaStream& out, const AnalysisSettings& s) {
  out << L" , " << s.minPeakHeight;
  if (s.minPeriod > kNoDuration) out << L" , " << s.minPeriod;
  out << L")";
}

// A limit of the average function: not above 0 (or not a number) means none, written as 0.
double Limit(double value) { return value > 0.0 ? value : 0.0; }

}  // namespace

MVN::String BuildSourceFormula(const AnalysisSettings& s) {
  FormulaStream out;
  if (s.smoothingWidth > kNoDuration)
    out << L"SmoothSec( " << L"Ch" << ChannelNumber(s.channel) << L" , " << s.smoothingWidth << L")";
  else
    out << L"Ch" << ChannelNumber(s.channel);
  return out.Str();
}

MVN::String BuildEventsFormula(const AnalysisSettings& s) {
  FormulaStream out;
  out << L"PeakCyc( " << BuildSourceFormula(s);
  WriteDetectionLimits(out, s);
  return out.Str();
}

MVN::String BuildCommentFormula(const AnalysisSettings& s, std::int32_t channel, std::int32_t computedChannel) {
  FormulaStream out;
  out << L"EventInterp(VSCom(peakcyc( ";
  if (channel == -1)
    out << BuildSourceFormula(s);
  else
    out << L"Ch" << ChannelNumber(channel);
  WriteDetectionLimits(out, s);
  out << L", " << std::min(computedChannel, kLastComputedChannel) + 1 << L", " << ChannelNumber(channel) << L" )"
      << L",1)";
  return out.Str();
}

MVN::String BuildAlignFormula(const AnalysisSettings& s) {
  FormulaStream out;
  const std::int32_t n = ChannelNumber(s.channel);
  out << (IsArterial(s) ? L"VSAlignA(" : L"VSAlignV(") << L"Ch" << n << L" , " << L" VSRegion( " << L"Ch" << n
      << L" , " << BuildEventsFormula(s) << L" ," << s.rangeStart.record << L" , " << s.rangeStart.sample << L" , "
      << s.rangeEnd.record << L" , " << s.rangeEnd.sample << L" )" << L" )";
  return out.Str();
}

MVN::String BuildAverageFormula(const AnalysisSettings& s) {
  FormulaStream out;
  out << L"VSAverage( " << L"Ch" << ChannelNumber(s.channel) << L" , " << BuildAlignFormula(s) << L" , "
      << s.cyclesToAverage << L" , ";
  const ClassifierSettings& box = s.classifier;
  if (box.classifyAllGood) {
    out << L"0 , -1 , 0 , " << kLongestPeriod;
  } else {
    const double maxPeriod = box.boxMaxDuration > kLongestPeriod ? kLongestPeriod : box.boxMaxDuration;
    out << Limit(box.boxMinHeight) << L" , " << Limit(box.boxMaxHeight) << L" , " << Limit(box.boxMinDuration)
        << L" , " << Limit(maxPeriod);
  }
  out << L" )";
  return out.Str();
}

MVN::String BuildAnalysisFormula(const AnalysisSettings& s, std::int32_t output, bool useEorNan) {
  FormulaStream out;
  out << (IsArterial(s) ? L"VSAnalysisA( " : L"VSAnalysisV( ") << BuildAverageFormula(s) << L" , ";
  if (UsesEcg(s))
    out << L" Ch" << ChannelNumber(s.ecgChannel) << L" , ";
  else
    out << L" 0 , ";
  // The mode follows the end-of-diastole setting alone; with "0" in the ECG slot the analysis
  // has no ECG source and measures from the pressure whatever its mode.
  const std::int32_t ecgMode = !s.edpFromEcg ? kEcgNone : s.ecgTriggerOnMaximum ? kEcgMaximum : kEcgMinimum;
  out << output << L" , 1" << L" , " << std::int32_t{s.tauFitWithoutAsymptote ? 0 : 1} << L" , " << s.tauFitEnd
      << L" , " << ecgMode << L", " << std::int32_t{useEorNan ? 1 : 0} << L", " << s.notchMinHeight << L" )";
  return out.Str();
}

MVN::String BuildOutputFormula(const AnalysisSettings& s, std::int32_t output) {
  const std::int32_t waveforms = IsArterial(s) ? std::int32_t{kArterialAverageWaveforms} : std::int32_t{kVentricularAverageWaveforms};
  FormulaStream out;
  if (output == waveforms)
    out << L"VSShowAverage( " << BuildAverageFormula(s) << L" )";
  else
    out << L"EventInterp( " << BuildAnalysisFormula(s, output, true) << L" )";
  return out.Str();
}

}  // namespace Vasora
