#include "platform/kymora/SystemPaths.h"

namespace Kymora {
namespace {

// The longest path the system names, in characters (a UNICODE_STRING's 16-bit length in bytes).
constexpr size_t kLongestPath = 32767;

// The text a call writes into a buffer of the size it is given, grown until it fits: the call
// gives the length written, or, when the text does not fit, the size it wants (its closing
// null counted) or the size it was given (the text cut short). Empty where the call fails.
template <typename Fill>
std::wstring Grown(Fill fill) {
  std::wstring text(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return std::wstring();
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    if (text.size() > kLongestPath) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return std::wstring();
    }
    text.resize(length > text.size() ? length : text.size() * 2);
  }
}

}  // namespace

std::wstring ModuleFileName(HMODULE module) {
  return Grown([module](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(module, buffer, size); });
}

std::wstring EnvironmentValue(const wchar_t* name) {
  return Grown([name](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(name, buffer, size); });
}

std::wstring FullPathName(const std::wstring& path) {
  return Grown([&path](wchar_t* buffer, DWORD size) { return GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
}

std::wstring TemporaryFolder() {
  return Grown([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

}  // namespace Kymora
