#pragma once
// A compound file's bytes in memory, every byte the storage never wrote zero: the system's
// HGLOBAL lock bytes grow without clearing, so a document's unused directory entries and the
// slack of its last sectors would carry whatever the heap held before, and the same document
// would be written with other bytes from run to run.
#include <objbase.h>

#include <string>

namespace Kymora {

// Made with one reference; the caller's HostPtr takes it.
ILockBytes* NewMemoryLockBytes();

// The bytes of lock bytes made by NewMemoryLockBytes.
std::string MemoryLockBytesContent(ILockBytes* bytes);

}  // namespace Kymora
