#include "platform/kymora/WindowsNames.h"

#include <cwctype>

namespace Kymora {
namespace {

// The names Windows keeps for devices, whatever extension follows them.
const wchar_t* const kDeviceNames[] = {L"CON",  L"PRN",  L"AUX",  L"NUL",  L"COM1", L"COM2",   L"COM3",   L"COM4",
                                       L"COM5", L"COM6", L"COM7", L"COM8", L"COM9", L"LPT1",   L"LPT2",   L"LPT3",
                                       L"LPT4", L"LPT5", L"LPT6", L"LPT7", L"LPT8", L"LPT9",   L"CONIN$", L"CONOUT$"};
// The characters a Windows name may not hold that a Linux one may (':' Wine takes as it is).
const wchar_t kForbidden[] = L"?*\\\"<>|";

bool IsDeviceName(const std::wstring& name) {
  // Windows reads the part before the first dot, without the spaces that end it.
  std::wstring base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) c = static_cast<wchar_t>(std::towupper(c));
  for (const wchar_t* device : kDeviceNames)
    if (base == device) return true;
  return false;
}

}  // namespace

std::string WindowsReadsOtherwise(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return std::string();
  const size_t forbidden = name.find_first_of(kForbidden);
  if (forbidden != std::wstring::npos) return std::string("the character ") + static_cast<char>(name[forbidden]);
  if (name.back() == L'.') return "a trailing dot";
  if (name.back() == L' ') return "a trailing space";
  if (IsDeviceName(name)) return "a reserved device name";
  return std::string();
}

}  // namespace Kymora
