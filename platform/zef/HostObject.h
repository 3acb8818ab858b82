#pragma once
// Reference counting and QueryInterface of the stand-in's COM objects: the maker's template
// over any number of interfaces (the first one gives the object's IUnknown), and the answers of
// host operations that hand out an object.
#include "foundation/ComObject.h"

namespace ZefStandIn {

template <class... Interfaces>
using HostObject = MVN::detail::SimpleUnknownImpl<0, Interfaces...>;

// The answer of a host operation that has no object to give.
inline HRESULT NoObject(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return E_NOINTERFACE;
}

// The answer of a host operation that hands out object with a reference of the caller's own,
// or, when object is null, no object.
template <class Object, class Out>
HRESULT GiveObject(Object* object, Out** out) {
  if (!out) return E_POINTER;
  *out = object;
  if (!object) return E_NOINTERFACE;
  object->AddRef();
  return S_OK;
}

}  // namespace ZefStandIn
