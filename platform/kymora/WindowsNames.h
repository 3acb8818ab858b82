#pragma once
// Names of files and folders that Windows reads otherwise than Linux does. Under Wine a Linux
// path becomes a Windows one, and a name part such as "aux.csv" (a device), "res." (whose
// trailing dot Windows drops) or "a?b" (a character Windows forbids) then names another file
// or none. Wine reaches such a file by its whole Linux path, "\\?\unix\..." with backslashes,
// which only a backslash inside a name defeats.
#include <string>

namespace Kymora {

// Why Windows reads one part of a path (a file or folder name) otherwise than as it stands:
// "a reserved device name", "a trailing dot", "a trailing space" or "the character ?";
// empty when Windows reads it as written ("." and ".." included).
std::string WindowsReadsOtherwise(const std::wstring& name);

}  // namespace Kymora
