#include "platform/zef/ZefHost.h"

#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostDocumentObject.h"
#include "platform/zef/HostWindows.h"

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
  framework_->SetMessageAction([this](ZEF::IMessage* message, ULONG id, ZEF::IHostDocument* hostDocument,
                                      IUnknown* document) {
    return ActOnModuleMessage(message, id, hostDocument, document);
  });
  clipboard_ = AddClipboardService(*framework_);
}

ZefHost::~ZefHost() {
  CloseViewsOf(nullptr);
  framework_->SetMessageAction(nullptr);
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
      {ZEF::CLSID_HostApplication, static_cast<ZEF::IHostApplication*>(application_)},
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

bool ZefHost::ActOnModuleMessage(ZEF::IMessage* message, ULONG id, ZEF::IHostDocument* hostDocument,
                                 IUnknown* document) {
  const ULONG* words = nullptr;
  message->GetParameters(reinterpret_cast<const void**>(&words));
  switch (id) {
    case ZEF::kMessageViewCommand:
      return words && OpenDocumentView(words[0], hostDocument, document);
    case ZEF::kMessageShowComment2: {
      auto shown = HostPtr<ZEF::IShowComment2Message>::Query(message);
      if (!shown) return false;
      HostPtr<IUnknown> comment;
      shown->GetComment(comment.Out());
      ULONG value = 0;
      shown->GetValue(&value);
      log().Add(L"host.show-comment", HexText(value) + (comment ? L" comment" : L" none"));
      shownComments_.push_back(std::chrono::steady_clock::now());
      ULONG number = 0;
      auto shownComment = HostPtr<ZEF::IKymoComment>::Query(comment.get());
      if (commentShower_ && shownComment && SUCCEEDED(shownComment->GetId(&number))) commentShower_(number);
      return static_cast<bool>(comment);
    }
    case ZEF::kMessageChannelDisplay:
      log().Add(L"host.channel-display", words ? std::to_wstring(words[1]) : std::wstring());
      return words != nullptr;
    default:
      return false;
  }
}

bool ZefHost::OpenDocumentView(ULONG viewClassId, ZEF::IHostDocument* hostDocument, IUnknown* document) {
  // The module keeps one view of a kind per document: a second would stay empty.
  for (const DocumentView& open : documentViews_)
    if (open.document == document && open.viewClassId == viewClassId && open.view->IsOpen()) {
      log().Add(L"host.view-forward", HexText(viewClassId));
      open.view->View()->Activate();
      ActivateFrame(open.view->Frame().FrameHandle());
      return true;
    }
  for (const HostPtr<IUnknown>& classObject : views_->ViewClasses()) {
    auto viewClass = HostPtr<ZEF::IDocViewClass>::Query(classObject.get());
    ULONG id = 0;
    if (!viewClass || FAILED(viewClass->GetId(&id)) || id != viewClassId) continue;
    auto* site = new DocumentViewSite(hostDocument, document);
    site->AddRef();
    views_->SetDocumentView(static_cast<ZEF::IHostDocumentView*>(site));
    site->Release();
    std::unique_ptr<OpenedView> opened = views_->OpenView(viewClass.get());
    views_->SetDocumentView(nullptr);
    if (!opened) return false;
    // The frame is captioned with the view's name.
    wchar_t caption[256] = {};
    if (::GetWindowTextW(opened->Window(), caption, 256) > 0)
      ::SetWindowTextW(opened->Frame().FrameHandle(), caption);
    // The view hears what its document hears.
    auto documentObserver = HostPtr<ZEF::IObserver>::Query(document);
    auto viewObserver = HostPtr<ZEF::IObserver>::Query(opened->View());
    if (documentObserver && viewObserver)
      for (ZEF::ISubject* subject : framework_->Subjects().SubjectsHeardBy(documentObserver.get()))
        viewObserver->AttachToSubject(subject);
    documentViews_.push_back({document, std::move(opened), viewClassId});
    return true;
  }
  log().Add(L"host.no-view-class", HexText(viewClassId));
  return false;
}

void ZefHost::CloseViewsOf(IUnknown* document) {
  std::vector<DocumentView> closing;
  for (auto view = documentViews_.begin(); view != documentViews_.end();) {
    if (!document || view->document == document) {
      closing.push_back(std::move(*view));
      view = documentViews_.erase(view);
    } else {
      ++view;
    }
  }
  for (DocumentView& view : closing) views_->CloseView(*view.view);
}

bool ZefHost::CloseViewFrame(HWND frame) {
  for (auto view = documentViews_.begin(); view != documentViews_.end(); ++view) {
    if (view->view->Frame().FrameHandle() != frame) continue;
    if (!views_->CloseView(*view->view)) return false;
    // Erased only now: the view's own messages while it closed may have read the list.
    for (auto closed = documentViews_.begin(); closed != documentViews_.end(); ++closed)
      if (closed->view.get() && !closed->view->IsOpen()) {
        documentViews_.erase(closed);
        break;
      }
    return true;
  }
  return false;
}

void ZefHost::ChangeDisplayPreferences(HostRecording& recording, const std::vector<DisplayPreference>& values) {
  for (const auto& [id, value] : values) recording.SetDisplayPreference(id, value);
  RefreshTables();
}

void ZefHost::RefreshTables() {
  const ULONG event = framework_->FrameworkId(ZEF::GUID_HostEventClass, ZEF::kHostEventTableRefresh);
  std::vector<ZEF::IObserver*> notified;
  framework_->Subjects().NotifyEveryObserver(event, nullptr, &notified);
  for (ZEF::IObserver* observer : notified) log().Add(L"HostEvent", HexText(event) + L" " + PointerText(observer));
}

void ZefHost::ReleaseModuleObjects() {
  CloseViewsOf(nullptr);
  framework_->ReleaseModuleObjects();
  unitTests_->ReleaseModuleObjects();
  views_->ReleaseModuleObjects();
}

}  // namespace ZefStandIn
