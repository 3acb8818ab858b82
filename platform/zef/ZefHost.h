#pragma once
// The host's framework objects as a host program sets them up: the framework class object,
// the host application object and the self-test registry, registered with COM on the
// calling thread (which must have initialised OLE; under Wine registrations are per
// apartment, so registering, loading modules and every call happen on this one thread).
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/zef/Framework.h"
#include "platform/zef/HostApplication.h"
#include "platform/zef/HostRecording.h"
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

  // The views the host opened because a module document asked (message 0x80010000 with a
  // view class id), with the document each was opened for. A document asking for a view of a
  // class it has open gets that view brought forward, not a second one.
  struct DocumentView {
    IUnknown* document;  // not counted: the view's frame holds it
    std::unique_ptr<OpenedView> view;
    ULONG viewClassId = 0;
  };
  const std::vector<DocumentView>& DocumentViews() const { return documentViews_; }
  // Closes (and lets go) the views opened for a document; every document's when null.
  void CloseViewsOf(IUnknown* document);
  // Closes the view of a frame when it agrees (the user closing the frame); false when the
  // view refused or the frame holds no view of a document.
  bool CloseViewFrame(HWND frame);

  // When a module document asked the host to show a comment in its trace view (the steady
  // clock's time of each show-comment message).
  const std::vector<std::chrono::steady_clock::time_point>& ShownComments() const { return shownComments_; }
  // Who shows those comments (a host program's trace view), with the recording's number of
  // each; none by default.
  void SetCommentShower(std::function<void(ULONG id)> shower) { commentShower_ = std::move(shower); }

  // The host's display preferences changed: the recording's new values, then the host event
  // (host event class << 16) | kHostEventTableRefresh once to every observer (documents and
  // open views), each delivery written to the log as "HostEvent <id> <observer>".
  using DisplayPreference = std::pair<ULONG, LONG>;
  void ChangeDisplayPreferences(HostRecording& recording, const std::vector<DisplayPreference>& values);
  void ChangeDisplayPreference(HostRecording& recording, ULONG id, LONG value) {
    ChangeDisplayPreferences(recording, {{id, value}});
  }
  // The host event (host event class << 16) | kHostEventTableRefresh alone, as the host sends
  // it when sampling ends (the tables show every row the sampling added), logged the same way.
  void RefreshTables();

 private:
  Framework* framework_;
  HostApplication* application_;
  UnitTestRegistry* unitTests_;
  ViewManager* views_;
  ProgressService* progress_ = nullptr;
  ClipboardService* clipboard_ = nullptr;
  DWORD cookies_[3] = {};
  std::vector<DocumentView> documentViews_;
  std::vector<std::chrono::steady_clock::time_point> shownComments_;
  std::function<void(ULONG id)> commentShower_;

  // The host's answer to the host messages module documents send.
  bool ActOnModuleMessage(ZEF::IMessage* message, ULONG id, ZEF::IHostDocument* hostDocument, IUnknown* document);
  bool OpenDocumentView(ULONG viewClassId, ZEF::IHostDocument* hostDocument, IUnknown* document);
};

}  // namespace ZefStandIn
