#pragma once
// Access to the host framework: one cached getter per (class object, interface) pair, and
// the fallback that loads the framework library itself when the host has not registered it.
//
// A getter's cache holds no reference: the framework's class registration keeps the object
// alive for the life of the process. Callers never release what a getter returns. A getter
// whose cache is null asks COM again on every call.
#include <windows.h>

#include "foundation/XMVN.h"
#include "platform/zef/include/Zef.h"

// The COM result code of a failure of the framework loader (a class object the library
// does not give, or a registration COM refuses). COM entry points report it as its code.
class XHResult : public XMVN {
 public:
  explicit XHResult(HRESULT result) : XMVN(result) {}
  HRESULT Result() const { return Code(); }
};

// Makes sure the framework's class object is registered in the process: when it is not,
// initialises OLE (only S_OK counts as success; any other answer throws XMVN with it), loads "Zef.dll" from the host program's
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

// A framework service by id (the framework object's op 5), fetched into cache while cache is
// null and kept without a reference. Null when there is no framework or no such service.
template <class I>
I* GetCachedFrameworkService(I*& cache, ULONG id) {
  if (cache) return cache;
  ZEF::IZEFFrameWork* framework = GetZEFFrameWork();
  if (!framework) return nullptr;
  if (FAILED(framework->GetService(id, __uuidof(I), reinterpret_cast<void**>(&cache)))) cache = nullptr;
  if (cache) cache->Release();
  return cache;
}

// The message-factory service (kServiceMessageFactory), which creates messages.
ZEF::IMessageFactoryService* GetMessageFactoryService();
// The host's clipboard service (kServiceClipboard), told before a module copies.
ZEF::IHostClipboardService* GetHostClipboardService();
