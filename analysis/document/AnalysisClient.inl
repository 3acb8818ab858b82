// The analysis-manager client's operations (included by the one source that instantiates
// the client for the document).
#include "analysis/document/AnalysisClient.h"
#include "hostbinding/framework/FrameworkIds.h"

namespace AnalysisManager {

namespace {
// The persistence object is the document's interface of kind 0, id 2; kind 1 of the same id
// is asked as well.
constexpr ULONG kPersistenceKind = 0;
constexpr ULONG kOtherKind = 1;
constexpr ULONG kHandedInterfaceId = 2;
}  // namespace

template <class Doc>
MVN::String AnalysisClientBase<Doc>::GetDisplayName() {
  static const MVN::String name = Doc::ManagerDisplayName();
  return name;
}

template <class Doc>
HRESULT AnalysisClientBase<Doc>::GetAnalysisManager() {
  manager_ = nullptr;
  ZEF::IHostDocument* host = Self().CreatorDocument();
  if (!host) return E_POINTER;
  MVN::COMPtr<IUnknown> object;
  host->GetHostObject(object.Out());
  auto source = MVN::COMPtr<ZEF::IHostObjectSource>::Query(object.get());
  if (!source) return E_FAIL;
  MVN::COMPtr<IUnknown> managerObject;
  source->GetObjectById(MsgIdClass<&ZEF::GUID_HostDocumentEvents, ZEF::kHostDocumentAnalysisManager>::Id(), 0,
                        managerObject.Out());
  auto manager = MVN::COMPtr<ZEF::IAnalysisManager>::Query(managerObject.get());
  if (!manager) return E_FAIL;
  manager_ = manager.get();  // the reference goes: the host keeps the manager
  return S_OK;
}

template <class Doc>
bool AnalysisClientBase<Doc>::Register() {
  if (FAILED(GetAnalysisManager())) return false;
  MVN::String name = GetDisplayName();
  MVN::String key = GetKey();
  manager_->Register(name.Interface(), key.Interface(), &clientId_);
  bool taken = false;
  const ULONG kinds[] = {kPersistenceKind, kOtherKind};
  for (ULONG kind : kinds) {
    IUnknown* first = nullptr;
    IUnknown* handed = nullptr;
    Self().GetInterface(kind, kHandedInterfaceId, &first, &handed);
    if (!handed) continue;
    VARIANT_BOOL flag = kind == kPersistenceKind && Self().IsLoaded() ? VARIANT_TRUE : VARIANT_FALSE;
    if (manager_->HandOver(clientId_, kind, handed, flag) == S_OK) taken = true;
  }
  return taken;
}

template <class Doc>
bool AnalysisClientBase<Doc>::ManagerWantsAction() {
  if (!manager_ || !Self().IsManagerActive()) return false;
  VARIANT_BOOL wanted = VARIANT_FALSE;
  return SUCCEEDED(manager_->IsActive(clientId_, &wanted)) && wanted;
}

template <class Doc>
void AnalysisClientBase<Doc>::TellManagerChanged() {
  if (!manager_) return;
  VARIANT_BOOL wanted = VARIANT_FALSE;
  if (SUCCEEDED(manager_->IsActive(clientId_, &wanted)) && wanted) manager_->Changed(clientId_);
}

template <class Doc>
void AnalysisClientBase<Doc>::ReportRange(ULONG word) {
  if (!manager_ || !Self().IsManagerActive()) return;
  ZEF::SamplePosition start = {}, end = {};
  Self().ManagerRange(start, end);
  manager_->ReportRange(clientId_, word, &start, &end);
}

template <class Doc>
void AnalysisClientBase<Doc>::ClearRequest(ULONG) {
  if (ManagerWantsAction()) Self().ClearForManager();
}

template <class Doc>
void AnalysisClientBase<Doc>::AnalyzeRequest(ULONG) {
  if (ManagerWantsAction()) Self().AnalyzeForManager();
}

}  // namespace AnalysisManager
