#pragma once
// The host's framework objects as a host program sets them up: the framework class object,
// the host application object and the self-test registry, registered with COM on the
// calling thread (which must have initialised OLE; under Wine registrations are per
// apartment, so registering, loading modules and every call happen on this one thread).
#include "platform/zef/Framework.h"
#include "platform/zef/HostApplication.h"
#include "platform/zef/UnitTestRegistry.h"
#include "platform/zef/ViewManager.h"

namespace ZefStandIn {

class ClipboardService;
class ProgressService;

class ZefHost {
 public:
  ZefHost();
  ~ZefHost();
  ZefHost(const ZefHost&) = delete;
  ZefHost& operator=(const ZefHost&) = delete;

  // CoRegisterClassObject of the three class objects; the first failure is returned.
  HRESULT RegisterClassObjects();
  void RevokeClassObjects();
  // Releases every module object the host's objects hold; call before unloading modules.
  void ReleaseModuleObjects();

  Framework& framework() { return *framework_; }
  HostApplication& application() { return *application_; }
  UnitTestRegistry& unitTests() { return *unitTests_; }
  // The view manager, also the framework's view-class registration service.
  ViewManager& views() { return *views_; }
  CallLog& log() { return framework_->Log(); }
  // The progress service (the framework holds it).
  ProgressService& progress() { return *progress_; }
  // The clipboard service (the framework holds it).
  ClipboardService& clipboard() { return *clipboard_; }

 private:
  Framework* framework_;
  HostApplication* application_;
  UnitTestRegistry* unitTests_;
  ViewManager* views_;
  ProgressService* progress_ = nullptr;
  ClipboardService* clipboard_ = nullptr;
  DWORD cookies_[3] = {};
};

}  // namespace ZefStandIn
