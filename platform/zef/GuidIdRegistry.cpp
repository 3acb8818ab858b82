/*
 * Turns GUIDs into small class ids by their position in a list that only grows, and converts whole
 * framework ids to text and back. Lookups by GUID are linear and may append; lookups by id never
 * do.
 */
#include "platform/zef/GuidIdRegistry.h"

#include <cwchar>

#include "platform/zef/CallLog.h"

namespace ZefStandIn {

USHORT GuidIdRegistry::ClassIdOf(const GUID& guid) {
  for (size_t i = 0; i < guids_.size(); ++i)
    if (IsEqualGUID(guids_[i], guid)) return static_cast<USHORT>(i + 1);
  // Known GUIDs are still found when the registry is full, because the search comes first.
  if (guids_.size() >= kLastClassId) return 0;
  guids_.push_back(guid);
  return static_cast<USHORT>(guids_.size());
}

const GUID* GuidIdRegistry::GuidOf(USHORT classId) const {
  if (classId == 0 || classId > guids_.size()) return nullptr;
  return &guids_[classId - 1];
}

std::wstring GuidIdRegistry::IdToText(ULONG id) const {
  const GUID* guid = GuidOf(static_cast<USHORT>(id >> 16));
  if (!guid) return HexText(id);
  return GuidText(*guid) + L":" + std::to_wstring(id & 0xFFFF);
}

std::optional<ULONG> GuidIdRegistry::TextToId(const std::wstring& text) {
  constexpr size_t kGuidLength = 38;  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
  if (text.size() > kGuidLength + 1 && text[0] == L'{' && text[kGuidLength] == L':') {
    GUID guid;
    std::wstring guidText = text.substr(0, kGuidLength);
    if (FAILED(CLSIDFromString(guidText.c_str(), &guid))) return std::nullopt;
    const wchar_t* digits = text.c_str() + kGuidLength + 1;
    wchar_t* end = nullptr;
    unsigned long number = wcstoul(digits, &end, 10);
    // A number above 0xFFFF would spill into the class part. Checking before ClassIdOf keeps bad
    // text from registering a GUID. With class id 2, a valid ":7" gives 0x00020007.
    if (end == digits || *end != L'\0' || number > 0xFFFF) return std::nullopt;
    USHORT classId = ClassIdOf(guid);
    if (classId == 0) return std::nullopt;
    return (static_cast<ULONG>(classId) << 16) | number;
  }
  // Exactly eight digits follow the prefix, so the value fits in 32 bits.
  if (text.size() == 10 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
    wchar_t* end = nullptr;
    unsigned long value = wcstoul(text.c_str() + 2, &end, 16);
    if (*end != L'\0') return std::nullopt;
    return static_cast<ULONG>(value);
  }
  return std::nullopt;
}

}  // namespace ZefStandIn
