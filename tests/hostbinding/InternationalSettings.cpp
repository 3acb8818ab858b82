/*
 * Writes values to the user's International key in the registry and runs a filtered set of this
 * program's tests in a child process while they stand. Each change first stores what the name held
 * before, and the destructor uses that record to undo the changes.
 */
#include "tests/hostbinding/InternationalSettings.h"

#include <cwchar>

namespace {
constexpr wchar_t kInternational[] = L"Control Panel\\International";

void Write(HKEY key, const std::wstring& name, const std::wstring& value) {
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}
}  // namespace

InternationalSettings::InternationalSettings() {
  RegCreateKeyExW(HKEY_CURRENT_USER, kInternational, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
}

InternationalSettings::~InternationalSettings() {
  // Undone from last to first, so a name set twice ends at its first value: "." changed to "," and
  // then to ";" goes back to "," and then to ".".
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->existed)
      Write(key_, it->name, it->value);
    else
      RegDeleteValueW(key_, it->name.c_str());
  }
  RegCloseKey(key_);
}

void InternationalSettings::Set(const wchar_t* name, const wchar_t* value) {
  Saved old{name, L"", false};
  wchar_t buffer[256] = {};
  // One character of the zeroed buffer is kept back, so text stored without a terminator still
  // ends in a zero.
  DWORD size = sizeof buffer - sizeof(wchar_t), type = 0;
  if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS) {
    old.existed = true;
    old.value = buffer;
  }
  saved_.push_back(old);
  Write(key_, name, value);
}

ChildProcess::Result RunWithInternationalSettings(
    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values, const wchar_t* variable,
    const wchar_t* filter) {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  // Must outlive Run, which returns after the child has ended.
  InternationalSettings settings;
  for (const auto& [name, value] : values) settings.Set(name, value);
  SetEnvironmentVariableW(variable, L"1");
  ChildProcess::Result result = ChildProcess::Run(program, std::wstring(L"--gtest_filter=") + filter);
  SetEnvironmentVariableW(variable, nullptr);
  return result;
}
