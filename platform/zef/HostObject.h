#pragma once
// Reference counting and QueryInterface of the stand-in's COM objects: the maker's template
// over any number of interfaces (the first one gives the object's IUnknown), the answers of
// host operations that hand out an object, and which interfaces an object that passes calls
// on to other objects answers.
#include "foundation/ComObject.h"
#include "platform/zef/HostPtr.h"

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

// Whether iid names one of the interfaces whose calls an object passes on to a target it was
// not given (that target is null). Such an object does not answer the interface: it answers
// only what it can do, and each interface it answers is its own, so that COM identity holds.
template <class... Interfaces>
bool LacksTarget(REFIID iid, const HostPtr<Interfaces>&... targets) {
  return ((!targets && IsEqualIID(iid, __uuidof(Interfaces))) || ...);
}

}  // namespace ZefStandIn
