#pragma once
// The COM module lock count: how many objects of this binary (enumerators, class-object
// locks) still need the binary loaded. One count per DLL or EXE, since every binary links
// its own copy of this inline variable.
#include <windows.h>

namespace ATL {

class CComModule {
 public:
  LONG Lock() { return InterlockedIncrement(&lockCount_); }
  LONG Unlock() { return InterlockedDecrement(&lockCount_); }
  LONG GetLockCount() const { return lockCount_; }

 private:
  LONG lockCount_ = 0;
};

inline CComModule comModule;

}  // namespace ATL
