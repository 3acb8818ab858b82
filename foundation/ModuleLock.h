#pragma once
// The hook through which the base library's COM objects hold their binary's module lock
// count (foundation/ComObject.h, LockModule = 1) without knowing who keeps it. The count
// belongs to the binary's module object (platform/atl/ComModule.h), which installs itself
// here when it is made; in a binary without one, locking does nothing. Each binary links its
// own copy of this inline variable, as it does of its count.
#include <windows.h>

namespace MVN {

class ModuleLockCount {
 public:
  virtual LONG Lock() = 0;
  virtual LONG Unlock() = 0;

 protected:
  ~ModuleLockCount() = default;
};

inline ModuleLockCount* installedModuleLockCount = nullptr;

inline void AddModuleLock() {
  if (installedModuleLockCount) installedModuleLockCount->Lock();
}
inline void RemoveModuleLock() {
  if (installedModuleLockCount) installedModuleLockCount->Unlock();
}

}  // namespace MVN
