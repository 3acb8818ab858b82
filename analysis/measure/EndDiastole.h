#pragma once
// The end-diastolic point of a ventricular cycle.
#include "analysis/measure/AveragedCycle.h"
#include "analysis/measure/CycleMeasurements.h"
#include "analysis/measure/CycleView.h"

namespace Vasora {

// From the pressure shape: the corner between the diastolic baseline and the upstroke,
// found with tangents to both and refined by the slope. Needs peak and foot.
CyclePoint FindEdpByTangents(const CycleView& cycle, const CycleRecord& record);

// From the ECG trigger (mode 1: maximum, 2: minimum) before each used cycle of the group. Falls
// back to the tangents when no ECG sample can be read.
CyclePoint FindEdpFromEcg(const CycleView& cycle, const CycleRecord& record, const AveragedCycle& group,
                          std::int32_t ecgMode, SampleSource& ecg);

}  // namespace Vasora
