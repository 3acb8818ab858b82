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

// Runs this program's tests that match filter (a --gtest_filter pattern) in a child process
// under a comma as the user's decimal separator (a point groups thousands, a semicolon
// separates lists), with childVariable set to 1 for the child alone. Prints the child's
// output and gives its exit code.
DWORD RunUnderCommaDecimal(const wchar_t* childVariable, const std::wstring& filter);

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
};

}  // namespace ChildProcess
