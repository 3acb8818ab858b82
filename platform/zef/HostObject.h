#pragma once
// Reference counting and QueryInterface of the stand-in's COM objects: the maker's template
// over any number of interfaces (the first one gives the object's IUnknown).
#include "foundation/ComObject.h"

namespace ZefStandIn {

template <class... Interfaces>
using HostObject = MVN::detail::SimpleUnknownImpl<0, Interfaces...>;

}  // namespace ZefStandIn
