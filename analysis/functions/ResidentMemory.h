#pragma once
// Makes a fresh block's pages resident in one call: a page first touched one at a time costs a
// fault each, which on some machines is far dearer than the kernel filling the pages in bulk.
// Locking and unlocking the range does that; where the process may not lock memory, the pages
// are simply touched later as before.
#include <windows.h>

#include <cstddef>

namespace Vasora {

inline void MakeResident(void* block, std::size_t bytes) {
  if (!block || bytes == 0) return;
  if (VirtualLock(block, bytes)) VirtualUnlock(block, bytes);
}

}  // namespace Vasora
