#pragma once
// The host's GUID-to-class-id registry: the first GUID presented gets class id 1, the next 2,
// and so on; a GUID keeps its id for the whole run. Plain vector work: safe under the
// loader lock (no waits, no library loads).
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace ZefStandIn {

class GuidIdRegistry {
 public:
  // Class ids stay below the host's constant classes (0x8000 and up).
  static constexpr USHORT kLastClassId = 0x7FFF;

  // The class id of the GUID, registering it on first sight; 0 when the registry is full.
  USHORT ClassIdOf(const GUID& guid);
  // The GUID registered under a class id, or null.
  const GUID* GuidOf(USHORT classId) const;
  // "{GUID}:number" for a registered class, "0x" and eight hex digits otherwise.
  std::wstring IdToText(ULONG id) const;
  // Reads both text forms; registers a GUID it has not seen yet.
  std::optional<ULONG> TextToId(const std::wstring& text);

 private:
  std::vector<GUID> guids_;  // class id n is guids_[n - 1]
};

}  // namespace ZefStandIn
