#pragma once
// The user's regional settings in the prefix's registry (HKCU\Control Panel\International),
// set for a test and put back, or removed when they were not there, whatever happens. The
// system may read them only when a process starts: a test sets them and runs its checks in a
// child process.
#include <windows.h>

#include <string>
#include <vector>

namespace TestSupport {

class InternationalSettings {
 public:
  InternationalSettings();
  ~InternationalSettings();
  InternationalSettings(const InternationalSettings&) = delete;
  InternationalSettings& operator=(const InternationalSettings&) = delete;

  void Set(const wchar_t* name, const wchar_t* value);

 private:
  struct Saved {
    std::wstring name, value;
    bool existed;
  };
  HKEY key_ = nullptr;
  std::vector<Saved> saved_;
};

// The path of the running test program.
std::wstring ThisProgram();

}  // namespace TestSupport
