#pragma once
// The stand-in's counted interface pointer: HostPtr<I> owns one reference. It is the base
// library's holder (foundation/ComPtr.h), which host and module share; the framework links no
// module code, so it never takes the module binding's headers.
#include "foundation/ComPtr.h"

namespace ZefStandIn {

template <class I>
using HostPtr = MVN::COMPtr<I>;

}  // namespace ZefStandIn
