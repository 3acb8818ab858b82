/*
 * Turns document settings into formula text, nested from the inside out: peak events on the
 * optionally smoothed channel, the region that limits them, the alignment, the average and then
 * the analysis. The average embeds the text of AlignmentFormula unchanged, so both public formulas
 * describe the same cycles. Nothing is evaluated here.
 */
#include "platform/kymora/AnalysisFormulas.h"

#include <algorithm>
#include <cstdio>

namespace Kymora {
namespace {

// Below this a smoothing width or a minimum period (seconds) is none.
constexpr double kNoDuration = 1e-10;
// The analysis function's ECG modes.
constexpr int kEcgNone = 0, kEcgMaximum = 1, kEcgMinimum = 2;

// A number as formula text: the classic form, shortest that reads back the same.
std::wstring N(double value) {
  wchar_t text[40];
  // 17 significant digits bring every finite double back exactly, so the loop need not go further:
  // 0.1 passes at 15 digits, 1/3 needs 16.
  for (int digits = 15; digits <= 17; ++digits) {
    std::swprintf(text, 40, L"%.*g", digits, value);
    if (std::wcstod(text, nullptr) == value) break;
  }
  return text;
}

std::wstring Channel(int fromZero) { return L"Ch" + std::to_wstring(fromZero + 1); }

// Channel 0 with width 0.02, height 20 and period 0.1 gives PeakCyc(SmoothSec(Ch1, 0.02), 20,
// 0.1). The period is the last argument, so it can simply be left out.
std::wstring EventsFormula(const DocumentSettings& s) {
  std::wstring source = Channel(s.Channel());
  double width = s.Double("smoothingWidth");
  if (width > kNoDuration) source = L"SmoothSec(" + source + L", " + N(width) + L")";
  std::wstring text = L"PeakCyc(" + source + L", " + N(s.Double("minPeakHeight"));
  double period = s.Double("minPeriod");
  if (period > kNoDuration) text += L", " + N(period);
  return text + L")";
}

std::wstring AverageFormula(const DocumentSettings& s) {
  std::wstring limits;
  if (s.Bool("classifyAllGood")) {
    limits = L"0, -1, 0, " + N(kLongestPeriod);
  } else {
    // Negative limits become 0, so a maximum height of -1 comes only from the all-good branch. A
    // boxMaxDuration of 900 is written as 600.
    auto limit = [](double v) { return N(v > 0 ? v : 0.0); };
    limits = limit(s.Double("boxMinHeight")) + L", " + limit(s.Double("boxMaxHeight")) + L", " +
             limit(s.Double("boxMinDuration")) + L", " + limit(std::min(s.Double("boxMaxDuration"), kLongestPeriod));
  }
  return L"VSAverage(" + Channel(s.Channel()) + L", " + AlignmentFormula(s) + L", " +
         std::to_wstring(s.Int("cyclesToAverage")) + L", " + limits + L")";
}

}  // namespace

// BatchRun::Measure applies this same test when it lists the source channels, so the list and the
// formula agree on whether the ECG is read.
bool UsesEcg(const DocumentSettings& s) { return s.Bool("edpFromEcg") && !s.Arterial(); }

std::wstring AlignmentFormula(const DocumentSettings& s) {
  std::wstring channel = Channel(s.Channel());
  return std::wstring(s.Arterial() ? L"VSAlignA(" : L"VSAlignV(") + channel + L", VSRegion(" + channel + L", " +
         EventsFormula(s) + L", " + std::to_wstring(s.RangeStartRecord()) + L", " +
         std::to_wstring(s.RangeStartSample()) + L", " + std::to_wstring(s.RangeEndRecord()) + L", " +
         std::to_wstring(s.RangeEndSample()) + L"))";
}

std::wstring AnalysisFormula(const DocumentSettings& s, int output) {
  bool ecg = UsesEcg(s);
  // The mode and the ECG source follow the same flag: without the ECG both are written as 0. The
  // ecgChannel setting counts from 1, so it is lowered by one before Channel raises it again.
  int ecgMode = !ecg ? kEcgNone : s.Bool("ecgTriggerOnMaximum") ? kEcgMaximum : kEcgMinimum;
  // Events at the start of each group's first cycle, no end-of-data event.
  return std::wstring(s.Arterial() ? L"VSAnalysisA(" : L"VSAnalysisV(") + AverageFormula(s) + L", " +
         (ecg ? Channel(s.Int("ecgChannel") - 1) : L"0") + L", " + std::to_wstring(output) + L", 1, " +
         std::to_wstring(s.Bool("tauFitWithoutAsymptote") ? 0 : 1) + L", " + N(s.Double("tauFitEnd")) + L", " +
         std::to_wstring(ecgMode) + L", 0, " + N(s.Double("notchMinHeight")) + L")";
}

}  // namespace Kymora
