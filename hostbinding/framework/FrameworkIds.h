#pragma once
// Framework ids: (16-bit class id << 16) | number. The class id of a GUID is assigned by the
// host's id registry at run time; each getter asks once and caches the answer for the life
// of the process. A registration that answers 0 stays 0 (ids of the form number alone).
// When the registry cannot be reached at all the cache stays unset, so a later call asks
// again. Ids the host defines itself are plain constants.
#include <windows.h>

#include "hostbinding/framework/FrameworkAccess.h"

// The function type that event maps and code use to name an id: writes the id into the
// caller's word and returns its address.
using IdGetter = ULONG* (*)(ULONG* out);

// The class id of one GUID.
template <const GUID* Guid>
class GuidClassId {
 public:
  // Writes the class id (0 before it is known) and returns out. May throw when the framework
  // has to be started and cannot be.
  static USHORT* Get(USHORT* out) {
    Resolve();
    *out = value_;
    return out;
  }
  // Whether the registry was reached and the value is final.
  static bool Resolved() { return resolved_; }

 private:
  static void Resolve() {
    if (resolved_) return;
    ZEF::IGuidIdMap* registry = GetGuidIdMap();
    if (!registry) return;
    resolved_ = true;
    registry->GetClassId(Guid, &value_);  // the result code is not looked at
  }
  static inline bool resolved_ = false;
  static inline USHORT value_ = 0;
};

// One framework id built from a GUID's class id and a number.
template <const GUID* Guid, USHORT Number>
class MsgIdClass {
 public:
  static ULONG* GetId(ULONG* out) {
    if (!resolved_) {
      USHORT classId = 0;
      GuidClassId<Guid>::Get(&classId);
      if (!GuidClassId<Guid>::Resolved()) {
        *out = Number;
        return out;
      }
      resolved_ = true;
      value_ = (static_cast<ULONG>(classId) << 16) | Number;
    }
    *out = value_;
    return out;
  }
  static ULONG Id() {
    ULONG id = 0;
    return *GetId(&id);
  }
  // For static initialisers, which run inside DllMain: an exception there would end the
  // host process, so a framework that cannot be reached gives the bare number (class id 0)
  // and the cache stays unset for a later retry.
  static ULONG LoadTimeId() noexcept {
    try {
      return Id();
    } catch (...) {
      return Number;
    }
  }

 private:
  static inline bool resolved_ = false;
  static inline ULONG value_ = 0;
};

// A getter of an id the host defines as a constant.
template <ULONG Id>
ULONG* ConstantId(ULONG* out) {
  *out = Id;
  return out;
}

// The class ids that other parts name by function.
USHORT* GetHostEventClassId(USHORT* out);
USHORT* GetEventTypeGuidId(USHORT* out);
