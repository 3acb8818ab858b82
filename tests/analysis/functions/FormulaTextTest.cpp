/*
 * Compares the formula texts built from AnalysisSettings with literal texts, spaces included.
 * Tests start from Plain() and change the few fields they are about, so a difference from the
 * plain texts comes from those fields. The formulas nest: the peak events go into the region, the
 * region into the alignment, that into the average and the average into the analysis, which is why
 * the expected texts are put together from one another.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "analysis/functions/FormulaText.h"

namespace {

using Vasora::AnalysisSettings;

std::wstring Text(const MVN::String& s) { return s.c_str(); }

// Channel 1, no smoothing, height 20, no minimum period, record 0 sample 0 to record 2 sample
// 1000, ventricular, every cycle good, one cycle per group.
AnalysisSettings Plain() {
  AnalysisSettings s;
  s.rangeStart = {0, 0};
  // A position is written here as sample, then record; the region's text has the record first, so
  // this end appears as "2 , 1000".
  s.rangeEnd = {1000, 2};
  return s;
}

const std::wstring kPlainAlign = L"VSAlignV(Ch1 ,  VSRegion( Ch1 , PeakCyc( Ch1 , 20) ,0 , 0 , 2 , 1000 ) )";
// The numbers after the alignment are the cycles per group, the lowest and highest height and the
// shortest and longest period. With every cycle good, the highest height is -1 and the longest
// period 600.
const std::wstring kPlainAverage = L"VSAverage( Ch1 , " + kPlainAlign + L" , 1 , 0 , -1 , 0 , 600 )";

TEST(FormulaText, AlignmentAndAverageOfThePlainSettings) {
  EXPECT_EQ(Text(Vasora::BuildAlignFormula(Plain())), kPlainAlign);
  EXPECT_EQ(Text(Vasora::BuildAverageFormula(Plain())), kPlainAverage);
}

// The source is the text of the signal alone; the events text wraps the same signal in the peak
// detector.
struct SourceCase {
  double smoothing;
  double minPeriod;
  const wchar_t* source;
  const wchar_t* events;
};

TEST(FormulaText, SmoothingAndMinimumPeriodOnlyAboveATenthOfANanosecond) {
  // The middle case sits exactly on the threshold and is still left out, so the comparison is
  // strict. A minimum period above it becomes a third argument of PeakCyc.
  for (const SourceCase& c : {SourceCase{0.01, 0.0, L"SmoothSec( Ch1 , 0.01)", L"PeakCyc( SmoothSec( Ch1 , 0.01) , 20)"},
                              SourceCase{1e-10, 1e-10, L"Ch1", L"PeakCyc( Ch1 , 20)"},
                              SourceCase{0.0, 0.25, L"Ch1", L"PeakCyc( Ch1 , 20 , 0.25)"}}) {
    AnalysisSettings s = Plain();
    s.smoothingWidth = c.smoothing;
    s.minPeriod = c.minPeriod;
    EXPECT_EQ(Text(Vasora::BuildSourceFormula(s)), c.source);
    EXPECT_EQ(Text(Vasora::BuildEventsFormula(s)), c.events);
  }
}

TEST(FormulaText, ClassifierLimitsArePositiveAndThePeriodAtMost600Seconds) {
  AnalysisSettings s = Plain();
  s.classifier.classifyAllGood = false;
  s.classifier.boxMinHeight = -3.0;
  s.classifier.boxMaxHeight = 150.5;
  s.classifier.boxMinDuration = 0.2;
  s.classifier.boxMaxDuration = 900.0;
  // The height of -3 is raised to 0 and the period of 900 lowered to 600; 150.5 and 0.2 pass
  // unchanged.
  EXPECT_EQ(Text(Vasora::BuildAverageFormula(s)), L"VSAverage( Ch1 , " + kPlainAlign + L" , 1 , 0 , 150.5 , 0.2 , 600 )");
  s.classifier.boxMaxHeight = std::numeric_limits<double>::quiet_NaN();
  s.classifier.boxMaxDuration = 1.5;
  s.cyclesToAverage = 4;
  // A height that is not a number becomes 0, and a period of 1.5, below the cap, is kept.
  EXPECT_EQ(Text(Vasora::BuildAverageFormula(s)), L"VSAverage( Ch1 , " + kPlainAlign + L" , 4 , 0 , 0 , 0.2 , 1.5 )");
}

struct AnalysisCase {
  const char* name;
  std::int32_t pressureType;
  bool edpFromEcg, ecgAvailable, onMaximum;
  const wchar_t* ecgPart;  // after "VSAnalysisX( <average> , "
  const wchar_t* ecgMode;
};

class AnalysisFormula : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisFormula, NamesTheEcgChannelOnlyWhenItHasDataAndTheModeOfTheSetting) {
  const AnalysisCase& c = GetParam();
  AnalysisSettings s = Plain();
  s.pressureType = c.pressureType;
  s.edpFromEcg = c.edpFromEcg;
  s.ecgAvailable = c.ecgAvailable;
  s.ecgTriggerOnMaximum = c.onMaximum;
  // Channels count from 0 in the settings and from 1 in the text, so this one is written as Ch2.
  s.ecgChannel = 1;
  s.tauFitWithoutAsymptote = true;
  s.tauFitEnd = 7.5;
  const std::wstring average = Text(Vasora::BuildAverageFormula(s));
  const std::wstring function = c.pressureType == 1 ? L"VSAnalysisA( " : L"VSAnalysisV( ";
  // After the ECG part come the output number 4, a fixed 1, then 0 because the fit goes without an
  // asymptote (the plain settings give 1), and the fit's end. The 0 near the close follows from
  // the false argument; 0.05 is the notch height of the plain settings.
  EXPECT_EQ(Text(Vasora::BuildAnalysisFormula(s, 4, false)),
            function + average + L" , " + c.ecgPart + L"4 , 1 , 0 , 7.5 , " + c.ecgMode + L", 0, 0.05 )");
}

INSTANTIATE_TEST_SUITE_P(
    Ecg, AnalysisFormula,
    ::testing::Values(AnalysisCase{"NoEcg", 0, false, false, true, L" 0 , ", L"0"},
                      AnalysisCase{"EcgMaximum", 0, true, true, true, L" Ch2 , ", L"1"},
                      AnalysisCase{"EcgMinimum", 0, true, true, false, L" Ch2 , ", L"2"},
                      // No ECG data in the record, or arterial pressure: no ECG source, and the
                      // mode of the end-of-diastole setting all the same.
                      AnalysisCase{"EcgUnavailable", 0, true, false, false, L" 0 , ", L"2"},
                      AnalysisCase{"Arterial", 1, true, true, true, L" 0 , ", L"1"},
                      AnalysisCase{"ArterialWithoutEcgEnd", 1, false, true, true, L" 0 , ", L"0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaText, OutputsOfAveragedWaveformsShowTheAverages) {
  AnalysisSettings ventricular = Plain(), arterial = Plain();
  arterial.pressureType = 1;
  const std::wstring arterialAverage = Text(Vasora::BuildAverageFormula(arterial));
  // The same output number means different things by pressure type: 15 shows the average for
  // ventricular and 12 for arterial pressure, while each is an ordinary analysis output for the
  // other type.
  EXPECT_EQ(Text(Vasora::BuildOutputFormula(ventricular, 15)), L"VSShowAverage( " + kPlainAverage + L" )");
  EXPECT_EQ(Text(Vasora::BuildOutputFormula(arterial, 12)), L"VSShowAverage( " + arterialAverage + L" )");
  EXPECT_EQ(Text(Vasora::BuildOutputFormula(arterial, 15)),
            L"EventInterp( " + Text(Vasora::BuildAnalysisFormula(arterial, 15, true)) + L" )");
  EXPECT_EQ(Text(Vasora::BuildOutputFormula(ventricular, 12)),
            L"EventInterp( VSAnalysisV( " + kPlainAverage + L" ,  0 , 12 , 1 , 1 , 5 , 0, 1, 0.05 ) )");
}

TEST(FormulaText, CommentFormulaCapsTheComputedChannel) {
  AnalysisSettings s = Plain();
  s.smoothingWidth = 0.02;
  // With -1 as output channel the peaks come from the smoothed source and the last number is 0.
  // The computed channel 3 is written as 4.
  EXPECT_EQ(Text(Vasora::BuildCommentFormula(s, -1, 3)), L"EventInterp(VSCom(peakcyc( SmoothSec( Ch1 , 0.02) , 20), 4, 0 ),1)");
  // With an output channel the peaks are sought in that channel itself, without the smoothing.
  // Channel 40 would be written as 41 and is capped at 32.
  EXPECT_EQ(Text(Vasora::BuildCommentFormula(s, 2, 40)), L"EventInterp(VSCom(peakcyc( Ch3 , 20), 32, 3 ),1)");
}

TEST(FormulaText, NumbersThatAreNotFiniteAreWrittenAsZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  AnalysisSettings s = Plain();
  s.minPeakHeight = nan;
  s.minPeriod = inf;
  s.tauFitEnd = -inf;
  s.notchMinHeight = nan;
  s.classifier.classifyAllGood = false;
  s.classifier.boxMaxHeight = inf;
  const std::wstring text = Text(Vasora::BuildAnalysisFormula(s, 0, false));
  EXPECT_EQ(text.find(L"nan"), std::wstring::npos) << text;
  EXPECT_EQ(text.find(L"inf"), std::wstring::npos) << text;
  // An infinite minimum period counts as above the threshold, so its argument is still written,
  // but as 0.
  EXPECT_NE(text.find(L"PeakCyc( Ch1 , 0 , 0)"), std::wstring::npos) << text;
}

// A user locale with a decimal comma, in the C++ streams and in the C run-time.
struct CommaPunctuation : std::numpunct<wchar_t> {
  wchar_t do_decimal_point() const override { return L','; }
  // Groups of three digits: a stream in this locale would write 12345.5 as 12.345,5, so both
  // separators could spoil a formula.
  std::string do_grouping() const override { return "\3"; }
  wchar_t do_thousands_sep() const override { return L'.'; }
};

TEST(FormulaText, StaysInTheClassicLocaleUnderADecimalComma) {
  // The locale object owns the facet made with new. Having no name, this locale leaves the C
  // run-time's setting alone, which is why setlocale is called as well.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation));
  // Copied into a string, since a later setlocale call may overwrite the text the pointer refers
  // to.
  const std::string crtLocale = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "German_Germany.1252");
  AnalysisSettings s = Plain();
  s.smoothingWidth = 0.015;
  s.minPeakHeight = 12345.5;
  s.notchMinHeight = 0.075;
  const std::wstring analysis = Text(Vasora::BuildAnalysisFormula(s, 2, true));
  std::wostringstream plain;  // what a stream in the program's locale writes
  plain << 0.015;
  // Both locales are put back before the first assertion, because a failing ASSERT leaves the test
  // at once and would leak them into later tests.
  std::setlocale(LC_NUMERIC, crtLocale.c_str());
  std::locale::global(previous);
  // A check on the test itself: it shows that the decimal comma was in force while the formula was
  // built.
  ASSERT_EQ(plain.str(), L"0,015");
  EXPECT_NE(analysis.find(L"PeakCyc( SmoothSec( Ch1 , 0.015) , 12345.5)"), std::wstring::npos) << analysis;
  EXPECT_NE(analysis.find(L", 0.075 )"), std::wstring::npos) << analysis;
  // Every comma is a separator, none a decimal comma between digits.
  for (std::size_t i = analysis.find(L','); i != std::wstring::npos; i = analysis.find(L',', i + 1))
    EXPECT_FALSE(std::iswdigit(analysis[i - 1]) && std::iswdigit(analysis[i + 1])) << analysis.substr(0, i + 2);
}

}  // namespace
