/*
 * Turns the recordings folder named in the environment into a checked Windows path, with an empty
 * string standing for absent, finds the test program's own folder, and prints a String as quoted
 * UTF-8.
 */
#include <windows.h>

#include "tests/support/TestSupport.h"

namespace TestSupport {

namespace {
// A Unix path from the environment becomes a path on Wine's Z: drive, which maps "/".
std::wstring WindowsPathOf(std::wstring path) {
  // "/data/rec/" ends as "Z:\data\rec"; the trailing separators go because RecordingPath puts its
  // own before the relative part.
  if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}
}  // namespace

std::wstring RecordingsFolder() {
  wchar_t buffer[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableW(L"VASORA_DATA_DIR", buffer, MAX_PATH);
  // 0 means unset or empty; a value too long for the buffer returns the size it needs, hence the
  // upper test.
  if (n == 0 || n >= MAX_PATH) return {};
  std::wstring folder = WindowsPathOf(buffer);
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  return folder;
}

std::wstring RecordingPath(const std::wstring& relative) {
  std::wstring folder = RecordingsFolder();
  return folder.empty() ? folder : folder + L"\\" + relative;
}

std::wstring ProgramFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path = buffer;
  return path.substr(0, path.find_last_of(L'\\'));
}

}  // namespace TestSupport

void MVN::PrintTo(const String& text, std::ostream* out) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The size counts the terminating null, which the resize below drops; a failed conversion leaves
  // one byte and so prints as "".
  std::string utf8(size > 0 ? size : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], size, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  *out << '"' << utf8 << '"';
}
