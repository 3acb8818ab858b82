#pragma once
// The client side of the host's analysis manager, the host component that coordinates the
// analysis modules of a recording: a document registers with it, tells it when its analysis
// changed, answers its range requests and runs its clear and analyse requests.
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace AnalysisManager {

// Doc supplies: CreatorDocument() (the host document it was created for),
// GetInterface(kind, id, ...), IsLoaded(), IsManagerActive(), ManagerRange(start, end),
// ClearForManager() and AnalyzeForManager().
template <class Doc>
class AnalysisClientBase {
 public:
  virtual ~AnalysisClientBase() = default;

  // Gets the manager anew and registers: true when it took at least one interface.
  virtual bool Register();
  // Answers the manager's range request with the analysed range.
  virtual void ReportRange(ULONG word);
  // The manager's clear and analyse requests.
  virtual void ClearRequest(ULONG word);
  virtual void AnalyzeRequest(ULONG word);

  // The change notification's manager step: tells the manager when it wants to hear.
  void TellManagerChanged();
  ZEF::IAnalysisManager* Manager() const { return manager_; }
  LONG ClientId() const { return clientId_; }

  static MVN::String GetDisplayName();
  static MVN::String GetKey() { return MVN::String(L"Vasora"); }

 protected:
  // Forgets the manager (the document leaves its host).
  void ForgetManager() {
    manager_ = nullptr;
    clientId_ = -1;
  }

 private:
  Doc& Self() { return static_cast<Doc&>(*this); }
  // The manager of the document's host document; null (E_POINTER without a host object,
  // E_FAIL without its manager object).
  HRESULT GetAnalysisManager();
  // Held, active for this document, and wanting this client to act.
  bool ManagerWantsAction();

  ZEF::IAnalysisManager* manager_ = nullptr;  // not counted: the host keeps it alive
  LONG clientId_ = -1;
};

}  // namespace AnalysisManager
