/*
 * Collects log lines in call order and supplies the text forms of GUIDs, numbers, pointers and
 * module strings that go into them.
 */
#include "platform/zef/CallLog.h"

#include <cstdio>

#include "foundation/MVNInterfaces.h"

namespace ZefStandIn {

void CallLog::Add(const std::wstring& what, const std::wstring& details) {
  lines_.push_back(details.empty() ? what : what + L" " + details);
}

std::vector<std::wstring> CallLog::LinesOf(const std::wstring& what) const {
  std::vector<std::wstring> found;
  // The blank belongs to the comparison: "feeder" finds "feeder x" but not "feeder.create".
  for (const std::wstring& line : lines_)
    if (line == what || line.compare(0, what.size() + 1, what + L" ") == 0) found.push_back(line);
  return found;
}

std::wstring GuidText(const GUID& guid) {
  wchar_t buffer[40] = {};
  StringFromGUID2(guid, buffer, 40);
  return buffer;
}

std::wstring HexText(ULONG value) {
  wchar_t buffer[16] = {};
  swprintf(buffer, 16, L"0x%08lX", static_cast<unsigned long>(value));
  return buffer;
}

std::wstring PointerText(const void* pointer) {
  wchar_t buffer[24] = {};
  swprintf(buffer, 24, L"0x%llX", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(pointer)));
  return buffer;
}

std::wstring QuotedText(MVN::IMVNString* text) { return text ? L"\"" + TextOf(text) + L"\"" : L"null"; }

std::wstring TextOf(MVN::IMVNString* text) {
  if (!text) return std::wstring();
  BSTR bstr = nullptr;
  if (FAILED(text->GetBSTR(&bstr)) || !bstr) return std::wstring();
  // Taking the length from the BSTR keeps any null characters inside the text.
  std::wstring result(bstr, SysStringLen(bstr));
  SysFreeString(bstr);
  return result;
}

void ReplaceBstr(BSTR* out, const std::wstring& text) {
  // *out must be null or a valid BSTR on entry, since whatever is there gets freed. Empty text
  // leaves null, not an empty string.
  if (*out) SysFreeString(*out);
  *out = text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace ZefStandIn
