#pragma once
// The host's unit objects by unit text.
#include "foundation/NumericText.h"
#include "platform/zef/include/Zef.h"

// The host's units service (framework service of GUID_HostUnitsClass number 0), fetched
// while it is null and kept without a reference; null when the host has none.
ZEF::IUnitsService* GetHostUnitsService();

// The host's unit object of the description, with one reference, in *out (null when the
// host has none; *out is cleared first).
void LookupUnitName(const MVN::UnitDescription& unit, ZEF::IUnitName** out);
