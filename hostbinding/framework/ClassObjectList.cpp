/*
 * Walks the static list of class objects and hands each to the framework, newest entry first.
 */
#include "hostbinding/framework/ClassObjectList.h"

#include "hostbinding/framework/FrameworkAccess.h"

void RegisterLinkedClassObjects() {
  ZEF::IZEFFrameWork* framework = GetZEFFrameWork();
  if (!framework) return;
  for (auto* entry = ZEFClassObject::Head(); entry; entry = entry->Next())
    framework->RegisterClassObject(entry->GetClassObject());
}
