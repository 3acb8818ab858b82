#include "platform/kymora/BatchAnalysis.h"

#include <objbase.h>
#include <ocidl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/kymora/AnalysisFormulas.h"
#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/CsvTable.h"
#include "platform/kymora/DocumentSettings.h"
#include "platform/kymora/ExitCodes.h"
#include "platform/kymora/HostSession.h"
#include "platform/kymora/Measurements.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostString.h"
#include "platform/zef/engine/Calculation.h"
#include "platform/zef/recording/RecordingReader.h"

namespace Kymora {
namespace {

namespace fs = std::filesystem;
using ZefStandIn::HostPtr;

// Runs over more samples than this report their progress, every kProgressStep percent.
constexpr LONG kLongRunSamples = 2000000;
constexpr int kProgressStep = 10;
// Reading events: records fetched per call, and the engine's "no limit" position.
constexpr ULONG kEventBatch = 256;
constexpr LONG kNoLimit = 0x7FFFFFFF;
// The data object's code for a record's samples.
constexpr ULONG kRecordSamples = 0xC0001100;
// Digits of the numbers in the table: values are single precision, times need more.
constexpr int kValueDigits = 9;
constexpr int kTimeDigits = 12;

const char kTableFile[] = "cycles.csv";
const char kSummaryFile[] = "summary.txt";
const char kDocumentFile[] = "document.kymodoc";

// A failure of the module or the host (exit code 2).
class InternalFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A host object made here: one reference, released when the holder goes.
template <class T>
struct Releaser {
  void operator()(T* object) const { object->Release(); }
};
template <class T>
using Held = std::unique_ptr<T, Releaser<T>>;
template <class T, class... A>
Held<T> Make(A&&... arguments) {
  T* object = new T(std::forward<A>(arguments)...);
  object->AddRef();
  return Held<T>(object);
}

std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

void Check(HRESULT result, const std::string& what) {
  if (FAILED(result)) throw InternalFailure(what + " failed (" + Hex(result) + ")");
}

ZefStandIn::Rec::RecordingData ReadRecording(const BatchOptions& options) {
  fs::path file(options.recording);
  std::error_code error;
  if (!fs::is_regular_file(file, error)) throw BadInput("no recording file " + Utf8(options.recording));
  ZefStandIn::Rec::ReadOptions read;
  read.sampleInterval = options.sampleInterval;
  try {
    ZefStandIn::Rec::RecordingData data = ZefStandIn::Rec::ReadRecordingFile(file, read);
    if (data.records.empty() || data.channels.empty()) throw BadInput("the recording holds no samples");
    return data;
  } catch (const ZefStandIn::Rec::RecordingFileError& failure) {
    throw BadInput(std::string("the recording cannot be read: ") + failure.what());
  } catch (const fs::filesystem_error& failure) {
    throw BadInput(std::string("the recording cannot be read: ") + failure.what());
  }
}

std::vector<std::uint8_t> SaveStream(IPersistStreamInit* persistence) {
  HostPtr<IStream> stream;
  Check(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), "making a memory stream");
  Check(persistence->Save(stream.get(), FALSE), "saving the module's document");
  HGLOBAL memory = nullptr;
  Check(GetHGlobalFromStream(stream.get(), &memory), "reading the memory stream");
  STATSTG stat = {};
  Check(stream->Stat(&stat, STATFLAG_NONAME), "reading the memory stream");
  std::vector<std::uint8_t> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
  if (!bytes.empty()) {
    const void* data = GlobalLock(memory);
    std::memcpy(bytes.data(), data, bytes.size());
    GlobalUnlock(memory);
  }
  return bytes;
}

// The host document file: a compound file with the module document's stream in it.
void SaveHostDocument(IPersistStreamInit* persistence, const std::wstring& streamName, const fs::path& file) {
  HostPtr<IStorage> storage;
  Check(StgCreateDocfile(file.wstring().c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                         storage.Out()),
        "creating " + file.string());
  HostPtr<IStream> stream;
  Check(storage->CreateStream(streamName.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                              stream.Out()),
        "creating the document's stream");
  Check(persistence->Save(stream.get(), TRUE), "saving the module's document");
  Check(storage->Commit(STGC_DEFAULT), "writing " + file.string());
}

struct Event {
  LONG sample;
  float fraction;
  double value;
};

// Every event of a formula over one record of the recording, through the host's engine.
std::vector<Event> Evaluate(HostSession& session, IUnknown* dataObject, const std::wstring& formula, LONG record,
                            const std::vector<LONG>& channels, double interval) {
  HostPtr<ZEF::ICalcEnum> calculation;
  Check(ZefStandIn::CreateFormulaCalculation(session.host().framework(), dataObject, calculation.Out()),
        "creating a calculation");
  auto text = Make<ZefStandIn::HostString>(formula);
  if (FAILED(calculation->Load(text.get(), nullptr)))
    throw InternalFailure("the engine refused the formula " + Utf8(formula) + ": " +
                          Utf8(static_cast<ZefStandIn::Engine::Calculation*>(calculation.get())->Error()));
  std::vector<HostPtr<IUnknown>> sources(channels.size());
  std::vector<IUnknown*> raw;
  HostPtr<ZEF::IHostChannelData> data = HostPtr<ZEF::IHostChannelData>::Query(dataObject);
  for (size_t i = 0; i < channels.size(); ++i) {
    ZEF::SamplePosition from = {0, record}, to = {kNoLimit, record};
    Check(data->CreateSource(kRecordSamples, channels[i], &from, &to, 0, sources[i].Out()), "reading the channel");
    raw.push_back(sources[i].get());
  }
  std::vector<Event> events;
  if (FAILED(calculation->Setup(record, static_cast<ULONG>(raw.size()), raw.data(), nullptr, interval, 0)) ||
      FAILED(calculation->Start(0)))
    throw InternalFailure("the engine could not run " + Utf8(formula) + ": " +
                          Utf8(static_cast<ZefStandIn::Engine::Calculation*>(calculation.get())->Error()));
  HostPtr<ZEF::IEnumEventEx> output = HostPtr<ZEF::IEnumEventEx>::Query(calculation.get());
  if (!output) throw InternalFailure("the formula " + Utf8(formula) + " gives no events");
  ULONG size = 0;
  Check(output->GetRecordSize(&size), "asking the event size");
  if (size < sizeof(Event)) throw InternalFailure("events of " + std::to_string(size) + " bytes");
  std::vector<std::uint8_t> buffer(size * kEventBatch);
  for (;;) {
    ULONG count = 0;
    LONG position = 0;
    HRESULT result = output->Next(static_cast<ULONG>(buffer.size()), kNoLimit, buffer.data(), &count, &position);
    Check(result, "reading the events of " + Utf8(formula));
    for (ULONG i = 0; i < count; ++i) {
      Event event;
      std::memcpy(&event, buffer.data() + i * size, sizeof event);
      events.push_back(event);
    }
    if (result != S_OK || count == 0) break;
  }
  calculation->Stop();
  return events;
}

std::string Number(double value, int digits) {
  if (!std::isfinite(value)) return std::string();
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.precision(digits);
  text << value;
  return text.str();
}

// Prints "what: n%" at every kProgressStep percent of a run over a long recording.
class ProgressLine {
 public:
  ProgressLine(std::string what, long long recordingSamples)
      : what_(std::move(what)), shown_(recordingSamples > kLongRunSamples) {}
  void Report(long long done, long long total) {
    if (!shown_ || total <= 0) return;
    int percent = static_cast<int>(done * 100 / total);
    if (percent < next_) return;
    std::fprintf(stderr, "%s: %d%%\n", what_.c_str(), percent);
    std::fflush(stderr);
    next_ = percent / kProgressStep * kProgressStep + kProgressStep;
  }

 private:
  std::string what_;
  bool shown_;
  int next_ = kProgressStep;
};

// Has the module's document analyse the whole channel as a user's host has it: its
// "VS_Analyze" automation message through the host's message routing. The module reports its
// progress (once a record) to the host's progress service, which shows it here.
void AnalyzeThroughModule(ZefStandIn::ZefHost& host, ZefStandIn::ModuleDocument& document, ProgressLine& progress) {
  host.progress().OnPercent([&](LONG percent) { progress.Report(percent, 100); });
  HRESULT routed = document.SendAutomationMessage(L"VS_Analyze");
  host.progress().OnPercent({});
  Check(routed, "sending \"VS_Analyze\" to the module's document");
}

struct Group {
  int record;  // from 1
  int group;   // from 1, within its record
  double time;  // seconds from the start of the recording
  std::vector<double> values;  // one per measurement
  double used;
};

// One run of the batch mode; each step throws BadInput or InternalFailure.
class BatchRun {
 public:
  BatchRun(HostSession& session, const std::wstring& modulePath, BatchOptions options)
      : session_(session), modulePath_(modulePath), options_(std::move(options)) {}
  ~BatchRun() { CloseDocument(); }

  void Run() {
    data_ = ReadRecording(options_);
    if (options_.channel > static_cast<int>(data_.channels.size()))
      throw BadInput("channel " + std::to_string(options_.channel) + " is not in the recording, which has " +
                     std::to_string(data_.channels.size()) + " channel(s)");
    for (const auto& [name, value] : options_.settings) DocumentSettings::CheckValue(name, value);
    std::error_code error;
    fs::create_directories(fs::path(options_.outFolder), error);
    if (!fs::is_directory(fs::path(options_.outFolder)))
      throw BadInput("the output folder " + Utf8(options_.outFolder) + " cannot be made");
    if (!session_.LoadModule(modulePath_)) throw InternalFailure("the module " + Utf8(modulePath_) + " did not load");
    module_ = session_.Modules().back();
    OpenDocument();
    ApplySettings();
    Analyze();
    SaveHostDocument(persistence_, streamName_, fs::path(options_.outFolder) / kDocumentFile);
    DocumentSettings analysed(SaveStream(persistence_));
    Measure(analysed);
    WriteTable();
    WriteSummary(analysed);
  }

 private:
  void OpenDocument() {
    recording_ = Make<ZefStandIn::HostRecording>(data_);
    view_ = Make<ZefStandIn::HostView>();
    hostDocument_ = Make<ZefStandIn::HostDocument>(recording_.get(), view_.get());
    site_ = Make<ZefStandIn::RecordingSite>(session_.host().log(), static_cast<ZEF::IHostDataObject*>(recording_.get()));
    file_ = Make<ZefStandIn::HostFileDocument>(session_.host().log(), hostDocument_.get(), site_.get());
    document_ = session_.OpenDocument(static_cast<ZEF::IHostDocument*>(file_.get()), &streamName_);
    if (!document_ || !document_->Document()) throw InternalFailure("the module created no document");
    HostPtr<ZEF::ICustomDocument2> full = HostPtr<ZEF::ICustomDocument2>::Query(document_->Document());
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    if (full) full->GetInterface(0, 2, &first, &second);
    // The persistence object lives with the document and is not counted.
    if (second) second->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persistence_));
    if (persistence_) persistence_->Release();
    if (!persistence_) throw InternalFailure("the module's document has no persistence object");
  }

  void CloseDocument() {
    persistence_ = nullptr;
    document_.reset();
  }

  // The settings go in as a host file brings them: the document loads its stream.
  void ApplySettings() {
    DocumentSettings settings(SaveStream(persistence_));
    settings.SetChannel(options_.channel - 1);
    settings.SetArterial(options_.type == PressureKind::kArterial);
    for (const auto& [name, value] : options_.settings) settings.Set(name, value);
    if (settings.Bool("edpFromEcg") && settings.Int("ecgChannel") > static_cast<int>(data_.channels.size()))
      throw BadInput("ecgChannel " + std::to_string(settings.Int("ecgChannel")) + " is not in the recording");
    Check(ZefStandIn::HostFileDocument::LoadFrom(persistence_, settings.Stream()), "loading the settings");
    DocumentSettings loaded(SaveStream(persistence_));
    if (loaded.Stream() != settings.Stream()) throw InternalFailure("the module did not take the settings");
  }

  void Analyze() {
    long long total = 0;
    for (const auto& record : data_.records) total += record.Length();
    ProgressLine progress("Analysing", total);
    AnalyzeThroughModule(session_.host(), *document_, progress);
  }

  void Measure(const DocumentSettings& settings) {
    if (!settings.AnalysisPresent()) throw InternalFailure("the module's document holds no analysis");
    type_ = settings.Arterial() ? PressureKind::kArterial : PressureKind::kVentricular;
    std::vector<LONG> channels = {settings.Channel()};
    if (UsesEcg(settings)) channels.push_back(settings.Int("ecgChannel") - 1);
    const auto& measurements = MeasurementsOf(type_);
    IUnknown* dataObject = static_cast<ZEF::IHostDataObject*>(site_.get());
    const LONG firstRecord = std::max<LONG>(settings.RangeStartRecord(), 0);
    const LONG lastRecord = std::min<LONG>(settings.RangeEndRecord(), static_cast<LONG>(data_.records.size()) - 1);
    long long total = 0;
    for (LONG r = firstRecord; r <= lastRecord; ++r) total += data_.records[static_cast<size_t>(r)].Length();
    ProgressLine progress("Measuring", total);
    const long long steps = total * static_cast<long long>(measurements.size() + 1);
    long long done = 0;
    for (LONG r = firstRecord; r <= lastRecord; ++r) {
      const auto& record = data_.records[static_cast<size_t>(r)];
      cyclesFound_ += static_cast<long long>(
          Evaluate(session_, dataObject, AlignmentFormula(settings), r, channels, record.sampleInterval).size());
      std::vector<Event> used = Evaluate(session_, dataObject, AnalysisFormula(settings, CycleCountOutput(type_)), r,
                                         channels, record.sampleInterval);
      size_t first = groups_.size();
      for (size_t k = 0; k < used.size(); ++k) {
        double time = record.startTime + (used[k].sample + double{used[k].fraction}) * record.sampleInterval;
        groups_.push_back({static_cast<int>(r) + 1, static_cast<int>(k) + 1, time, {}, used[k].value});
        cyclesUsed_ += std::isfinite(used[k].value) ? static_cast<long long>(used[k].value) : 0;
      }
      progress.Report(done += record.Length(), steps);
      for (const Measurement& measurement : measurements) {
        std::vector<Event> values = Evaluate(session_, dataObject, AnalysisFormula(settings, measurement.output), r,
                                             channels, record.sampleInterval);
        if (values.size() != used.size())
          throw InternalFailure("the analysis gave " + std::to_string(values.size()) + " groups for output " +
                                std::to_string(measurement.output) + ", " + std::to_string(used.size()) +
                                " for the cycle count");
        for (size_t k = 0; k < values.size(); ++k) groups_[first + k].values.push_back(values[k].value);
        progress.Report(done += record.Length(), steps);
      }
    }
  }

  // The analysed channel's unit; "?" when the recording names none.
  std::string ChannelUnit() const {
    const std::string& unit = data_.channels[static_cast<size_t>(options_.channel - 1)].unit;
    return unit.empty() ? "?" : unit;
  }

  void WriteTable() const {
    const auto& measurements = MeasurementsOf(type_);
    CsvTable table;
    std::vector<std::string> header = {"Record", "Group", "Time (s)"};
    for (const Measurement& m : measurements)
      header.push_back(MeasurementName(module_, m) + " (" + UnitText(m, ChannelUnit()) + ")");
    header.push_back("Cycles Used");
    table.AddRow(header);
    for (const Group& group : groups_) {
      std::vector<std::string> row = {std::to_string(group.record), std::to_string(group.group),
                                      Number(group.time, kTimeDigits)};
      for (double value : group.values) row.push_back(Number(value, kValueDigits));
      row.push_back(Number(group.used, kValueDigits));
      table.AddRow(row);
    }
    table.Write(fs::path(options_.outFolder) / kTableFile);
  }

  // The mean of measurement i over the groups that have it; NaN when none.
  double Mean(size_t i) const {
    double sum = 0;
    long long count = 0;
    for (const Group& group : groups_)
      if (std::isfinite(group.values[i])) {
        sum += group.values[i];
        ++count;
      }
    return count ? sum / static_cast<double>(count) : std::nan("");
  }

  void WriteSummary(const DocumentSettings& settings) const {
    const auto& measurements = MeasurementsOf(type_);
    const auto& channel = data_.channels[static_cast<size_t>(options_.channel - 1)];
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "Recording: " << Utf8(fs::path(options_.recording).filename().wstring()) << ", records "
         << settings.RangeStartRecord() + 1 << " to " << settings.RangeEndRecord() + 1 << " of "
         << data_.records.size() << "\n";
    text << "Channel: " << options_.channel << (channel.name.empty() ? "" : " (" + channel.name + ")") << ", "
         << (type_ == PressureKind::kArterial ? "arterial" : "ventricular") << " pressure in " << ChannelUnit()
         << "\n";
    text << "Cycles found: " << cyclesFound_ << ", used: " << cyclesUsed_ << ", groups: " << groups_.size() << "\n";
    for (size_t i = 0; i < measurements.size(); ++i) {
      const Measurement& m = measurements[i];
      if (m.unit != Measurement::Unit::kBeatsPerMinute && !m.pressure) continue;
      double mean = Mean(i);
      text << "Mean " << MeasurementName(module_, m) << ": "
           << (std::isfinite(mean) ? Number(mean, 6) : std::string("none")) << " " << UnitText(m, ChannelUnit())
           << "\n";
    }
    fs::path out(options_.outFolder);
    text << "Outputs: " << Utf8((out / kTableFile).wstring()) << ", " << Utf8((out / kDocumentFile).wstring())
         << ", " << Utf8((out / kSummaryFile).wstring()) << "\n";
    std::ofstream file(out / kSummaryFile, std::ios::binary);
    file << text.str();
    if (!file) throw BadInput("the summary cannot be written to " + Utf8(options_.outFolder));
    std::fputs(text.str().c_str(), stdout);
    std::fflush(stdout);
  }

  HostSession& session_;
  std::wstring modulePath_;
  BatchOptions options_;
  ZefStandIn::Rec::RecordingData data_;
  HMODULE module_ = nullptr;
  Held<ZefStandIn::HostRecording> recording_;
  Held<ZefStandIn::HostView> view_;
  Held<ZefStandIn::HostDocument> hostDocument_;
  Held<ZefStandIn::RecordingSite> site_;
  Held<ZefStandIn::HostFileDocument> file_;
  std::unique_ptr<ZefStandIn::ModuleDocument> document_;
  IPersistStreamInit* persistence_ = nullptr;  // the document's, not counted
  std::wstring streamName_;
  PressureKind type_ = PressureKind::kArterial;
  long long cyclesFound_ = 0;
  long long cyclesUsed_ = 0;
  std::vector<Group> groups_;
};

}  // namespace

int RunBatchAnalysis(HostSession& session, const std::wstring& modulePath, const std::vector<std::wstring>& arguments) {
  try {
    BatchRun(session, modulePath, ParseBatchOptions(arguments)).Run();
    return kDone;
  } catch (const BadInput& failure) {
    std::fprintf(stderr, "Kymora analyze: %s\n", failure.what());
    return kBadInput;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "Kymora analyze: internal failure: %s\n", failure.what());
    return kInternalFailure;
  }
}

}  // namespace Kymora
