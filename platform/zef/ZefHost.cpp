#include "platform/zef/ZefHost.h"

#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostDocumentObject.h"

namespace ZefStandIn {

ZefHost::ZefHost()
    : framework_(new Framework),
      application_(new HostApplication(framework_->Log())),
      unitTests_(new UnitTestRegistry(framework_->Log())),
      views_(new ViewManager(framework_->Log(), *application_)) {
  framework_->AddRef();
  application_->AddRef();
  unitTests_->AddRef();
  views_->AddRef();
  framework_->AddService(ZEF::kServiceViewClassRegistration, static_cast<ZEF::IViewManager*>(views_));
  progress_ = AddProgressService(*framework_);
  clipboard_ = AddClipboardService(*framework_);
}

ZefHost::~ZefHost() {
  RevokeClassObjects();
  ReleaseModuleObjects();
  views_->Release();
  unitTests_->Release();
  application_->Release();
  framework_->Release();
}

HRESULT ZefHost::RegisterClassObjects() {
  struct Entry {
    const GUID& clsid;
    IUnknown* object;
  };
  const Entry entries[] = {
      {ZEF::CLSID_ZEFFrameWork, static_cast<ZEF::IZEFFrameWork*>(framework_)},
      {ZEF::CLSID_HostApplication, application_},
      {ZEF::CLSID_UnitTestRegistry, unitTests_},
  };
  for (int i = 0; i < 3; ++i) {
    if (cookies_[i]) continue;
    HRESULT hr = CoRegisterClassObject(entries[i].clsid, entries[i].object, CLSCTX_INPROC_SERVER,
                                       REGCLS_MULTIPLEUSE, &cookies_[i]);
    if (FAILED(hr)) {
      cookies_[i] = 0;
      return hr;
    }
  }
  return S_OK;
}

void ZefHost::RevokeClassObjects() {
  for (DWORD& cookie : cookies_) {
    if (cookie) CoRevokeClassObject(cookie);
    cookie = 0;
  }
}

void ZefHost::ReleaseModuleObjects() {
  framework_->ReleaseModuleObjects();
  unitTests_->ReleaseModuleObjects();
  views_->ReleaseModuleObjects();
}

}  // namespace ZefStandIn
