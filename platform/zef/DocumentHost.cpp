#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostRecording.h"

#include <ocidl.h>

#include <algorithm>

#include "foundation/ComEntry.h"
#include "platform/zef/Framework.h"

namespace ZefStandIn {

namespace {

template <class I>
I* QueryCounted(IUnknown* object) {
  I* result = nullptr;
  if (object && FAILED(object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&result)))) result = nullptr;
  return result;
}

template <class I>
void ReleaseCounted(I*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

RecordingSite::RecordingSite(CallLog& log, IUnknown* recording)
    : log_(log),
      data_(QueryCounted<ZEF::IHostDataObject>(recording)),
      channels_(QueryCounted<ZEF::IHostChannelData>(recording)),
      children_(QueryCounted<ZEF::IChildDataContainer>(recording)),
      comments_(QueryCounted<ZEF::IHostComments>(recording)),
      dependencies_(QueryCounted<ZEF::IChannelDependencies>(recording)),
      calculationChannels_(HostPtr<ZEF::IHostCalculationChannels>::Query(recording)),
      liveRecord_(HostPtr<ZEF::ITraceLiveRecord>::Query(recording)),
      messages_(HostPtr<ZEF::IMessageHandler>::Query(recording)) {}

HRESULT STDMETHODCALLTYPE RecordingSite::QueryInterface(REFIID iid, void** out) {
  if (out && LacksTarget(iid, calculationChannels_, liveRecord_, messages_)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return TraceSourceOf::QueryInterface(iid, out);
}

RecordingSite::~RecordingSite() {
  ReleaseCounted(dependencies_);
  ReleaseCounted(comments_);
  ReleaseCounted(data_);
  ReleaseCounted(channels_);
  ReleaseCounted(children_);
}

// The recording answers every data call.
#define FORWARD(target, call) return target ? target->call : E_NOTIMPL

HRESULT STDMETHODCALLTYPE RecordingSite::GetBlockStart(ULONG* sample) {
  if (!sampling_) FORWARD(data_, GetBlockStart(sample));
  if (!sample) return E_POINTER;
  if (blockRecord_ < 0) return E_FAIL;
  *sample = blockStart_;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetBlockRecord(LONG* record) {
  if (!sampling_) FORWARD(data_, GetBlockRecord(record));
  if (!record) return E_POINTER;
  if (blockRecord_ < 0) return E_FAIL;
  *record = blockRecord_;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetRecordStartTime(LONG record, ZEF::HostTime* time) {
  FORWARD(data_, GetRecordStartTime(record, time));
}
HRESULT STDMETHODCALLTYPE RecordingSite::TimeToSample(ULONG code, const ZEF::HostTime* time, LONG* sample) {
  FORWARD(data_, TimeToSample(code, time, sample));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetCalculationContext(IUnknown** out) {
  FORWARD(data_, GetCalculationContext(out));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetSampleInterval(LONG record, double* seconds) {
  FORWARD(data_, GetSampleInterval(record, seconds));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetUnitObject(ULONG code, LONG record, LONG channel, ZEF::IUnitName** out) {
  FORWARD(data_, GetUnitObject(code, record, channel, out));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetSampleScaling(ULONG code, LONG record, LONG channel, double* scale,
                                                          double* offset) {
  FORWARD(data_, GetSampleScaling(code, record, channel, scale, offset));
}
HRESULT STDMETHODCALLTYPE RecordingSite::FormatTime(ULONG flags, ULONG format, const ZEF::HostTime* time, BSTR* text) {
  FORWARD(data_, FormatTime(flags, format, time, text));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetDataInterface(ULONG reserved, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = static_cast<ZEF::IHostChannelData*>(this);
  AddRef();
  static_cast<void>(reserved);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE RecordingSite::PositionToTime(const ZEF::SamplePosition* position, ZEF::HostTime* time) {
  FORWARD(data_, PositionToTime(position, time));
}
HRESULT STDMETHODCALLTYPE RecordingSite::TimeToPosition(const ZEF::HostTime* time, ZEF::SamplePosition* position) {
  FORWARD(data_, TimeToPosition(time, position));
}
HRESULT STDMETHODCALLTYPE RecordingSite::CreateReader(ULONG code, const ZEF::HostTime* start, const ZEF::HostTime* end,
                                                      LONG channel, ULONG reserved, IUnknown** out) {
  FORWARD(data_, CreateReader(code, start, end, channel, reserved, out));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetCalculationHost(IUnknown** out) { FORWARD(data_, GetCalculationHost(out)); }
HRESULT STDMETHODCALLTYPE RecordingSite::GetRecordCount(LONG* count) {
  if (!sampling_) FORWARD(data_, GetRecordCount(count));
  if (!count) return E_POINTER;
  *count = blockRecord_ + 1;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetRecordLength(LONG channel, LONG record, LONG* length) {
  if (!sampling_ || record != blockRecord_) FORWARD(channels_, GetRecordLength(channel, record, length));
  if (!length) return E_POINTER;
  *length = appended_;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetChannelEnd(ULONG code, ZEF::SamplePosition* end) {
  if (!sampling_) FORWARD(channels_, GetChannelEnd(code, end));
  if (!end) return E_POINTER;
  *end = blockRecord_ < 0 ? ZEF::SamplePosition{0, 0} : ZEF::SamplePosition{appended_, blockRecord_};
  return S_OK;
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetChannelContainer(IUnknown** out) {
  FORWARD(channels_, GetChannelContainer(out));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetUnitText(ULONG code, LONG record, LONG channel, BSTR* text) {
  FORWARD(channels_, GetUnitText(code, record, channel, text));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetBlockObject(ULONG code, LONG record, LONG channel, IUnknown** out) {
  FORWARD(channels_, GetBlockObject(code, record, channel, out));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetSampleInterval(ULONG code, LONG record, double* seconds) {
  FORWARD(channels_, GetSampleInterval(code, record, seconds));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetDisplayRange(LONG channel, LONG record, double* top, double* bottom) {
  FORWARD(channels_, GetDisplayRange(channel, record, top, bottom));
}
HRESULT STDMETHODCALLTYPE RecordingSite::CreateSource(ULONG code, LONG channel, const ZEF::SamplePosition* start,
                                                      const ZEF::SamplePosition* end, ULONG reserved, IUnknown** out) {
  FORWARD(channels_, CreateSource(code, channel, start, end, reserved, out));
}
HRESULT STDMETHODCALLTYPE RecordingSite::GetStartTime(LONG sample, LONG record, ZEF::HostTime* time) {
  FORWARD(channels_, GetStartTime(sample, record, time));
}

HRESULT STDMETHODCALLTYPE RecordingSite::Attach(ZEF::IKymoDataChildData* child) {
  if (!children_) return E_NOTIMPL;
  HRESULT result = children_->Attach(child);
  if (SUCCEEDED(result)) attached_.push_back(child);
  return result;
}
HRESULT STDMETHODCALLTYPE RecordingSite::Find(ULONG typeId, ZEF::IKymoDataChildData** out) {
  if (!children_) return NoObject(reinterpret_cast<IUnknown**>(out));
  return children_->Find(typeId, out);
}

HRESULT STDMETHODCALLTYPE RecordingSite::CreateCalculationChannel(ULONG reserved, VARIANT_BOOL flag, ULONG reserved2,
                                                                  BSTR* name, ULONG* channelIndex,
                                                                  ULONG* channelSelector) {
  FORWARD(calculationChannels_, CreateCalculationChannel(reserved, flag, reserved2, name, channelIndex, channelSelector));
}
HRESULT STDMETHODCALLTYPE RecordingSite::ReleaseCalculationChannel(ULONG channelIndex, ULONG channelSelector) {
  FORWARD(calculationChannels_, ReleaseCalculationChannel(channelIndex, channelSelector));
}
HRESULT STDMETHODCALLTYPE RecordingSite::CreateLiveSource(ULONG reserved, ZEF::ITraceRecordSource** out) {
  FORWARD(liveRecord_, CreateLiveSource(reserved, out));
}

LONG STDMETHODCALLTYPE RecordingSite::HandleMessage(ZEF::IMessage* message) {
  return messages_ ? messages_->HandleMessage(message) : 0;
}

void RecordingSite::BeginSampling() {
  sampling_ = true;
  blockRecord_ = -1;
  appended_ = 0;
  blockStart_ = 0;
}

void RecordingSite::StartBlock(LONG record) {
  if (blockRecord_ >= 0) blockStart_ += static_cast<ULONG>(appended_);
  blockRecord_ = record;
  appended_ = 0;
}

void RecordingSite::Append(LONG samples) { appended_ += samples; }

void RecordingSite::EndBlock() {
  for (ZEF::IKymoDataChildData* child : attached_) child->InvalidateFrom(0, 0, 0, 0, 0, blockRecord_, blockRecord_ + 1);
}

void RecordingSite::EndSampling() { sampling_ = false; }

std::vector<ZEF::IOnlineDataSink*> RecordingSite::OnlineSinks() const {
  std::vector<ZEF::IOnlineDataSink*> sinks = sinks_;
  for (ZEF::IOnlineDataSink* sink : ObserverSinks()) sinks.push_back(sink);
  return sinks;
}

HostRecording* RecordingSite::ShownRecording() const { return dynamic_cast<HostRecording*>(data_); }

LONG RecordingSite::ShownRecords() const {
  const HostRecording* recording = ShownRecording();
  if (!recording) return 0;
  return sampling_ ? blockRecord_ + 1 : recording->RecordCount();
}

LONG RecordingSite::ShownLength(LONG record) const {
  if (sampling_ && record == blockRecord_) return appended_;
  const HostRecording* recording = ShownRecording();
  return recording ? recording->ShownLength(record) : 0;
}

std::wstring PlayRecording(RecordingSite& site, LONG blockSamples, bool analysed) {
  LONG records = 0;
  site.GetRecordCount(&records);
  std::vector<LONG> lengths(static_cast<std::size_t>(std::max<LONG>(records, 0)));
  std::vector<double> startTimes(lengths.size(), 0.0);
  const HostRecording* recording = site.ShownRecording();
  for (LONG r = 0; r < records; ++r) {
    site.GetRecordLength(0, r, &lengths[r]);
    if (recording) startTimes[r] = recording->Data().records[static_cast<std::size_t>(r)].startTime;
  }
  for (ZEF::IOnlineDataSink* sink : site.OnlineSinks()) {
    BSTR message = nullptr;
    VARIANT_BOOL allow = VARIANT_TRUE;
    sink->CheckBeforeStart(&message, &allow);
    std::wstring text = message ? message : L"";
    SysFreeString(message);
    if (!allow) return text.empty() ? L"refused" : text;
  }
  site.BeginSampling();
  for (ZEF::IOnlineDataSink* sink : site.OnlineSinks()) sink->SamplingStarted(0);
  for (LONG record = 0; record < records; ++record) {
    site.StartBlock(record);
    for (ZEF::IOnlineDataSink* sink : site.OnlineSinks())
      sink->BlockStarted(record, 0, startTimes[record], 0, 0, 0, 0, 0, 0, 0, analysed ? VARIANT_TRUE : VARIANT_FALSE);
    for (LONG done = 0; done < lengths[record];) {
      LONG block = std::min(blockSamples, lengths[record] - done);
      site.Append(block);
      done += block;
      for (ZEF::IOnlineDataSink* sink : site.OnlineSinks()) sink->DataAppended(static_cast<ULONG>(block));
    }
    for (ZEF::IOnlineDataSink* sink : site.OnlineSinks()) sink->BlockEnded(0, 0);
    site.EndBlock();
  }
  for (ZEF::IOnlineDataSink* sink : site.OnlineSinks()) sink->SamplingStopped(0);
  site.EndSampling();
  return std::wstring();
}

HRESULT STDMETHODCALLTYPE RecordingSite::Register(ZEF::IOnlineDataSink* sink) {
  if (!sink) return E_POINTER;
  log_.Add(L"data.register-sink", PointerText(sink));
  sinks_.push_back(sink);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSite::Unregister(ZEF::IOnlineDataSink* sink) {
  auto found = std::find(sinks_.begin(), sinks_.end(), sink);
  if (found == sinks_.end()) return S_FALSE;
  log_.Add(L"data.unregister-sink", PointerText(sink));
  sinks_.erase(found);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSite::RemoveTagged(ULONG tag) { FORWARD(comments_, RemoveTagged(tag)); }

HRESULT STDMETHODCALLTYPE RecordingSite::RemoveGenerated(LONG channel, ULONG tag) {
  FORWARD(comments_, RemoveGenerated(channel, tag));
}

HRESULT STDMETHODCALLTYPE RecordingSite::RemoveGeneratedInRecords(LONG channel, ULONG tag, LONG first, LONG end) {
  FORWARD(comments_, RemoveGeneratedInRecords(channel, tag, first, end));
}

HRESULT STDMETHODCALLTYPE RecordingSite::EnumerateTagged(ULONG reserved, LONG channel, const ZEF::SamplePosition* from,
                                                         LONG limit, ULONG tag, IUnknown** out) {
  FORWARD(comments_, EnumerateTagged(reserved, channel, from, limit, tag, out));
}

HRESULT STDMETHODCALLTYPE RecordingSite::BeginBatch(ULONG reserved) { FORWARD(comments_, BeginBatch(reserved)); }

HRESULT STDMETHODCALLTYPE RecordingSite::EndBatch() { FORWARD(comments_, EndBatch()); }

HRESULT STDMETHODCALLTYPE RecordingSite::AddComment(ULONG reserved, LONG channel, LONG sample, LONG record, ULONG tag,
                                                    ULONG flags, COLORREF color, MVN::IMVNString* text) {
  FORWARD(comments_, AddComment(reserved, channel, sample, record, tag, flags, color, text));
}

HRESULT STDMETHODCALLTYPE RecordingSite::GetDependents(ULONG reserved, LONG channel, ULONG code, VARIANT_BOOL recursive,
                                                       MVN::IMVNBitset* first, MVN::IMVNBitset* second) {
  FORWARD(dependencies_, GetDependents(reserved, channel, code, recursive, first, second));
}

std::vector<HostComment> RecordingSite::Comments() const {
  std::vector<HostComment> comments;
  if (auto* recording = dynamic_cast<const HostRecording*>(data_))
    for (const HostRecording::StoredComment& c : recording->Comments())
      comments.push_back({c.channel, c.sample, c.record, c.tag, c.color, std::wstring(c.text)});
  return comments;
}

int RecordingSite::OpenBatches() const {
  auto* recording = dynamic_cast<const HostRecording*>(data_);
  return recording ? recording->OpenBatches() : 0;
}

HRESULT STDMETHODCALLTYPE HostAnalysisManager::Register(MVN::IMVNString* displayName, MVN::IMVNString* key,
                                                        LONG* clientId) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!clientId) return E_POINTER;
    Client client;
    client.name = displayName ? TextOf(displayName) : std::wstring();
    client.key = key ? TextOf(key) : std::wstring();
    clients_.push_back(client);
    *clientId = static_cast<LONG>(clients_.size() - 1);
    log_.Add(L"manager.register", client.name + L" " + client.key + L" " + std::to_wstring(*clientId));
    return S_OK;
  });
}

HostAnalysisManager::Client* HostAnalysisManager::ClientOf(LONG id) {
  return id >= 0 && static_cast<std::size_t>(id) < clients_.size() ? &clients_[id] : nullptr;
}

HRESULT STDMETHODCALLTYPE HostAnalysisManager::Changed(LONG clientId) {
  Client* client = ClientOf(clientId);
  if (!client) return E_INVALIDARG;
  ++client->changes;
  log_.Add(L"manager.changed", std::to_wstring(clientId));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostAnalysisManager::HandOver(LONG clientId, ULONG kind, IUnknown* object,
                                                        VARIANT_BOOL flag) {
  Client* client = ClientOf(clientId);
  if (!client) return E_INVALIDARG;
  if (!object) return E_POINTER;
  log_.Add(L"manager.handover", std::to_wstring(clientId) + L" kind " + std::to_wstring(kind) +
                                    (flag ? L" loaded" : L""));
  if (kind != 0) return E_NOINTERFACE;
  client->persistence = object;
  client->loaded = flag != VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostAnalysisManager::IsActive(LONG clientId, VARIANT_BOOL* active) {
  if (!active) return E_POINTER;
  *active = VARIANT_FALSE;
  if (!ClientOf(clientId)) return E_INVALIDARG;
  *active = wantsAction_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostAnalysisManager::ReportRange(LONG clientId, ULONG value, const ZEF::SamplePosition* start,
                                                           const ZEF::SamplePosition* end) {
  Client* client = ClientOf(clientId);
  if (!client) return E_INVALIDARG;
  if (!start || !end) return E_POINTER;
  client->lastWord = value;
  client->rangeStart = *start;
  client->rangeEnd = *end;
  log_.Add(L"manager.range", std::to_wstring(clientId) + L" " + std::to_wstring(value));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostTraceDisplay::ScrollTo(const ZEF::HostTime* time, ULONG) {
  if (!time) return E_POINTER;
  scrolls_.push_back(*time);
  scrollTimes_.push_back(std::chrono::steady_clock::now());
  return S_OK;
}

HostFileDocument::HostFileDocument(CallLog& log, ZEF::IHostDocument* document, RecordingSite* site,
                                   Framework* framework)
    : log_(log),
      document_(document),
      site_(site),
      documentMessages_(HostPtr<ZEF::IMessageHandler>::Query(document)),
      documentDisplay_(HostPtr<ZEF::IHostTraceDocument>::Query(document)),
      documentSetup_(HostPtr<ZEF::IHostRecordingSetup>::Query(document)),
      framework_(framework),
      manager_(HostPtr<HostAnalysisManager>::Adopt(new HostAnalysisManager(log))),
      traceDisplay_(HostPtr<HostTraceDisplay>::Adopt(new HostTraceDisplay)),
      tabulon_(HostPtr<TabulonSheet>::Adopt(new TabulonSheet)) {
  manager_->AddRef();
  traceDisplay_->AddRef();
  tabulon_->AddRef();
  if (document_) document_->AddRef();
  site_->AddRef();
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetHostObject(IUnknown** out) {
  if (!out) return E_POINTER;
  if (!framework_) return NoObject(out);
  *out = static_cast<ZEF::IHostObjectSource*>(this);
  AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetObjectById(ULONG id, ULONG reserved, IUnknown** out) {
  if (!out) return E_POINTER;
  if (framework_ && tabulonAvailable_ && reserved == 1 &&
      id == framework_->FrameworkId(ZEF::GUID_HostObjectClass, ZEF::kHostObjectTabulon)) {
    *out = static_cast<ZEF::ITabulonSheet*>(tabulon_.get());
    (*out)->AddRef();
    return S_OK;
  }
  if (!framework_ || id != framework_->FrameworkId(ZEF::GUID_HostDocumentEvents, ZEF::kHostDocumentAnalysisManager))
    return NoObject(out);
  *out = manager_.get();
  (*out)->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetObjectById(ULONG id, IUnknown** out) {
  if (!out) return E_POINTER;
  if (!framework_ || id != framework_->FrameworkId(ZEF::GUID_HostObjectClass, ZEF::kHostObjectCycleDisplay))
    return NoObject(out);
  *out = traceDisplay_.get();
  (*out)->AddRef();
  return S_OK;
}

template <class Interface>
HostPtr<Interface> HostFileDocument::RecordingChannels() {
  HostPtr<IUnknown> container;
  if (FAILED(site_->GetChannelContainer(container.Out()))) return {};
  return HostPtr<Interface>::Query(container.get());
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetCalculation(ULONG code, LONG channel, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto container = RecordingChannels<ZEF::IHostChannelContainer>();
  return container ? container->GetCalculation(code, channel, out) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetChannelCount(ULONG code, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  auto container = RecordingChannels<ZEF::IHostChannelContainer>();
  return container ? container->GetChannelCount(code, count) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetChannelTitle(ULONG rangeCode, LONG channel, ULONG kindCode,
                                                            MVN::IMVNString** title) {
  if (!title) return E_POINTER;
  *title = nullptr;
  auto info = RecordingChannels<ZEF::IHostChannelInfo>();
  return info ? info->GetChannelTitle(rangeCode, channel, kindCode, title) : E_NOTIMPL;
}

HostFileDocument::~HostFileDocument() {
  ReleaseCounted(document_);
  site_->Release();
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetTitle(BSTR* title) {
  if (!title) return E_POINTER;
  *title = title_.empty() ? nullptr : SysAllocStringLen(title_.data(), static_cast<UINT>(title_.size()));
  return title_.empty() || *title ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetSubInterface(ZEF::IHostPrintDocument** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return document_ ? document_->GetSubInterface(out) : E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetHostView(IUnknown** out) {
  if (!document_) return NoObject(out);
  return document_->GetHostView(out);
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetTimeFormat(ULONG* format) {
  if (!document_) return E_NOTIMPL;
  return document_->GetTimeFormat(format);
}

HRESULT STDMETHODCALLTYPE HostFileDocument::QueryInterface(REFIID iid, void** out) {
  if (out && LacksTarget(iid, documentMessages_, documentDisplay_, documentSetup_)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return SimpleUnknownImpl::QueryInterface(iid, out);
}

// The recording's host document answers these; the file answers them only when it does.
LONG STDMETHODCALLTYPE HostFileDocument::HandleMessage(ZEF::IMessage* message) {
  return documentMessages_ ? documentMessages_->HandleMessage(message) : 0;
}
HRESULT STDMETHODCALLTYPE HostFileDocument::AddListener(ZEF::IMessageHandler* listener) {
  FORWARD(documentMessages_, AddListener(listener));
}
HRESULT STDMETHODCALLTYPE HostFileDocument::RemoveListener(ZEF::IMessageHandler* listener) {
  FORWARD(documentMessages_, RemoveListener(listener));
}
HRESULT STDMETHODCALLTYPE HostFileDocument::SetSource(ZEF::IMessageHandler* source) {
  FORWARD(documentMessages_, SetSource(source));
}
HRESULT STDMETHODCALLTYPE HostFileDocument::GetOwner(IUnknown** owner) {
  if (!documentMessages_) return NoObject(owner);
  return documentMessages_->GetOwner(owner);
}
BOOL STDMETHODCALLTYPE HostFileDocument::Accept(ZEF::IMessage* message) {
  return documentMessages_ ? documentMessages_->Accept(message) : FALSE;
}
HRESULT STDMETHODCALLTYPE HostFileDocument::GetIntegerDisplayMode(LONG* mode) {
  FORWARD(documentDisplay_, GetIntegerDisplayMode(mode));
}
HRESULT STDMETHODCALLTYPE HostFileDocument::IsSampling(VARIANT_BOOL* sampling) {
  FORWARD(documentSetup_, IsSampling(sampling));
}
HRESULT STDMETHODCALLTYPE HostFileDocument::GetDeviceCount(ULONG reserved, LONG* count) {
  FORWARD(documentSetup_, GetDeviceCount(reserved, count));
}
HRESULT STDMETHODCALLTYPE HostFileDocument::GetSamplingSource(ZEF::ISamplingSource** out) {
  FORWARD(documentSetup_, GetSamplingSource(out));
}
HRESULT STDMETHODCALLTYPE HostFileDocument::Prepare(ULONG reserved, ULONG flags) {
  FORWARD(documentSetup_, Prepare(reserved, flags));
}

HRESULT STDMETHODCALLTYPE HostFileDocument::GetDataObject(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = static_cast<ZEF::IHostDataObject*>(site_);
  site_->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostFileDocument::RegisterPersistence(IUnknown*, ULONG, IUnknown* persistence, ULONG, ULONG,
                                                                BSTR* name) {
  if (!persistence) return E_POINTER;
  if (name) ReplaceBstr(name, L"Vasora");
  log_.Add(L"file.register", PointerText(persistence));
  if (std::find(registered_.begin(), registered_.end(), persistence) == registered_.end())
    registered_.push_back(persistence);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostFileDocument::UnregisterPersistence(IUnknown* persistence) {
  auto found = std::find(registered_.begin(), registered_.end(), persistence);
  if (found == registered_.end()) return S_FALSE;
  log_.Add(L"file.unregister", PointerText(persistence));
  registered_.erase(found);
  return S_OK;
}

#undef FORWARD

namespace {

IStream* NewMemoryStream() {
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
  return stream;
}

std::vector<BYTE> BytesOf(IStream* stream) {
  STATSTG stat = {};
  std::vector<BYTE> bytes;
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return bytes;
  bytes.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
  LARGE_INTEGER zero = {};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  if (!bytes.empty()) stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  bytes.resize(read);
  return bytes;
}

}  // namespace

HRESULT HostFileDocument::SaveRegistered(std::vector<std::vector<BYTE>>& streams, IStream* (*makeStream)()) {
  streams.clear();
  for (IUnknown* object : registered_) {
    IPersistStreamInit* persist = QueryCounted<IPersistStreamInit>(object);
    if (!persist) return E_NOINTERFACE;
    IStream* stream = makeStream ? makeStream() : NewMemoryStream();
    HRESULT result = stream ? persist->Save(stream, TRUE) : E_OUTOFMEMORY;
    log_.Add(L"file.save", HexText(static_cast<ULONG>(result)));
    if (SUCCEEDED(result)) streams.push_back(BytesOf(stream));
    if (stream) stream->Release();
    persist->Release();
    if (FAILED(result)) return result;
  }
  return S_OK;
}

HRESULT HostFileDocument::LoadFrom(IUnknown* persistence, const std::vector<BYTE>& bytes) {
  IPersistStreamInit* persist = QueryCounted<IPersistStreamInit>(persistence);
  if (!persist) return E_NOINTERFACE;
  IStream* stream = NewMemoryStream();
  HRESULT result = E_OUTOFMEMORY;
  if (stream) {
    ULONG written = 0;
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER zero = {};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    result = persist->Load(stream);
    stream->Release();
  }
  persist->Release();
  return result;
}

namespace {

class ProgressIndicator : public HostObject<ZEF::IProgressIndicator> {
 public:
  ProgressIndicator(CallLog& log, int cancelAt, ProgressService& service, size_t record)
      : log_(log), cancelAt_(cancelAt), service_(service), record_(record) {}
  ~ProgressIndicator() override {
    log_.Add(L"progress.closed");
    if (record_ < service_.Records().size()) service_.Record(record_).closed = true;
  }
  LONG STDMETHODCALLTYPE ReportPercent(LONG percent) override {
    ++reports_;
    log_.Add(L"progress.percent", std::to_wstring(percent));
    if (record_ < service_.Records().size()) service_.Record(record_).percents.push_back(percent);
    service_.Reported(percent);
    return cancelAt_ != 0 && reports_ >= cancelAt_ ? 1 : 0;
  }
  HRESULT STDMETHODCALLTYPE SetText(MVN::IMVNString* text) override {
    log_.Add(L"progress.text", QuotedText(text));
    if (record_ < service_.Records().size()) service_.Record(record_).texts.push_back(TextOf(text));
    return S_OK;
  }

 private:
  CallLog& log_;
  int cancelAt_;
  int reports_ = 0;
  ProgressService& service_;
  size_t record_;  // its record in the service (a reset forgets it)
};

}  // namespace

HRESULT STDMETHODCALLTYPE ProgressService::CreateIndicator(ULONG kind, MVN::IMVNString* title, MVN::IMVNString* text,
                                                           ULONG flags, ZEF::IProgressIndicator** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  log_.Add(L"progress.create", HexText(kind) + L" " + QuotedText(title) + L" " + QuotedText(text) + L" " +
                                   HexText(flags));
  if (!available_) return E_FAIL;
  records_.push_back({TextOf(title), {}, {}, false});
  *out = new ProgressIndicator(log_, cancelAt_, *this, records_.size() - 1);
  (*out)->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleHost::GetHostInterface(IUnknown** out) {
  if (!out) return E_POINTER;
  log_.Add(L"modulehost.interface");
  *out = hostInterface_;
  if (*out) (*out)->AddRef();
  return *out ? S_OK : E_NOINTERFACE;
}

DocumentViewSite::DocumentViewSite(ZEF::IHostDocument* hostDocument, IUnknown* moduleDocument)
    : moduleDocument_(moduleDocument) {
  SetHostDocumentTarget(HostPtr<ZEF::IHostDocument>(hostDocument));
}

HRESULT STDMETHODCALLTYPE DocumentViewSite::QueryInterface(REFIID iid, void** out) {
  if (out && LacksTarget(iid, HostDocumentTarget())) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  if (out && IsEqualIID(iid, IID_IDocInterface)) {
    *out = nullptr;
    return moduleDocument_ ? moduleDocument_->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  return SimpleUnknownImpl::QueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE DocumentViewSite::GetPrintDocument(ZEF::IHostPrintDocument** out) {
  return GetSubInterface(out);
}

ProgressService* AddProgressService(Framework& framework) {
  auto* service = new ProgressService(framework.Log());
  framework.AddService(ZEF::GUID_HostObjectClass, ZEF::kHostObjectProgress, static_cast<ZEF::IProgressService*>(service));
  return service;
}

}  // namespace ZefStandIn
