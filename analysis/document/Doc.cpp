/*
 * Ties the module's document to its host document. Construction collects the host's objects,
 * registers the online sink and puts the settings at their defaults; detaching revokes the
 * registrations first and then drops the host pointers. In between, the document keeps the open
 * views, passes a dragged classifier limit on to a new analysis, and hands out the detector's
 * cycles and the table model. The settings are reached through the coordinator when there is one,
 * so it has to exist before they are first written.
 */
#include "analysis/document/Doc.h"

#include "foundation/ComEntry.h"

namespace Vasora {

namespace {

// A host object kept without a reference: the host document keeps it alive.
template <class I>
I* Borrowed(MVN::COMPtr<I> object) {
  return object.get();  // the reference goes with the temporary
}

// Takes the getter as a member pointer, so one helper serves the getters that share this
// signature.
IUnknown* BorrowedObject(HRESULT (STDMETHODCALLTYPE ZEF::IHostDocument::*get)(IUnknown**), ZEF::IHostDocument* host) {
  MVN::COMPtr<IUnknown> object;
  (host->*get)(object.Out());
  return object.get();
}

// The persistence object's id for the host's GetInterface (kind 0).
constexpr ULONG kPersistenceInterfaceId = 2;

}  // namespace

KymoChildDocument::KymoChildDocument(IUnknown* creator, IUnknown* creatorObject, ULONG creationValue)
    : ZEFDocument(creator, creatorObject, creationValue) {
  hostDocument_ = MVN::COMPtr<ZEF::IHostDocument>::Query(creator);
  ZEF::IHostDocument* host = hostDocument_.get();
  // Without a host document the remaining pointers keep their null defaults, and the accessors
  // return null.
  if (!host) return;
  MVN::COMPtr<IUnknown> data;
  host->GetDataObject(data.Out());
  dataObject_ = Borrowed(MVN::COMPtr<ZEF::IHostDataObject>::Query(data.get()));
  MVN::COMPtr<IUnknown> services;
  host->GetServices(services.Out());
  displayPreferences_ = Borrowed(MVN::COMPtr<ZEF::IHostDisplayPreferences>::Query(services.get()));
  objects50to52_[2] = BorrowedObject(&ZEF::IHostDocument::GetObject52, host);
  objects50to52_[0] = BorrowedObject(&ZEF::IHostDocument::GetObject50, host);
  objects50to52_[1] = BorrowedObject(&ZEF::IHostDocument::GetObject51, host);
  hostView_ = BorrowedObject(&ZEF::IHostDocument::GetHostView, host);
  MVN::COMPtr<IUnknown> object65;
  host->GetObject65(0, object65.Out());
  object65_ = object65.get();
  // Queried from the host view, so hostView_ has to be filled first; the channel data below
  // depends on dataObject_ in the same way.
  selection_ = Borrowed(MVN::COMPtr<ZEF::IHostSelection>::Query(hostView_));
  channelData_ = Borrowed(MVN::COMPtr<ZEF::IHostChannelData>::Query(dataObject_));
}

KymoChildDocument::~KymoChildDocument() = default;

HRESULT KymoChildDocument::DetachDocument() {
  detached_ = true;
  // This reference is what keeps the borrowed objects alive, so each of the pointers below has to
  // be cleared along with it.
  hostDocument_.Release();
  channelData_ = nullptr;
  dataObject_ = nullptr;
  hostView_ = nullptr;
  object65_ = nullptr;
  selection_ = nullptr;
  for (IUnknown*& object : objects50to52_) object = nullptr;
  displayPreferences_ = nullptr;
  return ZEFDocument::DetachDocument();
}

// The detector receives a document that is still being built. That works because its constructor
// only stores the reference and resets its own fields.
Doc::Doc(IUnknown* creator, IUnknown* creatorObject, ULONG creationValue)
    : KymoChildDocument(creator, creatorObject, creationValue), detector_(std::make_unique<CycleDetector>(*this)) {
  onlineRegistration_ = MVN::COMPtr<ZEF::IOnlineDataRegistration>::Query(DataObject());
  // A refused registration is dropped, so RevokeRegistrations unregisters only a sink the host
  // accepted.
  if (onlineRegistration_ && FAILED(onlineRegistration_->Register(this))) onlineRegistration_.Release();
  // Has to come before SetDefaults: Settings() returns the coordinator's record once there is one,
  // and the defaults would otherwise land in ownSettings_.
  if (DataObject()) coordinator_ = VSEnums::VSCoordinator::GetOrCreate(DataObject());
  Settings().SetDefaults();
  CalibrateClockOffset(&lastTableRefresh_);
}

Doc::~Doc() {
  RevokeRegistrations();
  // The table-view framework may hold the model a little longer than the document lives.
  if (tableViewData_) tableViewData_->ForgetDocument();
}

// Can run twice, from DetachDocument and again from the destructor: the released pointers are null
// the second time.
void Doc::RevokeRegistrations() {
  if (onlineRegistration_) onlineRegistration_->Unregister(this);
  onlineRegistration_.Release();
  if (fileRegistration_) fileRegistration_->UnregisterPersistence(&persist_);
  fileRegistration_.Release();
}

HRESULT Doc::DetachDocument() {
  // The host must let go of the sink and the persistence object before the base class releases the
  // host document.
  RevokeRegistrations();
  ForgetManager();
  return KymoChildDocument::DetachDocument();
}

HRESULT STDMETHODCALLTYPE Doc::QueryInterface(REFIID iid, void** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IDocInterface)) {
      *out = static_cast<ZEF::IDocInterface*>(this);
    } else if (IsEqualIID(iid, IID_IOnlineDataSink)) {
      *out = static_cast<ZEF::IOnlineDataSink*>(this);
    } else {
      // The base's answer is returned as it is; the AddRef below belongs to the two interfaces
      // handled here.
      return QueryDocumentInterface(iid, out);
    }
    AddRef();
    return S_OK;
  });
}

// out1 is optional and gets null; out2 is required. A pair other than the persistence one gives
// S_FALSE with a null pointer.
HRESULT STDMETHODCALLTYPE Doc::GetInterface(ULONG kind, ULONG id, IUnknown** out1, IUnknown** out2) {
  if (out1) *out1 = nullptr;
  if (!out2) return E_POINTER;
  if (kind == 0 && id == kPersistenceInterfaceId) {
    *out2 = &persist_;
    return S_OK;
  }
  *out2 = nullptr;
  return S_FALSE;
}

// The slot keeps a plain pointer and replaces an earlier view, so a view must unregister before it
// is destroyed.
void Doc::RegisterView(ViewSlot slot, RegisteredView* view) {
  if (slot < 0 || slot >= kViewSlots || !view) return;
  views_[slot].view = view;
  views_[slot].open = true;
  view->Refresh();
}

void Doc::UnregisterView(RegisteredView* view) {
  for (ViewEntry& entry : views_)
    if (entry.view == view) entry = ViewEntry();
}

void Doc::RefreshViews() {
  for (ViewEntry& entry : views_)
    if (entry.open && entry.view) entry.view->Refresh();
}

void Doc::RegisterWithFile() {
  if (persist_.registeredWithFile || persist_.loaded) return;
  ZEF::IHostDocument* creator = CreatorDocument();
  MVN::COMPtr<ZEF::IHostFileRegistration> registration = MVN::COMPtr<ZEF::IHostFileRegistration>::Query(creator);
  if (registration) {
    BSTR name = nullptr;
    // The registration is kept only on success, so that revoking matches a registration that took
    // place.
    if (SUCCEEDED(registration->RegisterPersistence(HostDocumentInterface(), 0, &persist_, 0, 0, &name)))
      fileRegistration_ = registration;
    SysFreeString(name);
  }
  // Set even when the host offers no registration or refuses it, so there is one attempt per
  // document.
  persist_.registeredWithFile = true;
}

bool Doc::SetClassifierLimit(int side, double duration, double height) {
  // While sampling with live analysis a drag changes nothing, yet still reports true.
  if (sampling_ && Settings().analyzeWhileSampling) return true;
  // The change is made on a copy, so an unknown side or an unchanged value compares equal below
  // and costs no new analysis. Dragging side 1 to 0.4 when boxMinDuration is already 0.4 ends
  // there.
  ClassifierSettings box = Settings().classifier;
  switch (side) {
    case 1: box.boxMinDuration = duration; break;
    case 2: box.boxMaxDuration = duration; break;
    case 3: box.boxMinHeight = height; break;
    case 4: box.boxMaxHeight = height; break;
    default: break;
  }
  const ClassifierSettings& old = Settings().classifier;
  if (box.boxMinDuration == old.boxMinDuration && box.boxMaxDuration == old.boxMaxDuration &&
      box.boxMinHeight == old.boxMinHeight && box.boxMaxHeight == old.boxMaxHeight)
    return true;
  Settings().classifier = box;
  // AddCycle tests this flag before the limits, so the new box would have no effect while it is
  // set. Both settings must be stored before Analyze, since the detector reads them for each
  // cycle.
  Settings().classifier.classifyAllGood = false;
  MarkChanged();
  Analyze(true);
  UpdateViews(false);
  return true;
}

// Uses the same tag that MakeCycleComments writes with; the two must stay in agreement.
void Doc::RemoveCycleComments() {
  if (MVN::COMPtr<ZEF::IHostComments> comments = MVN::COMPtr<ZEF::IHostComments>::Query(DataObject()))
    comments->RemoveTagged(CycleDetector::CycleCommentTag());
}

void Doc::ClearResults() {
  if (coordinator_) coordinator_->Invalidate(VSEnums::VSCoordinator::kAllLists, 0, -1);
  RemoveCycleComments();
  Settings().rangeStart = {0, 0};
  Settings().rangeEnd = {0, 0};
  Settings().analysisPresent = false;
  detector_->Reset();
  // Comes last, so the views redraw from the emptied detector and settings.
  RefreshViews();
}

// The arrays are the detector's own vectors, not copies: the pointers hold only until a cycle is
// added or the detector is reset.
void Doc::GetClassifierPoints(ClassifierPointDescriptor& points) const {
  points = ClassifierPointDescriptor();
  points.count = static_cast<std::int32_t>(detector_->CycleCount());
  if (points.count <= 0) return;
  points.durations = detector_->Durations().data();
  points.heights = detector_->Heights().data();
  points.colours = detector_->Colours().data();
}

VSTableViewData* Doc::GetTableViewData() {
  // A model already made is still returned after the host document has gone; only making a new one
  // needs it.
  if (!tableViewData_ && HostDocument()) tableViewData_ = VSTableViewData::Create(*this, *detector_);
  return tableViewData_.get();
}

}  // namespace Vasora
