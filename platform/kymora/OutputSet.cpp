#include "platform/kymora/OutputSet.h"

#include <windows.h>

#include <cstdlib>

namespace Kymora {
namespace {

// Bytes handed to one WriteFile call.
constexpr DWORD kWriteChunk = DWORD{1} << 26;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes a folder and those above it that are missing; the error code, or 0.
DWORD MakeFolder(const std::wstring& path) {
  if (IsFolder(path)) return 0;
  size_t cut = path.find_last_of(L"\\/");
  if (cut != std::wstring::npos && cut > 0 && path[cut - 1] != L':') {
    DWORD above = MakeFolder(path.substr(0, cut));
    if (above) return above;
  }
  if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return IsFolder(path) ? 0 : ERROR_DIRECTORY;
  return GetLastError();
}

// The stem and extension of a file name ("cycles", ".csv").
std::pair<std::wstring, std::wstring> StemAndExtension(const std::wstring& name) {
  size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return {name, L""};
  return {name.substr(0, dot), name.substr(dot)};
}

std::wstring Absolute(const UserPath& folder, const std::wstring& name) { return folder.Child(name).absolute; }

// Whether the process of this id may be the run that made a temporary at `made`. A process that
// has ended can still be opened while another holds a handle to it, and process ids are reused
// (Wine hands out small ones again at once): an ended process, or one of that id that started
// after the file was made, is not the writer, and the file is a killed run's.
bool MayStillWrite(DWORD process, const FILETIME& made) {
  HANDLE running = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (!running) return false;
  DWORD exitCode = 0;
  FILETIME started, exited, kernel, user;
  const bool hasEnded = GetExitCodeProcess(running, &exitCode) && exitCode != STILL_ACTIVE;
  const bool known = GetProcessTimes(running, &started, &exited, &kernel, &user);
  CloseHandle(running);
  if (hasEnded) return false;
  return !known || CompareFileTime(&started, &made) <= 0;
}

}  // namespace

std::string SystemReason(DWORD error) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason(text ? text : L"", length);
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.' || reason.back() == L' '))
    reason.pop_back();
  if (reason.empty()) reason = L"error " + std::to_wstring(error);
  return Utf8(reason);
}

DWORD WriteWhole(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = 0;
  // A short write is followed by another, which gives the reason when there is one.
  for (size_t done = 0; done < bytes.size() && !error;) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, kWriteChunk)), written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr))
      error = GetLastError();
    else if (written == 0)
      error = ERROR_DISK_FULL;
    done += written;
  }
  if (!error && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && !error) error = GetLastError();
  return error;
}

DWORD ReplaceWhole(const std::wstring& path, const std::string& bytes) {
  const std::wstring temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".saving";
  DWORD error = WriteWhole(temporary, bytes);
  if (!error && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  if (error) DeleteFileW(temporary.c_str());
  return error;
}

void OutputSet::Add(const std::wstring& name, std::string bytes) { files_.push_back({name, std::move(bytes), {}}); }

std::wstring OutputSet::TemporaryName(const std::wstring& name) const {
  auto [stem, extension] = StemAndExtension(name);
  return L"." + stem + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp" + extension;
}

void OutputSet::CheckFolder() const {
  if (Exists(folder_.absolute) && !IsFolder(folder_.absolute))
    throw BadInput("the output folder " + folder_.Shown() + " is a file");
}

void OutputSet::RemoveStaleTemporaries() const {
  for (const File& file : files_) {
    auto [stem, extension] = StemAndExtension(file.name);
    const std::wstring prefix = L"." + stem + L".";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Absolute(folder_, prefix + L"*.tmp" + extension).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      const std::wstring name = found.cFileName;
      const size_t end = name.size() - extension.size() - 4;
      if (name.size() <= prefix.size() + extension.size() + 4 || name.compare(end, std::wstring::npos, L".tmp" + extension))
        continue;
      const std::wstring id = name.substr(prefix.size(), end - prefix.size());
      if (id.empty() || id.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
      const DWORD process = static_cast<DWORD>(std::wcstoul(id.c_str(), nullptr, 10));
      if (MayStillWrite(process, found.ftCreationTime)) continue;
      DeleteFileW(Absolute(folder_, name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
}

void OutputSet::RemoveTemporaries() {
  for (File& file : files_)
    if (!file.temporary.empty()) {
      DeleteFileW(file.temporary.c_str());
      file.temporary.clear();
    }
}

std::string OutputSet::Left(size_t replaced) const {
  std::string earlier;
  for (size_t i = replaced; i < files_.size(); ++i)
    if (Exists(Absolute(folder_, files_[i].name))) earlier += (earlier.empty() ? "" : ", ") + Utf8(files_[i].name);
  std::string text;
  if (replaced) {
    for (size_t i = 0; i < replaced; ++i) text += (i ? ", " : "") + Utf8(files_[i].name);
    text = "the new " + text + " replaced the earlier ones; ";
  }
  return text + (earlier.empty() ? "no earlier outputs are left in " + folder_.Shown()
                                 : "the earlier " + earlier + " in " + folder_.Shown() + " are left as they were");
}

void OutputSet::Commit() {
  CheckFolder();
  if (DWORD error = MakeFolder(folder_.absolute))
    throw BadInput("the output folder " + folder_.Shown() + " cannot be made: " + SystemReason(error));
  RemoveStaleTemporaries();
  const char* stopAfter = std::getenv("KYMORA_BATCH_STOP_AFTER");
  for (File& file : files_) {
    const std::wstring temporary = Absolute(folder_, TemporaryName(file.name));
    DWORD error = WriteWhole(temporary, file.bytes);
    if (error) {
      DeleteFileW(temporary.c_str());
      RemoveTemporaries();
      throw BadInput("cannot write " + PathOf(file.name).Shown() + ": " + SystemReason(error) + "; " + Left(0));
    }
    file.temporary = temporary;
    if (stopAfter && Utf8(file.name) == stopAfter) TerminateProcess(GetCurrentProcess(), 9);
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    if (!MoveFileExW(files_[i].temporary.c_str(), Absolute(folder_, files_[i].name).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DWORD error = GetLastError();
      RemoveTemporaries();
      throw BadInput("cannot replace " + PathOf(files_[i].name).Shown() + ": " + SystemReason(error) + "; " + Left(i));
    }
    files_[i].temporary.clear();
  }
}

}  // namespace Kymora
