/*
 * Hands out uncounted pointers to the host framework's interfaces. Most getters ask COM for a
 * class object through COMClassObjectAccessor, which starts the framework when the first request
 * fails and so may throw. The last two fetch a service by id from the framework object, so they go
 * through GetZEFFrameWork while their own cache is null.
 */
#include "hostbinding/framework/FrameworkAccess.h"

ZEF::IZEFFrameWork* GetZEFFrameWork() {
  return COMClassObjectAccessor<ZEF::IZEFFrameWork, &ZEF::CLSID_ZEFFrameWork>::Get();
}

ZEF::IGuidIdMap* GetGuidIdMap() { return COMClassObjectAccessor<ZEF::IGuidIdMap, &ZEF::CLSID_ZEFFrameWork>::Get(); }

ZEF::ISubjectService* GetFrameworkSubject() {
  return COMClassObjectAccessor<ZEF::ISubjectService, &ZEF::CLSID_ZEFFrameWork>::Get();
}

ZEF::IMessageFactory* GetMessageFactory() {
  return COMClassObjectAccessor<ZEF::IMessageFactory, &ZEF::CLSID_ZEFFrameWork>::Get();
}

ZEF::IObjectDebugSubject* GetObjectDebugSubject() {
  return COMClassObjectAccessor<ZEF::IObjectDebugSubject, &ZEF::CLSID_ZEFFrameWork>::Get();
}

ZEF::IMessageRouter* GetMessageRouter() {
  return COMClassObjectAccessor<ZEF::IMessageRouter, &ZEF::CLSID_ZEFFrameWork>::Get();
}

ZEF::IHostApplication* GetHostApplication() {
  // This class object has its own class id, yet a failed first request still starts the framework
  // before the retry.
  return COMClassObjectAccessor<ZEF::IHostApplication, &ZEF::CLSID_HostApplication>::Get();
}

ZEF::IUnitTestRegistry* GetUnitTestRegistry() {
  return COMClassObjectAccessor<ZEF::IUnitTestRegistry, &ZEF::CLSID_UnitTestRegistry>::Get();
}

ZEF::IMessageFactoryService* GetMessageFactoryService() {
  static ZEF::IMessageFactoryService* service = nullptr;
  return GetCachedFrameworkService(service, ZEF::kServiceMessageFactory);
}

ZEF::IHostClipboardService* GetHostClipboardService() {
  static ZEF::IHostClipboardService* service = nullptr;
  return GetCachedFrameworkService(service, ZEF::kServiceClipboard);
}
