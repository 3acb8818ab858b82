// Zef.dll: the framework library that a module loads itself when the host program has not
// registered the framework (it then registers the class object it gets here).
#include "platform/zef/Framework.h"

// The framework object of this library lives until the process ends: modules keep bare
// pointers to it, and the registration they made holds a reference.
static ZefStandIn::Framework* LibraryFramework() {
  static ZefStandIn::Framework* framework = [] {
    auto* made = new ZefStandIn::Framework;
    made->AddRef();
    return made;
  }();
  return framework;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, ZEF::CLSID_ZEFFrameWork)) return CLASS_E_CLASSNOTAVAILABLE;
  try {
    return static_cast<ZEF::IZEFFrameWork*>(LibraryFramework())->QueryInterface(iid, out);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
