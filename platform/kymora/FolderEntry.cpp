#include "platform/kymora/FolderEntry.h"

#include <winternl.h>

#include <utility>
#include <vector>

namespace Kymora {
namespace {

// A handle closed when it goes.
struct OpenEntry {
  HANDLE handle;
  ~OpenEntry() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// What stands at the path, opened with this access (none: a pipe or a device is not touched),
// the link itself where the system opens links so.
HANDLE Open(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// What the system answers a query whose buffer is too small, with the length it wants (or,
// from some calls, without it).
constexpr NTSTATUS kBufferOverflow = static_cast<NTSTATUS>(0x80000005);
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
// The first buffer for an object name, in bytes: a path of MAX_PATH characters fits; and the
// longest name the system gives (a UNICODE_STRING's length is 16 bits).
constexpr size_t kFirstNameBytes = (MAX_PATH + 1) * sizeof(wchar_t);
constexpr size_t kLongestNameBytes = 0xFFFF;

// Where an open entry ends, every link followed, of any length; empty when the system cannot
// say. Read as its object name, in the buffer that name needs: this Wine's
// GetFinalPathNameByHandleW copies it through one of MAX_PATH characters and fails beyond
// (ERROR_MORE_DATA), whatever the caller's buffer. The name "\??\Z:\..." is given as that
// call gives it, "\\?\Z:\...".
std::wstring FinalPath(HANDLE entry) {
  std::vector<char> buffer(sizeof(OBJECT_NAME_INFORMATION) + kFirstNameBytes);
  for (;;) {
    ULONG wanted = 0;
    const NTSTATUS status =
        NtQueryObject(entry, ObjectNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &wanted);
    const bool small = status == kBufferOverflow || status == kBufferTooSmall || status == kInfoLengthMismatch;
    if (small && buffer.size() < sizeof(OBJECT_NAME_INFORMATION) + kLongestNameBytes) {
      // The length wanted, or, where the system does not say it, twice the buffer.
      buffer.resize(wanted > buffer.size() ? wanted : buffer.size() * 2);
      continue;
    }
    const auto* name = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer.data());
    if (status != 0 || !name->Name.Buffer || name->Name.Length == 0) {
      SetLastError(status != 0 ? RtlNtStatusToDosError(status) : ERROR_INVALID_HANDLE);
      return std::wstring();
    }
    std::wstring path(name->Name.Buffer, name->Name.Length / sizeof(wchar_t));
    if (path.compare(0, 4, L"\\??\\") == 0) path[1] = L'\\';
    return path;
  }
}

// The folder part of a path, its separator dropped (kept after a drive: "Z:\"), and the name.
std::pair<std::wstring, std::wstring> Split(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return {L".", path};
  const bool root = cut > 0 && path[cut - 1] == L':';
  return {path.substr(0, root ? cut + 1 : cut), path.substr(cut + 1)};
}

// What the open entry at `path`, listed under `name` in its folder, is. A link is told by the
// system where it opens links themselves, and under Wine, which opens their targets, by where
// the entry ends: elsewhere than the folder's own path and the name.
FolderEntry KindOfOpen(HANDLE entry, const std::wstring& path, const std::wstring& name) {
  if (GetFileType(entry) != FILE_TYPE_DISK) return {EntryKind::kSpecial};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(entry, &info)) return {EntryKind::kUnknown, GetLastError()};
  const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  const EntryKind link = folder ? EntryKind::kFolderLink : EntryKind::kLink;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return {link};
  const OpenEntry above{Open(Split(path).first, 0)};
  if (above.handle == INVALID_HANDLE_VALUE) return {EntryKind::kUnknown, GetLastError()};
  const std::wstring ends = FinalPath(entry), folderEnds = FinalPath(above.handle);
  if (ends.empty() || folderEnds.empty()) return {EntryKind::kUnknown, GetLastError()};
  const bool separated = folderEnds.back() == L'\\';
  if (ends != folderEnds + (separated ? L"" : L"\\") + name) return {link};
  if (folder) return {EntryKind::kFolder};
  return {info.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? EntryKind::kReadOnlyFile : EntryKind::kFile};
}

// The entry at `path` opened with `access` when it is a file of its own: the handle, or
// INVALID_HANDLE_VALUE with the error code in `error` (and what stands there in `found`).
HANDLE OpenFileItself(const std::wstring& path, DWORD access, DWORD& error, EntryKind& found) {
  HANDLE entry = Open(path, access);
  if (entry == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    found = EntryKind::kUnknown;
    return entry;
  }
  const FolderEntry kind = KindOfOpen(entry, path, Split(path).second);
  found = kind.kind;
  if (IsFileOfItsOwn(kind.kind)) return entry;
  CloseHandle(entry);
  error = kind.kind == EntryKind::kUnknown ? kind.error : kNotAFileOfItsOwn;
  return INVALID_HANDLE_VALUE;
}

// Renames the open entry to `to`, which must name nothing; the error code, or 0.
DWORD Rename(HANDLE entry, const std::wstring& to) {
  std::vector<char> rename(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(rename.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  to.copy(info->FileName, to.size());
  info->FileName[to.size()] = L'\0';
  return SetFileInformationByHandle(entry, FileRenameInfo, info, static_cast<DWORD>(rename.size())) ? 0 : GetLastError();
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
  return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow &&
         sizeHigh == other.sizeHigh && sizeLow == other.sizeLow && CompareFileTime(&written, &other.written) == 0;
}

bool IdentityOf(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, info.nFileSizeHigh,
              info.nFileSizeLow, info.ftLastWriteTime};
  return true;
}

bool FileIdentityAt(const std::wstring& path, FileIdentity& identity) {
  // Looked at first without opening: a pipe is never opened here.
  if (!IsFileOfItsOwn(EntryAt(path).kind)) return false;
  DWORD error = 0;
  EntryKind found;
  const OpenEntry file{OpenFileItself(path, 0, error, found)};
  return file.handle != INVALID_HANDLE_VALUE && IdentityOf(file.handle, identity);
}

FolderEntry EntryAt(const std::wstring& path) {
  WIN32_FIND_DATAW listed;
  HANDLE search = FindFirstFileW(path.c_str(), &listed);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {EntryKind::kNone};
    // The name is in the folder and its entry cannot be read: under Wine, a link that leads nowhere.
    if (error == ERROR_NO_MORE_FILES) return {EntryKind::kLink};
    return {EntryKind::kUnknown, error};
  }
  FindClose(search);
  const DWORD attributes = listed.dwFileAttributes;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    return {attributes & FILE_ATTRIBUTE_REPARSE_POINT ? EntryKind::kFolderLink : EntryKind::kFolder};
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return {EntryKind::kLink};
  // Wine lists a pipe, a socket or a device as a file, and gives it no attributes of its own.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {EntryKind::kNone};
    return {error == ERROR_INVALID_PARAMETER ? EntryKind::kSpecial : EntryKind::kUnknown, error};
  }
  const OpenEntry entry{Open(path, 0)};
  if (entry.handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? FolderEntry{EntryKind::kNone} : FolderEntry{EntryKind::kUnknown, error};
  }
  return KindOfOpen(entry.handle, path, listed.cFileName);
}

std::wstring FinalPathOf(const std::wstring& path) {
  const OpenEntry entry{Open(path, 0)};
  return entry.handle == INVALID_HANDLE_VALUE ? std::wstring() : FinalPath(entry.handle);
}

std::string EntryText(EntryKind kind) {
  switch (kind) {
    case EntryKind::kNone: return "nothing";
    case EntryKind::kFile: return "a file";
    case EntryKind::kReadOnlyFile: return "a read-only file";
    case EntryKind::kLink: return "a symbolic link";
    case EntryKind::kFolderLink: return "a symbolic link to a folder";
    case EntryKind::kFolder: return "a folder";
    case EntryKind::kSpecial: return "a named pipe, a socket or a device";
    case EntryKind::kUnknown: break;
  }
  return "something the system does not describe";
}

DWORD MoveFileItself(const std::wstring& from, const std::wstring& to, EntryKind& found, const FileIdentity* expected,
                     const std::function<void()>& checked) {
  DWORD error = 0;
  const OpenEntry file{OpenFileItself(from, DELETE | SYNCHRONIZE, error, found)};
  if (file.handle == INVALID_HANDLE_VALUE) return error;
  FileIdentity moving;
  if (!IdentityOf(file.handle, moving)) return GetLastError();
  if (expected && moving != *expected) {
    found = EntryKind::kFile;
    return kNotAFileOfItsOwn;
  }
  if (checked) checked();
  // A link that leads nowhere, landed, fails the rename after it was made: Wine cannot follow it.
  const DWORD renamed = Rename(file.handle, to);
  if (renamed && EntryAt(to).kind == EntryKind::kNone) return renamed;
  FileIdentity landed;
  if (FileIdentityAt(to, landed) && landed == moving) return 0;
  found = EntryAt(to).kind;
  if (IsFileOfItsOwn(found)) found = EntryKind::kFile;
  // The handle now goes by `to`, which Wine followed to a link's end: a link is not moved again.
  if (found != EntryKind::kLink && found != EntryKind::kFolderLink && found != EntryKind::kUnknown) Rename(file.handle, from);
  return kNotAFileOfItsOwn;
}

DWORD RemoveFileItself(const std::wstring& path) {
  DWORD error = 0;
  EntryKind found;
  const OpenEntry file{OpenFileItself(path, DELETE | SYNCHRONIZE, error, found)};
  if (file.handle == INVALID_HANDLE_VALUE) return error;
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(file.handle, FileDispositionInfo, &disposition, sizeof disposition) ? 0
                                                                                                       : GetLastError();
}

}  // namespace Kymora
