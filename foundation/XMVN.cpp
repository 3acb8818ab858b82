/*
 * Builds an exception's message at construction, so that Message and what just read it back.
 * CodeText turns a result code into text: the library's own codes go to MakerCodeText and the
 * program's string table, others to the system's message table.
 */
#include "foundation/XMVN.h"

#include "foundation/ComEntry.h"

namespace {

using namespace MVN;

// Storage written by a newer version: shown with the library's own text for that case.
constexpr HRESULT kStorageTooNew = static_cast<HRESULT>(0x80030105);
constexpr unsigned kMakerFacility = 4;
constexpr HRESULT kMakerBits = 0x20008200;
constexpr unsigned kFirstMakerCode = 0x8200;
// Host string ids of the library's codes 0x8200 to 0x8212 (0: no text).
constexpr UINT kMakerTexts[] = {0xE001, 0xE002, 0xE003, 0xE004, 0xE005, 0xE005, 0xE008, 0xE006, 0xE007, 0xE00A,
                                0,      0,      0,      0,      0,      0,      0,      0,      0xE00E};
// The longest system text taken, in characters.
constexpr DWORD kSystemTextUnits = 510;

unsigned FacilityOf(HRESULT code) { return (static_cast<unsigned>(code) >> 16) & 0x1FFF; }

bool IsMakerCode(HRESULT code) { return FacilityOf(code) == kMakerFacility && (code & kMakerBits) != 0; }

}  // namespace

XMVN::XMVN(HRESULT code) : code_(code), message_(CodeText(code)) {}

XMVN::XMVN(const MVN::String& message, HRESULT code) : code_(code), message_(message) {
  if (code != 0 && code != kVisualStylesFailed && code != kSilentResult2) {
    message_.AppendChar(L'\n');
    message_.Append(CodeText(code));
  }
}

const char* XMVN::what() const noexcept {
  // A throw leaving this noexcept function would end the program, so the conversion runs under a
  // guard.
  return MVN::GuardedValue<const char*>("", [&] { return message_.NarrowText(); });
}

MVN::String XMVN::CodeText(HRESULT code) {
  if (code == kStorageTooNew) code = kVersionTooNew;
  if (IsMakerCode(code)) return MakerCodeText(code);
  // 0x80070005 is looked up as plain error 5, while codes of other facilities keep their full
  // value.
  DWORD lookup = FacilityOf(code) == FACILITY_WIN32 ? HRESULT_CODE(code) : static_cast<DWORD>(code);
  wchar_t text[kSystemTextUnits + 2];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, lookup,
                                LANG_USER_DEFAULT, text, kSystemTextUnits, nullptr);
  if (length == 0 || length > kSystemTextUnits) return MVN::String();
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r')) --length;
  // At most 510 characters were taken and the array holds 512, so the added full stop fits; the
  // string is built by count and needs no terminator.
  if (length > 1 && text[length - 1] != L'.') text[length++] = L'.';
  return MVN::String(text, static_cast<int>(length));
}

MVN::String XMVN::MakerCodeText(HRESULT code) {
  if (code == kSilentResult || code == kVisualStylesFailed || code == kSilentResult2) return MVN::String();
  // Unsigned, so a low word below 0x8200 wraps to a huge index and fails the range check.
  // 0xA0048209 gives index 9 and string id 0xE00A.
  unsigned index = (static_cast<unsigned>(code) & 0xFFFF) - kFirstMakerCode;
  if (!IsMakerCode(code) || index >= sizeof kMakerTexts / sizeof kMakerTexts[0] || kMakerTexts[index] == 0)
    return MVN::String();
  return MVN::String(nullptr, kMakerTexts[index], true);
}
