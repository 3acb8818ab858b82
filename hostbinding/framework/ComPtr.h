#pragma once
// Holders of interface pointers: MVN::COMPtr<I> (foundation/ComPtr.h) owns one reference;
// LookUpInterface fills the non-counted cache of an interface that an object holding the
// target looks up once.
#include <windows.h>

#include "foundation/ComPtr.h"

// Fills cache, while it is null, with the interface I of object, keeping no reference: the
// caller holds object, which keeps the interface alive. Returns the cache.
template <class I>
I* LookUpInterface(IUnknown* object, I*& cache) {
  if (cache || !object) return cache;
  if (FAILED(object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&cache)))) cache = nullptr;
  if (cache) cache->Release();
  return cache;
}
