#include "platform/kymora/StagingFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/TestPause.h"

namespace Kymora {
namespace {

const wchar_t kRunPrefix[] = L".kymora-run.";
const wchar_t kRecordName[] = L"record.txt";
const wchar_t kEarlierPrefix[] = L"earlier.";
const char kTitle[] = "The outputs of a Kymora run on their way into the folder above; a later run into that folder "
                      "puts the earlier ones back or finishes the switch, whichever this record says.";
const char kMade[] = "new ";
// Closes the new files' identities: a record without it may have been cut short among them.
const char kAllNamed[] = "every new file named";
const char kPlacing[] = "placing ";
const char kDone[] = "done";
// Ends the record of a finished folder that stays for what another program put in it.
const char kKept[] = "kept for what no run wrote";
// The names a run's folder may take: the process id, then the id with a digit from 1 to 9
// after it (all digits, as every run's folder is named).
constexpr int kRunFolderNames = 10;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The number a test hook's variable gives, 0 when it is not set.
int HookNumber(const char* variable) {
  const char* number = std::getenv(variable);
  return number ? std::atoi(number) : 0;
}

// The names of the entries in a folder that match a pattern, whatever they are.
std::vector<std::wstring> EntriesIn(const std::wstring& folder, const std::wstring& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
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

// A file's identity as the record holds it: seven hexadecimal fields, joined by dots.
std::string IdentityText(const FileIdentity& identity) {
  char text[128];
  std::snprintf(text, sizeof text, "%08lx.%08lx.%08lx.%08lx.%08lx.%08lx.%08lx", identity.volume, identity.indexHigh,
                identity.indexLow, identity.sizeHigh, identity.sizeLow, identity.written.dwHighDateTime,
                identity.written.dwLowDateTime);
  return text;
}

bool ParseIdentity(const std::string& text, FileIdentity& identity) {
  char after = 0;
  return std::sscanf(text.c_str(), "%8lx.%8lx.%8lx.%8lx.%8lx.%8lx.%8lx%c", &identity.volume, &identity.indexHigh,
                     &identity.indexLow, &identity.sizeHigh, &identity.sizeLow, &identity.written.dwHighDateTime,
                     &identity.written.dwLowDateTime, &after) == 7;
}

// What a run's record says.
struct Record {
  bool titled = false;
  bool allNamed = false;
  bool done = false;
  bool kept = false;
  std::vector<std::wstring> placing;
  // The new files' identities by name; none in a record of a run before they were written.
  std::map<std::wstring, FileIdentity> made;
};

// Whether the text is the start of a record's title, cut short there (empty, say): a run killed
// as it began its record.
bool TitleCutShort(const std::string& text) {
  return text.size() < sizeof kTitle - 1 && std::string(kTitle).compare(0, text.size(), text) == 0;
}

Record ReadRecord(const std::string& text) {
  Record record;
  record.titled = text.compare(0, sizeof kTitle - 1, kTitle) == 0;
  for (size_t at = text.find('\n'); record.titled && at != std::string::npos && at + 1 < text.size();) {
    const size_t end = text.find('\n', at + 1);
    if (end == std::string::npos) break;  // a line cut short (a full disk): its step was not taken
    const std::string line = text.substr(at + 1, end - at - 1);
    if (line.rfind(kPlacing, 0) == 0) record.placing.push_back(Wide(line.substr(sizeof kPlacing - 1)));
    const size_t space = line.find(' ', sizeof kMade - 1);
    FileIdentity identity;
    if (line.rfind(kMade, 0) == 0 && space != std::string::npos &&
        ParseIdentity(line.substr(sizeof kMade - 1, space - (sizeof kMade - 1)), identity))
      record.made[Wide(line.substr(space + 1))] = identity;
    record.allNamed = record.allNamed || line == kAllNamed;
    record.done = record.done || line == kDone;
    record.kept = record.kept || line == kKept;
    at = end;
  }
  return record;
}

bool IsOutput(const std::wstring& name, const std::vector<std::wstring>& outputs) {
  return std::find(outputs.begin(), outputs.end(), name) != outputs.end();
}

// Whether an entry of a run's folder is the run's own: an output's name, "earlier." and one, or
// the record. Anything else another program put there.
bool IsRunsOwn(const std::wstring& entry, const std::vector<std::wstring>& outputs) {
  if (entry == kRecordName) return true;
  const size_t prefix = std::char_traits<wchar_t>::length(kEarlierPrefix);
  return IsOutput(entry.rfind(kEarlierPrefix, 0) == 0 ? entry.substr(prefix) : entry, outputs);
}

// Whether the record's identities name every new file in the run's folder at `path`: in a record
// written before they were closed by their line, a run killed as it wrote them named only some.
// (The earlier files are moved aside only once every identity is written.)
bool NamesEveryNewFile(const std::wstring& path, const Record& record, const std::vector<std::wstring>& outputs) {
  for (const std::wstring& name : EntriesIn(path, L"*"))
    if (IsOutput(name, outputs) && !record.made.count(name)) return false;
  return true;
}

// Puts the earlier files of a record without identities back as runs did before: each over
// whatever holds its name; and removes the new files placed where none was before.
StepFailure PutBackOverAnything(const std::wstring& folder, const std::wstring& run, const Record& record,
                                const std::vector<std::wstring>& outputs) {
  const std::wstring path = folder + L"\\" + run;
  StepFailure failure;
  // A new file placed where no earlier one was: neither it nor an earlier one is left here.
  std::vector<std::wstring> placedAlone;
  for (const std::wstring& name : record.placing)
    if (!Exists(path + L"\\" + name) && !Exists(path + L"\\" + kEarlierPrefix + name)) placedAlone.push_back(name);
  const size_t prefix = std::char_traits<wchar_t>::length(kEarlierPrefix);
  for (const std::wstring& earlier : EntriesIn(path, std::wstring(kEarlierPrefix) + L"*")) {
    if (!IsRunsOwn(earlier, outputs)) continue;
    const std::wstring name = earlier.substr(prefix);
    if (!MoveFileExW((path + L"\\" + earlier).c_str(), (folder + L"\\" + name).c_str(), MOVEFILE_REPLACE_EXISTING) &&
        !failure.error)
      failure = {GetLastError(), name, run};
  }
  for (const std::wstring& name : placedAlone) {
    const DWORD error = RemoveFileItself(folder + L"\\" + name);
    if (error && error != ERROR_FILE_NOT_FOUND && !failure.error) failure = {error, name, run};
  }
  return failure;
}

// Puts the earlier files back, each over nothing but the run's own new file (moved into the
// run's folder first), and takes the run's new files placed where none was before into it. What
// holds a name otherwise stays, and so does the earlier file: the first failure.
StepFailure PutBack(const std::wstring& folder, const std::wstring& run, const Record& record) {
  const std::wstring path = folder + L"\\" + run;
  StepFailure failure;
  const auto fail = [&failure](StepFailure step) {
    if (!failure.error) failure = std::move(step);
  };
  // For tests: with KYMORA_BATCH_PAUSE_IN_PUT_BACK set to N, the N-th move of the run's own new
  // file off a name pauses as the switch's do, between its check and its rename.
  const int pauseAt = HookNumber("KYMORA_BATCH_PAUSE_IN_PUT_BACK");
  const std::wstring pauseFile = PauseFile();
  int moves = 0;
  const auto checked = [&] {
    if (++moves == pauseAt && !pauseFile.empty())
      PauseWhile(pauseFile, "in step " + std::to_string(moves) + " of the put-back");
  };
  std::vector<std::wstring> placedAlone;
  for (const std::wstring& name : record.placing)
    if (EntryAt(path + L"\\" + name).kind == EntryKind::kNone &&
        EntryAt(path + L"\\" + kEarlierPrefix + name).kind == EntryKind::kNone)
      placedAlone.push_back(name);
  // Looked for by name: Wine does not list a link that leads nowhere.
  for (const auto& [name, identity] : record.made) {
    const std::wstring aside = path + L"\\" + kEarlierPrefix + name, final = folder + L"\\" + name;
    // What landed here in place of an earlier file goes back too, but for a link (or a pipe), which
    // no call of Wine's moves.
    const EntryKind kind = EntryAt(aside).kind;
    if (kind == EntryKind::kNone) continue;
    if (!IsFileOfItsOwn(kind) && kind != EntryKind::kFolder) {
      fail({kNotAFileOfItsOwn, name, run, kind});
      continue;
    }
    EntryKind there = EntryAt(final).kind;
    if (there != EntryKind::kNone) {
      const DWORD error = IsFileOfItsOwn(there) ? MoveFileItself(final, path + L"\\" + name, there, &identity, checked)
                                                : kNotAFileOfItsOwn;
      if (error) {
        fail({error == kNotAFileOfItsOwn ? DWORD{ERROR_ALREADY_EXISTS} : error, name, run, there});
        continue;
      }
    }
    if (!MoveFileExW(aside.c_str(), final.c_str(), 0)) fail({GetLastError(), name, run});
  }
  for (const std::wstring& name : placedAlone) {
    const auto made = record.made.find(name);
    if (made == record.made.end()) continue;
    EntryKind there;
    const DWORD error = MoveFileItself(folder + L"\\" + name, path + L"\\" + name, there, &made->second, checked);
    // What is not the run's own stays.
    if (error && error != kNotAFileOfItsOwn && error != ERROR_FILE_NOT_FOUND) fail({error, name, run});
  }
  return failure;
}

// Ends the record at `path` of a finished folder with the line that keeps it for what another
// program put there (on a line of its own after one cut short); whether it was written whole.
bool MarkKept(const std::wstring& path, const std::string& text) {
  HANDLE record = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (record == INVALID_HANDLE_VALUE) return false;
  const std::string line = (text.back() == '\n' ? "" : "\n") + std::string(kKept) + "\n";
  DWORD written = 0;
  const bool whole = SetFilePointer(record, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
                     WriteFile(record, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                     written == line.size();
  CloseHandle(record);
  return whole;
}

// Finishes the run's folder `run` in `folder` by its record, open for reading, which this
// closes. A folder whose record has another title is not a run's and stays as it is; one whose
// record is cut short in its title holds nothing else of a run's, and goes when it holds nothing
// else at all. A finished folder that holds what another program put there stays for it, its
// record marked so, and `kept` hears of it.
StepFailure FinishRun(const std::wstring& folder, const std::wstring& run, HANDLE record,
                      std::vector<std::wstring> outputs, const KeptFolderNotice& kept) {
  const std::wstring path = folder + L"\\" + run;
  const std::string text = ReadFromStart(record);
  Record said = ReadRecord(text);
  // What the record names is the run's own too, whatever outputs the run that finishes it writes.
  for (const auto& entry : said.made) outputs.push_back(entry.first);
  if (!said.titled) {
    CloseHandle(record);
    if (TitleCutShort(text) && EntriesIn(path, L"*") == std::vector<std::wstring>{kRecordName}) {
      DeleteFileW((path + L"\\" + kRecordName).c_str());
      RemoveDirectoryW(path.c_str());
    }
    return {};
  }
  // Finished already: nothing of the run's is left but what another program might have named so.
  if (said.kept) {
    said.done = true;
    said.made.clear();
  }
  // Identities cut short, of a run killed as it wrote them, are none: nothing was moved yet.
  if (!said.allNamed && !NamesEveryNewFile(path, said, outputs)) said.made.clear();
  StepFailure failure;
  if (!said.done) {
    if (said.made.empty()) {
      failure = PutBackOverAnything(folder, run, said, outputs);
      // The set is mixed: the record stays for the next run to try again.
      if (failure.error) {
        CloseHandle(record);
        return failure;
      }
    } else {
      failure = PutBack(folder, run, said);
    }
  }
  // What is left is the run's own: the new files not placed, or the earlier ones replaced (an
  // earlier one that did not go back stays). One that cannot be removed keeps the folder and its
  // record for the next run. They are its files of the set's names where the record names them,
  // else every entry of the set's names.
  std::vector<std::wstring> own;
  for (const auto& entry : said.made) own.insert(own.end(), {entry.first, kEarlierPrefix + entry.first});
  if (said.made.empty())
    for (const std::wstring& name : EntriesIn(path, L"*"))
      if (IsRunsOwn(name, outputs)) own.push_back(name);
  const size_t prefix = std::char_traits<wchar_t>::length(kEarlierPrefix);
  for (const std::wstring& name : own) {
    const bool earlier = name.rfind(kEarlierPrefix, 0) == 0;
    if (name == kRecordName || (earlier && !said.done) || EntryAt(path + L"\\" + name).kind == EntryKind::kNone) continue;
    // Still there (a link that leads nowhere cannot even be opened): it stays with the record.
    const DWORD error = RemoveFileItself(path + L"\\" + name);
    if (EntryAt(path + L"\\" + name).kind != EntryKind::kNone && !failure.error)
      failure = {error ? error : kNotAFileOfItsOwn, earlier ? name.substr(prefix) : name, run, EntryKind::kFile, name};
  }
  CloseHandle(record);
  if (failure.error) return failure;
  std::vector<std::wstring> others;
  for (const std::wstring& name : EntriesIn(path, L"*"))
    if (!IsRunsOwn(name, outputs)) others.push_back(name);
  const std::wstring recordPath = path + L"\\" + kRecordName;
  if (others.empty()) {
    DeleteFileW(recordPath.c_str());
    RemoveDirectoryW(path.c_str());
    return {};
  }
  // Unmarked, the record would have later runs put back again what this one did; without it the
  // folder is no longer a run's.
  if (!said.kept && !MarkKept(recordPath, text)) DeleteFileW(recordPath.c_str());
  if (kept) kept(run, others);
  return {};
}

}  // namespace

StepFailure StagingFolder::FinishDeadRuns(const std::wstring& folder, const std::vector<std::wstring>& outputs,
                                          const KeptFolderNotice& kept) {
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
    // A link to a folder, of a run's name, is no run's folder.
    if (EntryAt(path).kind != EntryKind::kFolder) continue;
    // A live run holds its record open for writing, so this open fails while it lives.
    HANDLE record = CreateFileW((path + L"\\" + kRecordName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (record == INVALID_HANDLE_VALUE) {
      // A run killed before it made its record left the folder empty.
      if (GetLastError() == ERROR_FILE_NOT_FOUND) RemoveDirectoryW(path.c_str());
      continue;
    }
    StepFailure failure = FinishRun(folder, run, record, outputs, kept);
    if (failure.error && !first.error) first = failure;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return first;
}

StagingFolder::StagingFolder(std::wstring folder, std::vector<std::wstring> outputs, KeptFolderNotice kept)
    : folder_(std::move(folder)), outputs_(std::move(outputs)), kept_(std::move(kept)),
      name_(kRunPrefix + std::to_wstring(GetCurrentProcessId())), path_(folder_ + L"\\" + name_) {}

DWORD StagingFolder::Make() {
  stopAt_ = HookNumber("KYMORA_BATCH_STOP_AT_STEP");
  stopAtLine_ = HookNumber("KYMORA_BATCH_STOP_AT_LINE");
  stopInLine_ = HookNumber("KYMORA_BATCH_STOP_IN_LINE");
  pauseWhile_ = PauseFile();
  pauseAt_ = pauseWhile_.empty() ? 0 : HookNumber("KYMORA_BATCH_PAUSE_AT_STEP");
  pauseInAt_ = pauseWhile_.empty() ? 0 : HookNumber("KYMORA_BATCH_PAUSE_IN_STEP");
  const std::wstring first = name_;
  for (int n = 0; n < kRunFolderNames; ++n) {
    name_ = first + (n ? std::to_wstring(n) : L"");
    path_ = folder_ + L"\\" + name_;
    const DWORD error = MakeHere();
    if (error != ERROR_ALREADY_EXISTS) return error;
  }
  name_ = first;
  path_ = folder_ + L"\\" + name_;
  return ERROR_ALREADY_EXISTS;
}

std::wstring StagingFolder::LastName() const {
  return kRunPrefix + std::to_wstring(GetCurrentProcessId()) + std::to_wstring(kRunFolderNames - 1);
}

DWORD StagingFolder::MakeHere() {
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
  std::string text = line + "\n";
  ++lines_;
  // The test hooks' kill with half of this line written, or all of it.
  const bool stopsHere = lines_ == stopInLine_ || lines_ == stopAtLine_;
  if (lines_ == stopInLine_) text.resize(text.size() / 2);
  DWORD written = 0;
  const BOOL wrote = WriteFile(record_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  if (stopsHere) TerminateProcess(GetCurrentProcess(), 9);
  if (!wrote) return false;
  if (written == text.size()) return true;
  SetLastError(ERROR_DISK_FULL);
  return false;
}

void StagingFolder::Pause(int at, const char* where, const std::function<bool()>& goOn) const {
  if (steps_ == at) PauseWhile(pauseWhile_, std::string(where) + " step " + std::to_string(steps_) + " of the switch", goOn);
}

bool StagingFolder::Step(const std::function<bool()>& goOn) {
  ++steps_;
  if (steps_ == stopAt_) TerminateProcess(GetCurrentProcess(), 9);
  Pause(pauseAt_, "before", goOn);
  return goOn();
}

StepFailure StagingFolder::Switch(const std::vector<std::wstring>& names, const std::function<bool()>& goOn) {
  StepFailure failure;
  // Each new file's identity, by which a later run tells it under its final name from what
  // another program put there.
  for (const std::wstring& name : names) {
    FileIdentity identity;
    if (!FileIdentityAt(PathOf(name), identity)) {
      failure = {GetLastError() ? GetLastError() : DWORD{ERROR_FILE_NOT_FOUND}, name, name_};
      break;
    }
    if (!Append(kMade + IdentityText(identity) + " " + Utf8(name))) {
      failure = {GetLastError(), name, name_};
      break;
    }
  }
  if (!failure.error && !Append(kAllNamed)) failure = {GetLastError(), names.back(), name_};
  const auto pauseIn = [&] { Pause(pauseInAt_, "in", goOn); };
  for (const std::wstring& name : names) {
    if (failure.error) break;
    const std::wstring final = folder_ + L"\\" + name;
    EntryKind found = EntryAt(final).kind;
    if (found == EntryKind::kNone) continue;
    if (!Step(goOn)) {
      failure = {ERROR_CANCELLED, name, name_};
      break;
    }
    // A read-only file would move aside and then stay there, never removed.
    const DWORD error = found == EntryKind::kFile ? MoveFileItself(final, EarlierPathOf(name), found, nullptr, pauseIn)
                                                   : kNotAFileOfItsOwn;
    if (error) failure = {error, name, name_, found};
  }
  for (size_t i = 0; !failure.error && i < names.size(); ++i) {
    const std::wstring final = folder_ + L"\\" + names[i];
    if (!Step(goOn)) {
      failure = {ERROR_CANCELLED, names[i], name_};
      break;
    }
    // What another program put under the name since it was moved aside stays there (a move
    // over a link that leads nowhere would replace it).
    EntryKind there = EntryAt(final).kind;
    DWORD error = there == EntryKind::kNone ? 0 : kNotAFileOfItsOwn;
    if (!error && (!Append(kPlacing + Utf8(names[i])) || !MoveFileExW(PathOf(names[i]).c_str(), final.c_str(), 0))) {
      error = GetLastError();
      there = EntryAt(final).kind;
      if (error == ERROR_ALREADY_EXISTS && there != EntryKind::kNone) error = kNotAFileOfItsOwn;
    }
    if (error) failure = {error, names[i], name_, IsFileOfItsOwn(there) ? EntryKind::kFile : there};
  }
  if (!failure.error && !Append(kDone)) failure = {GetLastError(), names.back(), name_};
  if (failure.error) {
    Finish();
    return failure;
  }
  // Past the last move in, the new set is whole: the removals go on whatever goOn says; one
  // that fails is tried again as the folder is finished, which says so.
  for (const std::wstring& name : names) {
    const std::wstring earlier = PathOf(kEarlierPrefix + name);
    if (!Exists(earlier)) continue;
    Step(goOn);
    RemoveFileItself(earlier);
  }
  return Finish();
}

std::wstring StagingFolder::EarlierPathOf(const std::wstring& name) const { return PathOf(kEarlierPrefix + name); }

StepFailure StagingFolder::Finish() {
  if (record_ == INVALID_HANDLE_VALUE) return {};
  return FinishRun(folder_, name_, std::exchange(record_, INVALID_HANDLE_VALUE), outputs_, kept_);
}

}  // namespace Kymora
