#include "platform/kymora/BatchAnalysis.h"

#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <ocidl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/kymora/AnalysisFormulas.h"
#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/CsvTable.h"
#include "platform/kymora/DocumentSettings.h"
#include "platform/kymora/ExitCodes.h"
#include "platform/kymora/FormulaEvents.h"
#include "platform/kymora/HostDocumentFile.h"
#include "platform/kymora/HostSession.h"
#include "platform/kymora/Measurements.h"
#include "platform/kymora/OutputSet.h"
#include "platform/kymora/RunInterruption.h"
#include "platform/kymora/batch/DialogAnswers.h"
#include "platform/kymora/batch/ViewOutputs.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostString.h"
#include "platform/zef/engine/Calculation.h"
#include "foundation/FreshPages.h"
#include "platform/zef/recording/RecordingFiles.h"
#include "platform/zef/recording/RecordingReader.h"

namespace Kymora {
namespace {

namespace fs = std::filesystem;
using ZefStandIn::HostPtr;
using ZefStandIn::Rec::Files::Printable;

// Runs over more samples than this report their progress, every kProgressStep percent.
constexpr LONG kLongRunSamples = 2000000;
constexpr int kProgressStep = 10;
// Digits of the numbers in the table: values are single precision, times need more.
constexpr int kValueDigits = 9;
constexpr int kTimeDigits = 12;
// Room for a number of the table and its comma: a value of kValueDigits in exponent form
// ("-1.23456789e-05") takes 15 bytes, a time of kTimeDigits up to 20.
constexpr size_t kFieldBytes = 16;
// The table's rows are formatted in pieces of at least this many rows, on this many threads at most.
constexpr size_t kRowsPerPiece = 8192;
constexpr size_t kMostPieces = 4;

const wchar_t kTableFile[] = L"cycles.csv";
const wchar_t kSummaryFile[] = L"summary.txt";
const wchar_t kDocumentFile[] = L"document.kymodoc";
// The files of MakeViewOutputs, for the checks before it runs.
const wchar_t* const kViewFiles[] = {L"analysis-view.emf",   L"analysis-view.png", L"classifier-view.emf",
                                     L"classifier-view.png", L"table-view.txt",    L"table-view.csv"};
// The result warnings: most pulse pressures below this share of minPeakHeight, a median
// heart rate below this (BPM). Rodents reach 700 BPM, so no rate is too high by itself.
constexpr double kLowPulseShare = 1.5;
constexpr double kLowestHeartRate = 20;

// Every output a run writes, with the views or without.
std::vector<std::wstring> EveryOutput() {
  std::vector<std::wstring> names = {kTableFile, kDocumentFile, kSummaryFile};
  names.insert(names.end(), std::begin(kViewFiles), std::end(kViewFiles));
  return names;
}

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

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The folder part of a path, its separator included ("" when none).
template <class S>
S FolderOf(const S& path) {
  size_t cut = path.find_last_of(S(1, '/') + S(1, '\\'));
  return cut == S::npos ? S() : path.substr(0, cut + 1);
}

ZefStandIn::Rec::RecordingData ReadRecording(const BatchOptions& options) {
  const UserPath& recording = options.recording;
  fs::path file(recording.absolute);
  std::error_code error;
  if (!fs::is_regular_file(file, error)) throw BadInput("no recording file " + recording.Shown());
  ZefStandIn::Rec::ReadOptions read;
  read.sampleInterval = options.sampleInterval;
  // The reader names the files by their absolute paths: the user reads them as given.
  const auto inUserForm = [&](const char* message) {
    std::string text = message;
    ReplaceAll(text, Utf8(FolderOf(recording.absolute)), Utf8(FolderOf(recording.given)));
    return text;
  };
  try {
    ZefStandIn::Rec::RecordingData data = ZefStandIn::Rec::ReadRecordingFile(file, read);
    if (data.records.empty() || data.channels.empty()) throw BadInput("the recording holds no samples");
    for (std::string& warning : data.warnings) warning = inUserForm(warning.c_str());
    return data;
  } catch (const ZefStandIn::Rec::RecordingFileError& failure) {
    throw BadInput("the recording cannot be read: " + inUserForm(failure.what()));
  } catch (const fs::filesystem_error& failure) {
    throw BadInput("the recording cannot be read: " + inUserForm(failure.what()));
  }
}

// Whether a channel holds a sample that is not a gap, in any record.
bool HoldsValidSample(const ZefStandIn::Rec::RecordingData& data, size_t channel) {
  for (const auto& record : data.records) {
    if (channel >= record.samples.size()) continue;
    for (float value : record.samples[channel])
      if (std::isfinite(value)) return true;
  }
  return false;
}

using Event = FormulaEvent;

// Room for `size` elements, backed: the batch's vectors of a day's groups take megabytes.
template <class T>
void Reserve(std::vector<T>& vector, size_t size) {
  vector.reserve(size);
  MVN::BackPagesNow(vector.data(), vector.capacity() * sizeof(T));
}

// Every event of a formula over one record of the recording, through the host's engine.
void Evaluate(HostSession& session, IUnknown* dataObject, const std::wstring& formula, LONG record,
              const std::vector<LONG>& channels, double interval, std::vector<Event>& events) {
  try {
    FormulaEvents(session.host().framework(), dataObject, formula, record, channels, interval, events);
  } catch (const FormulaEventsError& failure) {
    throw InternalFailure(failure.what());
  }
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
  int record;   // from 1
  int group;    // from 1, within its record
  double time;  // seconds from the start of the recording
  double used;  // cycles
};

// The median of the finite values; NaN when none.
double Median(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }), values.end());
  if (values.empty()) return std::nan("");
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// One run of the batch mode; each step throws BadInput or InternalFailure. Everything the
// user gave is checked before the module loads; the outputs are written at the end, as one set.
class BatchRun {
 public:
  BatchRun(HostSession& session, const std::wstring& modulePath, BatchOptions options)
      : session_(session), modulePath_(modulePath), options_(std::move(options)),
        outputs_(options_.outFolder, EveryOutput()) {}
  ~BatchRun() { CloseDocument(); }

  void Run() {
    try {
      Steps();
    } catch (...) {
      ReportDialogs();
      throw;
    }
  }

 private:
  void Steps() {
    ZefStandIn::Rec::RecordingData data = ReadRecording(options_);
    const size_t channels = data.channels.size();
    if (options_.channel > static_cast<int>(channels))
      throw BadInput("channel " + std::to_string(options_.channel) + " is not in the recording, which has " +
                     std::to_string(channels) + " channel(s)");
    for (const auto& [name, value] : options_.settings) DocumentSettings::CheckValue(name, value);
    outputs_.CheckFolder();
    CheckOutputNames();
    if (!HoldsValidSample(data, static_cast<size_t>(options_.channel - 1)))
      throw BadInput("channel " + std::to_string(options_.channel) + " holds no valid sample");
    for (const std::string& warning : data.warnings) Warn(warning);
    if (!session_.LoadModule(modulePath_))
      throw InternalFailure("the module " + Utf8(modulePath_) + " did not load: " + SystemReason(session_.LoadError()));
    module_ = session_.Modules().back();
    OpenDocument(std::move(data));
    ApplySettings();
    Analyze();
    HostStream host;
    host.recording = StoredRecordingPath(outputs_.PathOf(kDocumentFile).absolute, options_.recording.absolute);
    std::string document = HostDocumentFileBytes(host, {{streamName_, SavedDocumentBytes(persistence_, true)}});
    DocumentSettings analysed(SavedDocumentBytes(persistence_, false));
    Measure(analysed);
    WarnOfTheResult(analysed);
    Kymora::ViewOutputs views = DrawViews();
    ReportDialogs();
    outputs_.Add(kTableFile, Table());
    outputs_.Add(kDocumentFile, std::move(document));
    analysisStatus_ = Printable(Utf8(views.analysisStatus));
    for (ViewOutput& view : views.files) {
      viewNames_.push_back(view.name);
      outputs_.Add(view.name, std::move(view.bytes));
    }
    std::string summary = Summary(analysed);
    outputs_.Add(kSummaryFile, summary);
    outputs_.Commit();
    std::fputs(summary.c_str(), stdout);
    std::fflush(stdout);
  }

  const ZefStandIn::Rec::RecordingData& Data() const { return recording_->Data(); }

  // No output may replace the recording or one of its signal files (say, a recording in the
  // output folder named cycles.csv): refused before anything is written.
  void CheckOutputNames() {
    const std::vector<fs::path> files = ZefStandIn::Rec::RecordingFiles(fs::path(options_.recording.absolute));
    outputs_.Keep(files.front().wstring(), "the recording");
    for (size_t i = 1; i < files.size(); ++i)
      outputs_.Keep(files[i].wstring(), "the recording's signal file " + Utf8(files[i].filename().wstring()));
    std::vector<std::wstring> names = {kTableFile, kDocumentFile, kSummaryFile};
    if (options_.drawViews) names.insert(names.end(), std::begin(kViewFiles), std::end(kViewFiles));
    outputs_.CheckNames(names);
  }

  // The recording goes to the host's data object, which holds it from here on.
  void OpenDocument(ZefStandIn::Rec::RecordingData data) {
    recording_ = Make<ZefStandIn::HostRecording>(std::move(data));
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
    DocumentSettings settings(SavedDocumentBytes(persistence_, false));
    settings.SetChannel(options_.channel - 1);
    settings.SetArterial(options_.type == PressureKind::kArterial);
    for (const auto& [name, value] : options_.settings) settings.Set(name, value);
    if (settings.Bool("edpFromEcg") && settings.Int("ecgChannel") > static_cast<int>(Data().channels.size()))
      throw BadInput("ecgChannel " + std::to_string(settings.Int("ecgChannel")) + " is not in the recording");
    Check(ZefStandIn::HostFileDocument::LoadFrom(persistence_, settings.Stream()), "loading the settings");
    DocumentSettings loaded(SavedDocumentBytes(persistence_, false));
    if (loaded.Stream() != settings.Stream()) throw InternalFailure("the module did not take the settings");
  }

  void Analyze() {
    long long total = 0;
    for (const auto& record : Data().records) total += record.Length();
    ProgressLine progress("Analysing", total);
    AnalyzeThroughModule(session_.host(), *document_, progress);
  }

  void Measure(const DocumentSettings& settings) {
    if (!settings.AnalysisPresent()) throw InternalFailure("the module's document holds no analysis");
    type_ = settings.Arterial() ? PressureKind::kArterial : PressureKind::kVentricular;
    std::vector<LONG> channels = {settings.Channel()};
    if (UsesEcg(settings)) channels.push_back(settings.Int("ecgChannel") - 1);
    const auto& measurements = MeasurementsOf(type_);
    const auto& records = Data().records;
    IUnknown* dataObject = static_cast<ZEF::IHostDataObject*>(site_.get());
    const LONG firstRecord = std::max<LONG>(settings.RangeStartRecord(), 0);
    const LONG lastRecord = std::min<LONG>(settings.RangeEndRecord(), static_cast<LONG>(records.size()) - 1);
    long long total = 0;
    for (LONG r = firstRecord; r <= lastRecord; ++r) total += records[static_cast<size_t>(r)].Length();
    ProgressLine progress("Measuring", total);
    const long long steps = total * static_cast<long long>(measurements.size() + 1);
    long long done = 0;
    values_.assign(measurements.size(), {});
    // The events of each formula, their room used again by the next.
    std::vector<Event> cycles, used, values;
    for (LONG r = firstRecord; r <= lastRecord; ++r) {
      const auto& record = records[static_cast<size_t>(r)];
      Evaluate(session_, dataObject, AlignmentFormula(settings), r, channels, record.sampleInterval, cycles);
      cyclesFound_ += static_cast<long long>(cycles.size());
      for (size_t k = 1; k < cycles.size(); ++k)
        longestCycle_ = std::max(longestCycle_, (cycles[k].sample + double{cycles[k].fraction} - cycles[k - 1].sample -
                                                 double{cycles[k - 1].fraction}) * record.sampleInterval);
      Evaluate(session_, dataObject, AnalysisFormula(settings, CycleCountOutput(type_)), r, channels,
               record.sampleInterval, used);
      Reserve(groups_, groups_.size() + used.size());
      for (size_t k = 0; k < used.size(); ++k) {
        double time = record.startTime + (used[k].sample + double{used[k].fraction}) * record.sampleInterval;
        groups_.push_back({static_cast<int>(r) + 1, static_cast<int>(k) + 1, time, used[k].value});
        cyclesUsed_ += std::isfinite(used[k].value) ? static_cast<long long>(used[k].value) : 0;
      }
      progress.Report(done += record.Length(), steps);
      for (size_t m = 0; m < measurements.size(); ++m) {
        Evaluate(session_, dataObject, AnalysisFormula(settings, measurements[m].output), r, channels,
                 record.sampleInterval, values);
        if (values.size() != used.size())
          throw InternalFailure("the analysis gave " + std::to_string(values.size()) + " groups for output " +
                                std::to_string(measurements[m].output) + ", " + std::to_string(used.size()) +
                                " for the cycle count");
        Reserve(values_[m], groups_.size());
        for (const Event& value : values) values_[m].push_back(value.value);
        progress.Report(done += record.Length(), steps);
      }
    }
  }

  // A warning goes to standard error at once and into the summary.
  void Warn(const std::string& text) {
    warnings_.push_back(text);
    std::fprintf(stderr, "Kymora analyze: warning: %s\n", text.c_str());
    std::fflush(stderr);
  }

  // The module's message boxes (and any other dialog) that the batch answered, as warnings.
  void ReportDialogs() {
    for (const AnsweredDialog& dialog : dialogs_.TakeAnswered())
      Warn(std::string(dialog.messageBox ? "the module's message box \"" : "the module's dialog \"") +
           Utf8(dialog.caption) + "\" said \"" + Utf8(dialog.text) + "\"; the batch answered it with " +
           (dialog.messageBox ? "its default button" : "Cancel"));
  }

  // The values of the measurement with this output over every group.
  const std::vector<double>& ValuesOf(int output) const {
    const auto& measurements = MeasurementsOf(type_);
    for (size_t m = 0; m < measurements.size(); ++m)
      if (measurements[m].output == output) return values_[m];
    throw std::logic_error("no measurement of output " + std::to_string(output));
  }

  // Results the signal contradicts, and runs that found nothing: each names the settings to
  // look at. The exit code stays as it is.
  void WarnOfTheResult(const DocumentSettings& settings) {
    const std::string unit = " " + ShownUnit();
    const double minPeakHeight = settings.Double("minPeakHeight");
    const std::string heightNow = "minPeakHeight (now " + Number(minPeakHeight, 6) + unit + ")";
    const std::string periodNow = "minPeriod (now " + Number(settings.Double("minPeriod"), 6) + " s)";
    if (cyclesFound_ == 0) {
      Warn("no cycles found: the detector counts a cycle where the pressure rises by at least minPeakHeight; look at " +
           heightNow + " and " + periodNow);
      return;
    }
    if (groups_.empty()) {
      Warn("no cycles found to average: " + std::to_string(cyclesFound_) + " cycle(s) found, no group of them used; " +
           "look at cyclesToAverage (now " + std::to_string(settings.Int("cyclesToAverage")) + ")" +
           LeftOutBy(settings, " and at "));
      return;
    }
    if (cyclesUsed_ == 0) {
      const std::string causes = LeftOutBy(settings, " ");
      Warn("none in a group: " + std::to_string(cyclesFound_) + " cycle(s) found, every one left out of the " +
           std::to_string(groups_.size()) + " group(s), so every measurement is none; look at" +
           (causes.empty() ? " cyclesToAverage (now " + std::to_string(settings.Int("cyclesToAverage")) + ")" : causes));
      return;
    }
    const std::vector<double>& pulses = ValuesOf(PulseOutput(type_));
    size_t pulsesKnown = 0, pulsesLow = 0;
    for (double pulse : pulses)
      if (std::isfinite(pulse)) {
        ++pulsesKnown;
        if (pulse < kLowPulseShare * minPeakHeight) ++pulsesLow;
      }
    if (pulsesKnown && pulsesLow * 2 > pulsesKnown)
      Warn("most cycles' pulse pressure (median " + Number(Median(pulses), 4) + unit + ") is below " +
           Number(kLowPulseShare, 2) + " times minPeakHeight, so beats may have merged into one cycle; look at " +
           heightNow + ": about a third of the pulse pressure");
    const std::vector<double>& durations = ValuesOf(CycleDurationOutput(type_));
    double sum = 0, squares = 0;
    size_t known = 0;
    for (double duration : durations)
      if (std::isfinite(duration)) sum += duration, squares += duration * duration, ++known;
    if (known >= 2) {
      const double mean = sum / static_cast<double>(known);
      const double sd = std::sqrt(std::max(0.0, (squares - sum * mean) / static_cast<double>(known - 1)));
      if (sd > mean)
        Warn("the cycle durations spread wider than their mean (standard deviation " + Number(sd, 4) + " s, mean " +
             Number(mean, 4) + " s), so beats may have been missed or split; look at " + heightNow + " and " + periodNow);
    }
    const double rate = Median(ValuesOf(HeartRateOutput(type_)));
    if (rate < kLowestHeartRate)
      Warn("the median heart rate is " + Number(rate, 4) + " BPM, below " + Number(kLowestHeartRate, 3) +
           ", so beats may have merged into one cycle; look at " + heightNow + " and " + periodNow);
  }

  // What leaves cycles out of the groups, after `lead`: the box when not every cycle counts as
  // good, and the longest cycle the average takes when a cycle found is longer.
  std::string LeftOutBy(const DocumentSettings& settings, const std::string& lead) const {
    std::vector<std::string> causes;
    if (!settings.Bool("classifyAllGood"))
      causes.push_back("the box cycles must lie in, as classifyAllGood is 0: boxMinDuration to boxMaxDuration (now " +
                       Number(settings.Double("boxMinDuration"), 6) + " to " +
                       Number(settings.Double("boxMaxDuration"), 6) + " s), boxMinHeight to boxMaxHeight (now " +
                       Number(settings.Double("boxMinHeight"), 6) + " to " + Number(settings.Double("boxMaxHeight"), 6) +
                       " " + ShownUnit() + ")");
    if (longestCycle_ > kLongestPeriod)
      causes.push_back("the longest cycle the analysis takes, " + Number(kLongestPeriod, 6) +
                       " s (the longest found lasts " + Number(longestCycle_, 6) + " s)");
    std::string text;
    for (const std::string& cause : causes) text += (text.empty() ? lead : " and ") + cause;
    return text;
  }

  // The group the Analysis View pictures: the one asked for, else the first.
  int PicturedGroup() const { return std::max(options_.group, 1); }

  // The views' pictures and the Table View's exports, unless --no-views; a group beyond those
  // found is bad input, and so is an export that wrote nothing.
  Kymora::ViewOutputs DrawViews() {
    if (!options_.drawViews) return {};
    const int group = PicturedGroup();
    if (options_.group > static_cast<int>(groups_.size()))
      throw BadInput("--group " + std::to_string(options_.group) + " is beyond the " +
                     std::to_string(groups_.size()) + " group(s) found");
    long long total = 0;
    for (const auto& record : Data().records) total += record.Length();
    ProgressLine progress("Exporting the Table View", total);
    ZefStandIn::ZefHost& host = session_.host();
    host.progress().OnPercent([&](LONG percent) { progress.Report(percent, 100); });
    struct ProgressEnd {
      ZefStandIn::ZefHost& host;
      ~ProgressEnd() { host.progress().OnPercent({}); }
    } end{host};
    try {
      return MakeViewOutputs(session_, *document_, dialogs_, {options_.pictureWidth, options_.pictureHeight, group});
    } catch (const ExportFailed& failure) {
      throw BadInput(std::string(failure.what()) + "; nothing in " + options_.outFolder.Shown() + " was changed");
    } catch (const NoDisplay& failure) {
      throw InternalFailure(std::string(failure.what()) + "; --no-views writes the rest without the view pictures");
    } catch (const std::runtime_error& failure) {
      throw InternalFailure(std::string("drawing the views: ") + failure.what());
    }
  }

  // The analysed channel's unit; "?" when the recording names none.
  std::string ChannelUnit() const {
    const std::string& unit = Data().channels[static_cast<size_t>(options_.channel - 1)].unit;
    return unit.empty() ? "?" : unit;
  }

  // The unit as the summary and the messages show it: cut, control characters escaped.
  std::string ShownUnit() const { return Printable(ChannelUnit()); }

  std::string Table() const {
    const auto& measurements = MeasurementsOf(type_);
    CsvTable table;
    std::vector<std::string> header = {"Record", "Group", "Time (s)"};
    for (const Measurement& m : measurements)
      header.push_back(MeasurementName(module_, m) + " (" + UnitText(m, ChannelUnit()) + ")");
    header.push_back("Cycles Used");
    table.AddRow(header);
    // A number's text takes about 0.2 us and a day's table holds over a million: the rows are
    // formatted in pieces on the machine's cores, each piece into a table of its own, joined
    // in their order.
    const size_t rows = groups_.size();
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostPieces);
    const size_t pieces = std::clamp<size_t>(rows / kRowsPerPiece, 1, threads);
    std::vector<CsvTable> texts(pieces);
    std::vector<std::exception_ptr> failures(pieces);
    const auto format = [&](size_t piece) {
      try {
        const size_t first = rows * piece / pieces, end = rows * (piece + 1) / pieces;
        CsvTable& text = texts[piece];
        text.Reserve((end - first) * ((measurements.size() + 4) * kFieldBytes + kTimeDigits));
        for (size_t k = first; k < end; ++k) AddGroupRow(text, k);
      } catch (...) {
        failures[piece] = std::current_exception();
      }
    };
    std::vector<std::thread> workers;
    for (size_t piece = 1; piece < pieces; ++piece) {
      // Without a thread to be had, this one formats the piece: the started ones still join.
      try {
        workers.emplace_back(format, piece);
      } catch (const std::system_error&) {
        format(piece);
      }
    }
    format(0);
    for (std::thread& worker : workers) worker.join();
    for (const std::exception_ptr& failure : failures)
      if (failure) std::rethrow_exception(failure);
    size_t bytes = table.Text().size();
    for (const CsvTable& text : texts) bytes += text.Text().size();
    table.ReserveBacked(bytes);
    for (const CsvTable& text : texts) table.AddRows(text);
    return table.Release();
  }

  void AddGroupRow(CsvTable& table, size_t k) const {
    const Group& group = groups_[k];
    table.AddInteger(group.record);
    table.AddInteger(group.group);
    table.AddNumber(group.time, kTimeDigits);
    for (const std::vector<double>& values : values_) table.AddNumber(values[k], kValueDigits);
    table.AddNumber(group.used, kValueDigits);
    table.EndRow();
  }

  // The mean of measurement m over the groups that have it; NaN when none.
  double Mean(size_t m) const {
    double sum = 0;
    long long count = 0;
    for (double value : values_[m])
      if (std::isfinite(value)) {
        sum += value;
        ++count;
      }
    return count ? sum / static_cast<double>(count) : std::nan("");
  }

  std::string Summary(const DocumentSettings& settings) const {
    const auto& measurements = MeasurementsOf(type_);
    const auto& channel = Data().channels[static_cast<size_t>(options_.channel - 1)];
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "Recording: " << Printable(Utf8(fs::path(options_.recording.absolute).filename().wstring())) << ", records "
         << settings.RangeStartRecord() + 1 << " to " << settings.RangeEndRecord() + 1 << " of "
         << Data().records.size() << "\n";
    text << "Channel: " << options_.channel << (channel.name.empty() ? "" : " (" + Printable(channel.name) + ")")
         << ", " << (type_ == PressureKind::kArterial ? "arterial" : "ventricular") << " pressure in " << ShownUnit()
         << "\n";
    text << "Cycles found: " << cyclesFound_ << ", used: " << cyclesUsed_ << ", groups: " << groups_.size() << "\n";
    for (size_t i = 0; i < measurements.size(); ++i) {
      const Measurement& m = measurements[i];
      if (m.unit != Measurement::Unit::kBeatsPerMinute && !m.pressure) continue;
      double mean = Mean(i);
      text << "Mean " << MeasurementName(module_, m) << ": "
           << (std::isfinite(mean) ? Number(mean, 6) : std::string("none")) << " " << UnitText(m, ShownUnit())
           << "\n";
    }
    if (!viewNames_.empty())
      text << "Pictured group: " << PicturedGroup() << " (the Analysis View's status: "
           << (analysisStatus_.empty() ? std::string("none") : analysisStatus_) << ")\n";
    for (const std::string& warning : warnings_) text << "Warning: " << warning << "\n";
    text << "Outputs: " << outputs_.PathOf(kTableFile).Shown() << ", " << outputs_.PathOf(kDocumentFile).Shown()
         << ", " << outputs_.PathOf(kSummaryFile).Shown();
    for (const std::wstring& view : viewNames_) text << ", " << outputs_.PathOf(view).Shown();
    text << "\n";
    return text.str();
  }

  // Answers the module's dialogs from before the module loads until the run ends.
  DialogAnswers dialogs_;
  HostSession& session_;
  std::wstring modulePath_;
  BatchOptions options_;
  OutputSet outputs_;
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
  std::string analysisStatus_;  // the Analysis View's status text while pictured
  long long cyclesFound_ = 0;
  long long cyclesUsed_ = 0;
  double longestCycle_ = 0;  // seconds, between two cycles found one after the other
  std::vector<Group> groups_;
  std::vector<std::vector<double>> values_;  // [measurement][group]
  std::vector<std::string> warnings_;
  std::vector<std::wstring> viewNames_;
};

}  // namespace

int RunBatchAnalysis(HostSession& session, const std::wstring& modulePath, const std::vector<std::wstring>& arguments) {
  // Under Wine the lines go to a Linux terminal or file: LF alone, as Linux programs end them.
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
  }
  try {
    BatchOptions options = ParseBatchOptions(arguments);
    RunInterruption::SetFolder(options.outFolder.Shown());
    BatchRun(session, modulePath, std::move(options)).Run();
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
