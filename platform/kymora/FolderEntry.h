#pragma once
// What stands under a name in a folder, told without going through a symbolic link, and the
// moves and removals of the batch's own files that act on the file of that name itself, never on
// what a link there leads to. Under Wine a file opened by a link's name is the link's target, and
// a move or removal through it moves or removes the target; Wine also lists a link to a file as
// a plain file, and a link that leads nowhere not at all (its name is found, its entry is not).
// So a link is told by where its handle ends: not at the folder's own path and the name.
//
// Wine keeps an open file's path with every link in it followed, and renames by that path at the
// moment of the rename: a rename through a handle opened by a link's name moves what the link
// leads to, and one through a handle opened on a file moves whatever another program has put
// under that file's name since. So no call moves a link itself, and a move is checked after it.
#include <windows.h>

#include <functional>
#include <string>

namespace Kymora {

enum class EntryKind {
  kNone,          // nothing under the name
  kFile,          // a file of its own (a hard link is one)
  kReadOnlyFile,  // a file of its own without write permission, which Wine does not remove
  kLink,          // a symbolic link to a file, or one that leads nowhere
  kFolderLink,    // a symbolic link to a folder
  kFolder,
  kSpecial,  // a named pipe, a socket or a device
  kUnknown,  // what the system would not tell (FolderEntry::error says why)
};

struct FolderEntry {
  EntryKind kind = EntryKind::kNone;
  DWORD error = 0;  // for kUnknown: the system's error code
};

// What stands at `path`, a folder's absolute path and a name.
FolderEntry EntryAt(const std::wstring& path);

// Where a path ends, every link followed, however long; empty when the system cannot say.
std::wstring FinalPathOf(const std::wstring& path);

// The kind as a message names it: "a symbolic link", "a folder", ...
std::string EntryText(EntryKind kind);

// Whether the kind is a file of its own, writable or not.
inline bool IsFileOfItsOwn(EntryKind kind) { return kind == EntryKind::kFile || kind == EntryKind::kReadOnlyFile; }

// What tells one file from another: the same volume and file index (and, against file
// systems whose indexes repeat on one volume, the same size and time of writing).
struct FileIdentity {
  DWORD volume = 0, indexHigh = 0, indexLow = 0, sizeHigh = 0, sizeLow = 0;
  FILETIME written = {};
  bool operator==(const FileIdentity& other) const;
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of an open file; false when the system cannot say.
bool IdentityOf(HANDLE file, FileIdentity& identity);
// The identity of the file of its own at `path`; false when something else stands there, or
// nothing, or the system cannot say.
bool FileIdentityAt(const std::wstring& path, FileIdentity& identity);

// The error code of a move or removal below that found no file of its own under the name.
constexpr DWORD kNotAFileOfItsOwn = ERROR_CANT_ACCESS_FILE;

// Moves the file of its own at `from` to `to` (a path on its volume that names nothing yet),
// only when it is the file `expected` names (when given), and checks what landed at `to`: what
// another program put under `from` between the check and the rename is what moves, and it goes
// back under `from` (over nothing), a link excepted, which no call of Wine's moves: that stays
// at `to`, as it is. `checked` runs between the check and the rename (a test's pause). The
// system's error code; kNotAFileOfItsOwn, setting `found` to what stood or landed there (kFile:
// another file than the one checked or expected), when the file did not move; or 0.
DWORD MoveFileItself(const std::wstring& from, const std::wstring& to, EntryKind& found,
                     const FileIdentity* expected = nullptr, const std::function<void()>& checked = {});

// Removes the file at `path` when it is a file of its own (anything else stays as it is:
// kNotAFileOfItsOwn); the system's error code, or 0.
DWORD RemoveFileItself(const std::wstring& path);

}  // namespace Kymora
