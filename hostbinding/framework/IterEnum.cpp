/*
 * Creates interface id enumerators over arrays the caller keeps, each handed out with one
 * reference.
 */
#include "hostbinding/framework/IterEnum.h"

HRESULT CreateInterfaceEnum(const GUID* const* first, const GUID* const* last, ZEF::IEnumInterface** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    auto* enumerator = new MVNCOM::InterfaceIdEnum(first, last, nullptr);
    enumerator->AddRef();
    *out = enumerator;
  });
}
