#include "platform/kymora/StagingFolder.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/kymora/BatchOptions.h"

namespace Kymora {
namespace {

const wchar_t kRunPrefix[] = L".kymora-run.";
const wchar_t kRecordName[] = L"record.txt";
const wchar_t kEarlierPrefix[] = L"earlier.";
const char kTitle[] = "The outputs of a Kymora run on their way into the folder above; a later run into that folder "
                      "puts the earlier ones back or finishes the switch, whichever this record says.";
const char kPlacing[] = "placing ";
const char kDone[] = "done";
// The test hook's pause: how often it looks for its file, and for how long at most.
constexpr DWORD kPauseLookMs = 20;
constexpr DWORD kLongestPauseMs = 120000;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names of the files (not folders) in a folder that match a pattern.
std::vector<std::wstring> FilesIn(const std::wstring& folder, const std::wstring& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The whole text of an open file, from its start.
std::string ReadFromStart(HANDLE file) {
  std::string text;
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read) text.append(buffer, read);
  return text;
}

// Finishes the run's folder `run` in `folder` by its record, open for reading, which this
// closes. A folder whose record has another title is not a run's and stays as it is.
StepFailure FinishRun(const std::wstring& folder, const std::wstring& run, HANDLE record) {
  const std::wstring path = folder + L"\\" + run;
  const std::string text = ReadFromStart(record);
  if (text.compare(0, sizeof kTitle - 1, kTitle) != 0) {
    CloseHandle(record);
    return {};
  }
  std::vector<std::wstring> placing;
  bool done = false;
  for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();) {
    const size_t end = text.find('\n', at + 1);
    if (end == std::string::npos) break;  // a line cut short (a full disk): its step was not taken
    const std::string line = text.substr(at + 1, end - at - 1);
    if (line.rfind(kPlacing, 0) == 0) placing.push_back(Wide(line.substr(sizeof kPlacing - 1)));
    done = done || line == kDone;
    at = end;
  }
  StepFailure failure;
  if (!done) {
    // A new file placed where no earlier one was: neither it nor an earlier one is left here.
    std::vector<std::wstring> placedAlone;
    for (const std::wstring& name : placing)
      if (!Exists(path + L"\\" + name) && !Exists(path + L"\\" + kEarlierPrefix + name)) placedAlone.push_back(name);
    const size_t prefix = std::char_traits<wchar_t>::length(kEarlierPrefix);
    for (const std::wstring& earlier : FilesIn(path, std::wstring(kEarlierPrefix) + L"*")) {
      const std::wstring name = earlier.substr(prefix);
      if (!MoveFileExW((path + L"\\" + earlier).c_str(), (folder + L"\\" + name).c_str(), MOVEFILE_REPLACE_EXISTING) &&
          !failure.error)
        failure = {GetLastError(), name, run};
    }
    for (const std::wstring& name : placedAlone) {
      const DWORD error = RemoveFileItself(folder + L"\\" + name);
      if (error && error != ERROR_FILE_NOT_FOUND && !failure.error) failure = {error, name, run};
    }
    // The set is mixed: the record stays for the next run to try again.
    if (failure.error) {
      CloseHandle(record);
      return failure;
    }
  }
  // What is left is the run's own: the new files not placed, or the earlier ones replaced. One
  // that cannot be removed keeps the folder for the next run, the outputs being whole.
  for (const std::wstring& name : FilesIn(path, L"*"))
    if (name != kRecordName) RemoveFileItself(path + L"\\" + name);
  CloseHandle(record);
  DeleteFileW((path + L"\\" + kRecordName).c_str());
  RemoveDirectoryW(path.c_str());
  return {};
}

}  // namespace

StepFailure StagingFolder::FinishDeadRuns(const std::wstring& folder) {
  StepFailure first;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\" + kRunPrefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return first;
  const size_t prefix = std::char_traits<wchar_t>::length(kRunPrefix);
  do {
    const std::wstring run = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || run.size() <= prefix ||
        run.find_first_not_of(L"0123456789", prefix) != std::wstring::npos)
      continue;
    const std::wstring path = folder + L"\\" + run;
    // A live run holds its record open for writing, so this open fails while it lives.
    HANDLE record = CreateFileW((path + L"\\" + kRecordName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (record == INVALID_HANDLE_VALUE) {
      // A run killed before it made its record left the folder empty.
      if (GetLastError() == ERROR_FILE_NOT_FOUND) RemoveDirectoryW(path.c_str());
      continue;
    }
    StepFailure failure = FinishRun(folder, run, record);
    if (failure.error && !first.error) first = failure;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return first;
}

StagingFolder::StagingFolder(std::wstring folder)
    : folder_(std::move(folder)), name_(kRunPrefix + std::to_wstring(GetCurrentProcessId())),
      path_(folder_ + L"\\" + name_) {}

DWORD StagingFolder::Make() {
  const char* stopAt = std::getenv("KYMORA_BATCH_STOP_AT_STEP");
  stopAt_ = stopAt ? std::atoi(stopAt) : 0;
  const char* pauseAt = std::getenv("KYMORA_BATCH_PAUSE_AT_STEP");
  const char* pauseWhile = std::getenv("KYMORA_BATCH_PAUSE_WHILE");
  pauseAt_ = pauseAt && pauseWhile ? std::atoi(pauseAt) : 0;
  pauseWhile_ = pauseWhile ? Wide(pauseWhile) : std::wstring();
  // A run finishing dead runs' folders beside this one may take this one while it is still
  // empty: then it is made again.
  for (int attempt = 0; attempt < 2 && record_ == INVALID_HANDLE_VALUE; ++attempt) {
    if (!CreateDirectoryW(path_.c_str(), nullptr)) return GetLastError();
    record_ = CreateFileW((path_ + L"\\" + kRecordName).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (record_ == INVALID_HANDLE_VALUE && GetLastError() != ERROR_PATH_NOT_FOUND) {
      const DWORD error = GetLastError();
      RemoveDirectoryW(path_.c_str());
      return error;
    }
  }
  if (record_ == INVALID_HANDLE_VALUE) return ERROR_PATH_NOT_FOUND;
  if (Append(kTitle)) return 0;
  // A record without its title is no run's: it goes with the folder at once.
  const DWORD error = GetLastError();
  CloseHandle(std::exchange(record_, INVALID_HANDLE_VALUE));
  DeleteFileW((path_ + L"\\" + kRecordName).c_str());
  RemoveDirectoryW(path_.c_str());
  return error;
}

// The record is not flushed: the system keeps what a killed process wrote.
bool StagingFolder::Append(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  if (!WriteFile(record_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return false;
  if (written == text.size()) return true;
  SetLastError(ERROR_DISK_FULL);
  return false;
}

bool StagingFolder::Step(const std::function<bool()>& goOn) {
  ++steps_;
  if (steps_ == stopAt_) TerminateProcess(GetCurrentProcess(), 9);
  if (steps_ == pauseAt_) {
    std::fprintf(stderr, "Kymora analyze: paused before step %d of the switch\n", steps_);
    std::fflush(stderr);
    const DWORD start = GetTickCount();
    while (Exists(pauseWhile_) && goOn() && GetTickCount() - start < kLongestPauseMs) Sleep(kPauseLookMs);
  }
  return goOn();
}

StepFailure StagingFolder::Switch(const std::vector<std::wstring>& names, const std::function<bool()>& goOn) {
  StepFailure failure;
  for (const std::wstring& name : names) {
    const std::wstring final = folder_ + L"\\" + name;
    EntryKind found = EntryAt(final).kind;
    if (found == EntryKind::kNone) continue;
    if (!Step(goOn)) {
      failure = {ERROR_CANCELLED, name, name_};
      break;
    }
    const DWORD error = found == EntryKind::kFile ? MoveFileItself(final, PathOf(kEarlierPrefix + name), found)
                                                   : kNotAFileOfItsOwn;
    if (error) {
      failure = {error, name, name_, found};
      break;
    }
  }
  for (size_t i = 0; !failure.error && i < names.size(); ++i) {
    if (!Step(goOn))
      failure = {ERROR_CANCELLED, names[i], name_};
    else if (!Append(kPlacing + Utf8(names[i])) ||
             !MoveFileExW(PathOf(names[i]).c_str(), (folder_ + L"\\" + names[i]).c_str(), 0))
      failure = {GetLastError(), names[i], name_};
  }
  if (!failure.error && !Append(kDone)) failure = {GetLastError(), names.back(), name_};
  if (failure.error) {
    Finish();
    return failure;
  }
  // Past the last move in, the new set is whole: the removals go on whatever goOn says.
  for (const std::wstring& name : names) {
    const std::wstring earlier = PathOf(kEarlierPrefix + name);
    if (!Exists(earlier)) continue;
    Step(goOn);
    RemoveFileItself(earlier);
  }
  Finish();
  return {};
}

std::wstring StagingFolder::EarlierPathOf(const std::wstring& name) const { return PathOf(kEarlierPrefix + name); }

StepFailure StagingFolder::Finish() {
  if (record_ == INVALID_HANDLE_VALUE) return {};
  return FinishRun(folder_, name_, std::exchange(record_, INVALID_HANDLE_VALUE));
}

}  // namespace Kymora
