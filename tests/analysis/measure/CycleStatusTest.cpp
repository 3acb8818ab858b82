// The note shown with a measured cycle group, from the module's string table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/measure/CycleMeasurements.h"
#include "analysis/measure/CycleStatus.h"
#include "analysis/module/ModuleStrings.h"

namespace {

using Vasora::CycleRecord;

std::wstring NoteOf(const CycleRecord& r) {
  const UINT id = Vasora::CycleStatusTextId(r);
  return id == 0 ? std::wstring() : std::wstring(Vasora::ModuleString(id).c_str());
}

// A flat cycle of one used cycle: no slope, so no Tau fit and no dicrotic notch.
CycleRecord Flat(bool arterial) {
  Vasora::AveragedCycle group;
  group.samples.assign(50, 30.0f);
  group.referenceIndex = 20;
  group.meanPeriod = 0.5f;
  group.events.resize(2);
  group.used = {false, true};
  Vasora::AnalysisParams params;
  params.isArterial = arterial ? 1 : 0;
  return Vasora::MeasureCycle(params, 0.001, group, nullptr);
}

TEST(CycleStatus, AFlatCycleHasTheNoteOfItsPressureType) {
  EXPECT_EQ(NoteOf(Flat(true)), L"Dicrotic notch not found.");
  EXPECT_EQ(NoteOf(Flat(false)), L"Tau curve fit failed.");
}

TEST(CycleStatus, ASoundRecordOrOneWithoutUsedCyclesHasNone) {
  for (bool arterial : {true, false}) {
    CycleRecord r = Flat(arterial);
    r.fitOk = 1;  // notchFound for arterial records
    EXPECT_EQ(NoteOf(r), L"") << arterial;
    r = Flat(arterial);
    r.usedCycleCount = 0;
    EXPECT_EQ(NoteOf(r), L"") << arterial;
  }
}

}  // namespace
