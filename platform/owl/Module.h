#pragma once
// The module object of a binary (the program or a library): every resource load of the
// window layer names one, and the window classes of its windows are registered in its
// instance (and unregistered when it goes, since Windows keeps a library's classes after
// the library is unloaded).
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/owl/ResId.h"

namespace OWL {

// The layer's exception: a failure that its caller asked to be told about by exception.
class TXOwl : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TXInvalidModule : public TXOwl {
 public:
  using TXOwl::TXOwl;
};

class TModule {
 public:
  // Wraps a binary that is already loaded (a library's own instance at DLL_PROCESS_ATTACH,
  // the program's instance); the instance is not freed.
  TModule(const wchar_t* name, HINSTANCE instance, bool addToList = true);
  // Loads a library by name. With mustLoad, a failed load throws TXInvalidModule; otherwise
  // the module is left without an instance (IsLoaded false).
  explicit TModule(const wchar_t* libraryName, bool mustLoad = true, bool addToList = true);
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;
  virtual ~TModule();

  HINSTANCE GetHandle() const { return instance_; }
  HINSTANCE GetInstance() const { return instance_; }
  operator HINSTANCE() const { return instance_; }
  bool IsLoaded() const { return instance_ != nullptr; }
  const std::wstring& GetName() const { return name_; }

  // Resources of this binary.
  std::wstring LoadString(UINT id) const;  // empty when the entry is missing
  int LoadString(UINT id, wchar_t* buffer, int size) const;
  HBITMAP LoadBitmap(TResId id) const;
  HICON LoadIcon(TResId id) const;
  HCURSOR LoadCursor(TResId id) const;
  HMENU LoadMenu(TResId id) const;
  HACCEL LoadAccelerators(TResId id) const;
  HRSRC FindResource(TResId id, TResId type) const;
  HRSRC FindResourceEx(TResId id, TResId type, LANGID language) const;
  HGLOBAL LoadResource(HRSRC resource) const { return ::LoadResource(instance_, resource); }
  DWORD SizeofResource(HRSRC resource) const { return ::SizeofResource(instance_, resource); }
  FARPROC GetProcAddress(const char* name) const;

  // The module object of an instance among those added to the list; null when none.
  static TModule* FindModule(HINSTANCE instance);

  // Window classes: registered once per module, unregistered with it.
  bool IsClassRegistered(const wchar_t* className) const;
  void ClassRegistered(const wchar_t* className);

 private:
  std::wstring name_;
  HINSTANCE instance_;
  bool ownsInstance_;
  bool listed_;
  std::vector<std::wstring> registeredClasses_;
};

// An exported function of a module, looked up by its narrow name: TModuleProc<decltype(&Fn)>.
// Test it before the call: a missing export leaves it empty.
template <class Function>
class TModuleProc {
 public:
  TModuleProc(const TModule& module, const char* name)
      // FARPROC stands for any function; the detour through void (*)() says so to the compiler.
      : proc_(reinterpret_cast<Function>(reinterpret_cast<void (*)()>(module.GetProcAddress(name)))) {}

  explicit operator bool() const { return proc_ != nullptr; }
  Function Get() const { return proc_; }
  template <class... Args>
  auto operator()(Args&&... args) const {
    return proc_(static_cast<Args&&>(args)...);
  }

 private:
  Function proc_;
};

// The version resource of a module.
class TModuleVersionInfo {
 public:
  explicit TModuleVersionInfo(HINSTANCE instance);

  bool IsValid() const { return fixed_ != nullptr; }
  // The numeric file version (dwFileVersionMS, dwFileVersionLS), null without a resource.
  const VS_FIXEDFILEINFO* GetFixedInfo() const { return fixed_; }
  // A value of the first string table ("FileVersion", "InternalName", ...).
  bool GetInfoString(const wchar_t* name, std::wstring& value) const;
  bool GetFileVersion(std::wstring& value) const { return GetInfoString(L"FileVersion", value); }
  bool GetInternalName(std::wstring& value) const { return GetInfoString(L"InternalName", value); }

 private:
  std::vector<BYTE> data_;
  const VS_FIXEDFILEINFO* fixed_ = nullptr;
  std::wstring stringTable_;  // "\StringFileInfo\llllcccc\"
};

}  // namespace OWL
