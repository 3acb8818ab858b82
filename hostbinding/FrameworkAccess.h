#pragma once
// Access to the host framework: one cached getter per (class object, interface) pair, and
// the fallback that loads the framework library itself when the host has not registered it.
//
// A getter's cache holds no reference: the framework's class registration keeps the object
// alive for the life of the process. Callers never release what a getter returns. A getter
// whose cache is null asks COM again on every call.
#include <windows.h>

#include <exception>

#include "platform/zef/include/Zef.h"

// The one COM result code carried by a failure of the framework loader.
class XHResult : public std::exception {
 public:
  explicit XHResult(HRESULT result) : result_(result) {}
  HRESULT Result() const { return result_; }
  const char* what() const noexcept override { return "framework loader failed"; }

 private:
  HRESULT result_;
};

// Makes sure the framework's class object is registered in the process: when it is not,
// initialises OLE (only S_OK counts as success), loads "Zef.dll" from the host program's
// folder and registers its class object, and undoes that at exit. Throws on failure (the
// once-flags are then clear, so a later call tries again); a missing library ends the
// process after a message box.
void StartZEFFrameWork();

// Class context of every getter: in-process server and handler, local and remote server.
constexpr DWORD kFrameworkClassContext = 0x17;

template <class I, const CLSID* Clsid>
class COMClassObjectAccessor {
 public:
  static I* Get() {
    if (cache_) return cache_;
    void** target = reinterpret_cast<void**>(&cache_);
    if (FAILED(CoGetClassObject(*Clsid, kFrameworkClassContext, nullptr, __uuidof(I), target))) {
      cache_ = nullptr;
      StartZEFFrameWork();
      if (FAILED(CoGetClassObject(*Clsid, kFrameworkClassContext, nullptr, __uuidof(I), target))) cache_ = nullptr;
    }
    if (cache_) cache_->Release();
    return cache_;
  }

 private:
  static inline I* cache_ = nullptr;
};

ZEF::IZEFFrameWork* GetZEFFrameWork();
ZEF::IGuidIdMap* GetGuidIdMap();
ZEF::ISubjectService* GetFrameworkSubject();
ZEF::IMessageFactory* GetMessageFactory();
ZEF::IObjectDebugSubject* GetObjectDebugSubject();
ZEF::IMessageRouter* GetMessageRouter();
ZEF::IHostApplication* GetHostApplication();
ZEF::IUnitTestRegistry* GetUnitTestRegistry();
