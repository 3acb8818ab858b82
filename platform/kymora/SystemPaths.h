#pragma once
// The paths the system hands out, each whole at any length: a loaded module's file, an
// environment variable's value, a path made full and the folder for temporary files. Windows
// and Wine name files well beyond MAX_PATH characters, where a buffer of that size cut the
// path short or gave none, and a caller went on with another file than the one named. Kernel
// calls only: the batch's launcher, which loads no more, uses them too.
#include <windows.h>

#include <string>

namespace Kymora {

// The file a loaded module (null: the program) was loaded from; empty when the system cannot
// say (GetLastError says why).
std::wstring ModuleFileName(HMODULE module);

// An environment variable's value; empty when it is not set or empty.
std::wstring EnvironmentValue(const wchar_t* name);

// The path made full against the current folder ("." and ".." taken out); empty when the
// system cannot make it so.
std::wstring FullPathName(const std::wstring& path);

// The folder for temporary files, its closing separator kept; empty when the system gives none
// (GetLastError says why: this one names no folder longer than MAX_PATH).
std::wstring TemporaryFolder();

}  // namespace Kymora
