#include "tableview/TableCommands.h"

#include <algorithm>
#include <vector>

namespace TVF {

namespace {

SaveFileDialog& Dialog() {
  static SaveFileDialog dialog = &::GetSaveFileNameW;
  return dialog;
}

HRESULT LastError() {
  const DWORD error = ::GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// Removes the temporary file unless it was moved.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::wstring path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) ::DeleteFileW(path_.c_str());
  }
  const std::wstring& Path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::wstring path_;
};

}  // namespace

bool NeedsUnicodeFile(const std::wstring& title, const LANGID* hostLanguage) {
  if (std::any_of(title.begin(), title.end(), [](wchar_t c) { return c > 0xFF; })) return true;
  if (!hostLanguage) return false;
  return std::find(std::begin(kUnicodeFileLanguages), std::end(kUnicodeFileLanguages), *hostLanguage) !=
         std::end(kUnicodeFileLanguages);
}

namespace {

// The text in the thread's ANSI code page; false when a character has no form there.
bool AnsiText(const std::wstring& text, std::string& bytes) {
  bytes.clear();
  if (text.empty()) return true;
  const int units = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int size =
      ::WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.data(), units, nullptr, 0, nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return false;
  bytes.resize(static_cast<size_t>(size));
  ::WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.data(), units, bytes.data(), size, nullptr, nullptr);
  return true;
}

}  // namespace

std::string CsvFileBytes(const std::wstring& text, bool unicode) {
  std::string bytes;
  if (!unicode && AnsiText(text, bytes)) return bytes;
  bytes.assign("\xFF\xFE", 2);
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

HRESULT WriteFileWhole(const std::wstring& path, const std::string& bytes) {
  std::vector<wchar_t> full(MAX_PATH);
  wchar_t* name = nullptr;
  DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
  if (length >= full.size()) {
    full.resize(length + 1);
    length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
  }
  if (length == 0 || !name) return LastError();
  const std::wstring folder(full.data(), static_cast<size_t>(name - full.data()));
  wchar_t temporary[MAX_PATH + 16] = {};
  if (folder.size() > MAX_PATH - 14 || !::GetTempFileNameW(folder.c_str(), L"csv", 0, temporary)) return LastError();
  TemporaryFile file(temporary);
  HANDLE handle = ::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  size_t written = 0;
  HRESULT result = S_OK;
  while (written < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 20));
    DWORD done = 0;
    if (!::WriteFile(handle, bytes.data() + written, chunk, &done, nullptr) || done == 0) {
      result = LastError();
      break;
    }
    written += done;
  }
  if (!::CloseHandle(handle) && SUCCEEDED(result)) result = LastError();
  if (FAILED(result)) return result;
  if (!::MoveFileExW(temporary, full.data(), MOVEFILE_REPLACE_EXISTING)) return LastError();
  file.Keep();
  return S_OK;
}

SaveFileDialog SetSaveFileDialog(SaveFileDialog dialog) {
  SaveFileDialog previous = Dialog();
  Dialog() = dialog ? dialog : &::GetSaveFileNameW;
  return previous;
}

SaveFileDialog CurrentSaveFileDialog() { return Dialog(); }

}  // namespace TVF
