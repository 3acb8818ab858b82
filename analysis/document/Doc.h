#pragma once
// The module's document: one per host recording on which the user opens the module. It owns
// the cycle detector and the Table View's data model, keeps the three open views, holds the
// analysis settings, runs the analysis over a range of the recording, follows the host's
// sampling, and stores its settings with the host's file.
#include <objidl.h>
#include <ocidl.h>

#include <array>
#include <memory>
#include <vector>

#include "analysis/document/AnalysisClient.h"
#include "analysis/settings/AnalysisSettings.h"
#include "analysis/document/CycleDetector.h"
#include "analysis/document/RegisteredView.h"
#include "analysis/document/TableViewData.h"
#include "analysis/functions/VSCoordinator.h"
#include "hostbinding/docview/ZEFDocument.h"
#include "hostbinding/docview/ITableViewManager.h"
#include "hostbinding/util/TimeUtils.h"

namespace MGraph1 {
struct EventLabel;
}

namespace Vasora {

class Doc;

// The Classifier View's points: one per cycle, duration (x, seconds), height (y) and colour.
struct ClassifierPointDescriptor {
  std::int32_t count = 0;
  const float* durations = nullptr;
  const float* heights = nullptr;
  const std::uint32_t* colours = nullptr;
};

// The host side of a child document: the host document interface (counted) and the host's
// objects around it (kept without a reference; the host document keeps them alive).
class KymoChildDocument : public ZEFDocument {
 public:
  KymoChildDocument(IUnknown* creator, IUnknown* creatorObject, ULONG creationValue);
  ~KymoChildDocument() override;

  ZEF::IHostDocument* HostDocument() const { return hostDocument_.get(); }
  ZEF::IHostDataObject* DataObject() const { return dataObject_; }
  ZEF::IHostChannelData* ChannelData() const { return channelData_; }
  ZEF::IHostSelection* Selection() const { return selection_; }
  ZEF::IHostDisplayPreferences* DisplayPreferences() const { return displayPreferences_; }
  bool IsDetached() const { return detached_; }

 protected:
  // Lets the host document go (every host pointer with it), then the base's detach.
  HRESULT DetachDocument() override;

 private:
  MVN::COMPtr<ZEF::IHostDocument> hostDocument_;
  ZEF::IHostChannelData* channelData_ = nullptr;
  ZEF::IHostDataObject* dataObject_ = nullptr;
  IUnknown* hostView_ = nullptr;
  IUnknown* object65_ = nullptr;
  ZEF::IHostSelection* selection_ = nullptr;
  IUnknown* objects50to52_[3] = {};
  ZEF::IHostDisplayPreferences* displayPreferences_ = nullptr;
  bool detached_ = false;
};

// The document's persistence object, embedded in it: not counted (it lives and dies with the
// document), and it refuses every call once the document has left its host document.
class PersistStreamSettings : public IPersistStreamInit {
 public:
  explicit PersistStreamSettings(Doc& doc) : doc_(doc) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override;
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  // S_OK whatever the stream held: what cannot be read keeps its defaults.
  HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
  // S_OK only when the whole document reached the stream.
  HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT STDMETHODCALLTYPE InitNew() override;

  bool loaded = false;
  MVN::COMPtr<ZEF::IHostChangeSink> changeSink;
  LONG cookie = -1;
  bool modified = false;
  bool registeredWithFile = false;

  // Tells the change sink, when one is held.
  void NotifyChange();

 private:
  Doc& doc_;
};

// The Analysis Plot's data record of one series: the samples, where they start and how far
// apart they lie (seconds), and their colour (0: the plot's own).
struct WaveformDescriptor {
  std::int32_t count = 0;
  const float* samples = nullptr;
  double xOrigin = 0.0;
  double xStep = 0.0;
  std::uint32_t colour = 0;
};

class Doc : public KymoChildDocument,
            public ZEF::IOnlineDataSink,
            public ZEF::IDocInterface,
            public AnalysisManager::AnalysisClientBase<Doc> {
  ZEF_DECLARE_EVENT_MAP(Doc, ZEFEventHandlerBase)

 public:
  // The view slots: Classifier View, Analysis View, Table View.
  enum ViewSlot { kClassifierSlot = 0, kAnalysisSlot = 1, kTableSlot = 2, kViewSlots = 3 };

  Doc(IUnknown* creator, IUnknown* creatorObject, ULONG creationValue);
  ~Doc() override;

  static Doc* FromInterface(ZEF::IDocInterface* document) { return static_cast<Doc*>(document); }
  ZEF::ICustomDocument* CustomDocument() { return static_cast<ZEF::ICustomDocument2*>(this); }

  // IUnknown of every part.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ZEFDocument::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return ZEFDocument::Release(); }
  // Kind 0, id 2: the persistence object (not counted).
  HRESULT STDMETHODCALLTYPE GetInterface(ULONG kind, ULONG id, IUnknown** out1, IUnknown** out2) override;

  // IOnlineDataSink
  HRESULT STDMETHODCALLTYPE CheckBeforeStart(BSTR* message, VARIANT_BOOL* allow) override;
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG reserved) override;
  HRESULT STDMETHODCALLTYPE BlockStarted(LONG block, ULONG reserved, double time, ULONG w1, ULONG w2, ULONG w3,
                                         ULONG w4, ULONG w5, ULONG w6, ULONG w7, VARIANT_BOOL analysed) override;
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG samples) override;
  HRESULT STDMETHODCALLTYPE BlockEnded(ULONG a1, ULONG a2) override;
  HRESULT STDMETHODCALLTYPE SamplingStopped(ULONG reserved) override;
  HRESULT STDMETHODCALLTYPE Slot9(ULONG, ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Slot10() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot11() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCallback(IUnknown* callback) override;
  HRESULT STDMETHODCALLTYPE GetInterval(ULONG* value) override;
  HRESULT STDMETHODCALLTYPE Slot14(ULONG, ULONG, ULONG, ULONG* out) override;

  // The settings record, held by the data object's result cache that the document shares
  // with the formula functions (the document's own without a data object).
  AnalysisSettings& Settings() { return coordinator_ ? coordinator_->Settings() : ownSettings_; }
  const AnalysisSettings& Settings() const { return coordinator_ ? coordinator_->Settings() : ownSettings_; }
  CycleDetector& Detector() { return *detector_; }
  PersistStreamSettings& Persistence() { return persist_; }
  std::uint32_t CurrentGroup() const { return currentGroup_; }
  bool IsSampling() const { return sampling_; }
  bool IsBlockOpen() const { return blockOpen_; }
  RegisteredView* View(ViewSlot slot) const { return views_[slot].open ? views_[slot].view : nullptr; }

  // Views register in their slot when their window is set up (and are refreshed), and
  // unregister when it closes.
  void RegisterView(ViewSlot slot, RegisteredView* view);
  void UnregisterView(RegisteredView* view);
  void RefreshViews();
  // Registers the persistence object with the host's file, once.
  void RegisterWithFile();
  // A dragged side of the classifier box (1, 2: duration; 3, 4: height); true.
  bool SetClassifierLimit(int side, double duration, double height);
  // Drops every result: cached results, cycle comments, the stored range, the detector's cycles.
  void ClearResults();
  // The analysis run over the stored range, the whole channel or the selection.
  void Analyze(bool useStoredRange);
  // Fits the classifier box around the cycles when every cycle counts as good.
  void FitClassifierLimits();
  // Removes the module's cycle comments from the recording.
  void RemoveCycleComments();
  // Brings the module's channel calculations of the recording up to date: each recalculates
  // its channel; after a change of the pressure type each takes the measurement's counterpart,
  // and one without a counterpart is turned off (with one warning).
  void UpdateViews(bool pressureTypeChanged);
  // The change notification: the analysis manager told (when it wants to hear), registered
  // with the file, modified, the change sink told.
  void MarkChanged();
  // What a change of the Table View's columns or formats does: registered with the file and
  // modified, without the analysis manager's step or the change sink.
  void MarkTableChanged();

  // Builds the document's menu on the document class's command binding.
  static void BuildMenus(ZEF::ICommandBinding* binding);

  // Commands (the document's event map routes the host's command ids to them).
  void CmSettings();
  void CmClassifierView();
  void CmAnalysisView();
  void CmTableView();
  void CmShowCycleMarkers();
  void CmClassifyAllGood();
  void CmAnalyzeWhileSampling();
  void CmReselect();
  void PostClearAnalysis();
  void PostAnalyze();
  void CmHelp();
  void CmTableViewOptions();
  void CmClearAnalysis();
  void CmAnalyze();
  void CeAlwaysEnabled(ZEFCommandEnabler& enabler);
  void CeSettings(ZEFCommandEnabler& enabler);
  void CeShowCycleMarkers(ZEFCommandEnabler& enabler);
  void CeClassifyAllGood(ZEFCommandEnabler& enabler);
  void CeAnalyzeWhileSampling(ZEFCommandEnabler& enabler);
  void CeReselect(ZEFCommandEnabler& enabler);
  void CeClearAnalysis(ZEFCommandEnabler& enabler);
  void CeAnalyze(ZEFCommandEnabler& enabler);
  // The document's own messages; 1 always.
  LONG OnClearAnalysisMsg();
  LONG OnAnalyzeMsg();
  LONG OnAddToTabulon();

  // Host notifications.
  void OnDeferredAnalysis(ULONG a, ULONG b);
  void OnRangeRequest(ULONG word) { ReportRange(word); }
  void OnClearRequest(ULONG word) { ClearRequest(word); }
  void OnAnalyzeRequest(ULONG word) { AnalyzeRequest(word); }
  void RefreshTableView();
  void OnChannelNotice(ULONG channel, ULONG, ULONG, ULONG);
  void OnDisplayNotice() {}
  void OnDataEditedAt(LONG sample, LONG record, ULONG, ULONG);
  void OnDataEditedAtRemakeComments(LONG sample, LONG record, ULONG, ULONG);
  void RemakeCycleComments(ULONG, ULONG, ULONG);
  void OnAnalysedChannelNotice(LONG channel);
  void OnChannelNoticeRefresh(ULONG, ULONG, LONG channel);
  // Runs the analysis again (or clears it while sampling) when the analysed channel or the
  // ECG channel depends on channel w; true when it did.
  bool ReanalyseIfChannelAffected(LONG channel);

  // What the analysis-manager client asks of its document.
  static MVN::String ManagerDisplayName();
  bool IsLoaded() const { return persist_.loaded; }
  bool IsManagerActive() const { return persist_.registeredWithFile || persist_.loaded; }
  void ManagerRange(ZEF::SamplePosition& start, ZEF::SamplePosition& end) const;
  void ClearForManager() { CmClearAnalysis(); }
  void AnalyzeForManager();

  // View services: the current group and how it moves, the host's trace view, the analysis
  // enumerator, the Analysis Plot's labels and waveforms.
  void SetCurrentCycle(std::uint32_t group, bool syncTable);
  void SetCurrentCycleIfAny(std::int32_t step);
  void ShowCurrentCycleMarker();
  bool SelectCycleAtPosition(std::size_t cycle);
  void ShowCycleMarker(SamplePosition position);
  void ShowPositionInHost(SamplePosition position);
  void ScrollHostViewTo(ZEF::HostTime time);
  // The analysis function's events of record r for output k (null when it cannot be made),
  // with the record's readable length (ReadableLength), the limit to fetch up to.
  MVN::COMPtr<ZEF::IEnumEventEx> CreateAnalysisEnum(std::int32_t record, std::int32_t output, double& interval,
                                                   LONG& length);
  void GetEventLabels(std::int32_t& count, std::vector<MGraph1::EventLabel>& labels);
  void BuildTauCurve(std::int32_t n, double a, double b, double tau, double dt, double x0);
  void GetAverageWaveform(std::int32_t series, WaveformDescriptor& descriptor);
  const std::vector<float>& TauCurveX() const { return tauX_; }
  const std::vector<float>& TauCurveY() const { return tauY_; }

  // The Table View's manager, made on first use with a host document (null without one).
  ITableViewManager* GetTableViewManager();

  // The detector's cycles for the Classifier View (no arrays when there are none).
  void GetClassifierPoints(ClassifierPointDescriptor& points) const;

  // The Table View's data model, made on first use with a host document (null without one).
  VSTableViewData* GetTableViewData();

  // What the persistence object does; both never throw.
  void LoadState(IStream* stream);
  HRESULT SaveState(IStream* stream, BOOL clearDirty);

 protected:
  // Revokes what the document handed to the host (its online sink and its persistence
  // object), then leaves the host document.
  HRESULT DetachDocument() override;

 private:
  // The channel's data source over a record, with the record's sample interval; S_OK and no
  // source when the channel has no data there.
  HRESULT OpenRecordSource(LONG channel, LONG record, LONG length, MVN::COMPtr<IUnknown>& source, double& interval);
  // The length a calculation over a record reads: the record's, or its open end while the
  // host still writes to it.
  LONG ReadableLength(LONG record);
  void StartCycleDetector(LONG record, IUnknown* source, double interval);
  void RevokeRegistrations();
  // Reads the table layout block with the table-view manager (made when missing).
  void LoadTableLayout(MVN::BinIStream& in);
  // The group's start position, false when there is no such group.
  bool GroupStart(std::uint32_t group, SamplePosition& start) const;
  // A calculation of the host's formula class over the data object, given the formula.
  MVN::COMPtr<ZEF::ICalcEnum> CreateCalculation(const MVN::String& formula);

  struct ViewEntry {
    bool open = false;
    RegisteredView* view = nullptr;
    ULONG word = 0;
  };

  MVN::COMPtr<VSTableViewData> tableViewData_;
  MVN::COMPtr<ITableViewManager> tableViewManager_;
  std::vector<float> waveform_;
  std::vector<float> tauX_;
  std::vector<float> tauY_;
  PersistStreamSettings persist_{*this};
  bool sampling_ = false;
  bool blockOpen_ = false;
  bool moreEvents_ = false;
  std::uint32_t samplesSinceCallback_ = 0;
  std::uint32_t blockSamples_ = 0;
  MVN::COMPtr<IUnknown> onlineCallback_;
  LONG blockRecord_ = 0;
  ULONG blockStart_ = 0;
  std::array<ULONG, 7> blockInfo_{};
  std::int16_t blockAnalysed_ = 0;
  bool running_ = false;
  bool reanalysePending_ = true;
  std::unique_ptr<CycleDetector> detector_;
  std::uint32_t currentGroup_ = 0;
  std::array<ViewEntry, kViewSlots> views_{};
  MVN::COMPtr<VSEnums::VSCoordinator> coordinator_;
  AnalysisSettings ownSettings_;
  ClockCalibration lastTableRefresh_{};
  MVN::COMPtr<ZEF::IOnlineDataRegistration> onlineRegistration_;
  MVN::COMPtr<ZEF::IHostFileRegistration> fileRegistration_;
};

}  // namespace Vasora
