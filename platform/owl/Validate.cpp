/*
 * Checks input text, by its characters or as a number in a range, and tells the user when it
 * fails. Valid calls the virtual IsValid and, on failure, the virtual Error, so a derived
 * validator can change the rule and the message separately. TRangeValidator builds on the
 * character filter, and its Transfer also converts between text and a long.
 */
#include "platform/owl/Validate.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/owl/Window.h"

namespace OWL {

void TValidator::Error(TWindow*) {}

bool TValidator::IsValidInput(wchar_t*, bool) { return true; }

bool TValidator::IsValid(const wchar_t*) { return true; }

UINT TValidator::Transfer(wchar_t*, UINT, void*, TTransferDirection) { return 0; }

bool TValidator::Adjust(std::wstring& text, int& begin, int& end, int amount) {
  const int length = static_cast<int>(text.size());
  // Both ends move or neither does: with length 5, begin 1 and end 3, an amount of 2 gives 3 and
  // 5, while 3 is refused.
  if (begin + amount < 0 || end + amount > length) return false;
  begin += amount;
  end += amount;
  return true;
}

bool TValidator::Valid(const wchar_t* text, TWindow* owner) {
  if (IsValid(text)) return true;
  Error(owner);
  return false;
}

TCharSet::TCharSet(const wchar_t* description) {
  for (const wchar_t* p = description; p && *p; ++p) {
    // A dash makes a range only between two characters: "-+0-9" adds the dash and the plus singly,
    // then 0 to 9.
    if (p[1] == L'-' && p[2]) {
      for (wchar_t c = p[0]; c <= p[2]; ++c) Add(c);
      p += 2;
    } else {
      Add(*p);
    }
  }
}

bool TCharSet::Has(wchar_t c) const { return members_.find(c) != std::wstring::npos; }

void TCharSet::Add(wchar_t c) {
  if (!Has(c)) members_ += c;
}

void TFilterValidator::Error(TWindow* owner) {
  ShowLayerMessageBox(owner ? owner->GetHandle() : nullptr, L"Invalid character in input", nullptr,
                      MB_ICONEXCLAMATION | MB_OK);
}

// The qualified call keeps to the character test even where IsValid is overridden, so a lone plus
// passes while typing though TRangeValidator::IsValid refuses it.
bool TFilterValidator::IsValidInput(wchar_t* text, bool) { return TFilterValidator::IsValid(text); }

bool TFilterValidator::IsValid(const wchar_t* text) {
  for (const wchar_t* p = text; p && *p; ++p)
    if (!allowed_.Has(*p)) return false;
  return true;
}

TRangeValidator::TRangeValidator(long minimum, long maximum)
    : TFilterValidator(TCharSet(minimum < 0 ? L"-+0-9" : L"+0-9")), min_(minimum), max_(maximum) {}

void TRangeValidator::Error(TWindow* owner) {
  std::wstring message = L"Please enter a whole number between " + std::to_wstring(min_) + L" and " +
                         std::to_wstring(max_) + L".";
  ShowLayerMessageBox(owner ? owner->GetHandle() : nullptr, message.c_str(), nullptr, MB_ICONEXCLAMATION | MB_OK);
}

bool TRangeValidator::IsValid(const wchar_t* text) {
  if (!text || !*text || !TFilterValidator::IsValid(text)) return false;
  wchar_t* end = nullptr;
  errno = 0;
  long value = std::wcstol(text, &end, 10);
  // errno catches a number too large for a long, and end catches text such as 1-2, which can pass
  // the filter but stops at the dash.
  return errno == 0 && *end == L'\0' && end != text && value >= min_ && value <= max_;
}

UINT TRangeValidator::Transfer(wchar_t* text, UINT textSize, void* buffer, TTransferDirection direction) {
  if (!HasOption(voTransfer)) return 0;
  auto* value = static_cast<long*>(buffer);
  if (direction == TTransferDirection::Get && text) *value = std::wcstol(text, nullptr, 10);
  if (direction == TTransferDirection::Set && text && textSize > 0) std::swprintf(text, textSize, L"%ld", *value);
  return sizeof(long);
}

}  // namespace OWL
