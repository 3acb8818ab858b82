/*
 * Checks the in-memory rules of the analysis settings, without any stream: their defaults, the
 * measurement names, and which table columns are visible. The pressure type ties these together,
 * since it picks both the list of names and the preset of column flags. Column ids and flag
 * indexes are two different numberings, and the tests pin down the mapping between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/settings/AnalysisSettings.h"

namespace {

using Vasora::AnalysisSettings;

TEST(AnalysisSettings, Defaults) {
  AnalysisSettings s;
  // Moved off their defaults first, so the test can tell a field that SetDefaults resets from one
  // that it leaves alone.
  s.minPeakHeight = 3.0;
  s.channelRange = 64.0;
  s.SetDefaults();
  EXPECT_EQ(s.channel, 0);
  EXPECT_TRUE(s.wholeChannel);
  EXPECT_TRUE(s.rangeStart == (Vasora::SamplePosition{0, 0}));
  EXPECT_TRUE(s.showCycleMarkers);
  EXPECT_EQ(s.minPeakHeight, 20.0);
  EXPECT_EQ(s.previewRecord, -1);
  EXPECT_EQ(s.channelRange, 64.0);  // SetDefaults leaves the channel's range alone
  EXPECT_TRUE(s.classifier.classifyAllGood);
  EXPECT_EQ(s.classifier.boxMaxDuration, 1.0);
  EXPECT_EQ(s.cyclesToAverage, 1);
  EXPECT_EQ(s.tauFitEnd, 5.0);
  EXPECT_EQ(s.notchMinHeight, 0.05);
  EXPECT_EQ(s.loadedVersion, 1);
  for (int i = 0; i < Vasora::kColumnFlags; ++i) EXPECT_EQ(s.columnShown[i], i != 15) << i;
  EXPECT_EQ(Vasora::SamplePosition{}.sample, 0x7FFFFFFF);
  EXPECT_EQ(Vasora::SamplePosition{}.record, 0x7FFFFFFF);
}

struct NameCase {
  std::int32_t pressureType;
  std::int32_t index;
  const wchar_t* name;
};

TEST(AnalysisSettings, MeasurementNamesFollowThePressureType) {
  // Type 1 ends at index 10, while type 0 goes on to 14. An index outside the list gives "?" and
  // must not run on into the neighbouring names.
  for (const NameCase& c : {NameCase{1, 0, L"Systolic Pressure"}, NameCase{1, 9, L"Dicrotic Notch Pressure"},
                            NameCase{1, 10, L"Mean Diastolic Pressure"}, NameCase{1, 11, L"?"},
                            NameCase{1, -1, L"?"}, NameCase{1, 15, L"?"}, NameCase{0, 0, L"Max Pressure"},
                            NameCase{0, 7, L"EDP"}, NameCase{0, 10, L"Cycle Duration"},
                            NameCase{0, 14, L"IRP Average dP/dt"}, NameCase{0, 15, L"?"}, NameCase{0, -1, L"?"},
                            NameCase{2, 11, L"Tau"}}) {
    AnalysisSettings s;
    s.pressureType = c.pressureType;
    EXPECT_EQ(std::wstring(s.MeasurementName(c.index).c_str()), c.name) << c.pressureType << " " << c.index;
  }
}

TEST(AnalysisSettings, ColumnIdsMapToTheirFlags) {
  // Indexed by column id: column 3 is governed by flag 7. Entry 0 is a filler, because ids start
  // at 1.
  const int flagOfColumn[16] = {-1, 0, 1, 7, 2, 3, 8, 9, 10, 4, 5, 13, 6, 14, 11, 12};
  for (int column = 1; column <= 15; ++column) {
    bool flags[Vasora::kColumnFlags] = {};
    flags[flagOfColumn[column]] = true;
    EXPECT_TRUE(Vasora::IsColumnShown(flags, column)) << column;
    flags[flagOfColumn[column]] = false;
    for (int other = 0; other < Vasora::kColumnFlags; ++other) flags[other] = other != flagOfColumn[column];
    EXPECT_FALSE(Vasora::IsColumnShown(flags, column)) << column;
  }
  // Ids outside 1 to 15 have no flag and count as shown, even with all flags off.
  const bool none[Vasora::kColumnFlags] = {};
  EXPECT_TRUE(Vasora::IsColumnShown(none, 0));
  EXPECT_TRUE(Vasora::IsColumnShown(none, 16));
}

TEST(AnalysisSettings, ColumnPresetsOfThePressureTypes) {
  AnalysisSettings s;
  // Starting with flag 15 alone set makes the preset prove that it both sets and clears flags.
  for (bool& flag : s.columnShown) flag = false;
  s.columnShown[15] = true;
  s.ApplyColumnPreset(Vasora::kArterialPressure);
  for (int i = 0; i < Vasora::kColumnFlags; ++i)
    EXPECT_EQ(s.columnShown[i], i != 6 && i != 11 && i != 12 && i != 14 && i != 15) << i;
  s.ApplyColumnPreset(Vasora::kVentricularPressure);
  for (int i = 0; i < Vasora::kColumnFlags; ++i) EXPECT_EQ(s.columnShown[i], i != 15) << i;
}

}  // namespace
