#include "bench/AnalysisBench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/measure/CycleMeasurements.h"
#include "analysis/document/Doc.h"
#include "analysis/document/DocumentClasses.h"
#include "analysis/functions/FormulaText.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSAlign.h"
#include "analysis/functions/VSAnalysis.h"
#include "analysis/functions/VSAverage.h"
#include "analysis/functions/VSRegion.h"
#include "foundation/MessageBox.h"
#include "hostbinding/framework/ClassObjectList.h"
#include "bench/HeapMeter.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/ZefHost.h"
#include "platform/zef/engine/Calculation.h"

namespace Bench {
namespace {

// The module's formula functions of the analysis, as the module registers them.
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAlign> alignClass(Vasora::kAlignInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSRegion> regionClass(Vasora::kRegionInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAverage> averageClass(Vasora::kAverageInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAnalysis> analysisClass(Vasora::kAnalysisInfo);

// Null until SetUpHost has made it; PullEvents and BenchDocument use it without a check.
ZefStandIn::ZefHost* host = nullptr;

// The recording reader of the formulas: every sample of a record.
constexpr ULONG kRecordSamples = 0xC0001100;
// Events pulled per Next call.
constexpr std::size_t kEventBatch = 1024;
// Empty S_OK answers in a row after which a formula over a finished record counts as stalled.
constexpr int kStalledCalls = 1000;

// A message box the module shows goes to the console instead and is answered OK.
int PrintMessage(HWND, const wchar_t* text, const wchar_t* caption, UINT) {
  std::fwprintf(stderr, L"[%ls] %ls\n", caption ? caption : L"", text ? text : L"");
  return IDOK;
}

// Runs from construction. Assigning a new Stopwatch restarts it, which is how BlockClock begins
// each interval.
class Stopwatch {
 public:
  Stopwatch() {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
  }
  double Seconds() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart - start_.QuadPart) / double(frequency_.QuadPart);
  }

 private:
  LARGE_INTEGER frequency_, start_;
};

// Times one run of a phase and keeps the fastest and the largest heap use over the repeats.
// baseline: the heap held with the recording and its document made, before any analysis.
template <class Work>
void Measure(const char* name, Phase& phase, bool first, std::size_t baseline, Work&& work) {
  std::fprintf(stderr, "  %s...", name);
  // Without the reset, the peak of an earlier phase would be charged to this one.
  HeapMeter::ResetPeak();
  const std::size_t allocations = HeapMeter::Allocations();
  Stopwatch clock;
  work();
  // Read before anything is printed, so slow console output does not count as work.
  double seconds = clock.Seconds();
  std::fprintf(stderr, " %.3f s, %zu allocations\n", seconds, HeapMeter::Allocations() - allocations);
  // The sizes are unsigned: a peak below the baseline would wrap to a huge number, so it counts as
  // 0.
  std::size_t heap = HeapMeter::Peak() > baseline ? HeapMeter::Peak() - baseline : 0;
  // The first repeat sets the time, since a minimum against a starting 0 would stay 0. Repeats of
  // 0.5, 0.3 and 0.4 s leave 0.3.
  phase.seconds = first ? seconds : std::min(phase.seconds, seconds);
  phase.heapBytes = std::max(phase.heapBytes, heap);
}

// Every event of an event formula over record 0 of the recording, through the host's engine.
std::size_t PullEvents(ZefStandIn::HostRecording* recording, const MVN::String& formula) {
  // Goes through the calculation's whole life: create, Load the formula, Setup with the source,
  // Start, Next until it ends, Stop. The events themselves are thrown away; their number is the
  // result.
  MVN::COMPtr<ZEF::ICalcEnum> calculation;
  ZefStandIn::CreateFormulaCalculation(host->framework(), static_cast<ZEF::IHostDataObject*>(recording),
                                       calculation.Out());
  if (!calculation) throw std::runtime_error("the engine made no calculation");
  // Takes the engine's own text for the failure. The cast relies on CreateFormulaCalculation
  // making an Engine::Calculation, and the lambda may run only after the null test above. The text
  // is narrowed character by character, which keeps only plain ASCII intact.
  auto error = [&] {
    std::wstring why = static_cast<ZefStandIn::Engine::Calculation*>(calculation.get())->Error();
    return std::runtime_error(std::string(why.begin(), why.end()));
  };
  if (calculation->Load(formula.Interface(), nullptr) != S_OK) throw error();
  MVN::COMPtr<IUnknown> source;
  ZEF::SamplePosition from = {0, 0}, to = {0x7FFFFFFF, 0};
  recording->CreateSource(kRecordSamples, 0, &from, &to, 0, source.Out());
  IUnknown* sources[] = {source.get()};
  double interval = recording->Data().records[0].sampleInterval;
  if (calculation->Setup(0, 1, sources, nullptr, interval, 0) != S_OK || calculation->Start(0) != S_OK) throw error();
  auto events = MVN::COMPtr<ZEF::IEnumEventEx>::Query(calculation.get());
  if (!events) throw error();
  ULONG recordBytes = 0;
  events->GetRecordSize(&recordBytes);
  // Room for 1024 events per call: records of 16 bytes give 16384 bytes. The minimum of 1 keeps
  // the buffer from being empty when the record size is 0.
  std::vector<unsigned char> buffer(std::max<ULONG>(recordBytes, 1) * kEventBatch);
  std::size_t total = 0;
  for (int empty = 0;;) {
    ULONG count = 0;
    LONG position = 0;
    HRESULT result =
        events->Next(static_cast<ULONG>(buffer.size()), 0x7FFFFFFF, buffer.data(), &count, &position);
    // Added before the result is looked at, so events that come together with the closing S_FALSE
    // are counted too.
    total += count;
    if (result != S_OK) break;
    // A finished record ends with S_FALSE; a formula that keeps answering nothing has stalled.
    empty = count ? 0 : empty + 1;
    // Only an unbroken run counts, as one event sets the counter back to 0. The 1001st empty
    // answer in a row throws, which keeps the loop from running forever.
    if (empty > kStalledCalls) {
      std::fprintf(stderr, "stalled at %ld after %zu events: ", static_cast<long>(position), total);
      throw std::runtime_error("stalled: " + std::string(formula.NarrowText()));
    }
  }
  calculation->Stop();
  return total;
}

// The module's document over a recording, created as the host creates it.
class BenchDocument {
 public:
  explicit BenchDocument(ZefStandIn::HostRecording* recording) : chain_(host->log(), recording) {
    // The reference taken here lasts until the destructor, so the class object outlives the
    // document it creates.
    classObject_ = new Vasora::ZEFDocumentClass<Vasora::Doc>;
    classObject_->AddRef();
    classObject_->CreateDocument(chain_.HostDocumentInterface(), nullptr, 0, &custom_, 0);
    auto marker = MVN::COMPtr<ZEF::IDocInterface>::Query(custom_);
    if (!marker) throw std::runtime_error("the module made no document");
    // The marker's reference ends with the constructor; from then on the one in custom_ keeps doc_
    // usable.
    doc_ = Vasora::Doc::FromInterface(marker.get());
  }
  ~BenchDocument() {
    // Detach comes before the last Release, while chain_ still exists: members are destroyed only
    // after this body has run.
    if (auto document = MVN::COMPtr<ZEF::ICustomDocument2>::Query(custom_)) document->Detach();
    if (custom_) custom_->Release();
    classObject_->Release();
  }
  // A copy would release custom_ and classObject_ a second time.
  BenchDocument(const BenchDocument&) = delete;
  BenchDocument& operator=(const BenchDocument&) = delete;
  Vasora::Doc& doc() { return *doc_; }
  ZefStandIn::RecordingSite& site() { return chain_.Site(); }

 private:
  ZefStandIn::HostFileChain chain_;
  Vasora::ZEFDocumentClass<Vasora::Doc>* classObject_;
  ZEF::ICustomDocument* custom_ = nullptr;
  Vasora::Doc* doc_ = nullptr;
};

// An online-data sink registered after the document's: the time between two of its calls is
// the host's append plus the document's work on one block.
class BlockClock : public ZefStandIn::HostObject<ZEF::IOnlineDataSink> {
 public:
  // One count per DataAppended call. RunCase divides total by it for the mean, and longest holds
  // the slowest single block.
  std::size_t blocks = 0;
  double total = 0, longest = 0;

  HRESULT STDMETHODCALLTYPE CheckBeforeStart(BSTR* message, VARIANT_BOOL* allow) override {
    if (message) *message = nullptr;
    if (allow) *allow = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE BlockStarted(LONG, ULONG, double, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                         VARIANT_BOOL) override {
    // Restarts the clock so that the time before the block began is not charged to its first
    // append.
    clock_ = Stopwatch();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG) override {
    // Read before the bookkeeping, and the clock is restarted after it, so this sink's own work
    // stays out of both intervals.
    double seconds = clock_.Seconds();
    ++blocks;
    total += seconds;
    longest = std::max(longest, seconds);
    clock_ = Stopwatch();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE BlockEnded(ULONG, ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SamplingStopped(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Slot9(ULONG, ULONG) override { return S_OK; }
  // E_NOTIMPL tells a caller that these slots do nothing here.
  HRESULT STDMETHODCALLTYPE Slot10() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot11() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCallback(IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetInterval(ULONG* value) override {
    if (value) *value = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Slot14(ULONG, ULONG, ULONG, ULONG* out) override {
    if (out) *out = 0;
    return S_OK;
  }

 private:
  Stopwatch clock_;
};

// A fresh recording over a copy of the samples: no cached result of an earlier run.
ZefStandIn::HostRecording* NewRecording(const ZefStandIn::Rec::RecordingData& data) {
  auto* recording = new ZefStandIn::HostRecording(data);
  // This reference belongs to the caller; RunCase gives it back at the end of each repeat.
  recording->AddRef();
  return recording;
}

// The analysis settings of the benchmark: the defaults, with the channel and pressure type.
void Configure(Vasora::AnalysisSettings& s, const CaseOptions& options) {
  // The settings already hold their defaults from construction, so only what the case decides is
  // set. A type other than arterial is treated as ventricular.
  s.channel = options.channel;
  s.pressureType = options.type == Pressure::kArterial ? Vasora::kArterialPressure : Vasora::kVentricularPressure;
  s.wholeChannel = true;
}

// The outputs of the table: every per-group measurement of the pressure type.
std::vector<std::int32_t> Outputs(Pressure type) {
  std::vector<std::int32_t> outputs;
  if (type == Pressure::kArterial) {
    for (std::int32_t k = 0; k <= Vasora::kArterialCycleCount; ++k) outputs.push_back(k);
  } else {
    // As in the arterial loop, the bound is included, so the cycle count is itself the last
    // output. The average waveforms are left out.
    for (std::int32_t k = 0; k <= Vasora::kVentricularCycleCount; ++k)
      if (k != Vasora::kVentricularAverageWaveforms) outputs.push_back(k);
  }
  return outputs;
}

}  // namespace

void SetUpHost() {
  // S_FALSE, the answer when COM is already initialised on this thread, is refused as well. OLE
  // must be up before class objects can be registered, and the message handler is set before the
  // module's are, so that no box waits for a user.
  if (OleInitialize(nullptr) != S_OK) throw std::runtime_error("OleInitialize failed");
  MVN::SetMessageBoxHandler(PrintMessage);
  host = new ZefStandIn::ZefHost;
  if (FAILED(host->RegisterClassObjects())) throw std::runtime_error("the host's class objects did not register");
  RegisterLinkedClassObjects();
}

void TearDownHost() {
  // Without a host, set-up did not get past OleInitialize, so there is nothing to undo. Otherwise
  // the module's objects go first, then the host's registrations, and OLE last, since releasing
  // COM objects needs it running.
  if (!host) return;
  host->ReleaseModuleObjects();
  host->RevokeClassObjects();
  OleUninitialize();
}

CaseResult RunCase(const ZefStandIn::Rec::RecordingData& data, const CaseOptions& options) {
  CaseResult result;
  // An empty recording throws std::out_of_range here, before any document is made.
  result.samples = static_cast<std::size_t>(data.records.at(0).Length());
  std::vector<std::int32_t> outputs = Outputs(options.type);
  result.outputs = static_cast<int>(outputs.size());
  std::vector<float> offlineDurations;
  // A repeat count of 0 or less still gives one run, so the result is filled.
  for (int repeat = 0; repeat < std::max(options.repeats, 1); ++repeat) {
    bool first = repeat == 0;
    ZefStandIn::HostRecording* recording = NewRecording(data);
    {
      // The inner block destroys the document before the recording it works on is released.
      BenchDocument document(recording);
      Vasora::AnalysisSettings& s = document.doc().Settings();
      Configure(s, options);
      // Taken once the recording's copy of the samples and the document exist, so the phases
      // report only what the analysis adds.
      const std::size_t baseline = HeapMeter::Current();
      // The host's detector alone, over the recording the document is about to analyse.
      Measure("PeakCyc", result.hostDetect, first, baseline, [&] { result.peaks = PullEvents(recording, Vasora::BuildEventsFormula(s)); });
      Measure("detection", result.chainDetect, first, baseline, [&] { document.doc().Analyze(false); });
      const Vasora::CycleDetector& detector = document.doc().Detector();
      result.cycles = detector.CycleCount();
      result.groups = detector.GroupCount();
      // Copied out because the detector goes with its document. The online runs are compared with
      // the copy from the last repeat.
      offlineDurations = detector.Durations();
      Measure("measurement", result.measure, first, baseline, [&] {
        // Reset inside the timed work, so the total is that of one repeat and not the sum of them
        // all.
        result.measured = 0;
        for (std::int32_t output : outputs)
          result.measured += PullEvents(recording, Vasora::BuildAnalysisFormula(s, output, false));
      });
    }
    recording->Release();
  }
  if (!options.online) return result;
  for (int repeat = 0; repeat < std::max(options.repeats, 1); ++repeat) {
    bool first = repeat == 0;
    ZefStandIn::HostRecording* recording = NewRecording(data);
    {
      BenchDocument document(recording);
      Vasora::AnalysisSettings& s = document.doc().Settings();
      Configure(s, options);
      // Makes the document analyse during the playback; no Analyze call is made in this part.
      s.analyzeWhileSampling = true;
      s.analysisPresent = false;
      BlockClock clock;
      // The clock lives on the stack. This reference is never given back, so balanced calls from
      // the site cannot bring its count to zero.
      clock.AddRef();
      document.site().Register(&clock);
      const std::size_t baseline = HeapMeter::Current();
      Measure("online", result.online, first, baseline, [&] {
        // An empty string means that the sampling was accepted; any text is a refusal and ends the
        // benchmark.
        std::wstring refused = ZefStandIn::PlayRecording(document.site(), options.onlineBlock);
        if (!refused.empty()) throw std::runtime_error("the document refused the sampling");
      });
      // Must happen before the clock goes out of scope, or the site would keep a pointer to a dead
      // object.
      document.site().Unregister(&clock);
      // A playback without blocks gives a mean of 0 instead of a division by zero.
      double mean = clock.blocks ? clock.total / clock.blocks : 0;
      result.blocks = clock.blocks;
      result.blockMeanSeconds = first ? mean : std::min(result.blockMeanSeconds, mean);
      // The smallest of the repeats' longest blocks, which drops one-off delays: 4 ms and 7 ms
      // leave 4 ms.
      result.blockMaxSeconds = first ? clock.longest : std::min(result.blockMaxSeconds, clock.longest);
      // An exact comparison: the number of durations, their order and every float must agree. Each
      // repeat overwrites it, so the last one decides.
      result.onlineMatches = document.doc().Detector().Durations() == offlineDurations;
    }
    recording->Release();
  }
  return result;
}

}  // namespace Bench
