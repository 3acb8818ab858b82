// The entry point the host program calls once after it has loaded the module.
#include "foundation/ComEntry.h"
#include "hostbinding/framework/ClassObjectList.h"
#include "hostbinding/messages/MessageClass.h"
#include "platform/zef/include/Zef.h"

// Registers the module's class objects with the framework; host may be null.
extern "C" HRESULT STDAPICALLTYPE DllRegisterClassObjects(ZEF::IModuleHost* host) {
  return MVN::GuardedCall([&] {
    static_cast<void>(host);
    // The calculation class objects of the first static list, head first.
    RegisterLinkedClassObjects();
    // The document and view classes come here with the document.
    // The message classes, with the host's message factory.
    RegisterMessageClasses();
    return S_OK;
  });
}
