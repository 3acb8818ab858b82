// The analysis benchmark: synthetic arterial and ventricular recordings of growing length at
// 1 kHz (and, when the recordings folder has it, a real WFDB record), each analysed offline
// and online in this process through the host's engine and the module's document; the results
// are printed as Markdown tables.
//
//   vasora_bench [--lengths S,S,...] [--types arterial,ventricular] [--repeats N] [--block N]
//                [--no-online] [--no-record] [--record HEADER] [--no-reader]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/AnalysisBench.h"
#include "bench/HeapMeter.h"
#include "bench/ReaderBench.h"
#include "platform/zef/recording/RecordingReader.h"
#include "tests/support/SyntheticPressure.h"

namespace {

using Bench::Pressure;
using ZefStandIn::Rec::RecordingData;

constexpr double kRate = 1000.0;                             // Hz
// One minute, ten minutes, one hour and one day. At kRate the last one is 86,400,000 samples of
// one signal, so it sets the time and memory that a default run needs.
const std::vector<double> kDefaultLengths = {60, 600, 3600, 86400};  // seconds
// The synthetic signals' realism: white noise and beat-to-beat variation.
constexpr double kNoiseSd = 0.5;           // mmHg
constexpr double kPeriodVariation = 0.03;  // relative standard deviation
constexpr double kAmplitudeVariation = 0.03;
// Serves two conversions in the tables: samples per second to MS/s by division, and seconds to
// microseconds by multiplication.
constexpr double kMega = 1e6;
constexpr double kMebi = 1024.0 * 1024.0;
// The real record of the detection-rate comparison, under the recordings folder.
const char* const kDefaultRecord = "abp/3975656_0013.hea";
// Repeats of the real record, which is short: the fastest of many runs.
constexpr int kRecordRepeats = 50;

// The defaults hold until a switch replaces them. An empty recordPath means that no --record was
// given, and RecordPath then looks at the environment.
struct Options {
  std::vector<double> lengths = kDefaultLengths;
  std::vector<Pressure> types = {Pressure::kArterial, Pressure::kVentricular};
  int repeats = 2;
  long block = 500;
  bool online = true;
  bool record = true;
  bool reader = true;  // the text reader's rows
  std::string recordPath;
};

// Ends the process with status 1, so callers need no error path of their own; main uses status 2
// for exceptions.
[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "vasora_bench: %s\n"
               "usage: vasora_bench [--lengths S,S,...] [--types arterial,ventricular] [--repeats N]\n"
               "                    [--block SAMPLES] [--no-online] [--no-record] [--record HEADER] [--no-reader]\n",
               why);
  std::exit(1);
}

// Empty parts are kept: "60,,600" gives "60", "" and "600", and an empty text gives one empty
// part. The callers refuse them, Number as no number and the type list as an unknown type.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
    parts.push_back(text.substr(from, comma - from));
  parts.push_back(text.substr(from));
  return parts;
}

double Number(const std::string& text, double least) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // A rest left after the number ("60s") is refused through *end. The comparison is negated so
  // that NaN, which compares false with everything, is refused too.
  if (text.empty() || *end || !(value >= least)) Usage(("not a number of at least the minimum: " + text).c_str());
  return value;
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Captures i by reference: taking a switch's value also moves the loop past it, so the value
    // is not read as the next switch.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage((arg + " needs a value").c_str());
      return argv[++i];
    };
    if (arg == "--lengths") {
      // A given list replaces the default lengths instead of adding to them.
      options.lengths.clear();
      for (const std::string& part : Split(value())) options.lengths.push_back(Number(part, 1));
    } else if (arg == "--types") {
      options.types.clear();
      for (const std::string& part : Split(value())) {
        if (part == "arterial") options.types.push_back(Pressure::kArterial);
        else if (part == "ventricular") options.types.push_back(Pressure::kVentricular);
        else Usage(("unknown type " + part + " (arterial, ventricular)").c_str());
      }
    } else if (arg == "--repeats") {
      // The cast cuts a fraction off, so 2.7 means 2 repeats; the minimum of 1 is checked before
      // the cast, which keeps the result at 1 or more.
      options.repeats = static_cast<int>(Number(value(), 1));
    } else if (arg == "--block") {
      options.block = static_cast<long>(Number(value(), 1));
    } else if (arg == "--no-online") {
      options.online = false;
    } else if (arg == "--no-record") {
      options.record = false;
    } else if (arg == "--record") {
      options.recordPath = value();
    } else if (arg == "--no-reader") {
      options.reader = false;
    } else {
      Usage(("unknown argument " + arg).c_str());
    }
  }
  return options;
}

// Builds a recording of one channel and one record, starting at time 0. The one seed goes to both
// the noise and the beat variation, and the sample interval is 1 / 1000 = 0.001 s.
RecordingData Synthesise(Pressure type, double seconds, std::uint64_t seed) {
  Synthetic::Noise noise{kNoiseSd, seed};
  Synthetic::Variation variation{kPeriodVariation, kAmplitudeVariation, seed};
  RecordingData data;
  ZefStandIn::Rec::Record record;
  record.sampleInterval = 1 / kRate;
  if (type == Pressure::kArterial) {
    data.channels.push_back({"ABP", "mmHg"});
    record.samples.push_back(
        Synthetic::Sample(Synthetic::ArterialWaveform(Synthetic::HumanArtery()), kRate, 0, seconds, noise, variation));
  } else {
    data.channels.push_back({"LVP", "mmHg"});
    record.samples.push_back(Synthetic::Sample(Synthetic::VentricularWaveform(Synthetic::HumanVentricle()), kRate, 0,
                                               seconds, noise, variation));
  }
  data.records.push_back(std::move(record));
  return data;
}

// Picks the largest unit that divides the length evenly: 86400 gives "24 h", 5400 gives "90 min"
// because half an hour is left over, and 90 gives "90 s".
std::string LengthText(double seconds) {
  char text[32];
  if (seconds >= 3600 && std::fmod(seconds, 3600) == 0) std::snprintf(text, sizeof text, "%g h", seconds / 3600);
  else if (seconds >= 60 && std::fmod(seconds, 60) == 0) std::snprintf(text, sizeof text, "%g min", seconds / 60);
  else std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

struct Row {
  std::string signal, length;
  long block;
  Bench::CaseResult result;
};

// A phase that took no measurable time, or did not run, gives 0 rather than a division by zero.
double Rate(double count, double seconds) { return seconds > 0 ? count / seconds : 0; }

void PrintTables(const std::vector<Row>& rows, bool online) {
  std::printf("\nOffline analysis (one thread; times are the fastest of the repeats)\n\n");
  std::printf("| Signal | Length | Samples | Cycles | Groups | PeakCyc s | PeakCyc MS/s | Detection s | Detection MS/s |"
              " Cycles/s | Measurement s | Groups/s | Full s | Full MS/s | Heap MiB | Heap B/cycle |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Row& row : rows) {
    const Bench::CaseResult& r = row.result;
    // PeakCyc's own time is left out of the sum because the chain's detection already runs over
    // PeakCyc; adding it would count that work twice.
    double full = r.chainDetect.seconds + r.measure.seconds;
    // Both figures are peaks, so the peak over the two phases is the higher one and not their sum.
    std::size_t heap = std::max(r.chainDetect.heapBytes, r.measure.heapBytes);
    std::printf("| %s | %s | %zu | %zu | %zu | %.4f | %.1f | %.4f | %.1f | %.0f | %.4f | %.0f | %.4f | %.1f | %.2f | %.0f |\n",
                row.signal.c_str(), row.length.c_str(), r.samples, r.cycles, r.groups, r.hostDetect.seconds,
                Rate(r.samples, r.hostDetect.seconds) / kMega, r.chainDetect.seconds,
                Rate(r.samples, r.chainDetect.seconds) / kMega, Rate(r.cycles, r.chainDetect.seconds), r.measure.seconds,
                Rate(r.groups, r.measure.seconds), full, Rate(r.samples, full) / kMega, heap / kMebi,
                r.cycles ? double(heap) / r.cycles : 0.0);
  }
  if (!online) return;
  std::printf("\nOnline analysis of the played-back recording (detection while it grows)\n\n");
  std::printf("| Signal | Length | Block | Blocks | Total s | Mean us/block | Max us/block | Online/offline | Heap MiB |"
              " Same cycles |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---|\n");
  for (const Row& row : rows) {
    const Bench::CaseResult& r = row.result;
    // The Online/offline column divides the online time by the chain's offline detection time: 0.6
    // s against 0.2 s prints 3.00. It prints 0 when the offline time is 0.
    std::printf("| %s | %s | %ld | %zu | %.4f | %.1f | %.1f | %.2f | %.2f | %s |\n", row.signal.c_str(),
                row.length.c_str(), row.block, r.blocks, r.online.seconds, r.blockMeanSeconds * kMega,
                r.blockMaxSeconds * kMega, r.chainDetect.seconds > 0 ? r.online.seconds / r.chainDetect.seconds : 0,
                r.online.heapBytes / kMebi, r.onlineMatches ? "yes" : "NO");
  }
}

// An explicit --record wins over the environment folder. With neither, the path comes back empty
// and Run leaves the real record out without a message.
std::filesystem::path RecordPath(const Options& options) {
  if (!options.recordPath.empty()) return options.recordPath;
  const char* folder = std::getenv("VASORA_DATA_DIR");
  if (!folder || !*folder) return {};
  return std::filesystem::path(folder) / kDefaultRecord;
}

// The first channel whose name starts with "ABP", else the first.
int PressureChannel(const RecordingData& data) {
  // rfind from position 0 can match only at the start of the name, so "ABP left" is taken and
  // "mean ABP" is not.
  for (std::size_t c = 0; c < data.channels.size(); ++c)
    if (data.channels[c].name.rfind("ABP", 0) == 0) return static_cast<int>(c);
  return 0;
}

// Analyses the synthetic cases, then the real record, and prints only when all rows are there:
// progress goes to stderr meanwhile, which leaves stdout to the tables. The host has to be set up
// before the first RunCase and is taken down after the last use.
int Run(const Options& options) {
  Bench::SetUpHost();
  std::vector<Row> rows;
  // Counts up with each synthetic case, so no two share a seed. It follows the order of lengths
  // and types: a different list gives the same length another seed.
  std::uint64_t seed = 1;
  for (double seconds : options.lengths) {
    for (Pressure type : options.types) {
      const char* name = type == Pressure::kArterial ? "arterial" : "ventricular";
      std::fprintf(stderr, "%s %s: generating...", name, LengthText(seconds).c_str());
      LARGE_INTEGER frequency, start, end;
      QueryPerformanceFrequency(&frequency);
      QueryPerformanceCounter(&start);
      RecordingData data = Synthesise(type, seconds, seed++);
      QueryPerformanceCounter(&end);
      std::fprintf(stderr, " %.1f s, analysing\n", double(end.QuadPart - start.QuadPart) / frequency.QuadPart);
      Bench::CaseOptions c;
      c.type = type;
      c.repeats = options.repeats;
      c.onlineBlock = options.block;
      c.online = options.online;
      // Read after the recording is generated, so the difference printed below leaves the
      // recording out and shows what the case itself still holds, its new row included.
      std::size_t before = Bench::HeapMeter::Current();
      rows.push_back({name, LengthText(seconds), options.block, Bench::RunCase(data, c)});
      std::fprintf(stderr, "  heap held after the case: %+.1f MiB\n", (double(Bench::HeapMeter::Current()) - before) / kMebi);
    }
  }
  std::filesystem::path record = RecordPath(options);
  if (options.record && !record.empty()) {
    // A missing record is reported and skipped, even one named by --record, so that the synthetic
    // results are still printed.
    if (!std::filesystem::exists(record)) {
      std::fprintf(stderr, "%s is absent: the real record is skipped\n", record.string().c_str());
    } else {
      RecordingData data = ZefStandIn::Rec::ReadRecordingFile(record);
      Bench::CaseOptions c;
      c.type = Pressure::kArterial;
      c.channel = PressureChannel(data);
      c.repeats = kRecordRepeats;
      c.onlineBlock = options.block;
      c.online = options.online;
      // at() throws on a recording without records, before any analysis starts; main reports that
      // and returns 2.
      double interval = data.records.at(0).sampleInterval;
      Bench::CaseResult result = Bench::RunCase(data, c);
      rows.push_back({record.stem().string() + " " + data.channels[c.channel].name,
                      LengthText(std::round(result.samples * interval)), options.block, result});
    }
  }
  PrintTables(rows, options.online);
  // At least three pairs, even with --repeats 1, so that a single slow read cannot be the median.
  if (options.reader) Bench::PrintTextReaderTable(std::max(options.repeats, 3));
  PROCESS_MEMORY_COUNTERS memory = {};
  // Windows tells the version of the structure by this size, so it has to be set before the call.
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
    std::printf("\nPeak working set of the whole run: %.0f MiB (every run holds the generated recording and its copy)\n",
                memory.PeakWorkingSetSize / kMebi);
  Bench::TearDownHost();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(Parse(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vasora_bench: %s\n", e.what());
    return 2;
  }
}
