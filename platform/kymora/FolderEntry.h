#pragma once
// What stands under a name in a folder, told without going through a symbolic link, and the
// moves and removals of the batch's own files that act on the file of that name itself, never on
// what a link there leads to. Under Wine a file opened by a link's name is the link's target, and
// a move or removal through it moves or removes the target; Wine also lists a link to a file as
// a plain file, and a link that leads nowhere not at all (its name is found, its entry is not).
// So a link is told by where its handle ends: not at the folder's own path and the name.
#include <windows.h>

#include <string>

namespace Kymora {

enum class EntryKind {
  kNone,        // nothing under the name
  kFile,        // a file of its own (a hard link is one)
  kLink,        // a symbolic link to a file, or one that leads nowhere
  kFolderLink,  // a symbolic link to a folder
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

// Where a path ends, every link followed; empty when the system cannot say.
std::wstring FinalPathOf(const std::wstring& path);

// The kind as a message names it: "a symbolic link", "a folder", ...
std::string EntryText(EntryKind kind);

// The error code of a move or removal below that found no file of its own under the name.
constexpr DWORD kNotAFileOfItsOwn = ERROR_CANT_ACCESS_FILE;

// Moves the file at `from` to `to` (a path on its volume that names nothing yet) when it is a
// file of its own; kNotAFileOfItsOwn, setting `found`, when something else stands there; the
// system's error code, or 0.
DWORD MoveFileItself(const std::wstring& from, const std::wstring& to, EntryKind& found);

// Removes the file at `path` when it is a file of its own (anything else stays as it is:
// kNotAFileOfItsOwn); the system's error code, or 0.
DWORD RemoveFileItself(const std::wstring& path);

}  // namespace Kymora
