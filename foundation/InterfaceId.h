#pragma once
// Binds an interface identifier to an interface type, so that templates find it through
// __uuidof(I), as they do for the system's own interfaces.
//   MVN_DECLARE_IID(Namespace::IThing, IID_IThing, 0x12345678, 0x1234, ...)
// declares __uuidof(Namespace::IThing) and the constant IID_IThing (in the global
// namespace), both for the same value. Use it at global scope after the interface.
#include <windows.h>

#define MVN_DECLARE_IID(type, name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)            \
  inline constexpr const IID& name = __uuidof(type);
