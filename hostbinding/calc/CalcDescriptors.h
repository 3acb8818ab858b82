#pragma once
// The static records that describe the module's formula functions and its channel
// calculation to their class objects, and the framework id they cache.
#include <windows.h>

#include "foundation/String.h"

// One formula function.
struct CalcFunctionDescriptor {
  const wchar_t* name;         // the main name in formula text
  const wchar_t* description;
  ULONG flags;                 // the class object's GetFlags
  const GUID* idGroup;         // the module's id class of the function
  USHORT number;               // the function's number in its id class
  ULONG frameworkId;           // 0 until first asked
};

// The channel calculation and its settings, which share one id class.
struct ChannelCalcDescriptor {
  MVN::String name;            // loaded at start-up, before the class objects are built
  MVN::String description;
  ULONG flags;
  const GUID* idGroup;
  USHORT calculationNumber;
  USHORT settingsNumber;
  ULONG calculationId;         // 0 until first asked
  ULONG settingsId;            // 0 until first asked
};

// (class id of group << 16) | number, computed while cache is 0 and kept once the id
// registry answered (a registration that gives 0 is asked again next time).
ULONG CachedFrameworkId(const GUID* group, USHORT number, ULONG& cache);
