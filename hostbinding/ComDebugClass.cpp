/*
 * Supplies a debug object's default name and passes its events, with the object itself, to the
 * framework's debug subject if there is one.
 */
#include "hostbinding/ComDebugClass.h"

#include "foundation/ComEntry.h"
#include "foundation/String.h"
#include "hostbinding/BstrOut.h"
#include "hostbinding/FrameworkAccess.h"

HRESULT STDMETHODCALLTYPE COMDebugClass::GetName(BSTR* name) {
  return MVN::GuardedCall([&] { WriteBSTR(MVN::String(GetObjectName()), name); });
}

const char* STDMETHODCALLTYPE COMDebugClass::GetObjectName() { return "Unamed object"; }

void COMDebugClass::Announce(ULONG event) noexcept {
  // Fetching the subject may start the framework, which can throw, and this function is noexcept.
  MVN::GuardedCall([&] {
    if (ZEF::IObjectDebugSubject* subject = GetObjectDebugSubject()) subject->Announce(event, this);
  });
}
