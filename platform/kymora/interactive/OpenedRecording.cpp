/*
 * Holds one open recording together with the module documents made over it and its trace view. The
 * constructor builds the chain, then a document for each class the framework has registered, then
 * the view; the destructor takes them down. Saving gathers the host's part and one stream per
 * document, and loading hands each stream to the document of the same class name. The record count
 * taken at opening is the base from which acquired records and seconds are worked out.
 */
#include "platform/kymora/interactive/OpenedRecording.h"

#include <algorithm>

#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/HostSession.h"

namespace Kymora {

namespace {

std::wstring DisplayNameOf(ZEF::ICustomDocClass* documentClass) {
  BSTR text = nullptr;
  documentClass->GetDisplayName(&text);
  // The length comes from the BSTR itself, and a null text gives an empty name. The copy is made
  // before the string is freed.
  std::wstring name = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return name;
}

// The persistence object of a module document (not counted: it lives with the document), or
// null.
IPersistStreamInit* PersistenceOf(ZefStandIn::ModuleDocument& document) {
  auto full = ZefStandIn::HostPtr<ZEF::ICustomDocument2>::Query(document.Document());
  IUnknown* first = nullptr;
  IUnknown* second = nullptr;
  if (!full || FAILED(full->GetInterface(0, 2, &first, &second)) || !second) return nullptr;
  auto persistence = ZefStandIn::HostPtr<IPersistStreamInit>::Query(second);
  return persistence.get();
}

}  // namespace

// Members are built in the order they are declared, so chain_ has to stay declared before added_,
// which is made from it.
OpenedRecording::OpenedRecording(HostSession& session, ZefStandIn::HostRecording* recording, HWND workspace)
    : session_(session),
      chain_(session.host().log(), recording, &session.host().framework(), &session.host().framework()),
      added_(session.host().framework(), chain_) {
  ZefStandIn::ZefHost& host = session.host();
  // Taken before the documents are made, so that whatever is appended later counts as acquired.
  recordsRead_ = chain_.Recording().RecordCount();
  for (IUnknown* classObject : host.framework().ClassObjects()) {
    auto documentClass = ZefStandIn::HostPtr<ZEF::ICustomDocClass>::Query(classObject);
    if (!documentClass) continue;
    auto document =
        std::make_unique<ZefStandIn::ModuleDocument>(host, documentClass.get(), chain_.HostDocumentInterface());
    // A class that fails to make its document is logged and passed over, so documents_ can be
    // shorter than the list of classes, or empty.
    if (FAILED(document->Created()) || !document->Document()) {
      host.log().Add(L"host.document-refused", DisplayNameOf(documentClass.get()));
      continue;
    }
    documents_.push_back({DisplayNameOf(documentClass.get()), std::move(document)});
  }
  // The host's routes (its menu, its messages) reach the first document.
  if (!documents_.empty()) host.framework().SetActiveDocument(documents_.front().document->Document());
  trace_ = std::make_unique<TraceView>(workspace, chain_);
  // The comments the documents ask the host to show are shown in this recording's view.
  host.SetCommentShower([this](ULONG id) { trace_->ShowComment(id); });
}

OpenedRecording::~OpenedRecording() {
  // The shower's lambda holds this and uses trace_, so it is taken away before anything it reaches
  // is let go.
  session_.host().SetCommentShower(nullptr);
  // Closed in the reverse of the order they were made, all of them before the first is destroyed.
  for (auto document = documents_.rbegin(); document != documents_.rend(); ++document) document->document->Close();
  documents_.clear();
  trace_.reset();
}

ZefStandIn::ModuleDocument* OpenedRecording::FirstDocument() const {
  return documents_.empty() ? nullptr : documents_.front().document.get();
}

// The host lists views of other documents as well, so each is matched against documents_ first.
// Closed views are not asked, and the first refusal ends the asking.
bool OpenedRecording::ViewsMayClose() const {
  for (const ZefStandIn::ZefHost::DocumentView& view : session_.host().DocumentViews()) {
    bool ours = false;
    for (const Document& document : documents_) ours = ours || view.document == document.document->Document();
    if (!ours || !view.view->IsOpen()) continue;
    VARIANT_BOOL mayClose = VARIANT_TRUE;
    view.view->View()->CanClose(&mayClose);
    if (mayClose == VARIANT_FALSE) return false;
  }
  return true;
}

}  // namespace Kymora

namespace Kymora {

HostStream OpenedRecording::HostPart(const std::wstring& documentFile, Problems& problems) const {
  HostStream host;
  ZefStandIn::HostRecording& recording = chain_.Recording();
  host.recording = StoredRecordingPath(documentFile, Wide(recording.Data().source));
  for (LONG channel = 0; channel < recording.ChannelCount(); ++channel) {
    double top = 0, bottom = 0;
    // A channel that gives no range is left out of the stream, so RestoreRanges will not touch it.
    if (recording.GetDisplayRange(channel, 0, &top, &bottom) == S_OK) host.ranges.push_back({channel, top, bottom});
  }
  host.channels = added_.Saved(problems);
  return host;
}

std::vector<DocumentStream> OpenedRecording::SaveDocuments(bool markSaved) {
  std::vector<DocumentStream> streams;
  for (Document& document : documents_) {
    IPersistStreamInit* persistence = PersistenceOf(*document.document);
    if (!persistence) throw HostDocumentFileError("the document " + Utf8(document.className) + " cannot be saved");
    streams.push_back({document.className, SavedDocumentBytes(persistence, markSaved)});
  }
  // Reached only when every document has given its stream; a throw above leaves the host's part
  // marked as changed.
  if (markSaved) changed_ = false;
  return streams;
}

std::vector<std::wstring> OpenedRecording::LoadDocuments(const std::vector<DocumentStream>& streams) {
  std::vector<std::wstring> untaken;
  for (const DocumentStream& stream : streams) {
    bool taken = false;
    for (Document& document : documents_) {
      if (document.className != stream.name) continue;
      IPersistStreamInit* persistence = PersistenceOf(*document.document);
      // A matching name is not enough: without a persistence object, or when the load fails, the
      // stream counts as untaken.
      taken = persistence && SUCCEEDED(ZefStandIn::HostFileDocument::LoadFrom(persistence, std::vector<BYTE>(
                                                                                               stream.bytes.begin(),
                                                                                               stream.bytes.end())));
    }
    if (!taken) untaken.push_back(stream.name);
  }
  return untaken;
}

void OpenedRecording::NotifyDocumentsReady() {
  for (Document& document : documents_) document.document->NotifyReady();
}

void OpenedRecording::RestoreRanges(const HostStream& host) {
  ZefStandIn::HostRecording& recording = chain_.Recording();
  // The stream may not fit this recording: with 4 channels, a range for channel 4 is skipped. A
  // range with equal ends has no height and is skipped too.
  for (const HostStream::Range& range : host.ranges)
    if (range.channel >= 0 && range.channel < recording.ChannelCount() && range.top != range.bottom)
      recording.SetDisplayRange(range.channel, range.top, range.bottom);
}

int OpenedRecording::AnalysisChangesTold() const {
  int changes = 0;
  for (const ZefStandIn::HostAnalysisManager::Client& client : chain_.File().AnalysisManager().Clients())
    changes += client.changes;
  return changes;
}

LONG OpenedRecording::AcquiredRecords() const {
  // Held at 0 in case the recording now has fewer records than were read.
  return std::max<LONG>(0, chain_.Recording().RecordCount() - recordsRead_);
}

double OpenedRecording::AcquiredSeconds() const {
  double seconds = 0;
  const auto& records = chain_.Recording().Data().records;
  // With 5 records read and 7 present, indexes 5 and 6 are summed. A record of 10000 samples at an
  // interval of 0.0001 adds 1.
  for (size_t r = static_cast<size_t>(recordsRead_); r < records.size(); ++r)
    seconds += records[r].Length() * records[r].sampleInterval;
  return seconds;
}

bool OpenedRecording::Modified() const {
  if (changed_) return true;
  for (const Document& document : documents_) {
    IPersistStreamInit* persistence = PersistenceOf(*document.document);
    // IsDirty answers S_FALSE for an unchanged document, which is also a success code, so the test
    // is for S_OK itself. A document without a persistence object counts as unchanged.
    if (persistence && persistence->IsDirty() == S_OK) return true;
  }
  return false;
}

}  // namespace Kymora
