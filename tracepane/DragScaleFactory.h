#pragma once
// The host's drag-scale (axis) controls, made through the factory the host framework serves.
#include "platform/zef/include/Zef.h"

namespace KymoDraw {

// The host's factory, fetched once and kept without a reference (the host keeps it for the
// life of the process). Null when the host has none; the next call then asks again.
ZEF::IDragScaleFactory* GetDragScaleFactory();

// A control made by the factory's CreateScale with (a, b, style), one reference for the
// caller. Without a factory nothing is made and *out stays as the caller set it (null).
void CreateDragScale(ZEF::IDragScale** out, LONG a, LONG b, ULONG style);

}  // namespace KymoDraw
