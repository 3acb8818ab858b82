/*
 * Gives an object a printable name, as narrow text and as a BSTR, and passes its lifetime events
 * to the debug subject.
 */
#include "hostbinding/docview/ComDebugClass.h"

#include "foundation/ComEntry.h"
#include "foundation/String.h"
#include "hostbinding/framework/FrameworkAccess.h"

HRESULT STDMETHODCALLTYPE COMDebugClass::GetName(BSTR* name) {
  if (!name) return E_POINTER;
  return MVN::GuardedCall([&] { return MVN::String(GetObjectName()).Interface()->GetBSTR(name); });
}

const char* STDMETHODCALLTYPE COMDebugClass::GetObjectName() { return "Unamed object"; }

void COMDebugClass::Announce(ULONG event) noexcept {
  // The guard's result is dropped: a failed report must not disturb construction or destruction.
  MVN::GuardedCall([&] {
    if (ZEF::IObjectDebugSubject* subject = GetObjectDebugSubject()) subject->Announce(event, this);
  });
}
