#pragma once
// The COM module lock count: how many objects of this binary (enumerators, class-object
// locks) still need the binary loaded. One count per DLL or EXE, since every binary links
// its own copy of this inline variable. Made, it installs itself as the count that the base
// library's objects lock (foundation/ModuleLock.h).
#include <windows.h>

#include "foundation/ModuleLock.h"

namespace ATL {

class CComModule : public MVN::ModuleLockCount {
 public:
  CComModule() { MVN::installedModuleLockCount = this; }
  CComModule(const CComModule&) = delete;
  CComModule& operator=(const CComModule&) = delete;

  LONG Lock() override { return InterlockedIncrement(&lockCount_); }
  LONG Unlock() override { return InterlockedDecrement(&lockCount_); }
  LONG GetLockCount() const { return lockCount_; }

 private:
  LONG lockCount_ = 0;
};

inline CComModule comModule;

}  // namespace ATL
