#pragma once
// The note that goes with a measured cycle group in the Analysis View's status line.
#include "analysis/measure/CycleRecord.h"

namespace Vasora {

// The string id of the note for a record of used cycles: "Tau curve fit failed." for a
// ventricular record without a Tau fit, "Dicrotic notch not found." for an arterial one
// without a notch; 0 for no note.
unsigned CycleStatusTextId(const CycleRecord& record);

}  // namespace Vasora
