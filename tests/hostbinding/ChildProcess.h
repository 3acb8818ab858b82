#pragma once
// Runs a program of the build in a child process and collects what it wrote to standard
// output, for tests of behaviour that ends or owns a whole process (loading, exit work).
#include <windows.h>

#include <string>
#include <vector>

namespace ChildProcess {

struct Result {
  DWORD exitCode = 0;
  std::vector<std::wstring> lines;  // standard output, one entry per line
};

// Runs "program arguments" with standard output captured; waits at most timeout.
Result Run(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs = 30000);

// This program filtered to its child tests (a gtest filter), run under the user settings of a
// comma as decimal separator (with "." between thousands and ";" between list items) and
// with the variable set to 1, so that the child tests know they are the child; the settings
// are put back afterwards. The child's output is printed.
Result RunUnderCommaDecimals(const std::wstring& filter, const wchar_t* childVariable);

// A build path given in the build system's form ("/work/.../x.exe") as a Windows path.
std::wstring BuildPath(const char* path);

// A fresh empty folder under the temporary folder, removed with its files when it goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::wstring& Path() const { return path_; }
  // Copies a file into the folder under its own name; returns the copy's path.
  std::wstring Copy(const std::wstring& file);

 private:
  std::wstring path_;
  std::vector<std::wstring> files_;
};

}  // namespace ChildProcess
