#pragma once
// The user's regional settings (HKCU\Control Panel\International) changed for a test: the
// system reads them when a process starts, so a test sets them and runs its checks in a
// child process. The old values come back (or are removed) when the object goes.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/hostbinding/ChildProcess.h"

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

// Runs this program's tests that filter names in a child process, with the regional settings
// values (name, value) and the environment variable set to "1" for it; both are put back.
ChildProcess::Result RunWithInternationalSettings(
    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values, const wchar_t* variable,
    const wchar_t* filter);
