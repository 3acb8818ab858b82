/*
 * Gets the host's progress service from the framework and has it make one indicator, giving back
 * an empty pointer if a step fails.
 */
#include "hostbinding/util/Progress.h"

#include "hostbinding/framework/FrameworkIds.h"

namespace {
constexpr ULONG kProgressKind = 1;
constexpr ULONG kProgressFlags = 1;
}  // namespace

MVN::COMPtr<ZEF::IProgressIndicator> CreateProgress(const MVN::String& title, const MVN::String& text) {
  MVN::COMPtr<ZEF::IProgressIndicator> indicator;
  ZEF::IZEFFrameWork* framework = GetZEFFrameWork();
  if (!framework) return indicator;
  MVN::COMPtr<ZEF::IProgressService> service;
  framework->GetService(MsgIdClass<&ZEF::GUID_HostObjectClass, ZEF::kHostObjectProgress>::Id(),
                        IID_IProgressService, service.OutVoid());
  if (!service) return indicator;
  // On failure the pointer is emptied, so callers need only test it and never see a half-made
  // indicator.
  if (FAILED(service->CreateIndicator(kProgressKind, title.Interface(), text.Interface(), kProgressFlags,
                                      indicator.Out())))
    indicator.Release();
  return indicator;
}
