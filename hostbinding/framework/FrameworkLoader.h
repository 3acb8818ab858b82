#pragma once
// The fallback that loads the framework library when the host has not registered the
// framework: one process-wide instance, built by StartZEFFrameWork, destroyed at exit.
#include <windows.h>

#include <memory>
#include <string>

class ZEFFrameWorkLoader {
 public:
  // Loads the library and registers its framework class object. A library that is missing
  // or has no DllGetClassObject ends the process (exit code -1) after a message box; a class
  // object that cannot be had or registered throws XHResult, with the library freed.
  ZEFFrameWorkLoader();
  // Revokes the registration and frees the library.
  ~ZEFFrameWorkLoader();
  ZEFFrameWorkLoader(const ZEFFrameWorkLoader&) = delete;
  ZEFFrameWorkLoader& operator=(const ZEFFrameWorkLoader&) = delete;

  // The framework library's path: "Zef.dll" in the folder of the host program's executable.
  static std::wstring LibraryPath();

 private:
  struct LibraryHolder {
    explicit LibraryHolder(HMODULE h) : handle(h) {}
    ~LibraryHolder() {
      if (handle) FreeLibrary(handle);
    }
    HMODULE handle;
  };
  std::unique_ptr<LibraryHolder> library_;
  DWORD cookie_ = 0;
};
