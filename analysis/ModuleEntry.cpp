// The entry point the host program calls once after it has loaded the module.
#include <new>

#include "analysis/document/DocumentClasses.h"
#include "analysis/module/PreReleaseNotice.h"
#include "analysis/module/SelfTestFixture.h"
#include "foundation/ComEntry.h"
#include "hostbinding/framework/ClassObjectList.h"
#include "hostbinding/framework/FrameworkAccess.h"
#include "hostbinding/messages/MessageClass.h"
#include "platform/zef/include/Zef.h"
#include "views/SettingsDialog.h"
#include "views/TableViewOptionsDialog.h"
#include "views/ViewClasses.h"

namespace {

// Hands a new class object to the framework's registry; one that cannot be made is left out.
template <class ClassObject>
void RegisterNewClassObject(ZEF::IZEFFrameWork* framework) {
  ClassObject* classObject = nullptr;
  try {
    classObject = new ClassObject();
  } catch (...) {
    return;
  }
  MVN::COMPtr<IUnknown> held(static_cast<IUnknown*>(static_cast<ZEF::IZEFClassObject*>(classObject)));
  if (framework) framework->RegisterClassObject(held.get());
}

bool noticeShown = false;

}  // namespace

// Registers the module's class objects with the framework; host may be null.
extern "C" HRESULT STDAPICALLTYPE DllRegisterClassObjects(ZEF::IModuleHost* host) {
  MVN::GuardedCall([&] {
    // The loader lock forbids this in the load routine; here it runs once per load.
    if (!noticeShown) {
      noticeShown = true;
      Vasora::ShowPreReleaseNotice();
    }
  });
  MVN::COMPtr<IUnknown> hostInterface;
  if (host) MVN::GuardedCall([&] { host->GetHostInterface(hostInterface.Out()); });
  MVN::GuardedCall([&] { RegisterLinkedClassObjects(); });
  // The document opens its Settings dialog through the factory the views give it.
  Vasora::RegisterSettingsDialog();
  MVN::GuardedCall([&] {
    ZEF::IZEFFrameWork* framework = GetZEFFrameWork();
    RegisterNewClassObject<Vasora::ZEFDocumentClass<Vasora::Doc>>(framework);
    RegisterNewClassObject<Vasora::ClassifierViewClass>(framework);
    RegisterNewClassObject<Vasora::AnalysisViewClass>(framework);
    RegisterNewClassObject<Vasora::TableViewClass>(framework);
  });
  MVN::GuardedCall([&] { RegisterMessageClasses(); });
  // The document's commands open the views' dialogs through the factories installed here.
  Vasora::InstallTableViewOptionsDialog();
  MVN::GuardedCall([&] {
    MVN::COMPtr<ZEF::IUnitTest> selfTest(new Vasora::Vasora_Document());
    if (ZEF::IUnitTestRegistry* registry = GetUnitTestRegistry()) registry->Register(selfTest.get());
  });
  return S_OK;
}
