#pragma once
// The host's side of a module document over a recording: the data object the document sees
// (the recording's, with the host's comments and the registration of online-data sinks), the
// host document it is created for (with the host file's registration of its persistence
// object, saved to and loaded from real COM streams), the progress service, the interface a
// module's entry point is handed, and the document view through which views find their
// document.
//
// Decisions:
// - Sinks and persistence objects are registered without a reference (the module owns them):
//   their owner revokes them before it goes (IOnlineDataRegistration op 4,
//   IHostFileRegistration op 8). The host calls only what is registered.
// - While the host samples, the child data of the data object hear once that the record
//   being sampled changed (op 5 with that record): when its block has ended, after the sinks.
//   Appending leaves the samples before unchanged, so the results made while the record grew
//   stay valid and online analysis goes on from where it stands, at a cost per block that
//   does not grow with the record; no cached result of the growing record outlives its growth.
// - The progress indicator cancels when its report number reaches the count a test sets.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/zef/CallLog.h"
#include "platform/zef/ForwardedHostDocument.h"
#include "platform/zef/HostDocumentObject.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/MessageHandlerOf.h"
#include "platform/zef/include/Zef.h"
#include "platform/zef/trace/TraceSource.h"

namespace ZefStandIn {

class Framework;
class HostRecording;

// A comment in the recording.
struct HostComment {
  LONG channel;
  LONG sample;
  LONG record;
  ULONG tag;
  COLORREF color;
  std::wstring text;
};

// The data object of a module's document: the recording's data object, channel data, child
// data, comments, calculation channels and live record (every call passed on) and the
// registered online-data sinks. It is also the record source of the trace panes over its
// recording (ITraceRecordSource), showing while it plays the records played so far and the
// samples played of the one being played. Every interface it answers is its own: those it
// passes on it answers only when the recording has them. The messages modules send the data
// interface (a channel calculation's display) go to the recording.
class RecordingSite
    : public TraceSourceOf<MessageHandlerOf<HostObject<
          ZEF::IHostDataObject, ZEF::IHostChannelData, ZEF::IOnlineDataRegistration, ZEF::IHostComments,
          ZEF::IChildDataContainer, ZEF::IChannelDependencies, ZEF::ITraceRecordSource, ZEF::IHostCalculationChannels,
          ZEF::ITraceLiveRecord, ZEF::IMessageHandler>>> {
 public:
  // recording answers IHostDataObject and IHostChannelData.
  RecordingSite(CallLog& log, IUnknown* recording);
  ~RecordingSite() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;

  // IHostDataObject
  HRESULT STDMETHODCALLTYPE GetBlockStart(ULONG* sample) override;
  HRESULT STDMETHODCALLTYPE GetBlockRecord(LONG* record) override;
  HRESULT STDMETHODCALLTYPE GetRecordStartTime(LONG record, ZEF::HostTime* time) override;
  HRESULT STDMETHODCALLTYPE TimeToSample(ULONG code, const ZEF::HostTime* time, LONG* sample) override;
  HRESULT STDMETHODCALLTYPE GetCalculationContext(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetSampleInterval(LONG record, double* seconds) override;
  HRESULT STDMETHODCALLTYPE GetUnitObject(ULONG code, LONG record, LONG channel, ZEF::IUnitName** out) override;
  HRESULT STDMETHODCALLTYPE GetSampleScaling(ULONG code, LONG record, LONG channel, double* scale,
                                             double* offset) override;
  HRESULT STDMETHODCALLTYPE FormatTime(ULONG flags, ULONG format, const ZEF::HostTime* time, BSTR* text) override;
  HRESULT STDMETHODCALLTYPE GetDataInterface(ULONG reserved, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE PositionToTime(const ZEF::SamplePosition* position, ZEF::HostTime* time) override;
  HRESULT STDMETHODCALLTYPE TimeToPosition(const ZEF::HostTime* time, ZEF::SamplePosition* position) override;
  HRESULT STDMETHODCALLTYPE CreateReader(ULONG code, const ZEF::HostTime* start, const ZEF::HostTime* end,
                                         LONG channel, ULONG reserved, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetCalculationHost(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetRecordCount(LONG* count) override;
  // IHostChannelData
  HRESULT STDMETHODCALLTYPE GetRecordLength(LONG channel, LONG record, LONG* length) override;
  HRESULT STDMETHODCALLTYPE GetChannelEnd(ULONG code, ZEF::SamplePosition* end) override;
  HRESULT STDMETHODCALLTYPE GetChannelContainer(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetUnitText(ULONG code, LONG record, LONG channel, BSTR* text) override;
  HRESULT STDMETHODCALLTYPE GetBlockObject(ULONG code, LONG record, LONG channel, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetSampleInterval(ULONG code, LONG record, double* seconds) override;
  HRESULT STDMETHODCALLTYPE GetDisplayRange(LONG channel, LONG record, double* top, double* bottom) override;
  HRESULT STDMETHODCALLTYPE CreateSource(ULONG code, LONG channel, const ZEF::SamplePosition* start,
                                         const ZEF::SamplePosition* end, ULONG reserved, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetStartTime(LONG sample, LONG record, ZEF::HostTime* time) override;
  // IOnlineDataRegistration
  HRESULT STDMETHODCALLTYPE Register(ZEF::IOnlineDataSink* sink) override;
  HRESULT STDMETHODCALLTYPE Unregister(ZEF::IOnlineDataSink* sink) override;
  // IHostComments
  HRESULT STDMETHODCALLTYPE RemoveTagged(ULONG tag) override;
  HRESULT STDMETHODCALLTYPE RemoveGenerated(LONG channel, ULONG tag) override;
  HRESULT STDMETHODCALLTYPE RemoveGeneratedInRecords(LONG channel, ULONG tag, LONG first, LONG end) override;
  HRESULT STDMETHODCALLTYPE EnumerateTagged(ULONG reserved, LONG channel, const ZEF::SamplePosition* from, LONG limit,
                                            ULONG tag, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE BeginBatch(ULONG reserved) override;
  HRESULT STDMETHODCALLTYPE EndBatch() override;
  HRESULT STDMETHODCALLTYPE AddComment(ULONG reserved, LONG channel, LONG sample, LONG record, ULONG tag, ULONG flags,
                                       COLORREF color, MVN::IMVNString* text) override;

  // Sampling: the recording is played into the data object record by record, as a live
  // acquisition would write it. While it plays, the data object holds the records played so
  // far and the samples appended to the one being sampled.
  void BeginSampling();
  void StartBlock(LONG record);
  // Appends to the record being sampled.
  void Append(LONG samples);
  // The record being sampled is complete: the child data attached through this data object
  // hear that it changed (their results of it made while it grew are dropped).
  void EndBlock();
  void EndSampling();
  bool IsSampling() const { return sampling_; }

  // IChannelDependencies: the recording's.
  HRESULT STDMETHODCALLTYPE GetDependents(ULONG reserved, LONG channel, ULONG code, VARIANT_BOOL recursive,
                                          MVN::IMVNBitset* first, MVN::IMVNBitset* second) override;

  // IChildDataContainer
  HRESULT STDMETHODCALLTYPE Attach(ZEF::IKymoDataChildData* child) override;
  HRESULT STDMETHODCALLTYPE Find(ULONG typeId, ZEF::IKymoDataChildData** out) override;
  // IHostCalculationChannels: the recording's calculation channels, read through this data
  // object's readers as the recording's.
  HRESULT STDMETHODCALLTYPE CreateCalculationChannel(ULONG reserved, VARIANT_BOOL flag, ULONG reserved2, BSTR* name,
                                                     ULONG* channelIndex, ULONG* channelSelector) override;
  HRESULT STDMETHODCALLTYPE ReleaseCalculationChannel(ULONG channelIndex, ULONG channelSelector) override;
  // ITraceLiveRecord: the recording's live source.
  HRESULT STDMETHODCALLTYPE CreateLiveSource(ULONG reserved, ZEF::ITraceRecordSource** out) override;
  // IMessageHandler: the recording's.
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;

  const std::vector<ZEF::IOnlineDataSink*>& Sinks() const { return sinks_; }
  // The sinks PlayRecording calls: those registered through IOnlineDataRegistration (the
  // documents'), then those of the record source's observers (the panes'), each in their order.
  std::vector<ZEF::IOnlineDataSink*> OnlineSinks() const;

  // What the record source shows (TraceView).
  HostRecording* ShownRecording() const override;
  LONG ShownRecords() const override;
  LONG ShownLength(LONG record) const override;
  LONG BlockBeingRecorded() const override { return sampling_ ? blockRecord_ : -1; }
  // The recording's comments (the site's comment calls go to the recording).
  std::vector<HostComment> Comments() const;
  int OpenBatches() const;

 private:
  CallLog& log_;
  ZEF::IHostDataObject* data_ = nullptr;      // counted
  ZEF::IHostChannelData* channels_ = nullptr;  // counted
  ZEF::IChildDataContainer* children_ = nullptr;  // counted
  std::vector<ZEF::IKymoDataChildData*> attached_;  // not counted: the recording holds them
  std::vector<ZEF::IOnlineDataSink*> sinks_;   // not counted
  ZEF::IHostComments* comments_ = nullptr;  // counted
  ZEF::IChannelDependencies* dependencies_ = nullptr;  // counted
  HostPtr<ZEF::IHostCalculationChannels> calculationChannels_;
  HostPtr<ZEF::ITraceLiveRecord> liveRecord_;
  HostPtr<ZEF::IMessageHandler> messages_;
  bool sampling_ = false;
  LONG blockRecord_ = -1;  // the record being sampled
  LONG appended_ = 0;      // its samples so far
  ULONG blockStart_ = 0;   // host time (samples from the recording's start) of its first sample
};

// Plays the site's recording into its online-data sinks (OnlineSinks) in blocks of
// blockSamples, as the host does while it samples: CheckBeforeStart (a refusal ends it there,
// with the sink's message), SamplingStarted, per record BlockStarted (the record, its start
// time in seconds), DataAppended per block and BlockEnded, then SamplingStopped. analysed is
// the last argument of BlockStarted. The refusal message, or empty.
std::wstring PlayRecording(RecordingSite& site, LONG blockSamples, bool analysed = true);

// The analysis manager of a host document: the analysis modules of the recording register
// with it, hand it their persistence object and tell it when their analysis changed.
class HostAnalysisManager : public HostObject<ZEF::IAnalysisManager> {
 public:
  struct Client {
    std::wstring name;
    std::wstring key;
    IUnknown* persistence = nullptr;  // kind 0, not counted: the client revokes nothing
    bool loaded = false;
    int changes = 0;
    ULONG lastWord = 0;
    ZEF::SamplePosition rangeStart = {};
    ZEF::SamplePosition rangeEnd = {};
  };
  explicit HostAnalysisManager(CallLog& log) : log_(log) {}

  HRESULT STDMETHODCALLTYPE Register(MVN::IMVNString* displayName, MVN::IMVNString* key, LONG* clientId) override;
  HRESULT STDMETHODCALLTYPE Changed(LONG clientId) override;
  HRESULT STDMETHODCALLTYPE HandOver(LONG clientId, ULONG kind, IUnknown* object, VARIANT_BOOL flag) override;
  HRESULT STDMETHODCALLTYPE IsActive(LONG clientId, VARIANT_BOOL* active) override;
  HRESULT STDMETHODCALLTYPE ReportRange(LONG clientId, ULONG value, const ZEF::SamplePosition* start,
                                        const ZEF::SamplePosition* end) override;

  // Whether the manager wants its clients to act on its requests (default: yes).
  void SetWantsAction(bool wants) { wantsAction_ = wants; }
  const std::vector<Client>& Clients() const { return clients_; }

 private:
  Client* ClientOf(LONG id);
  CallLog& log_;
  std::vector<Client> clients_;
  bool wantsAction_ = true;
};

// The trace display of a host document: it records where it was scrolled to, and when.
class HostTraceDisplay : public HostObject<ZEF::IHostTraceView> {
 public:
  HRESULT STDMETHODCALLTYPE ScrollTo(const ZEF::HostTime* time, ULONG mode) override;
  const std::vector<ZEF::HostTime>& Scrolls() const { return scrolls_; }
  // The steady clock's time of each scroll.
  const std::vector<std::chrono::steady_clock::time_point>& ScrollTimes() const { return scrollTimes_; }

 private:
  std::vector<ZEF::HostTime> scrolls_;
  std::vector<std::chrono::steady_clock::time_point> scrollTimes_;
};

// The host document a module document is created for: the recording's host document with
// the data object of the site, and the host file's registration of persistence objects.
// With the framework it is also the host document object (op 7) that gives the analysis
// manager, gives its trace display (op 19), and passes the channel count and titles on to
// the recording, which is the document's one channel container. It names the document (the
// recording's file name) and is the owner of the document's printouts. Its messages
// (IMessageHandler: the preview message), display mode (IHostTraceDocument) and recording
// setup are the recording's host document's, answered as its own only when that document has
// them.
class HostFileDocument
    : public HostObject<ZEF::IHostDocument, ZEF::IHostFileRegistration, ZEF::IHostObjectSource,
                        ZEF::IHostChannelContainer, ZEF::IHostChannelInfo, ZEF::IHostDocumentName,
                        ZEF::IHostPrintoutOwner, ZEF::IMessageHandler, ZEF::IHostTraceDocument,
                        ZEF::IHostRecordingSetup> {
 public:
  // document: the recording's host document; site: the data object the module sees;
  // framework (may be null): the framework whose ids name the document's objects.
  HostFileDocument(CallLog& log, ZEF::IHostDocument* document, RecordingSite* site, Framework* framework = nullptr);
  ~HostFileDocument() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;

  // IHostDocument
  HRESULT STDMETHODCALLTYPE GetSubInterface(ZEF::IHostPrintDocument** out) override;
  HRESULT STDMETHODCALLTYPE GetHostObject(IUnknown** out) override;
  // The recording's host document: the next object up the chain (its subject and its
  // container's are the ones a view of the file hears).
  HRESULT STDMETHODCALLTYPE GetParent(ZEF::IHostDocument** out) override {
    if (!out) return E_POINTER;
    *out = document_;
    if (!document_) return S_FALSE;
    document_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHostView(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetTimeFormat(ULONG* format) override;
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetObjectById(ULONG id, IUnknown** out) override;
  // IHostObjectSource: the analysis manager, and the host's Tabulon (asked for with 1).
  HRESULT STDMETHODCALLTYPE GetObjectById(ULONG id, ULONG reserved, IUnknown** out) override;
  // The recording's host document's services (its display preferences and object store).
  HRESULT STDMETHODCALLTYPE GetServices(IUnknown** out) override {
    if (!document_) return NoObject(out);
    return document_->GetServices(out);
  }
  HRESULT STDMETHODCALLTYPE GetObject50(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject51(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject52(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject65(ULONG, IUnknown** out) override { return NoObject(out); }
  // IHostDocumentName: the title SetTitle gave (the host file chain gives the recording's
  // file name without its folder).
  HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) override;
  void SetTitle(std::wstring title) { title_ = std::move(title); }
  // IHostFileRegistration
  HRESULT STDMETHODCALLTYPE RegisterPersistence(IUnknown* hostDocument, ULONG a2, IUnknown* persistence, ULONG a4,
                                                ULONG a5, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE UnregisterPersistence(IUnknown* persistence) override;
  // IHostChannelContainer and IHostChannelInfo: the recording's.
  HRESULT STDMETHODCALLTYPE GetCalculation(ULONG code, LONG channel, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetChannelCount(ULONG code, LONG* count) override;
  HRESULT STDMETHODCALLTYPE GetChannelTitle(ULONG rangeCode, LONG channel, ULONG kindCode,
                                            MVN::IMVNString** title) override;
  // IMessageHandler, IHostTraceDocument and IHostRecordingSetup: the recording's host
  // document's.
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;
  HRESULT STDMETHODCALLTYPE AddListener(ZEF::IMessageHandler* listener) override;
  HRESULT STDMETHODCALLTYPE RemoveListener(ZEF::IMessageHandler* listener) override;
  HRESULT STDMETHODCALLTYPE SetSource(ZEF::IMessageHandler* source) override;
  HRESULT STDMETHODCALLTYPE GetOwner(IUnknown** owner) override;
  BOOL STDMETHODCALLTYPE Accept(ZEF::IMessage* message) override;
  HRESULT STDMETHODCALLTYPE GetIntegerDisplayMode(LONG* mode) override;
  HRESULT STDMETHODCALLTYPE IsSampling(VARIANT_BOOL* sampling) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCount(ULONG reserved, LONG* count) override;
  HRESULT STDMETHODCALLTYPE GetSamplingSource(ZEF::ISamplingSource** out) override;
  HRESULT STDMETHODCALLTYPE Prepare(ULONG reserved, ULONG flags) override;

  // The host file saving its documents: each registered object into a new memory stream;
  // the stream's bytes, or the failing result of Save (also a stream that cannot be written).
  HRESULT SaveRegistered(std::vector<std::vector<BYTE>>& streams, IStream* (*makeStream)() = nullptr);
  // Loads a persistence object from bytes through a real stream; its Load's result.
  static HRESULT LoadFrom(IUnknown* persistence, const std::vector<BYTE>& bytes);
  const std::vector<IUnknown*>& Registered() const { return registered_; }
  RecordingSite& Site() { return *site_; }
  HostAnalysisManager& AnalysisManager() { return *manager_.get(); }
  TabulonSheet& Tabulon() { return *tabulon_.get(); }
  // Whether the host has a Tabulon (default: yes).
  void SetTabulonAvailable(bool available) { tabulonAvailable_ = available; }
  HostTraceDisplay& TraceDisplay() { return *traceDisplay_.get(); }

 private:
  CallLog& log_;
  ZEF::IHostDocument* document_;  // counted
  RecordingSite* site_;           // counted
  HostPtr<ZEF::IMessageHandler> documentMessages_;
  HostPtr<ZEF::IHostTraceDocument> documentDisplay_;
  HostPtr<ZEF::IHostRecordingSetup> documentSetup_;
  Framework* framework_;
  HostPtr<HostAnalysisManager> manager_;
  HostPtr<HostTraceDisplay> traceDisplay_;
  HostPtr<TabulonSheet> tabulon_;
  bool tabulonAvailable_ = true;
  std::vector<IUnknown*> registered_;  // not counted
  std::wstring title_;

  // The recording's channel container as the interface asked for (null when it has none).
  template <class Interface>
  HostPtr<Interface> RecordingChannels();
};

// What one progress indicator was told.
struct ProgressRecord {
  std::wstring title;
  std::vector<LONG> percents;
  std::vector<std::wstring> texts;
  bool closed = false;  // its last reference went
};

// The host's progress service and its indicators.
class ProgressService : public HostObject<ZEF::IProgressService> {
 public:
  explicit ProgressService(CallLog& log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE CreateIndicator(ULONG kind, MVN::IMVNString* title, MVN::IMVNString* text, ULONG flags,
                                            ZEF::IProgressIndicator** out) override;
  // The indicators created from now on answer "cancelled" at their report number n (from 1);
  // 0: never.
  void CancelAtReport(int n) { cancelAt_ = n; }
  // While unavailable the service makes no indicator (E_FAIL, null).
  void SetAvailable(bool available) { available_ = available; }
  // Called with every percentage any indicator is given (a host that shows them elsewhere).
  void OnPercent(std::function<void(LONG percent)> listener) { onPercent_ = std::move(listener); }
  void Reported(LONG percent) const {
    if (onPercent_) onPercent_(percent);
  }
  // Every indicator made since the last reset, in order.
  const std::vector<ProgressRecord>& Records() const { return records_; }
  ProgressRecord& Record(size_t index) { return records_[index]; }
  void ResetRecords() { records_.clear(); }

 private:
  CallLog& log_;
  int cancelAt_ = 0;
  bool available_ = true;
  std::vector<ProgressRecord> records_;
  std::function<void(LONG percent)> onPercent_;
};

// What the host program hands a module's entry point.
class ModuleHost : public HostObject<ZEF::IModuleHost> {
 public:
  ModuleHost(CallLog& log, IUnknown* hostInterface) : log_(log), hostInterface_(hostInterface) {}
  HRESULT STDMETHODCALLTYPE GetHostInterface(IUnknown** out) override;

 private:
  CallLog& log_;
  IUnknown* hostInterface_;  // not counted: the host program's own object
};

// The document view of the frames of a module document's views: the host document's print
// interface, and the interfaces the view class enumerates for the views that ask their
// document. The host document interface is its own, passing every call on to the host
// document (answered only when it has one). The module document's marker (IDocInterface)
// is the module's own pointer, since a view converts it to the document that implements it.
class DocumentViewSite : public ForwardedHostDocument<HostObject<ZEF::IHostDocumentView, ZEF::IHostDocument>> {
 public:
  DocumentViewSite(ZEF::IHostDocument* hostDocument, IUnknown* moduleDocument);
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE GetPrintDocument(ZEF::IHostPrintDocument** out) override;

 private:
  HostPtr<IUnknown> moduleDocument_;
};

// Adds the progress service to a framework.
ProgressService* AddProgressService(Framework& framework);

}  // namespace ZefStandIn
