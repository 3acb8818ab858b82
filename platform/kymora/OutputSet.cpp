#include "platform/kymora/OutputSet.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/kymora/FolderEntry.h"
#include "platform/kymora/RunInterruption.h"
#include "platform/kymora/StagingFolder.h"

namespace Kymora {
namespace {

// Bytes handed to one WriteFile call.
constexpr DWORD kWriteChunk = DWORD{1} << 26;
// How long a run waits for its turn at an output folder that another run writes into: long
// enough for the writes and the switch of a day's outputs.
constexpr DWORD kFolderTurnWaitMs = 120000;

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

std::wstring Absolute(const UserPath& folder, const std::wstring& name) { return folder.Child(name).absolute; }

// Whether the test hook in this variable names this file.
bool HookNames(const char* variable, const std::wstring& name) {
  const char* named = std::getenv(variable);
  return named && Utf8(name) == named;
}

// Writes bytes to a new file, flushed and closed; flushFails makes the flush fail as on a full
// disk. The error code, or 0.
DWORD WriteFlushed(const std::wstring& path, const std::string& bytes, bool flushFails) {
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
  if (!error && flushFails) error = ERROR_DISK_FULL;
  if (!error && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && !error) error = GetLastError();
  return error;
}

// The identity of the file at `path`, links followed (an input may be reached through one).
bool FollowedIdentity(const std::wstring& path, FileIdentity& identity) {
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOf(file, identity);
  CloseHandle(file);
  return known;
}

// What holds an output's name, for a message: another file, a symbolic link, ...
std::string Holding(EntryKind found) { return found == EntryKind::kFile ? "another file" : EntryText(found); }

// Why a file of a run's folder could not be removed.
std::string WhyNotRemoved(const UserPath& file, DWORD error) {
  if (EntryAt(file.absolute).kind == EntryKind::kReadOnlyFile)
    return "it is a read-only file, which Wine does not remove: make it writable";
  return SystemReason(error);
}

// The 64-bit FNV-1a hash of a text's UTF-16 units, for a name of bounded length.
std::uint64_t Fnv1a(const std::wstring& text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (wchar_t unit : text) {
    hash = (hash ^ static_cast<std::uint16_t>(unit & 0xff)) * 0x100000001b3ull;
    hash = (hash ^ static_cast<std::uint16_t>(unit >> 8)) * 0x100000001b3ull;
  }
  return hash;
}

// A run's turn at writing into its output folder, from its first new file to the end of its
// switch, so that runs into one folder at once take turns. The lock is one for all programs of
// the system (under Wine, of the prefix), named after where the folder ends. A run that only
// finishes dead runs' folders takes the turn when it is free (`waits` false): one that holds it
// finishes them itself.
class FolderTurn {
 public:
  explicit FolderTurn(const UserPath& folder, bool waits = true) {
    std::wstring ends = FinalPathOf(folder.absolute);
    if (ends.empty()) ends = folder.absolute;
    wchar_t name[64];
    std::swprintf(name, 64, L"Kymora batch outputs %016llx", static_cast<unsigned long long>(Fnv1a(ends)));
    lock_ = CreateMutexW(nullptr, FALSE, name);
    if (!lock_)
      throw BadInput("the turns at writing into " + folder.Shown() + " cannot be taken: " + SystemReason(GetLastError()) +
                     "; nothing was written");
    DWORD woken = WaitForSingleObject(lock_, 0);
    if (woken == WAIT_TIMEOUT && waits) {
      std::fprintf(stderr, "Kymora analyze: another run is writing into %s; this one waits for its turn\n",
                   folder.Shown().c_str());
      std::fflush(stderr);
      woken = WaitForSingleObject(lock_, kFolderTurnWaitMs);
    }
    // An abandoned lock is a run that ended in its turn: what it left is finished as a dead run's.
    taken_ = woken == WAIT_OBJECT_0 || woken == WAIT_ABANDONED;
    if (taken_ || !waits) return;
    CloseHandle(lock_);
    throw BadInput("another run kept writing into " + folder.Shown() + " for " +
                   std::to_string(kFolderTurnWaitMs / 1000) + " s; nothing was written");
  }
  ~FolderTurn() {
    if (taken_) ReleaseMutex(lock_);
    CloseHandle(lock_);
  }
  FolderTurn(const FolderTurn&) = delete;
  FolderTurn& operator=(const FolderTurn&) = delete;
  bool Taken() const { return taken_; }

 private:
  HANDLE lock_;
  bool taken_ = false;
};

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

DWORD WriteWhole(const std::wstring& path, const std::string& bytes) { return WriteFlushed(path, bytes, false); }

DWORD ReplaceWhole(const std::wstring& path, const std::string& bytes) {
  const std::wstring temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".saving";
  DWORD error = WriteWhole(temporary, bytes);
  if (!error && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  if (error) DeleteFileW(temporary.c_str());
  return error;
}

void OutputSet::Add(const std::wstring& name, std::string bytes) { files_.push_back({name, std::move(bytes)}); }

std::vector<std::wstring> OutputSet::Names() const {
  std::vector<std::wstring> names;
  for (const File& file : files_) names.push_back(file.name);
  return names;
}

void OutputSet::Keep(const std::wstring& path, std::string what) { kept_.push_back({path, std::move(what)}); }

void OutputSet::CheckFolder() const {
  if (Exists(folder_.absolute) && !IsFolder(folder_.absolute))
    throw BadInput("the output folder " + folder_.Shown() + " is a file");
}

void OutputSet::CheckNames(const std::vector<std::wstring>& names) const {
  if (Refusal(names).empty()) return;
  // A refused run leaves no dead run's set half switched: what it finishes may change what it
  // refuses, so it looks again.
  {
    const FolderTurn turn(folder_, false);
    if (turn.Taken()) {
      const RunInterruption::Change change;
      FinishDeadRuns();
    }
  }
  const std::string refusal = Refusal(names);
  if (!refusal.empty()) throw BadInput(refusal);
}

std::string OutputSet::Refusal(const std::vector<std::wstring>& names) const {
  if (!IsFolder(folder_.absolute)) return {};
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Absolute(folder_, L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    std::string twin;
    do {
      for (const std::wstring& name : names)
        if (twin.empty() && name != found.cFileName &&
            CompareStringOrdinal(name.c_str(), -1, found.cFileName, -1, TRUE) == CSTR_EQUAL)
          twin = "the output folder " + folder_.Shown() + " holds " + Utf8(found.cFileName) +
                 ", which Windows takes for the output " + Utf8(name) +
                 " and would write into; rename it, or give another output folder";
    } while (twin.empty() && FindNextFileW(search, &found));
    FindClose(search);
    if (!twin.empty()) return twin;
  }
  std::string others;
  int count = 0, readOnly = 0;
  for (const std::wstring& name : names) {
    const FolderEntry entry = EntryAt(Absolute(folder_, name));
    if (entry.kind == EntryKind::kNone || entry.kind == EntryKind::kFile) continue;
    readOnly += entry.kind == EntryKind::kReadOnlyFile;
    others += (count++ ? ", " : "") + Utf8(name) + " (" + EntryText(entry.kind) +
              (entry.kind == EntryKind::kUnknown ? ": " + SystemReason(entry.error) : "") + ")";
  }
  // A read-only file would be moved aside and then stay there: Wine removes none.
  if (count)
    return "the output folder " + folder_.Shown() + " holds what a run never replaces under the outputs' names: " + others +
           "; a run replaces files only, never " + (readOnly ? "a read-only file, " : "") +
           "a link (nor what it leads to), a folder, a pipe or a device: move " + (count > 1 ? "them" : "it") + " away" +
           (readOnly ? readOnly > 1 ? " (or make the read-only ones writable)" : " (or make it writable)" : "") +
           ", or give another output folder";
  for (const std::wstring& name : names) {
    FileIdentity output, input;
    if (!FollowedIdentity(Absolute(folder_, name), output)) continue;
    for (const Kept& kept : kept_)
      if (FollowedIdentity(kept.path, input) && input == output)
        return "the output " + PathOf(name).Shown() + " would replace " + kept.what + "; give another output folder";
  }
  return {};
}

std::string OutputSet::Left(const StagingFolder& staging) const {
  const UserPath run = folder_.Child(staging.Name());
  std::string earlier, waiting, links;
  int waitingCount = 0;
  for (const File& file : files_) {
    const EntryKind aside = EntryAt(staging.EarlierPathOf(file.name)).kind;
    if (aside == EntryKind::kLink || aside == EntryKind::kFolderLink)
      links += "; the symbolic link put under " + Utf8(file.name) + " meanwhile waits in " + run.Shown() + " as earlier." +
               Utf8(file.name) + " (no call of Wine's moves a link without what it leads to): move it back by hand";
    else if (aside != EntryKind::kNone)
      waiting += (waitingCount++ ? ", " : "") + Utf8(file.name);
    else if (Exists(Absolute(folder_, file.name)))
      earlier += (earlier.empty() ? "" : ", ") + Utf8(file.name);
  }
  std::string text = earlier.empty() ? "no earlier outputs are left in " + folder_.Shown()
                                     : "the earlier " + earlier + " in " + folder_.Shown() + " are left as they were";
  if (!waiting.empty())
    text += "; the earlier " + waiting + " could not be put back: " + (waitingCount > 1 ? "they wait" : "it waits") +
            " in " + run.Shown() + " for the next run into " + folder_.Shown();
  text += links;
  if (waiting.empty() && links.empty() && Exists(run.absolute))
    text += "; " + run.Shown() + " is left, with this run's record, for the next run into " + folder_.Shown();
  return text;
}

std::vector<std::wstring> OutputSet::EveryOutput() const {
  std::vector<std::wstring> names = everyOutput_;
  for (const File& file : files_)
    if (std::find(names.begin(), names.end(), file.name) == names.end()) names.push_back(file.name);
  return names;
}

KeptFolderNotice OutputSet::KeptSaid() const {
  return [this](const std::wstring& run, const std::vector<std::wstring>& entries) {
    if (std::find(keptSaid_.begin(), keptSaid_.end(), run) != keptSaid_.end()) return;
    keptSaid_.push_back(run);
    std::string named;
    for (const std::wstring& entry : entries) named += (named.empty() ? "" : ", ") + Utf8(entry);
    const char* them = entries.size() > 1 ? "them" : "it";
    std::fprintf(stderr,
                 "Kymora analyze: %s holds %s, which no run wrote there: the folder stays for %s, with nothing of "
                 "the run's but its record; move %s away, and the next run into %s removes the folder\n",
                 folder_.Child(run).Shown().c_str(), named.c_str(), them, them, folder_.Shown().c_str());
    std::fflush(stderr);
  };
}

void OutputSet::FinishDeadRuns() const {
  const StepFailure dead = StagingFolder::FinishDeadRuns(folder_.absolute, EveryOutput(), KeptSaid());
  const UserPath deadRun = folder_.Child(dead.run);
  if (!dead.unremoved.empty())
    throw BadInput("a run into " + folder_.Shown() + " left " + deadRun.Child(dead.unremoved).Shown() +
                   ", which cannot be removed: " + WhyNotRemoved(deadRun.Child(dead.unremoved), dead.error) +
                   "; nothing was written");
  if (dead.error == kNotAFileOfItsOwn)
    throw BadInput("a run into " + folder_.Shown() + " did not finish moving its outputs into place, and what waits in " +
                   deadRun.Shown() + " as earlier." + Utf8(dead.name) + " is " + EntryText(dead.found) +
                   ", which a run does not move (no call of Wine's moves a link without what it leads to): move it "
                   "back to " + PathOf(dead.name).Shown() + " by hand; nothing was written");
  if (dead.error)
    throw BadInput("a run into " + folder_.Shown() + " did not finish moving its outputs into place, and its earlier " +
                   Utf8(dead.name) + " cannot be put back: " +
                   (dead.error == ERROR_ALREADY_EXISTS ? PathOf(dead.name).Shown() + " holds " + Holding(dead.found) +
                                                             " now (moved away, the earlier one goes back)"
                                                       : SystemReason(dead.error)) +
                   "; it waits in " + deadRun.Shown() + ", and nothing was written");
}

void OutputSet::Commit() {
  CheckFolder();
  if (DWORD error = MakeFolder(folder_.absolute))
    throw BadInput("the output folder " + folder_.Shown() + " cannot be made: " + SystemReason(error));
  if (files_.empty()) return;
  const FolderTurn turn(folder_);
  // From here the folder changes: a stop waits for the next step, which ends the run with the
  // earlier set put back or the new one in place.
  const RunInterruption::Change change;
  CheckNames(Names());
  FinishDeadRuns();
  StagingFolder staging(folder_.absolute, EveryOutput(), KeptSaid());
  if (DWORD error = staging.Make()) {
    const UserPath taken = folder_.Child(staging.Name());
    if (error == ERROR_ALREADY_EXISTS)
      throw BadInput("this run's folder cannot be made in " + folder_.Shown() + ": " + taken.Shown() + " is " +
                     EntryText(EntryAt(taken.absolute).kind) + ", not a run's folder, and each other name it could "
                     "take, up to " + Utf8(staging.LastName()) +
                     ", is held as well: move them away, or give another output folder; nothing was written");
    throw BadInput("cannot write " + PathOf(files_.front().name).Shown() + ": " + SystemReason(error) + "; " +
                   Left(staging));
  }
  for (const File& file : files_) {
    if (RunInterruption::Requested()) {
      staging.Finish();
      RunInterruption::End();
    }
    if (DWORD error = WriteFlushed(staging.PathOf(file.name), file.bytes, HookNames("KYMORA_BATCH_FAIL_FLUSH", file.name))) {
      staging.Finish();
      throw BadInput("cannot write " + PathOf(file.name).Shown() + ": " + SystemReason(error) + "; " + Left(staging));
    }
    if (HookNames("KYMORA_BATCH_STOP_AFTER", file.name)) TerminateProcess(GetCurrentProcess(), 9);
  }
  const StepFailure failure = staging.Switch(Names(), [] { return !RunInterruption::Requested(); });
  if (failure.error == ERROR_CANCELLED) RunInterruption::End();
  if (!failure.unremoved.empty()) {
    const UserPath unremoved = folder_.Child(staging.Name()).Child(failure.unremoved);
    throw BadInput(folder_.Shown() + " holds this run's outputs, every one in its place, but the earlier " +
                   Utf8(failure.name) + " cannot be removed: " + WhyNotRemoved(unremoved, failure.error) + "; it waits in " +
                   unremoved.Shown() + ", with this run's record, for the next run into " + folder_.Shown());
  }
  if (failure.error == kNotAFileOfItsOwn)
    throw BadInput("cannot replace " + PathOf(failure.name).Shown() + ": " +
                   (failure.found == EntryKind::kFile           ? "it changed while this run replaced it"
                    : failure.found == EntryKind::kReadOnlyFile ? "it is a read-only file now, which Wine does not remove"
                                                                : "it is " + EntryText(failure.found) +
                                                                      " now, and a run replaces files only") +
                   "; " + Left(staging));
  if (failure.error)
    throw BadInput((Exists(Absolute(folder_, failure.name)) ? "cannot replace " : "cannot write ") +
                   PathOf(failure.name).Shown() + ": " + SystemReason(failure.error) + "; " + Left(staging));
  RunInterruption::Placed();
  // A stop that came during the last steps ends the run here, before it goes on as done.
  if (RunInterruption::Requested()) RunInterruption::End();
}

}  // namespace Kymora
