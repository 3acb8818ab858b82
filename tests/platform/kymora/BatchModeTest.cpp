// The batch mode of the host program: Kymora.exe with the module analyses the sample
// recording (known beats and pressures, tables held as golden files) and real recordings,
// writes the table, the document and the summary as one set that a killed run, or one whose
// files cannot all be written or moved, leaves whole, refuses bad input (outputs over the
// recording among it) with exit code 1 and its reason before anything is written, and warns of
// results the signal contradicts, and shows the progress of long runs; it pictures the
// Analysis and Classifier Views as EMF and PNG files and writes the Table View's exports
// unless told not to, and ends with its reason, writing nothing, when an export cannot be
// written or another program keeps the clipboard.
#include <gtest/gtest.h>
#include <objbase.h>
#include <tlhelp32.h>
#include <winternl.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/CsvTable.h"
#include "platform/kymora/DocumentSettings.h"
#include "platform/kymora/OutputSet.h"
#include "platform/zef/recording/RecordingReader.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/kymora/SampleRecording.h"
#include "tests/support/MetafileContent.h"
#include "tests/support/SyntheticPressure.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WfdbWriter.h"

namespace {

namespace fs = std::filesystem;
using Kymora::Utf8;

constexpr DWORD kRunLimitMs = 120000;

// A folder of its own under the temporary folder, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    path_ = fs::temp_directory_path() / ("vasora-batch-" + std::to_string(GetCurrentProcessId()) + "-" +
                                         std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

struct BatchRun {
  DWORD exitCode;
  std::string output;  // standard output and error
};

// An environment variable of the child processes started while it lives (null: unset).
class ChildVariable {
 public:
  ChildVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length) {
      before_.resize(length);
      before_.resize(GetEnvironmentVariableW(name, before_.data(), length));
      had_ = true;
    }
    SetEnvironmentVariableW(name, value);
  }
  ~ChildVariable() { SetEnvironmentVariableW(name_, had_ ? before_.c_str() : nullptr); }
  ChildVariable(const ChildVariable&) = delete;
  ChildVariable& operator=(const ChildVariable&) = delete;

 private:
  const wchar_t* name_;
  std::wstring before_;
  bool had_ = false;
};

// "program analyze ..." with the module of the build.
BatchRun RunBatch(const std::wstring& program, const std::wstring& arguments, const std::wstring& module,
                  const wchar_t* stopAfter) {
  ChildVariable moduleVariable(L"VASORA_MODULE", module.c_str());
  ChildVariable stopVariable(L"KYMORA_BATCH_STOP_AFTER", stopAfter);
  ChildProcess::Result result = ChildProcess::Run(program, L"analyze " + arguments, kRunLimitMs);
  BatchRun run{result.exitCode, {}};
  for (const std::wstring& line : result.lines) run.output += Utf8(line) + "\n";
  return run;
}

// Kymora.exe analyze with the module of the build.
BatchRun Analyze(const std::wstring& arguments, const std::wstring& module = ChildProcess::BuildPath(VASORA_DLL),
                 const wchar_t* stopAfter = nullptr) {
  return RunBatch(ChildProcess::BuildPath(KYMORA_EXE), arguments, module, stopAfter);
}

std::wstring Quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

// A views run that ended as if killed (KYMORA_BATCH_STOP_AFTER, KYMORA_BATCH_STOP_AT_STEP) on
// its desktop, where a views run started alone runs: the Kymora.exe that started it there says
// so, with the code, and ends 2 (one without the views ends 9 itself).
bool EndedAsKilledOnItsDesktop(const BatchRun& run) {
  return run.exitCode == 2u &&
         run.output.find("Kymora analyze: the run was killed before it ended (exit code 9)") != std::string::npos;
}

// For the runs whose tables, documents and warnings are tested: the views' outputs, which
// double a run's time, are tested on runs of their own.
const std::wstring kNoViews = L" --no-views";

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A text recording: a time column and one channel of samples at rate, values as given by
// format (printf) or, with decimalComma, their integer and two decimal digits split by a
// comma and no header.
fs::path WriteText(const fs::path& file, const std::vector<float>& samples, double rate, const char* format = "%.3f") {
  std::ofstream out(file, std::ios::binary);
  out << "Time (s),ABP (mmHg)\n";
  char line[64];
  for (size_t i = 0; i < samples.size(); ++i) {
    std::snprintf(line, sizeof line, format, samples[i]);
    out << i / rate << ',' << line << '\n';
  }
  return file;
}

// The number after "label: " on the summary line that starts with label; NaN when absent.
double SummaryValue(const std::string& output, const std::string& label) {
  size_t at = output.find("\n" + label + ": ");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(output.c_str() + at + label.size() + 3, nullptr);
}

// The table's rows as fields, by RFC 4180.
std::vector<std::vector<std::string>> ReadCsv(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
      ++i;
    } else {
      if (c == '\r' || c == '\n') ADD_FAILURE() << "a bare line break outside quotes at byte " << i;
      field += c;
    }
  }
  EXPECT_TRUE(rows.back().empty() && field.empty()) << "the table ends with CR LF";
  rows.pop_back();
  return rows;
}

// The settings block of the module's stream in the saved host document.
Kymora::DocumentSettings SavedSettings(const fs::path& file) {
  IStorage* storage = nullptr;
  EXPECT_EQ(StgOpenStorage(file.wstring().c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage),
            S_OK);
  IStream* stream = nullptr;
  EXPECT_EQ(storage->OpenStream(L"Vasora Document", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream), S_OK);
  std::vector<std::uint8_t> bytes(4096);
  ULONG read = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  bytes.resize(read);
  stream->Release();
  storage->Release();
  return Kymora::DocumentSettings(bytes);
}

class BatchMode : public testing::Test {
 protected:
  static void SetUpTestSuite() { header_ = new fs::path(SampleRecording::Write(sample_.Path())); }
  static void TearDownTestSuite() { delete header_; }

  static std::wstring Sample() { return Quoted(*header_); }

  // A recording's channel analysed as arterial pressure without the views: the channel's
  // samples as the batch read them and the rows of its cycles.csv; none where the run failed.
  struct ArterialTable {
    std::vector<float> samples;
    std::vector<std::vector<std::string>> rows;
  };
  ArterialTable AnalyseArterial(const fs::path& recording, int channel = 1) {
    const fs::path out = out_.Path() / "out";
    BatchRun run = Analyze(Quoted(recording) + L" --channel " + std::to_wstring(channel) + L" --type arterial" +
                           kNoViews + L" --out " + Quoted(out));
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    if (run.exitCode != 0) return {};
    return {ZefStandIn::Rec::ReadRecordingFile(recording).records.at(0).samples.at(static_cast<size_t>(channel - 1)),
            ReadCsv(out / "cycles.csv")};
  }

  static inline Scratch sample_;
  static inline fs::path* header_ = nullptr;
  Scratch out_;
};

TEST_F(BatchMode, TheArterialChannelOfTheSampleGivesItsKnownBeatsAndPressures) {
  BatchRun run = Analyze(Sample() + L" --channel 2 --type arterial --out " + Quoted(out_.Path()));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  std::printf("%s", run.output.c_str());
  // A cycle between every two beats; a group needs a cycle before and after its own.
  const int cycles = SampleRecording::kBeats - 1;
  const int groups = cycles - 2;
  EXPECT_NE(run.output.find("Cycles found: " + std::to_string(cycles) + ", used: " + std::to_string(groups) +
                            ", groups: " + std::to_string(groups)),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Channel: 2 (ABP), arterial pressure in mmHg"), std::string::npos) << run.output;
  Synthetic::ArterialWaveform artery(SampleRecording::Artery());
  EXPECT_NEAR(SummaryValue(run.output, "Mean Heart Rate"), SampleRecording::kHeartRate, 0.1);
  EXPECT_NEAR(SummaryValue(run.output, "Mean Systolic Pressure"), artery.Truth().systolic.value, 0.1);
  EXPECT_NEAR(SummaryValue(run.output, "Mean Diastolic Pressure"), artery.Truth().diastolic.value, 0.5);
  EXPECT_NEAR(SummaryValue(run.output, "Mean Mean Pressure"), artery.Mean(0, artery.Period()), 0.5);
  EXPECT_NEAR(SummaryValue(run.output, "Mean Dicrotic Notch Pressure"), artery.Truth().notch.value, 0.5);

  std::vector<std::vector<std::string>> rows = ReadCsv(out_.Path() / "cycles.csv");
  ASSERT_EQ(rows.size(), static_cast<size_t>(groups) + 1);
  const std::vector<std::string> header = {
      "Record", "Group", "Time (s)", "Systolic Pressure (mmHg)", "Diastolic Pressure (mmHg)",
      "Dicrotic Notch Pressure (mmHg)", "Mean Pressure (mmHg)", "Pulse Pressure (mmHg)", "Ejection Duration (s)",
      "Non-Ejection Duration (s)", "Cycle Duration (s)", "Heart Rate (BPM)", "Time to Peak (s)",
      "Mean Diastolic Pressure (mmHg)", "Cycles Used"};
  EXPECT_EQ(rows[0], header);
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), header.size()) << i;
    EXPECT_EQ(rows[i][0], "1");
    EXPECT_EQ(rows[i][1], std::to_string(i));
    EXPECT_NEAR(std::stod(rows[i][3]), artery.Truth().systolic.value, 0.1) << i;
    EXPECT_NEAR(std::stod(rows[i][10]), artery.Period(), 0.002) << i;
    EXPECT_EQ(rows[i][14], "1");
    if (i > 1) {
      EXPECT_NEAR(std::stod(rows[i][2]) - std::stod(rows[i - 1][2]), artery.Period(), 0.002) << i;
    }
  }
  // Each group starts at the foot of its first cycle: the first at the second beat's.
  EXPECT_NEAR(std::stod(rows[1][2]), artery.Period() + artery.Truth().diastolic.time, 0.002) << rows[1][2];

  Kymora::DocumentSettings saved = SavedSettings(out_.Path() / "document.kymodoc");
  EXPECT_EQ(saved.Channel(), 1);
  EXPECT_TRUE(saved.Arterial());
  EXPECT_TRUE(saved.AnalysisPresent());
  // Analyze took the whole channel.
  EXPECT_EQ(saved.RangeStartRecord(), 0);
  EXPECT_EQ(saved.RangeStartSample(), 0);
  EXPECT_EQ(saved.RangeEndRecord(), 0);
  EXPECT_EQ(saved.RangeEndSample(), static_cast<int>(SampleRecording::kSeconds * SampleRecording::kRate));
  EXPECT_TRUE(fs::exists(out_.Path() / "summary.txt"));
}

TEST_F(BatchMode, TheVentricularChannelAveragedInGroupsOfFour) {
  BatchRun run = Analyze(Sample() + L" --channel 1 --type ventricular --set cyclesToAverage=4 --set minPeakHeight=30 --out " +
                    Quoted(out_.Path()));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  std::printf("%s", run.output.c_str());
  const int cycles = SampleRecording::kBeats - 1;
  const int groups = (cycles - 2) / 4;
  EXPECT_NE(run.output.find("Cycles found: " + std::to_string(cycles) + ", used: " + std::to_string(groups * 4) +
                            ", groups: " + std::to_string(groups)),
            std::string::npos)
      << run.output;
  Synthetic::VentricularWaveform ventricle(SampleRecording::Ventricle());
  EXPECT_NEAR(SummaryValue(run.output, "Mean Heart Rate"), SampleRecording::kHeartRate, 0.1);
  EXPECT_NEAR(SummaryValue(run.output, "Mean Max Pressure"), ventricle.Truth().peak.value, 0.2);
  EXPECT_NEAR(SummaryValue(run.output, "Mean EDP"), ventricle.Truth().edp.value, 1.0);

  std::vector<std::vector<std::string>> rows = ReadCsv(out_.Path() / "cycles.csv");
  ASSERT_EQ(rows.size(), static_cast<size_t>(groups) + 1);
  ASSERT_EQ(rows[0].size(), 3u + 15u + 1u);
  EXPECT_EQ(rows[0][12], "Max dP/dt (mmHg/s)");
  EXPECT_EQ(rows[0][17], "Pressure Time Index (mmHg.s)");
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].back(), "4") << i;
    EXPECT_NEAR(std::stod(rows[i][16]), ventricle.Truth().tau, 0.005) << i;  // Tau, s
  }
  Kymora::DocumentSettings saved = SavedSettings(out_.Path() / "document.kymodoc");
  EXPECT_EQ(saved.Int("cyclesToAverage"), 4);
  EXPECT_EQ(saved.Double("minPeakHeight"), 30.0);
  EXPECT_FALSE(saved.Arterial());
}

TEST_F(BatchMode, BadInputEndsWithCodeOneAndItsReason) {
  struct Case {
    std::wstring arguments;
    std::string reason;
  };
  const std::wstring out = L" --out " + Quoted(out_.Path());
  const Case cases[] = {
      {Quoted(sample_.Path() / "missing.hea") + L" --channel 1 --type arterial" + out, "no recording file"},
      {Sample() + L" --channel 3 --type arterial" + out, "channel 3 is not in the recording, which has 2 channel(s)"},
      {Sample() + L" --channel 0 --type arterial" + out, "--channel takes a channel number from 1"},
      {Sample() + L" --channel 1 --type aortic" + out, "--type is arterial or ventricular"},
      {Sample() + L" --channel 1 --type arterial", "no --out folder given"},
      {Sample() + L" --channel 1 --type arterial --set nope=1" + out, "unknown setting \"nope\"; the settings are:"},
      {Sample() + L" --channel 1 --type arterial --set cyclesToAverage=0" + out,
       "setting cyclesToAverage is a whole number from 1 to 10000, not \"0\""},
      {Sample() + L" --channel 1 --type arterial --set minPeakHeight=2,5" + out,
       "setting minPeakHeight is a number above 1e-09, not \"2,5\""},
      {Sample() + L" --channel 1 --type arterial --set showCycleMarkers=yes" + out, "showCycleMarkers is 0 or 1"},
      {Sample() + L" --channel 1 --type ventricular --set edpFromEcg=1 --set ecgChannel=5" + out,
       "ecgChannel 5 is not in the recording"},
      {Sample() + L" --channel 1 --type arterial" + out + L" --fast", "unknown option --fast"},
      {Sample() + L" --fast --channel 1 --type arterial" + out, "unknown option --fast"},
      {Sample() + L" --channel 1 --type arterial --out", "option --out needs a value"},
      {Sample() + L" --channel 1 --type arterial --set minPeakHeight=1e400" + out,
       "setting minPeakHeight is a number above 1e-09, not \"1e400\", which is beyond the range of a number"},
      {Sample() + L" --channel 1 --type arterial --interval 1e400" + out,
       "not \"1e400\", which is beyond the range of a number"},
  };
  for (const Case& c : cases) {
    BatchRun run = Analyze(c.arguments);
    EXPECT_EQ(run.exitCode, 1u) << Utf8(c.arguments) << "\n" << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << Utf8(c.arguments) << "\n" << run.output;
  }
  // The list of valid names comes with an unknown one.
  BatchRun unknown = Analyze(Sample() + L" --channel 1 --type arterial --set nope=1" + out);
  for (const char* name : {"minPeakHeight (a number above 1e-09)", "cyclesToAverage", "notchMinHeight (a number from 0 to 1)"})
    EXPECT_NE(unknown.output.find(name), std::string::npos) << unknown.output;
}

// The tables of the sample recording, byte for byte, as the batch wrote them before its
// readers and table writer were made faster.
TEST_F(BatchMode, TheSampleTablesMatchTheirGoldenFiles) {
  const struct {
    const wchar_t* arguments;
    const char* golden;
  } cases[] = {
      {L" --channel 2 --type arterial", "sample-arterial.csv"},
      {L" --channel 1 --type ventricular", "sample-ventricular.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    BatchRun run = Analyze(Sample() + c.arguments + kNoViews + L" --out " + Quoted(out_.Path() / c.golden));
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    const std::string golden = ReadAll(fs::path(ChildProcess::BuildPath(VASORA_GOLDEN_DIR)) / c.golden);
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(ReadAll(out_.Path() / c.golden / "cycles.csv") == golden) << "the table differs from " << c.golden;
    EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
  }
}

// A run killed between two of its writes leaves the earlier set whole; the next run replaces
// the set and clears what the killed one left.
TEST_F(BatchMode, ARunKilledBetweenWritesLeavesTheEarlierOutputs) {
  const std::wstring out = L" --out " + Quoted(out_.Path());
  ASSERT_EQ(Analyze(Sample() + L" --channel 2 --type arterial" + out).exitCode, 0u);
  const char* files[] = {"cycles.csv", "document.kymodoc", "summary.txt"};
  std::vector<std::string> earlier;
  for (const char* file : files) earlier.push_back(ReadAll(out_.Path() / file));
  for (const wchar_t* step : {L"cycles.csv", L"document.kymodoc", L"summary.txt"}) {
    SCOPED_TRACE(Utf8(step));
    BatchRun killed = Analyze(Sample() + L" --channel 2 --type arterial --set cyclesToAverage=4" + kNoViews + out,
                              ChildProcess::BuildPath(VASORA_DLL), step);
    EXPECT_EQ(killed.exitCode, 9u) << killed.output;
    for (size_t i = 0; i < earlier.size(); ++i) EXPECT_TRUE(ReadAll(out_.Path() / files[i]) == earlier[i]) << files[i];
  }
  BatchRun next = Analyze(Sample() + L" --channel 2 --type arterial --set cyclesToAverage=4" + out);
  ASSERT_EQ(next.exitCode, 0u) << next.output;
  EXPECT_NE(ReadAll(out_.Path() / "cycles.csv"), earlier[0]);
  EXPECT_EQ(ReadAll(out_.Path() / "summary.txt"), next.output.substr(next.output.find("Recording: ")));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out_.Path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"analysis-view.emf", "analysis-view.png", "classifier-view.emf",
                                            "classifier-view.png", "cycles.csv", "document.kymodoc", "summary.txt",
                                            "table-view.csv", "table-view.txt"}));
}

class BatchSwitch : public BatchMode {};

// The files of a views run, in the order the set writes them.
const char* const kWholeSet[] = {"cycles.csv",          "document.kymodoc",    "analysis-view.emf",
                                 "analysis-view.png",   "classifier-view.emf", "classifier-view.png",
                                 "table-view.txt",      "table-view.csv",      "summary.txt"};

// The bytes of the whole set in a folder (empty for a missing file).
std::vector<std::string> ReadSet(const fs::path& folder) {
  std::vector<std::string> set;
  for (const char* name : kWholeSet) set.push_back(ReadAll(folder / name));
  return set;
}

// The names in a folder, sorted.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> SortedSetAnd(std::vector<std::string> others) {
  others.insert(others.end(), std::begin(kWholeSet), std::end(kWholeSet));
  std::sort(others.begin(), others.end());
  return others;
}

// The folders runs keep their new files in until they take their final names.
std::vector<fs::path> RunFolders(const fs::path& folder) {
  std::vector<fs::path> runs;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_directory() && entry.path().filename().string().rfind(".kymora-run.", 0) == 0) runs.push_back(entry.path());
  return runs;
}

// A run killed at any step of the switch to the new set: the folder then holds the killed
// run's record, and the next run into it first makes it one whole set again: the earlier one
// while a new file was still to take its name, the new one after. (The metafiles differ from
// run to run, so the new set is the killed run's own files: those in its folder, the rest
// already in place.)
TEST_F(BatchSwitch, ARunKilledAtEachStepOfTheSwitchLeavesOneWholeSetForTheNextRun) {
  const std::wstring out = L" --out " + Quoted(out_.Path());
  const std::wstring earlierRun = Sample() + L" --channel 2 --type arterial" + out;
  const std::wstring newRun = Sample() + L" --channel 2 --type arterial --set cyclesToAverage=4" + out;
  ASSERT_EQ(Analyze(earlierRun).exitCode, 0u);
  const std::vector<std::string> earlierSet = ReadSet(out_.Path());
  bool earlierKept = false, newKept = false, finished = false;
  for (int step = 1; step < 100 && !finished; ++step) {
    SCOPED_TRACE("killed before step " + std::to_string(step));
    BatchRun killed;
    {
      ChildVariable stop(L"KYMORA_BATCH_STOP_AT_STEP", std::to_wstring(step).c_str());
      killed = Analyze(newRun);
    }
    if (killed.exitCode == 0) {
      finished = true;
      EXPECT_EQ(Listing(out_.Path()), SortedSetAnd({}));
      break;
    }
    ASSERT_TRUE(EndedAsKilledOnItsDesktop(killed)) << killed.output;
    const std::vector<fs::path> runs = RunFolders(out_.Path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(ReadAll(runs[0] / "record.txt").rfind("The outputs of a Kymora run on their way", 0), 0u);
    std::vector<std::string> newSet;
    for (const char* name : kWholeSet)
      newSet.push_back(ReadAll(fs::exists(runs[0] / name) ? runs[0] / name : out_.Path() / name));
    ASSERT_NE(newSet[0], earlierSet[0]);
    // The next run, itself killed once its first new file is written, has made the set whole.
    ASSERT_EQ(Analyze(earlierRun + kNoViews, ChildProcess::BuildPath(VASORA_DLL), L"cycles.csv").exitCode, 9u);
    const std::vector<std::string> now = ReadSet(out_.Path());
    const bool earlier = now == earlierSet, whole = earlier || now == newSet;
    EXPECT_TRUE(whole) << "a mixed set";
    EXPECT_FALSE(earlier && newKept) << "the earlier set came back after a step that kept the new one";
    earlierKept = earlierKept || earlier;
    newKept = newKept || (whole && !earlier);
    // Each earlier file stays where it is until the switch begins.
    EXPECT_TRUE(step > 1 || earlier);
    if (!whole) {
      for (size_t i = 0; i < now.size(); ++i)
        ADD_FAILURE() << kWholeSet[i] << (now[i] == earlierSet[i] ? ": earlier" : now[i] == newSet[i] ? ": new" : ": neither");
    }
  }
  EXPECT_TRUE(finished && earlierKept && newKept);
}

// A killed run's new files are cleared by the next run into the folder, whatever files that
// run writes, and so is the empty folder of a run killed before its record; only they: the
// user's files that look like a run's stay. Whether a run is dead is told by its record, not
// by its process id, which a live process may have again.
TEST_F(BatchMode, AKilledRunsFilesAreClearedByTheNextRunAndOnlyThey) {
  const std::wstring out = L" --out " + Quoted(out_.Path());
  ASSERT_EQ(Analyze(Sample() + L" --channel 2 --type arterial" + out).exitCode, 0u);
  const std::vector<std::string> earlierSet = ReadSet(out_.Path());
  BatchRun killed = Analyze(Sample() + L" --channel 2 --type arterial --set cyclesToAverage=4" + out,
                            ChildProcess::BuildPath(VASORA_DLL), L"table-view.csv");
  ASSERT_TRUE(EndedAsKilledOnItsDesktop(killed)) << killed.output;
  std::vector<fs::path> runs = RunFolders(out_.Path());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(fs::exists(runs[0] / "table-view.csv"));
  const std::string reused = ".kymora-run." + std::to_string(GetCurrentProcessId());
  fs::rename(runs[0], out_.Path() / reused);
  const std::vector<std::string> files = {".cycles.4242.tmp.csv", ".table-view.8.tmp.csv", "notes.txt"};
  for (const std::string& name : files) std::ofstream(out_.Path() / name, std::ios::binary) << "the user's own " << name;
  // A folder of a run's name that is the user's: its record is not one.
  fs::create_directory(out_.Path() / ".kymora-run.12");
  std::ofstream(out_.Path() / ".kymora-run.12" / "record.txt", std::ios::binary) << "the user's own record";
  // The empty folder of a run killed before it made its record: it goes.
  fs::create_directory(out_.Path() / ".kymora-run.4242");
  std::vector<std::string> users = files;
  users.push_back(".kymora-run.12");
  BatchRun next = Analyze(Sample() + L" --channel 2 --type arterial --set cyclesToAverage=4" + kNoViews + out);
  ASSERT_EQ(next.exitCode, 0u) << next.output;
  EXPECT_EQ(Listing(out_.Path()), SortedSetAnd(users));
  for (const std::string& name : files) EXPECT_EQ(ReadAll(out_.Path() / name), "the user's own " + name);
  EXPECT_EQ(ReadAll(out_.Path() / ".kymora-run.12" / "record.txt"), "the user's own record");
  // The views' outputs of the earlier run stay as they were beside the new table.
  const std::vector<std::string> now = ReadSet(out_.Path());
  for (size_t i = 2; i < 8; ++i) EXPECT_TRUE(now[i] == earlierSet[i]) << kWholeSet[i];
  EXPECT_NE(now[0], earlierSet[0]);
}

// A views run over an earlier set one of whose files cannot be moved (another program holds
// it open without letting it be removed), and one whose new file cannot be flushed: each ends
// with code 1, its reason and the earlier set whole, and nothing else left.
TEST_F(BatchMode, ASetThatCannotBeWholeLeavesTheEarlierOne) {
  const std::wstring out = L" --out " + Quoted(out_.Path());
  ASSERT_EQ(Analyze(Sample() + L" --channel 2 --type arterial" + out).exitCode, 0u);
  const std::vector<std::string> earlierSet = ReadSet(out_.Path());
  const std::string shown = Utf8(out_.Path().wstring());
  const struct {
    const char* name;
    const char* held;        // a file held open, or null
    const wchar_t* flushed;  // the file whose flush fails, or null
    std::string reason;
  } cases[] = {
      {"summary.txt held open", "summary.txt", nullptr,
       "cannot replace " + shown + "\\summary.txt: " + Kymora::SystemReason(ERROR_SHARING_VIOLATION)},
      {"the flush of document.kymodoc fails", nullptr, L"document.kymodoc",
       "cannot write " + shown + "\\document.kymodoc: " + Kymora::SystemReason(ERROR_DISK_FULL)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.held) {
      held = CreateFileW((out_.Path() / c.held).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    BatchRun run;
    {
      ChildVariable flush(L"KYMORA_BATCH_FAIL_FLUSH", c.flushed);
      run = Analyze(Sample() + L" --channel 2 --type arterial --set cyclesToAverage=4" + out);
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_NE(run.output.find(c.reason + "; the earlier cycles.csv, document.kymodoc, analysis-view.emf, "
                                         "analysis-view.png, classifier-view.emf, classifier-view.png, table-view.txt, "
                                         "table-view.csv, summary.txt in " + shown + " are left as they were"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(ReadSet(out_.Path()) == earlierSet);
    EXPECT_EQ(Listing(out_.Path()), SortedSetAnd({}));
  }
}

// Outputs that would replace the recording, one of its signal files, or a file Windows takes
// for an output since their names differ only in case: refused before anything is written.
TEST_F(BatchMode, OutputsOverTheRecordingOrACaseTwinAreRefused) {
  std::vector<float> samples = Synthetic::Sample(Synthetic::ArterialWaveform(SampleRecording::Artery()), 1000, 0, 12);
  const fs::path folder = out_.Path() / "out";
  const fs::path wfdb = SampleRecording::Write(out_.Path(), "signals");
  const auto recordingAs = [&](const char* name) {
    fs::create_directories(folder);
    return Quoted(WriteText(folder / name, samples, 1000));
  };
  // The sample's header naming its signal file so, beside it in the output folder.
  const auto signalFileAs = [&](const char* name) {
    fs::create_directories(folder);
    std::string header = ReadAll(wfdb);
    for (size_t at = header.find("signals.dat"); at != std::string::npos; at = header.find("signals.dat", at))
      header.replace(at, std::strlen("signals.dat"), name);
    std::ofstream(folder / "signals.hea", std::ios::binary) << header;
    fs::copy_file(out_.Path() / "signals.dat", folder / name);
    return Quoted(folder / "signals.hea");
  };
  const auto twin = [&](const char* name) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << "the user's own " << name;
    return Sample();
  };
  const std::string shown = Utf8(folder.wstring());
  const struct {
    const char* name;
    std::function<std::wstring()> recording;
    std::wstring options;
    std::string reason;  // empty: the run goes on
  } cases[] = {
      {"a recording named cycles.csv", [&] { return recordingAs("cycles.csv"); }, kNoViews,
       "the output " + shown + "\\cycles.csv would replace the recording; give another output folder"},
      {"a recording named summary.txt", [&] { return recordingAs("summary.txt"); }, kNoViews,
       "the output " + shown + "\\summary.txt would replace the recording"},
      {"a recording named table-view.csv", [&] { return recordingAs("table-view.csv"); }, L"",
       "the output " + shown + "\\table-view.csv would replace the recording"},
      {"a recording named table-view.txt", [&] { return recordingAs("table-view.txt"); }, L"",
       "the output " + shown + "\\table-view.txt would replace the recording"},
      {"a recording named table-view.csv without views", [&] { return recordingAs("table-view.csv"); }, kNoViews, ""},
      {"a recording named in another case", [&] { recordingAs("cycles.csv"); return Quoted(folder / "CYCLES.csv"); },
       kNoViews, "the output " + shown + "\\cycles.csv would replace the recording"},
      {"a signal file named document.kymodoc", [&] { return signalFileAs("document.kymodoc"); }, kNoViews,
       "the output " + shown + "\\document.kymodoc would replace the recording's signal file document.kymodoc"},
      {"a file summary.TXT", [&] { return twin("summary.TXT"); }, kNoViews,
       "the output folder " + shown + " holds summary.TXT, which Windows takes for the output summary.txt"},
      {"a file Analysis-View.png", [&] { return twin("Analysis-View.png"); }, L"",
       "holds Analysis-View.png, which Windows takes for the output analysis-view.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    const std::wstring recording = c.recording();
    const std::vector<std::string> before = Listing(folder);
    std::vector<std::string> bytes;
    for (const std::string& name : before) bytes.push_back(ReadAll(folder / name));
    const bool wfdbRecord = recording.find(L".hea") != std::wstring::npos;
    BatchRun run = Analyze(recording + (wfdbRecord ? L" --channel 2" : L" --channel 1") + L" --type arterial" +
                           c.options + L" --out " + Quoted(folder));
    if (c.reason.empty()) {
      EXPECT_EQ(run.exitCode, 0u) << run.output;
    } else {
      EXPECT_EQ(run.exitCode, 1u) << run.output;
      EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
      EXPECT_EQ(Listing(folder), before);
    }
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(ReadAll(folder / before[i]) == bytes[i]) << before[i];
  }
}

// Sampling outside what the analysis takes, from each of its three sources, and other input
// the batch refuses before it writes anything.
TEST_F(BatchMode, AbsurdSamplingAndOtherBadInputAreRefusedBeforeAnythingIsWritten) {
  std::string header = ReadAll(*header_);
  const std::string rate = " 1000 ";
  ASSERT_NE(header.find(rate), std::string::npos);
  const auto withRate = [&](const char* name, const char* frequency) {
    std::string text = header;
    text.replace(text.find(rate), rate.size(), std::string(" ") + frequency + " ");
    std::ofstream(sample_.Path() / name, std::ios::binary) << text;
    return Quoted(sample_.Path() / name);
  };
  const auto textFile = [&](const char* name, const std::string& text) {
    std::ofstream(out_.Path() / name, std::ios::binary) << text;
    return Quoted(out_.Path() / name);
  };
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "1,";
  // The header states fewer samples than its signal file holds: the checksum of the whole
  // file then fails on the part read.
  const std::string count = " " + std::to_string(static_cast<int>(SampleRecording::kSeconds * SampleRecording::kRate)) + "\n";
  ASSERT_NE(header.find(count), std::string::npos);
  std::string shorter = header;
  shorter.replace(shorter.find(count), count.size(), " 179000\n");
  std::ofstream(sample_.Path() / "vasora-sample-short.hea", std::ios::binary) << shorter;
  const struct {
    const char* name;
    std::wstring arguments;
    std::string reason;
  } cases[] = {
      {"a header's frequency of 1e300 Hz", withRate("vasora-sample-fast.hea", "1e300") + L" --channel 1 --type arterial",
       "line 1: the sampling frequency \"1e300\" Hz is outside what the analysis takes (a sample interval from 1e-06 s to 10 s"},
      {"a header's frequency of 1e-300 Hz", withRate("vasora-sample-slow.hea", "1e-300") + L" --channel 1 --type arterial",
       "line 1: the sampling frequency \"1e-300\" Hz is outside"},
      {"a time step of 1e-300 s", textFile("tiny.csv", "time,ABP\n0,80\n1e-300,81\n2e-300,82\n") + L" --channel 1 --type arterial",
       "tiny.csv: line 2: the time column steps by 1e-300 s, outside what the analysis takes"},
      {"a time step of 1e290 s", textFile("huge.csv", "time,ABP\n0,80\n1e290,81\n") + L" --channel 1 --type arterial",
       "huge.csv: line 2: the time column steps by 1e+290 s"},
      {"--interval 1e300", textFile("plain.txt", "80\n81\n") + L" --channel 1 --type arterial --interval 1e300",
       "--interval 1e300 is outside what the analysis takes"},
      {"--interval 1e-300", textFile("plain2.txt", "80\n81\n") + L" --channel 1 --type arterial --interval 1e-300",
       "--interval 1e-300 is outside"},
      {"text of 5001 columns", textFile("wide.csv", wide + "1\n" + wide + "2\n") + L" --channel 1 --type arterial --interval 0.001",
       "wide.csv: line 1: 5001 columns, more than the 4096 a text recording may have"},
      {"UTF-16 text", textFile("utf16.csv", std::string("\xFF\xFE" "8\0" "0\0\n\0", 8)) + L" --channel 1 --type arterial --interval 0.001",
       "UTF-16 text is not supported; save it as UTF-8"},
      {"a channel of gaps only", textFile("gaps.csv", "time,ABP\n0,NaN\n0.001,\n0.002,1e39\n0.003,inf\n0.004,1e400\n") +
       L" --channel 1 --type arterial", "channel 1 holds no valid sample"},
      {"a time beyond the range of a number", textFile("t400.csv", "time,ABP\n0,80\n1e400,81\n") + L" --channel 1 --type arterial",
       "t400.csv: line 3: column 1: the time \"1e400\" is beyond the range of a number"},
      {"a header's sample count below its signal file's", Quoted(sample_.Path() / "vasora-sample-short.hea") +
       L" --channel 1 --type arterial", "vasora-sample.dat holds 180000 frames, more than the 179000 the header states"},
      {"an ECG channel not in the recording", Sample() + L" --channel 1 --type ventricular --set edpFromEcg=1 --set ecgChannel=99",
       "ecgChannel 99 is not in the recording"},
  };
  const fs::path folder = out_.Path() / "never";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BatchRun run = Analyze(c.arguments + L" --out " + Quoted(folder));
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(folder));
  }
}

// Results the signal contradicts warn on standard error and in the summary, naming the
// setting to look at; the exit code stays 0. Signals that fit the defaults give none.
TEST_F(BatchMode, ResultsTheSignalContradictsComeWithWarnings) {
  const double rate = 1000;
  Synthetic::ArterialShape low = Synthetic::HumanArtery();  // a pulse of 25 mmHg, under 1.5 x 20
  low.systolic = 105, low.notch = 95, low.dicroticRise = 2;
  std::vector<float> flat(60000, 80.0f), noisy(60000);
  std::mt19937 random(7);
  std::normal_distribution<float> noise(80.0f, 3.0f);
  for (float& v : noisy) v = noise(random);
  Synthetic::ArterialShape slow = Synthetic::HumanArtery();  // beats of 8000 s, sampled at 0.1 Hz
  slow.heartRate = 60.0 / 8000;
  const std::vector<float> beats = Synthetic::Sample(Synthetic::ArterialWaveform(SampleRecording::Artery()), rate, 0, 20);
  const std::string noneInAGroup = "none in a group: ";
  const struct {
    const char* name;
    std::vector<float> samples;
    std::wstring options;
    std::vector<std::string> warnings;  // none: no warning at all
    double rate = 1000;                 // Hz
  } cases[] = {
      {"a pulse under 1.5 times minPeakHeight", Synthetic::Sample(Synthetic::ArterialWaveform(low), rate, 0, 60), L"",
       {"most cycles' pulse pressure (median 2", "minPeakHeight (now 20 mmHg)"}},
      {"a flat line with noise, its swings taken for beats", noisy, L"", {"Warning: most cycles' pulse pressure"}},
      {"a flat line", flat, L"", {"no cycles found", "look at minPeakHeight (now 20 mmHg) and minPeriod (now 0 s)"}},
      {"a height no beat reaches", Synthetic::Sample(Synthetic::ArterialWaveform(SampleRecording::Artery()), rate, 0, 20),
       L" --set minPeakHeight=1e300", {"no cycles found: ", "minPeakHeight (now 1e+300 mmHg)"}},
      {"more cycles to average than found", Synthetic::Sample(Synthetic::ArterialWaveform(SampleRecording::Artery()), rate, 0, 20),
       L" --set cyclesToAverage=300", {"no cycles found to average", "cyclesToAverage (now 300)"}},
      {"classifyAllGood=0 with the default box", beats, L" --set classifyAllGood=0",
       {noneInAGroup, "every one left out of the ", "boxMinDuration to boxMaxDuration (now 0 to 1 s), boxMinHeight to boxMaxHeight (now 0 to 1 mmHg)"}},
      {"a box that leaves out every cycle", beats, L" --set classifyAllGood=0 --set boxMaxDuration=0.5 --set boxMaxHeight=1000",
       {noneInAGroup, "(now 0 to 0.5 s)", "(now 0 to 1000 mmHg)"}},
      {"beats of 8000 s at 0.1 Hz", Synthetic::Sample(Synthetic::ArterialWaveform(slow), 0.1, 0, 48000), L"",
       {noneInAGroup, "the longest cycle the analysis takes, 600 s (the longest found lasts 8000 s)"}, 0.1},
      {"a clean human signal", Synthetic::Sample(Synthetic::ArterialWaveform(Synthetic::HumanArtery()), rate, 0, 60), L"", {}},
      {"a rodent at 600 BPM", Synthetic::Sample(Synthetic::ArterialWaveform(Synthetic::MouseArtery()), 2000, 0, 20), L"", {},
       2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = WriteText(out_.Path() / "signal.csv", c.samples, c.rate);
    BatchRun run = Analyze(Quoted(file) + L" --channel 1 --type arterial" + c.options + kNoViews + L" --out " +
                           Quoted(out_.Path() / "out"));
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    const std::string summary = ReadAll(out_.Path() / "out" / "summary.txt");
    if (c.warnings.empty()) {
      EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
      EXPECT_EQ(summary.find("Warning"), std::string::npos) << summary;
    }
    for (const std::string& warning : c.warnings) {
      EXPECT_NE(summary.find(warning), std::string::npos) << summary;
      EXPECT_NE(run.output.find("Kymora analyze: warning: "), std::string::npos) << run.output;
    }
  }
}

// Decimals written with a comma in a file without a header read as two channels of whole
// numbers: the run warns.
TEST_F(BatchMode, ATextFileOfDecimalCommasWarns) {
  std::vector<float> samples = Synthetic::Sample(Synthetic::ArterialWaveform(SampleRecording::Artery()), 1000, 0, 12);
  fs::path file = out_.Path() / "commas.txt";
  {
    std::ofstream out(file, std::ios::binary);
    char line[32];
    for (float v : samples) {
      std::snprintf(line, sizeof line, "%.2f\n", v);
      *std::strchr(line, '.') = ',';
      out << line;
    }
  }
  BatchRun run =
      Analyze(Quoted(file) + L" --channel 1 --type arterial --interval 0.001" + kNoViews + L" --out " + Quoted(out_.Path() / "out"));
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("Kymora analyze: warning: "), std::string::npos) << run.output;
  EXPECT_NE(ReadAll(out_.Path() / "out" / "summary.txt").find("Warning: " + Utf8(file.wstring()) +
                                                              ": every row holds two whole numbers, the second always of 2 digits"),
            std::string::npos);
}

// The real arterial and pulmonary pressures of xform: the pulmonary pulse (about 28 mmHg) is
// under 1.5 times the default minPeakHeight; a third of it silences the warning.
TEST_F(BatchMode, ARealPulmonaryPressureWarnsOfItsLowPulseUntilMinPeakHeightFits) {
  SKIP_WITHOUT_RECORDINGS();
  const std::wstring record = L"\"" + TestSupport::RecordingPath(L"abp\\xform.hea") + L"\"";
  const struct {
    const wchar_t* options;
    bool warned;
  } cases[] = {{L" --channel 2", false}, {L" --channel 4", true}, {L" --channel 4 --set minPeakHeight=9", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.options));
    BatchRun run = Analyze(record + c.options + kNoViews + L" --type arterial --out " + Quoted(out_.Path()));
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output.find("Warning: most cycles' pulse pressure") != std::string::npos, c.warned) << run.output;
  }
}

// Paths are shown as the user gave them: relative stays relative.
TEST_F(BatchMode, PathsAreShownAsGiven) {
  const std::wstring relative = L"vasora-relative-" + std::to_wstring(GetCurrentProcessId());
  BatchRun run = Analyze(Sample() + L" --channel 2 --type arterial --out " + relative);
  std::error_code ignored;
  fs::remove_all(fs::path(relative), ignored);
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  const std::string shown = Utf8(relative);
  EXPECT_NE(run.output.find("Outputs: " + shown + "/cycles.csv, " + shown + "/document.kymodoc, " + shown + "/summary.txt"),
            std::string::npos)
      << run.output;
}

// A channel name of 200 bytes with a bell and an escape sequence reaches the summary, printed
// and in summary.txt, as messages show fields: cut, its control characters escaped.
TEST_F(BatchMode, AChannelNameIsCutAndEscapedInTheSummary) {
  const std::string name = "ABP\x07\x1B[31m" + std::string(191, 'x');
  ASSERT_EQ(name.size(), 200u);
  const fs::path file = out_.Path() / "named.csv";
  {
    std::ofstream text(file, std::ios::binary);
    text << "Time (s)," << name << " (mmHg)\n";
    const std::vector<float> samples =
        Synthetic::Sample(Synthetic::ArterialWaveform(SampleRecording::Artery()), 1000, 0, 12);
    for (size_t i = 0; i < samples.size(); ++i) text << i / 1000.0 << ',' << samples[i] << '\n';
  }
  BatchRun run = Analyze(Quoted(file) + L" --channel 1 --type arterial" + kNoViews + L" --out " + Quoted(out_.Path() / "out"));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  const std::string summary = ReadAll(out_.Path() / "out" / "summary.txt");
  EXPECT_NE(summary.find("Channel: 1 (ABP\\x07\\x1B[31m" + std::string(51, 'x') + "... (200 bytes)), arterial pressure in mmHg\n"),
            std::string::npos)
      << summary;
  for (const std::string* text : {&summary, static_cast<const std::string*>(&run.output)}) {
    EXPECT_EQ(text->find('\x07'), std::string::npos);
    EXPECT_EQ(text->find('\x1B'), std::string::npos);
  }
  EXPECT_EQ(summary, run.output.substr(run.output.find("Recording: ")));
}

TEST_F(BatchMode, AModuleThatDoesNotLoadIsAnInternalFailure) {
  BatchRun run = Analyze(Sample() + L" --channel 2 --type arterial --out " + Quoted(out_.Path()),
                    (sample_.Path() / "NoSuchModule.dll").wstring());
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  // With the system's reason, in Wine's words.
  EXPECT_NE(run.output.find("NoSuchModule.dll did not load: Module not found"), std::string::npos) << run.output;
  ChildProcess::Result report = ChildProcess::Run(ChildProcess::BuildPath(KYMORA_EXE),
                                                  L"--report " + Quoted(sample_.Path() / "NoSuchModule.dll"));
  EXPECT_EQ(report.exitCode, 2u);
  EXPECT_EQ(ChildProcess::Run(ChildProcess::BuildPath(KYMORA_EXE), L"--nonsense").exitCode, 1u);
}

// A text recording whose unit holds a comma and a quote: the table's titles are quoted.
TEST_F(BatchMode, TitlesWithCommasAndQuotesAreQuotedInTheTable) {
  const double rate = 500;
  Synthetic::ArterialWaveform artery(SampleRecording::Artery());
  std::vector<float> samples = Synthetic::Sample(artery, rate, 0.0, 12.0);
  fs::path text = out_.Path() / "radial.tsv";
  {
    std::ofstream file(text, std::ios::binary);
    file << "time\tABP\n" << "s\tmm\"Hg, radial\n";
    for (size_t i = 0; i < samples.size(); ++i) file << i / rate << '\t' << samples[i] << '\n';
  }
  BatchRun run = Analyze(Quoted(text) + L" --channel 1 --type arterial" + kNoViews + L" --out " + Quoted(out_.Path() / "out"));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  std::vector<std::vector<std::string>> rows = ReadCsv(out_.Path() / "out" / "cycles.csv");
  ASSERT_GT(rows.size(), 10u);
  EXPECT_EQ(rows[0][3], "Systolic Pressure (mm\"Hg, radial)");
  std::ifstream raw(out_.Path() / "out" / "cycles.csv", std::ios::binary);
  std::string first;
  std::getline(raw, first);
  EXPECT_NE(first.find(",\"Systolic Pressure (mm\"\"Hg, radial)\","), std::string::npos) << first;
  EXPECT_EQ(Kymora::CsvTable::Field("plain"), "plain");
  EXPECT_EQ(Kymora::CsvTable::Field("two\r\nlines"), "\"two\r\nlines\"");
}

// The lines of the output that begin with one of the prefixes, in their order.
std::vector<std::string> LinesBeginningWith(const std::string& output, const std::vector<std::string>& prefixes) {
  std::vector<std::string> found;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    for (const std::string& prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

TEST_F(BatchMode, ALongRunShowsItsProgress) {
  const double seconds = 2400;  // 2.4 million samples a channel
  fs::path header = SampleRecording::Write(out_.Path(), "long", seconds);
  // Groups of 20 cycles keep the Table View short.
  BatchRun run = Analyze(Quoted(header) + L" --channel 2 --type arterial --set cyclesToAverage=20 --out " +
                         Quoted(out_.Path() / "out"));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  // The module's analysis reports once a record (its one record: 100% at once), then the
  // measurements step by step; the Table View's text export reports as it writes its lines,
  // and the CSV export after it adds nothing.
  const std::vector<std::string> lines =
      LinesBeginningWith(run.output, {"Analysing: ", "Measuring: ", "Exporting the Table View: "});
  ASSERT_FALSE(lines.empty()) << run.output;
  EXPECT_EQ(lines.front(), "Analysing: 100%");
  const auto measured = std::find(lines.begin(), lines.end(), "Measuring: 100%");
  ASSERT_NE(measured, lines.end()) << run.output;
  EXPECT_NE(std::find(lines.begin(), measured, "Measuring: 50%"), measured) << run.output;
  std::vector<std::string> exported;
  for (int percent = 10; percent <= 100; percent += 10)
    exported.push_back("Exporting the Table View: " + std::to_string(percent) + "%");
  EXPECT_EQ(std::vector<std::string>(measured + 1, lines.end()), exported) << run.output;
  EXPECT_TRUE(fs::exists(out_.Path() / "out" / "table-view.txt"));
  const int cycles = static_cast<int>(seconds * SampleRecording::kHeartRate / 60) - 1;
  EXPECT_NE(run.output.find("Cycles found: " + std::to_string(cycles) + ","), std::string::npos) << run.output;
  // The short sample shows none.
  BatchRun sample = Analyze(Sample() + L" --channel 2 --type arterial" + kNoViews + L" --out " + Quoted(out_.Path() / "sample"));
  EXPECT_EQ(sample.output.find('%'), std::string::npos) << sample.output;
}

TEST_F(BatchMode, ARealArterialRecording) {
  SKIP_WITHOUT_RECORDINGS();
  std::wstring record = TestSupport::RecordingPath(L"abp\\xform.hea");
  BatchRun run = Analyze(L"\"" + record + L"\" --channel 2 --type arterial --out " + Quoted(out_.Path()));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  std::printf("%s", run.output.c_str());
  // 60 s at about 74 beats per minute, a few weak ectopic beats below the detector's height.
  size_t at = run.output.find("Cycles found: ");
  ASSERT_NE(at, std::string::npos);
  int found = std::atoi(run.output.c_str() + at + 14);
  EXPECT_GE(found, 65);
  EXPECT_LE(found, 76);
  EXPECT_NEAR(SummaryValue(run.output, "Mean Heart Rate"), 74, 6);
  double systolic = SummaryValue(run.output, "Mean Systolic Pressure");
  double diastolic = SummaryValue(run.output, "Mean Diastolic Pressure");
  EXPECT_GT(systolic, diastolic + 20);
  EXPECT_GT(diastolic, 30);
  EXPECT_LT(systolic, 200);
  std::vector<std::vector<std::string>> rows = ReadCsv(out_.Path() / "cycles.csv");
  EXPECT_EQ(rows.size(), static_cast<size_t>(found) - 2 + 1);
  // The notch shows on this record as an inflection without a rebound, so most groups have
  // none; where one is found (a long cycle holding a weak beat) it lies after the peak and
  // before the cycle's end, at or below the systolic pressure.
  int notches = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string>& row = rows[i];
    if (row[5].empty()) continue;
    ++notches;
    EXPECT_LE(std::stod(row[5]), std::stod(row[3])) << i;
    EXPECT_GT(std::stod(row[8]), std::stod(row[12])) << i;  // ejection ends after the peak
    EXPECT_GT(std::stod(row[9]), 0.0) << i;                  // and before the next foot
    EXPECT_LT(std::stod(row[8]), std::stod(row[10])) << i;
  }
  EXPECT_LT(notches, static_cast<int>(rows.size() - 1) / 10);
}

// The samples of a table row's cycle: those at or after its time, as many as its duration
// holds (a foot midway between two samples starts at the later one).
struct CycleSamples {
  double mean;
  float lowest, highest;
  size_t first;  // index of the first
};
CycleSamples SamplesOfCycle(const std::vector<std::string>& row, const std::vector<float>& samples, double rate) {
  const double time = std::stod(row[2]) * rate, duration = std::stod(row[10]) * rate;
  const size_t first = static_cast<size_t>(std::ceil(time - 1e-3)), count = static_cast<size_t>(std::lround(duration));
  EXPECT_LE(first + count, samples.size());
  if (first + count > samples.size() || count == 0) return {std::nan(""), 0, 0, first};
  const auto begin = samples.begin() + static_cast<std::ptrdiff_t>(first), end = begin + static_cast<std::ptrdiff_t>(count);
  return {std::accumulate(begin, end, 0.0) / static_cast<double>(count), *std::min_element(begin, end),
          *std::max_element(begin, end), first};
}

// Stepped recordings, as 8-bit archives and coarse converters store them, and flat stretches:
// every cycle's mean pressure is the mean of its samples over the cycle's own time and
// duration, and its extremes lie within a tenth of a step of its samples' (a parabola through
// the corner of a flat stretch would put them an eighth of a step beyond).
TEST_F(BatchMode, EveryCycleOfASteppedRecordHasTheMeanOfItsSamples) {
  const Synthetic::ArterialWaveform artery(SampleRecording::Artery());
  const auto arterial = [&](double t) { return artery.Pressure(t); };
  // Up and down in 0.48 s, then 0.32 s at exactly 80.
  const Synthetic::FlatDiastoleWaveform flat{Synthetic::FlatDiastoleShape{}};
  const auto flatBeat = [&](double t) { return flat.Pressure(t); };
  const auto square = [](double t) { return std::fmod(std::round(t * 1000), 800) < 400 ? 120.0 : 80.0; };
  struct Case {
    const char* name;
    std::function<double(double)> pressure;
    double rate;  // Hz
    double step;  // mmHg
    Synthetic::WfdbStorage storage;
  };
  const Case cases[] = {
      {"a beat flat for 0.32 s, 0.01 mmHg steps", flatBeat, 1000, 0.01, {16, 0}},
      {"the sample's artery in 1 mmHg steps", arterial, 1000, 1.0, {80, -100}},
      {"the sample's artery in 0.5 mmHg steps", arterial, 1000, 0.5, {80, -200}},
      {"the sample's artery at 125 Hz in 1 mmHg steps", arterial, 125, 1.0, {80, -100}},
      {"a square wave of 120 over 80, 1 mmHg steps", square, 1000, 1.0, {80, -100}},
  };
  const double seconds = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> samples(static_cast<size_t>(seconds * c.rate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(c.pressure(i / c.rate));
    const fs::path header = Synthetic::WriteWfdb(out_.Path() / "stepped", "stepped", c.rate, 1.0 / c.step,
                                                 {{"ABP", samples}}, c.name, c.storage);
    const ArterialTable table = AnalyseArterial(header);
    const std::vector<float>& read = table.samples;
    const std::vector<std::vector<std::string>>& rows = table.rows;
    ASSERT_GT(rows.size(), 30u);
    ASSERT_EQ(rows[0][6], "Mean Pressure (mmHg)");
    for (size_t g = 1; g < rows.size(); ++g) {
      SCOPED_TRACE("group " + rows[g][1]);
      const CycleSamples cycle = SamplesOfCycle(rows[g], read, c.rate);
      EXPECT_NEAR(std::stod(rows[g][6]), cycle.mean, c.step / 10);
      EXPECT_NEAR(std::stod(rows[g][3]), cycle.highest, c.step / 10);
      EXPECT_NEAR(std::stod(rows[g][4]), cycle.lowest, c.step / 10);
    }
  }
}

// The sample of a row's cycle where it starts: the one at its time, or the later of the two its
// foot lies midway between.
size_t FootSample(const std::vector<std::string>& row, double rate) {
  return static_cast<size_t>(std::floor(std::stod(row[2]) * rate + 0.5 + 1e-3));
}

// Noisy 8-bit records, as intensive-care archives keep them: the sample's artery and a beat
// whose diastole is flat, with noise of 0.3 mmHg, stored in steps of 1 and 0.5 mmHg. The
// rounded noise makes the diastolic tail alternate between two steps; each cycle must still
// end where the next upstroke begins, at the next cycle's foot, so that its mean is that of
// its samples from its time to the next cycle's.
TEST_F(BatchMode, EveryCycleOfANoisyEightBitRecordHasTheMeanOfItsSamplesUpToTheNextFoot) {
  const Synthetic::ArterialWaveform artery(SampleRecording::Artery());
  const Synthetic::FlatDiastoleWaveform flat{Synthetic::FlatDiastoleShape{}};
  struct Case {
    const char* name;
    const Synthetic::Waveform& waveform;
    double step;  // mmHg
    std::uint64_t seed;
  };
  const Case cases[] = {
      {"the sample's artery in 1 mmHg steps", artery, 1.0, 1},
      {"the sample's artery in 0.5 mmHg steps", artery, 0.5, 2},
      {"a beat flat for 0.32 s in 1 mmHg steps", flat, 1.0, 3},
      {"a beat flat for 0.32 s in 0.5 mmHg steps", flat, 0.5, 4},
  };
  const double rate = 1000, seconds = 60, noise = 0.3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The baseline keeps 60 to 140 mmHg within the format's 8 bits.
    const Synthetic::WfdbStorage storage{80, static_cast<int>(std::lround(-100 / c.step))};
    const fs::path header =
        Synthetic::WriteWfdb(out_.Path() / "noisy", "noisy", rate, 1.0 / c.step,
                             {{"ABP", Synthetic::Sample(c.waveform, rate, 0.0, seconds), {noise, c.seed}}}, c.name,
                             storage);
    const ArterialTable table = AnalyseArterial(header);
    const std::vector<float>& read = table.samples;
    const std::vector<std::vector<std::string>>& rows = table.rows;
    ASSERT_GT(rows.size(), 70u);
    ASSERT_EQ(rows[0][6], "Mean Pressure (mmHg)");
    for (size_t g = 1; g + 1 < rows.size(); ++g) {
      SCOPED_TRACE("group " + rows[g][1]);
      const size_t first = FootSample(rows[g], rate), end = FootSample(rows[g + 1], rate);
      ASSERT_LT(first, end);
      ASSERT_LE(end, read.size());
      const double mean = std::accumulate(read.begin() + static_cast<std::ptrdiff_t>(first),
                                          read.begin() + static_cast<std::ptrdiff_t>(end), 0.0) /
                          static_cast<double>(end - first);
      EXPECT_NEAR(std::stod(rows[g][6]), mean, 0.05);
    }
  }
}

// A real archive record in 1.2 mmHg steps (format 80, 125 Hz), beats varying: the cycles'
// mean pressures lie at their samples' means, and a diastolic pressure below every sample
// around its foot is rare (a single lowest sample whose parabola dips below it).
TEST_F(BatchMode, TheCyclesOfASteppedArchiveRecordHaveTheirSamplesMeansAndFeet) {
  SKIP_WITHOUT_RECORDINGS();
  const fs::path record(TestSupport::RecordingPath(L"abp\\3975656_0013.hea"));
  BatchRun run = Analyze(Quoted(record) + L" --channel 3 --type arterial" + kNoViews + L" --out " + Quoted(out_.Path()));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  const std::vector<float> abp = ZefStandIn::Rec::ReadRecordingFile(record).records.at(0).samples.at(2);
  const std::vector<std::vector<std::string>> rows = ReadCsv(out_.Path() / "cycles.csv");
  ASSERT_GT(rows.size(), 100u);
  std::vector<double> meanErrors;
  int below = 0;
  for (size_t g = 1; g < rows.size(); ++g) {
    // Cycles that hold the record's invalid samples (its flushes) have no mean to compare.
    if (rows[g][4].empty() || rows[g][6].empty()) continue;
    const CycleSamples cycle = SamplesOfCycle(rows[g], abp, 125);
    if (!std::isfinite(cycle.mean) || cycle.first < 2) continue;
    meanErrors.push_back(std::stod(rows[g][6]) - cycle.mean);
    const auto foot = abp.begin() + static_cast<std::ptrdiff_t>(cycle.first);
    if (std::stod(rows[g][4]) < *std::min_element(foot - 2, foot + 2) - 1e-3) ++below;
  }
  ASSERT_GT(meanErrors.size(), 100u);
  std::nth_element(meanErrors.begin(), meanErrors.begin() + meanErrors.size() / 2, meanErrors.end());
  const double step = 1.2;
  std::printf("median mean error %.3f mmHg, %d of %zu diastolic pressures below the samples around the foot\n",
              meanErrors[meanErrors.size() / 2], below, meanErrors.size());
  EXPECT_NEAR(meanErrors[meanErrors.size() / 2], 0.0, step / 10);
  EXPECT_LT(below, static_cast<int>(meanErrors.size()) / 10);
}


// The gaps of a recording (a NaN or an empty field of a text file, an invalid-sample marker of
// a WFDB record) are no pressure: the cycles around them keep their measurements.
class BatchGaps : public BatchMode {
 protected:
  // The table of a one-column text recording of the values at 1 kHz, with a time column.
  std::vector<std::vector<std::string>> TextTable(const std::string& name, const std::vector<std::string>& values) {
    fs::path text = out_.Path() / (name + ".csv");
    {
      std::ofstream file(text, std::ios::binary);
      file << "Time (s),ABP (mmHg)\n";
      char time[32];
      for (size_t i = 0; i < values.size(); ++i) {
        std::snprintf(time, sizeof time, "%.3f", i / 1000.0);
        file << time << ',' << values[i] << '\n';
      }
    }
    return Table(Quoted(text), name);
  }
  // The table of a recording's channel as arterial pressure; options go after the channel.
  std::vector<std::vector<std::string>> Table(const std::wstring& recording, const std::string& name,
                                              const std::wstring& options = L"--channel 1") {
    const fs::path out = out_.Path() / ("out-" + name);
    BatchRun run = Analyze(recording + L" " + options + kNoViews + L" --type arterial --out " + Quoted(out));
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    return ReadCsv(out / "cycles.csv");
  }
};

TEST_F(BatchGaps, OneMissingSampleOrTenOrEveryHundredthLeaveTheCyclesAroundThem) {
  SKIP_WITHOUT_RECORDINGS();
  // The first 30 s of the 1 kHz arterial text recording.
  std::ifstream source(fs::path(TestSupport::RecordingPath(L"abp\\exampleWaveform_1kHz.txt")));
  std::vector<std::string> values;
  for (std::string line; values.size() < 30000 && std::getline(source, line);)
    if (!line.empty()) values.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
  ASSERT_EQ(values.size(), 30000u);
  const std::vector<std::vector<std::string>> clean = TextTable("clean", values);
  ASSERT_GT(clean.size(), 20u);
  const std::vector<std::string>& header = clean[0];
  struct Case {
    const char* name;
    std::function<bool(size_t)> gap;  // the sample index is a gap
    const char* text;                 // how the gap is written
  };
  const Case cases[] = {
      {"one NaN at 14.999 s", [](size_t i) { return i == 14999; }, "NaN"},
      {"ten empty fields at 15.000-15.009 s", [](size_t i) { return i >= 15000 && i < 15010; }, ""},
      {"every hundredth sample empty", [](size_t i) { return i % 100 == 99; }, ""},
      {"a value beyond single precision", [](size_t i) { return i == 14999; }, "1e39"},
      {"an infinite value", [](size_t i) { return i == 14999; }, "Inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> gapped = values;
    for (size_t i = 0; i < gapped.size(); ++i)
      if (c.gap(i)) gapped[i] = c.text;
    const std::vector<std::vector<std::string>> rows = TextTable("gapped", gapped);
    ASSERT_EQ(rows.size(), clean.size());
    for (size_t g = 1; g < rows.size(); ++g) {
      ASSERT_EQ(rows[g].size(), header.size());
      for (size_t k = 2; k < header.size(); ++k) {
        if (rows[g][k].empty()) continue;  // absent where a gap touches a point
        SCOPED_TRACE("group " + rows[g][1] + ": " + header[k]);
        ASSERT_FALSE(clean[g][k].empty());
        const bool seconds = header[k].find("(s)") != std::string::npos;
        EXPECT_NEAR(std::stod(rows[g][k]), std::stod(clean[g][k]), seconds ? 0.002 : 0.5);
      }
    }
    // The cycle after the gap keeps its start and its diastolic pressure, the one holding it
    // its mean pressure.
    for (size_t k : {size_t{2}, size_t{4}}) EXPECT_FALSE(rows[14][k].empty()) << header[k];
    EXPECT_FALSE(rows[13][6].empty()) << header[6];
  }
}

TEST_F(BatchGaps, AWfdbRecordWithInvalidSamplesMeasuresAsTheTextWithGaps) {
  SKIP_WITHOUT_RECORDINGS();
  // The arterial pressure of a real record (125 Hz, 13.335 units per mmHg from -1600), written
  // again as format 16 with invalid-sample markers; the same values, with NaN for them, as
  // text.
  const ZefStandIn::Rec::RecordingData data =
      ZefStandIn::Rec::ReadRecordingFile(fs::path(TestSupport::RecordingPath(L"abp\\xform.hea")));
  ASSERT_GE(data.channels.size(), 2u);
  ASSERT_EQ(data.channels[1].name, "ABP");
  const std::vector<float>& abp = data.records.at(0).samples.at(1);
  auto gap = [](size_t i) { return i == 1000 || (i >= 3000 && i < 3005) || i % 97 == 50; };
  const double gain = 13.335, baseline = -1600;
  const fs::path header = out_.Path() / "gapped.hea";
  {
    std::ofstream dat(out_.Path() / "gapped.dat", std::ios::binary);
    for (size_t i = 0; i < abp.size(); ++i) {
      const std::int16_t digital =
          gap(i) ? std::int16_t{-32768} : static_cast<std::int16_t>(std::lround(abp[i] * gain + baseline));
      dat.write(reinterpret_cast<const char*>(&digital), sizeof digital);
    }
    std::ofstream hea(header, std::ios::binary);
    hea << "gapped 1 125 " << abp.size() << "\ngapped.dat 16 13.335(-1600)/mmHg\n";
  }
  const fs::path text = out_.Path() / "gapped.csv";
  {
    std::ofstream file(text, std::ios::binary);
    file << "ABP(mmHg)\n";
    char value[32];
    for (size_t i = 0; i < abp.size(); ++i) {
      // The value the WFDB reader makes of the digital one, to the last bit of a float.
      const float physical = static_cast<float>((std::lround(abp[i] * gain + baseline) - baseline) / gain);
      std::snprintf(value, sizeof value, "%.9g", physical);
      file << (gap(i) ? "NaN" : value) << '\n';
    }
  }
  const std::vector<std::vector<std::string>> fromWfdb = Table(Quoted(header), "wfdb");
  const std::vector<std::vector<std::string>> fromText = Table(Quoted(text), "text", L"--channel 1 --interval 0.008");
  ASSERT_GT(fromWfdb.size(), 60u);
  EXPECT_EQ(fromText, fromWfdb);
  // No cycle lost to the gaps: the record's own table has as many rows.
  const std::wstring record = L"\"" + TestSupport::RecordingPath(L"abp\\xform.hea") + L"\"";
  EXPECT_EQ(Table(record, "xform", L"--channel 2").size(), fromWfdb.size());
}

// The pictures of the views the batch draws: the files as they are decoded, their pixels.
class BatchPictures : public BatchMode {
 protected:
  static void SetUpTestSuite() {
    BatchMode::SetUpTestSuite();
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
  }
  static void TearDownTestSuite() {
    Gdiplus::GdiplusShutdown(gdiplus_);
    BatchMode::TearDownTestSuite();
  }
  static inline ULONG_PTR gdiplus_ = 0;
};

const char* const kViewOutputs[] = {"analysis-view.emf", "analysis-view.png", "classifier-view.emf",
                                    "classifier-view.png", "table-view.txt", "table-view.csv"};

// The enhanced-metafile header of a file: its signature and a frame of the picture's size at
// the reference device's resolution (0.01 mm units, within a pixel).
void ExpectMetafileOfSize(const fs::path& file, int width, int height) {
  const std::string bytes = ReadAll(file);
  ENHMETAHEADER header = {};
  ASSERT_GE(bytes.size(), sizeof header) << file;
  std::memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.iType, static_cast<DWORD>(EMR_HEADER)) << file;
  EXPECT_EQ(header.dSignature, static_cast<DWORD>(ENHMETA_SIGNATURE)) << file;
  EXPECT_EQ(header.nBytes, bytes.size()) << file;
  const double perPixelX = header.szlMillimeters.cx * 100.0 / header.szlDevice.cx;
  const double perPixelY = header.szlMillimeters.cy * 100.0 / header.szlDevice.cy;
  EXPECT_NEAR(header.rclFrame.right - header.rclFrame.left, width * perPixelX, perPixelX * 1.5) << file;
  EXPECT_NEAR(header.rclFrame.bottom - header.rclFrame.top, height * perPixelY, perPixelY * 1.5) << file;
}

// The PNG decoded; null when it does not decode.
std::unique_ptr<Gdiplus::Bitmap> DecodePng(const fs::path& file) {
  const std::string bytes = ReadAll(file);
  EXPECT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1A\n"), 0) << file << ": no PNG signature";
  auto image = std::make_unique<Gdiplus::Bitmap>(file.wstring().c_str());
  if (image->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return image;
}

// Pixels of the picture that pass a test of their colour.
int CountPixels(Gdiplus::Bitmap& image, const std::function<bool(const Gdiplus::Color&)>& wanted) {
  int count = 0;
  for (UINT y = 0; y < image.GetHeight(); ++y)
    for (UINT x = 0; x < image.GetWidth(); ++x) {
      Gdiplus::Color colour;
      image.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &colour);
      if (wanted(colour)) ++count;
    }
  return count;
}

bool Black(const Gdiplus::Color& c) { return c.GetR() < 40 && c.GetG() < 40 && c.GetB() < 40; }
// The Classifier View's box, and its points of cycles inside the box.
bool BoxRed(const Gdiplus::Color& c) { return c.GetR() > 200 && c.GetG() < 40 && c.GetB() < 40; }
bool PointGreen(const Gdiplus::Color& c) { return c.GetR() < 40 && c.GetG() > 150 && c.GetB() < 40; }

// The fields of a line of the Table View's export.
std::vector<std::string> Fields(const std::string& line, char separator) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == separator)
      fields.emplace_back();
    else
      fields.back().push_back(c);
  }
  return fields;
}

// The Table View's text export: the header, one line per group, an empty line, the header
// again and the four summary lines, TAB-separated with CR LF; its values those of the batch's
// table to the figures shown (a blank cell an empty field); its CSV export the same lines,
// comma-separated.
void ExpectTableViewExportsOfTheTable(const fs::path& folder) {
  const std::string text = ReadAll(folder / "table-view.txt");
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF at byte " << at;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  const std::vector<std::vector<std::string>> table = ReadCsv(folder / "cycles.csv");
  const size_t groups = table.size() - 1;
  ASSERT_EQ(lines.size(), 1 + groups + 1 + 1 + 4);
  EXPECT_EQ(lines[groups + 1], "");
  EXPECT_EQ(lines[groups + 2], lines[0]);
  const char* const summary[] = {"Avg\t", "Min\t", "Max\t", "Count\t"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[groups + 3 + i].rfind(summary[i], 0), 0u) << lines[groups + 3 + i];
  const std::vector<std::string> titles = Fields(lines[0], '\t');
  // Every measurement column has its name: none shows a unit alone.
  for (const std::string& title : titles) EXPECT_NE(title.rfind(" (", 0), 0u) << title;
  int compared = 0;
  for (size_t column = 0; column < titles.size(); ++column) {
    const auto found = std::find(table[0].begin(), table[0].end(), titles[column]);
    if (titles[column].empty() || found == table[0].end()) continue;
    const size_t batchColumn = static_cast<size_t>(found - table[0].begin());
    for (size_t g = 1; g <= groups; ++g) {
      SCOPED_TRACE(titles[column] + ", group " + std::to_string(g));
      const std::vector<std::string> row = Fields(lines[g], '\t');
      ASSERT_EQ(row.size(), titles.size());
      // The Table View shows a value that does not exist as a blank cell (a space).
      const std::string shown = row[column].find_first_not_of(' ') == std::string::npos ? "" : row[column];
      const std::string& batch = table[g][batchColumn];
      if (shown.empty() || batch.empty()) {
        EXPECT_EQ(shown.empty(), batch.empty()) << "\"" << shown << "\" and \"" << batch << "\"";
        continue;
      }
      const double a = std::stod(shown), b = std::stod(batch);
      EXPECT_NEAR(a, b, 1e-5 * std::max(std::fabs(a), std::fabs(b)) + 1e-9);
      ++compared;
    }
  }
  EXPECT_GE(compared, static_cast<int>(groups) * 5) << "the columns the two tables share";
  std::string csv = ReadAll(folder / "table-view.csv");
  std::string expected = text;
  std::replace(expected.begin(), expected.end(), '\t', ',');
  EXPECT_TRUE(csv == expected) << "the CSV export differs from the text export with commas";
}

TEST_F(BatchPictures, TheViewsArePicturedAsMetafilesAndPngsOfTheViewSize) {
  BatchRun run = Analyze(Sample() + L" --channel 2 --type arterial --out " + Quoted(out_.Path()));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  for (const char* name : kViewOutputs) {
    SCOPED_TRACE(name);
    EXPECT_NE(run.output.find(name), std::string::npos) << "the summary lists it\n" << run.output;
    ASSERT_TRUE(fs::exists(out_.Path() / name));
  }
  ExpectMetafileOfSize(out_.Path() / "analysis-view.emf", 1000, 700);
  ExpectMetafileOfSize(out_.Path() / "classifier-view.emf", 1000, 700);
  std::unique_ptr<Gdiplus::Bitmap> analysis = DecodePng(out_.Path() / "analysis-view.png");
  std::unique_ptr<Gdiplus::Bitmap> classifier = DecodePng(out_.Path() / "classifier-view.png");
  ASSERT_TRUE(analysis && classifier);
  for (Gdiplus::Bitmap* image : {analysis.get(), classifier.get()}) {
    EXPECT_EQ(image->GetWidth(), 1000u);
    EXPECT_EQ(image->GetHeight(), 700u);
  }
  // The waveform is drawn in black; the classification box around the sample's cycles in red.
  EXPECT_GT(CountPixels(*analysis, Black), 1000);
  EXPECT_GT(CountPixels(*classifier, BoxRed), 1000);
  ExpectTableViewExportsOfTheTable(out_.Path());
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(out_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// The sample's cycles are all alike; a real recording's groups differ.
TEST_F(BatchPictures, AnotherGroupAndSizeOfARealRecordingGiveAnotherAnalysisPicture) {
  SKIP_WITHOUT_RECORDINGS();
  const std::wstring record = TestSupport::RecordingPath(L"abp\\xform.hea");
  Scratch first, third;
  const std::wstring common = L"\"" + record + L"\" --channel 2 --type arterial --picture-size 640x480 --out ";
  BatchRun one = Analyze(common + Quoted(first.Path()));
  BatchRun three = Analyze(common + Quoted(third.Path()) + L" --group 3");
  ASSERT_EQ(one.exitCode, 0u) << one.output;
  ASSERT_EQ(three.exitCode, 0u) << three.output;
  ExpectMetafileOfSize(third.Path() / "analysis-view.emf", 640, 480);
  std::unique_ptr<Gdiplus::Bitmap> analysis = DecodePng(third.Path() / "analysis-view.png");
  std::unique_ptr<Gdiplus::Bitmap> classifier = DecodePng(third.Path() / "classifier-view.png");
  ASSERT_TRUE(analysis && classifier);
  EXPECT_EQ(analysis->GetWidth(), 640u);
  EXPECT_EQ(analysis->GetHeight(), 480u);
  EXPECT_GT(CountPixels(*classifier, PointGreen), 50);
  EXPECT_TRUE(ReadAll(first.Path() / "analysis-view.png") != ReadAll(third.Path() / "analysis-view.png"));
  // Unasked, the first group is pictured; the second is another picture again.
  for (const int group : {1, 2}) {
    SCOPED_TRACE("--group " + std::to_string(group));
    Scratch out;
    BatchRun run = Analyze(common + Quoted(out.Path()) + L" --group " + std::to_wstring(group));
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    const std::string picture = ReadAll(out.Path() / "analysis-view.png");
    EXPECT_EQ(picture == ReadAll(first.Path() / "analysis-view.png"), group == 1);
    EXPECT_FALSE(picture == ReadAll(third.Path() / "analysis-view.png"));
  }
  // The table does not depend on the pictures.
  EXPECT_EQ(ReadAll(first.Path() / "cycles.csv"), ReadAll(third.Path() / "cycles.csv"));
  ExpectTableViewExportsOfTheTable(first.Path());
}

// A straight line through (pixel, value) points, fitted by least squares: an axis's scale
// from its labels.
struct AxisScale {
  double perPixel = 0, atZero = 0;
  double worstMiss = 0;  // in pixels: how far the farthest label lies off the line
  double Value(double pixel) const { return atZero + perPixel * pixel; }
};

AxisScale FitScale(const std::vector<std::pair<double, double>>& labels) {
  AxisScale scale;
  const double n = static_cast<double>(labels.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [pixel, value] : labels) {
    sx += pixel;
    sy += value;
    sxx += pixel * pixel;
    sxy += pixel * value;
  }
  if (labels.size() < 2 || sxx * n == sx * sx) return scale;
  scale.perPixel = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  scale.atZero = (sy - scale.perPixel * sx) / n;
  for (const auto& [pixel, value] : labels)
    scale.worstMiss = std::max(scale.worstMiss, std::fabs(scale.Value(pixel) - value) / std::fabs(scale.perPixel));
  return scale;
}

// The Analysis View's picture read as numbers: the scales of its axes from their labels (the
// time axis's along the bottom in seconds, the pressure axis's on the left in mmHg), its
// averaged waveform (the black lines drawn over the group's own cycles), and the column of
// each measured event's mark, by the mark's label.
struct AnalysisPicture {
  AxisScale seconds, pressure;
  std::vector<POINT> waveform;
  std::map<std::wstring, int> marks;
};

AnalysisPicture ReadAnalysisPicture(const fs::path& file, int width, int height) {
  const TestSupport::MetafileContent content = TestSupport::ReadMetafileContent(ReadAll(file), width, height);
  AnalysisPicture picture;
  // The axes' labels are the numbers among the texts: the time axis's share their top, the
  // pressure axis's their right edge; each label is centred on its tick.
  struct Number {
    double value;
    RECT box;
  };
  std::vector<Number> numbers;
  std::map<LONG, int> tops;
  for (const TestSupport::DrawnText& text : content.texts) {
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.text.c_str(), &end);
    if (text.escapement != 0 || text.text.empty() || *end != L'\0') continue;
    numbers.push_back({value, text.box});
    ++tops[text.box.top];
  }
  if (tops.empty()) return picture;
  const auto timeRow = std::max_element(tops.begin(), tops.end(), [](auto& a, auto& b) { return a.second < b.second; });
  std::vector<std::pair<double, double>> along, across;
  for (const Number& number : numbers) {
    if (number.box.top == timeRow->first)
      along.push_back({(number.box.left + number.box.right) / 2.0, number.value});
    else
      across.push_back({(number.box.top + number.box.bottom) / 2.0, number.value});
  }
  picture.seconds = FitScale(along);
  picture.pressure = FitScale(across);
  for (const TestSupport::DrawnLine& line : content.lines)
    if (line.colour == RGB(0, 0, 0) && (line.type == EMR_POLYPOLYLINE16 || line.type == EMR_POLYPOLYLINE))
      picture.waveform.insert(picture.waveform.end(), line.points.begin(), line.points.end());
  // A mark is a line across the plot, then its label turned upright beside it.
  for (const TestSupport::DrawnText& text : content.texts) {
    if (text.escapement == 0) continue;
    for (auto line = content.lines.rbegin(); line != content.lines.rend(); ++line)
      if (line->record < text.record && line->type == EMR_LINETO) {
        picture.marks[text.text] = line->points.front().x;
        break;
      }
  }
  return picture;
}

// A column of the batch's table by its title.
size_t ColumnOf(const std::vector<std::vector<std::string>>& table, const std::string& title) {
  const auto found = std::find(table[0].begin(), table[0].end(), title);
  EXPECT_NE(found, table[0].end()) << title;
  return static_cast<size_t>(found - table[0].begin());
}

// The picture is that of the group of the table's row: by default the Analysis View averages
// one cycle, so its waveform is the cycle's own samples. Aligned at the diastolic mark (the
// cycle's foot, the row's time), every point of the waveform over the cycle's duration lies on
// the recording's samples there, its highest at the row's systolic pressure and its foot at
// the row's diastolic one, and the systolic mark the row's time to peak after the foot.
// Within the picture's resolution: a pixel of drawing and one of the scale's labels.
void ExpectPictureOfGroup(const AnalysisPicture& picture, const std::vector<std::vector<std::string>>& table,
                          size_t group, const std::vector<float>& abp, double rate) {
  SCOPED_TRACE("group " + std::to_string(group));
  const std::vector<std::string>& row = table.at(group);
  ASSERT_EQ(row[1], std::to_string(group));
  const double foot = std::stod(row[ColumnOf(table, "Time (s)")]);
  const double duration = std::stod(row[ColumnOf(table, "Cycle Duration (s)")]);
  const double systolic = std::stod(row[ColumnOf(table, "Systolic Pressure (mmHg)")]);
  const double diastolic = std::stod(row[ColumnOf(table, "Diastolic Pressure (mmHg)")]);
  const double timeToPeak = std::stod(row[ColumnOf(table, "Time to Peak (s)")]);
  const auto footMark = picture.marks.find(L"Diastolic pressure");
  const auto peakMark = picture.marks.find(L"Systolic pressure");
  ASSERT_TRUE(footMark != picture.marks.end() && peakMark != picture.marks.end()) << "the marks of both pressures";
  const double secondsPerPixel = picture.seconds.perPixel, mmHgPerPixel = std::fabs(picture.pressure.perPixel);
  const double pressureTolerance = 2 * mmHgPerPixel;
  const double samplePixels = 1 / (rate * secondsPerPixel);
  EXPECT_NEAR((peakMark->second - footMark->second) * secondsPerPixel, timeToPeak, 2 * secondsPerPixel);
  const auto recordingTime = [&](int x) { return foot + (x - footMark->second) * secondsPerPixel; };
  double highest = -1e9, lowestAtFoot = 1e9;
  int compared = 0, missed = 0;
  std::string misses;
  for (const POINT& point : picture.waveform) {
    const double time = recordingTime(point.x);
    if (time < foot - secondsPerPixel || time > foot + duration) continue;
    // A point drawn in a row of pixels stands for the values of that row: read at its middle.
    const double pressure = picture.pressure.Value(point.y + 0.5);
    highest = std::max(highest, pressure);
    if (std::abs(point.x - footMark->second) <= samplePixels / 2 + 1) lowestAtFoot = std::min(lowestAtFoot, pressure);
    // The samples either side of the point's time, for a point a pixel off in time.
    const long k = std::lround(time * rate);
    if (k < 1 || k + 1 >= static_cast<long>(abp.size())) continue;
    const auto [low, high] = std::minmax({abp[k - 1], abp[k], abp[k + 1]});
    ++compared;
    if (pressure < low - pressureTolerance || pressure > high + pressureTolerance) {
      if (++missed <= 5)
        misses += " at " + std::to_string(time) + " s: " + std::to_string(pressure) + " mmHg, the samples " +
                  std::to_string(low) + " to " + std::to_string(high) + ";";
    }
  }
  EXPECT_GE(compared, static_cast<int>(duration * rate) / 2) << "the waveform's points over the cycle";
  EXPECT_EQ(missed, 0) << "points of " << compared << " off the recording's samples:" << misses;
  EXPECT_NEAR(highest, systolic, pressureTolerance);
  EXPECT_NEAR(lowestAtFoot, diastolic, pressureTolerance);
}

// The summary names the group pictured and the Analysis View's status while it was: xform's
// first cycle found is left out (the record starts inside a beat) and no other before its
// last group, so group N is the view's cycle N + 1, the one of N cycles averaged.
void ExpectStatusOfGroup(const fs::path& folder, size_t group) {
  const std::string expected = "Pictured group: " + std::to_string(group) + " (the Analysis View's status: Cycle " +
                               std::to_string(group + 1) + " (using 1 of 1).";
  EXPECT_NE(ReadAll(folder / "summary.txt").find(expected), std::string::npos) << expected;
}

// The picture of --group N shows group N's own cycle, and unasked group 1's: on a real
// recording whose beats differ, groups whose neighbours' systolic pressures lie clearly apart
// from theirs, through the start, middle and end of the record. Its runs go in a ctest entry
// of their own.
class BatchGroupPictures : public BatchPictures {};

TEST_F(BatchGroupPictures, TheAnalysisPictureIsThatOfTheAskedGroupsOwnCycle) {
  SKIP_WITHOUT_RECORDINGS();
  const fs::path record(TestSupport::RecordingPath(L"abp\\xform.hea"));
  const std::vector<float> abp = ZefStandIn::Rec::ReadRecordingFile(record).records.at(0).samples.at(1);
  constexpr double kRate = 125;
  constexpr int kWidth = 1000, kHeight = 700;
  const std::wstring common = Quoted(record) + L" --channel 2 --type arterial --out ";
  Scratch unasked;
  BatchRun run = Analyze(common + Quoted(unasked.Path()));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  const std::vector<std::vector<std::string>> table = ReadCsv(unasked.Path() / "cycles.csv");
  ASSERT_GT(table.size(), 30u);
  const AnalysisPicture first = ReadAnalysisPicture(unasked.Path() / "analysis-view.emf", kWidth, kHeight);
  // The scales read from the labels: several of each, on their lines.
  ASSERT_GT(first.seconds.perPixel, 0) << "the time axis's labels";
  ASSERT_LT(first.pressure.perPixel, 0) << "the pressure axis's labels, rising upwards";
  EXPECT_LT(first.seconds.worstMiss, 1.5);
  EXPECT_LT(first.pressure.worstMiss, 1.5);
  ExpectPictureOfGroup(first, table, 1, abp, kRate);
  ExpectStatusOfGroup(unasked.Path(), 1);

  const size_t systolicColumn = ColumnOf(table, "Systolic Pressure (mmHg)");
  // Neighbours clearly apart: by six times the tolerance of two pixels.
  const double apart = 6 * 2 * std::fabs(first.pressure.perPixel);
  const auto standsApart = [&](size_t g) {
    const double own = std::stod(table[g][systolicColumn]);
    return std::fabs(own - std::stod(table[g - 1][systolicColumn])) > apart &&
           std::fabs(own - std::stod(table[g + 1][systolicColumn])) > apart;
  };
  std::vector<size_t> groups;
  const size_t last = table.size() - 1;
  for (const size_t from : {size_t{2}, last / 2, last * 4 / 5})
    for (size_t g = from; g < last; ++g)
      if (standsApart(g)) {
        groups.push_back(g);
        break;
      }
  ASSERT_EQ(groups.size(), 3u) << "groups whose neighbours' pressures differ from theirs";
  for (const size_t group : groups) {
    Scratch out;
    BatchRun asked = Analyze(common + Quoted(out.Path()) + L" --group " + std::to_wstring(group));
    ASSERT_EQ(asked.exitCode, 0u) << asked.output;
    ExpectPictureOfGroup(ReadAnalysisPicture(out.Path() / "analysis-view.emf", kWidth, kHeight), table, group, abp,
                         kRate);
    ExpectStatusOfGroup(out.Path(), group);
  }
}

TEST_F(BatchPictures, BadPictureOptionsAreRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    std::wstring options;
    std::string reason;
  } cases[] = {
      {"no height", L"--picture-size 1000", "--picture-size takes WIDTHxHEIGHT in pixels"},
      {"letters", L"--picture-size axb", "--picture-size takes WIDTHxHEIGHT"},
      {"too small", L"--picture-size 10x10", "each from 100 to 8000, not \"10x10\""},
      {"too large", L"--picture-size 100000x700", "not \"100000x700\""},
      {"a trailing x", L"--picture-size 1000x700x", "not \"1000x700x\""},
      {"group 0", L"--group 0", "--group takes a group number from 1, not \"0\""},
      {"group of letters", L"--group first", "--group takes a group number from 1"},
      {"group beyond those found", L"--group 100000", "--group 100000 is beyond the "},
  };
  const fs::path folder = out_.Path() / "never";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BatchRun run = Analyze(Sample() + L" --channel 2 --type arterial " + c.options + L" --out " + Quoted(folder));
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(folder));
  }
}

// The sides the README allows, the corners of that range and sizes between, larger than the
// screen and smaller than a frame a user drags: each view drawn at the size asked. These runs
// go in a ctest entry of their own (the largest pictures take a while).
class BatchPictureSizes : public BatchPictures {};

// The width and height a PNG's header gives.
std::pair<int, int> PngSize(const fs::path& file) {
  const std::string bytes = ReadAll(file);
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  // A big-endian 32-bit word.
  const auto word = [&](size_t at) {
    unsigned value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<int>(value);
  };
  return {word(16), word(20)};
}

// Dark pixels of a decoded picture, read in one pass (GetPixel is slow on the largest).
long long CountDarkPixels(Gdiplus::Bitmap& image) {
  Gdiplus::Rect all(0, 0, static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()));
  Gdiplus::BitmapData data = {};
  if (image.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return -1;
  long long count = 0;
  for (UINT y = 0; y < data.Height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(data.Scan0) + y * data.Stride);
    for (UINT x = 0; x < data.Width; ++x)
      if (Black(Gdiplus::Color(row[x]))) ++count;
  }
  image.UnlockBits(&data);
  return count;
}

TEST_F(BatchPictureSizes, EachPictureIsDrawnAtTheSizeAsked) {
  const struct {
    int width, height;
  } sizes[] = {{100, 100}, {100, 8000}, {8000, 100}, {8000, 8000}, {1200, 900}, {2000, 1500}, {1280, 1024}};
  for (const auto& size : sizes) {
    const std::string asked = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(asked);
    Scratch out;
    BatchRun run = Analyze(Sample() + L" --channel 2 --type arterial --picture-size " + Kymora::Wide(asked) +
                           L" --out " + Quoted(out.Path()));
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    for (const char* stem : {"analysis-view", "classifier-view"}) {
      SCOPED_TRACE(stem);
      ExpectMetafileOfSize(out.Path() / (std::string(stem) + ".emf"), size.width, size.height);
      EXPECT_EQ(PngSize(out.Path() / (std::string(stem) + ".png")), std::make_pair(size.width, size.height));
    }
    // The Analysis View's waveform is in the picture, whatever its size.
    std::unique_ptr<Gdiplus::Bitmap> analysis = DecodePng(out.Path() / "analysis-view.png");
    ASSERT_TRUE(analysis);
    EXPECT_GT(CountDarkPixels(*analysis), 50);
  }
}

// The Table View's export goes to a scratch file of the temporary folder; with a plain file
// standing where that folder should be, the export cannot be written.
TEST_F(BatchPictures, AnExportThatCannotBeWrittenEndsTheRunWithItsReasonAndNoOutputs) {
  const fs::path blocked = out_.Path() / "not-a-folder";
  std::ofstream(blocked).put('x');
  const fs::path folder = out_.Path() / "out";
  BatchRun run;
  {
    ChildVariable tmp(L"TMP", blocked.wstring().c_str());
    ChildVariable temp(L"TEMP", blocked.wstring().c_str());
    run = Analyze(Sample() + L" --channel 2 --type arterial --out " + Quoted(folder));
  }
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  EXPECT_NE(run.output.find("the Table View's export wrote no table-view.txt (" +
                            Kymora::SystemReason(ERROR_PATH_NOT_FOUND) + ")"),
            std::string::npos)
      << run.output;
  // The module said so too, naming the scratch file, and the batch reports what it answered.
  EXPECT_NE(run.output.find("The Table View could not be exported to " + Utf8(blocked.wstring()) + "\\.table-view."),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("internal failure"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(folder)) << "no output of the run is left";
}

// With TMP and TEMP longer than MAX_PATH the system gives no folder for temporary files, and the
// export has none for its scratch file (which, named without one, would go to the current folder).
TEST_F(BatchPictures, AnExportWithoutATemporaryFolderEndsTheRunSayingSo) {
  const std::wstring beyond = out_.Path().wstring() + L"\\" + std::wstring(MAX_PATH, L't');
  const fs::path folder = out_.Path() / "out";
  BatchRun run;
  {
    ChildVariable tmp(L"TMP", beyond.c_str());
    ChildVariable temp(L"TEMP", beyond.c_str());
    run = Analyze(Sample() + L" --channel 2 --type arterial --out " + Quoted(folder));
  }
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  EXPECT_NE(run.output.find("Kymora analyze: the Table View's export of table-view.txt needs the folder for temporary "
                            "files, which the system does not give (" +
                            Kymora::SystemReason(ERROR_FILENAME_EXCED_RANGE) + "); nothing in " +
                            Utf8(folder.wstring()) + " was changed"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(folder)) << "no output of the run is left";
}

TEST_F(BatchPictures, NoViewsWritesTheRestWithoutTheViewsOutputs) {
  BatchRun run = Analyze(Sample() + L" --no-views --channel 2 --type arterial --out " + Quoted(out_.Path()));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_TRUE(fs::exists(out_.Path() / "cycles.csv"));
  for (const char* name : kViewOutputs) EXPECT_FALSE(fs::exists(out_.Path() / name)) << name;
}

// Whether a desktop shows the batch's Analysis View now, and the name of the first desktop that
// does (or ""). The batch draws its views on a desktop of its own: every desktop of the window
// station is looked at.
// The classes of the module's views are named "MVN::Vasora " and the view's name.
struct ViewSearch {
  std::wstring className;  // a whole name, or the start of one ending in a space
  bool found = false;
};
BOOL CALLBACK FindView(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<ViewSearch*>(context);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  const bool start = search.className.back() == L' ';
  if (start ? std::wstring(name).rfind(search.className, 0) != 0 : std::wstring(name) != search.className)
    return TRUE;
  search.found = true;
  return FALSE;
}
BOOL CALLBACK FindViewIn(HWND top, LPARAM context) {
  EnumChildWindows(top, &FindView, context);
  return !reinterpret_cast<ViewSearch*>(context)->found;
}
bool ShowsTheView(const wchar_t* desktopName, const wchar_t* className) {
  HDESK desktop = OpenDesktopW(desktopName, 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
  if (!desktop) return false;
  ViewSearch search{className};
  EnumDesktopWindows(desktop, &FindViewIn, reinterpret_cast<LPARAM>(&search));
  CloseDesktop(desktop);
  return search.found;
}
bool ShowsTheAnalysisView(const wchar_t* desktopName) { return ShowsTheView(desktopName, L"MVN::Vasora Analysis View"); }
// Any of the batch's views: each pictured one is closed once its picture is taken.
bool ShowsAView(const wchar_t* desktopName) { return ShowsTheView(desktopName, L"MVN::Vasora "); }
// Whether a desktop shows the Table View's save dialog now (a top-level dialog of its title).
BOOL CALLBACK FindExportDialog(HWND top, LPARAM found) {
  wchar_t name[16] = {}, title[64] = {};
  GetClassNameW(top, name, 16);
  if (std::wstring(name) != L"#32770") return TRUE;
  GetWindowTextW(top, title, 64);
  if (std::wstring(title) != L"Export Vasora Table View Data") return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}
bool ShowsTheExportDialog(const wchar_t* desktopName) {
  HDESK desktop = OpenDesktopW(desktopName, 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
  if (!desktop) return false;
  bool found = false;
  EnumDesktopWindows(desktop, &FindExportDialog, reinterpret_cast<LPARAM>(&found));
  CloseDesktop(desktop);
  return found;
}
BOOL CALLBACK FindAnalysisViewOnDesktop(LPWSTR name, LPARAM shownOn) {
  if (!ShowsTheAnalysisView(name)) return TRUE;
  *reinterpret_cast<std::wstring*>(shownOn) = name;
  return FALSE;
}
std::wstring DesktopOfTheAnalysisView() {
  std::wstring shownOn;
  EnumDesktopsW(GetProcessWindowStation(), &FindAnalysisViewOnDesktop, reinterpret_cast<LPARAM>(&shownOn));
  return shownOn;
}

// Another program's hold on the clipboard, by a thread of the test: from its start until it
// goes, or until a second after the batch's Analysis View appeared. These runs go alone (the
// ctest entry of their own), since every copy of another test would fail meanwhile.
class ClipboardHold {
 public:
  enum class Until { kTheEnd, kASecondAfterTheView };
  explicit ClipboardHold(Until until) : until_(until) {
    thread_ = std::thread([this] { Hold(); });
    WaitForSingleObject(opened_, INFINITE);
  }
  ~ClipboardHold() {
    SetEvent(stop_);
    thread_.join();
    CloseHandle(opened_);
    CloseHandle(stop_);
  }
  ClipboardHold(const ClipboardHold&) = delete;
  ClipboardHold& operator=(const ClipboardHold&) = delete;

  bool Held() const { return held_; }
  bool ViewSeen() const { return viewSeen_; }

 private:
  void Hold() {
    held_ = OpenClipboard(nullptr) != FALSE;
    SetEvent(opened_);
    if (until_ == Until::kASecondAfterTheView) {
      bool seen = false;
      while (!seen && WaitForSingleObject(stop_, 20) == WAIT_TIMEOUT) seen = !DesktopOfTheAnalysisView().empty();
      viewSeen_ = seen;
      if (seen) WaitForSingleObject(stop_, 1000);
    } else {
      WaitForSingleObject(stop_, INFINITE);
    }
    if (held_) CloseClipboard();
  }

  Until until_;
  HANDLE opened_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> held_{false};
  std::atomic<bool> viewSeen_{false};
  std::thread thread_;
};

// The text of the Analysis View's own message box when it finds the clipboard taken.
const char kCopyRefused[] = "said \"Unable to copy to the clipboard\"";

class BatchBusyClipboard : public BatchMode {};

TEST_F(BatchBusyClipboard, AClipboardHeldForTheWholeRunEndsItNamingTheCopyWithNoOutputs) {
  const fs::path folder = out_.Path() / "out";
  BatchRun run;
  {
    ClipboardHold hold(ClipboardHold::Until::kTheEnd);
    ASSERT_TRUE(hold.Held());
    run = Analyze(Sample() + L" --channel 2 --type arterial --out " + Quoted(folder));
  }
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_NE(run.output.find("copying analysis-view: the clipboard did not keep the view's picture"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(kCopyRefused), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(folder)) << "no output of the run is left";
}

TEST_F(BatchBusyClipboard, AClipboardLetGoASecondAfterTheViewOpenedIsCopiedAgain) {
  BatchRun run;
  bool viewSeen = false;
  {
    ClipboardHold hold(ClipboardHold::Until::kASecondAfterTheView);
    ASSERT_TRUE(hold.Held());
    run = Analyze(Sample() + L" --channel 2 --type arterial --out " + Quoted(out_.Path()));
    viewSeen = hold.ViewSeen();
  }
  EXPECT_TRUE(viewSeen) << "the batch's Analysis View was not found among the windows";
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find(kCopyRefused), std::string::npos) << "a copy failed first\n" << run.output;
  for (const char* name : kViewOutputs) EXPECT_TRUE(fs::exists(out_.Path() / name)) << name;
  // The clipboard is left holding the last picture.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
}

// The processes of some programs seen while a run goes on, each held open from the moment it is
// seen, so that its id stays its own until the test ends (the system gives an id to another
// process only once no handle to it is left: Wine soon gives a small one again), each with its
// parent's id and its start as the process itself holds them, not as an id meant at one moment.
class SeenProcesses {
 public:
  SeenProcesses() = default;
  SeenProcesses(const SeenProcesses&) = delete;
  SeenProcesses& operator=(const SeenProcesses&) = delete;
  ~SeenProcesses() {
    for (const auto& [id, seen] : seen_) CloseHandle(seen.handle);
  }

  // Holds each process of the program that runs now and is not held yet.
  void Gather(const wchar_t* program) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
      if (_wcsicmp(entry.szExeFile, program) == 0 && !seen_.count(entry.th32ProcessID)) Hold(entry.th32ProcessID, program);
    CloseHandle(snapshot);
  }

  // The held processes of the program started by the process `parent` (held open by the caller,
  // so that no other process had its id meanwhile) since it started, by their ids.
  std::vector<DWORD> StartedBy(HANDLE parent, const wchar_t* program) const {
    std::vector<DWORD> started;
    const ULONGLONG parentStart = StartOf(parent);
    for (const auto& [id, seen] : seen_)
      if (_wcsicmp(seen.program.c_str(), program) == 0 && seen.parent == GetProcessId(parent) &&
          seen.start >= parentStart)
        started.push_back(id);
    return started;
  }
  HANDLE Handle(DWORD id) const { return seen_.at(id).handle; }

 private:
  struct Seen {
    HANDLE handle;
    std::wstring program;
    DWORD parent;
    ULONGLONG start;  // in FILETIME units
  };

  static ULONGLONG StartOf(HANDLE process) {
    FILETIME start = {}, end, kernel, user;
    GetProcessTimes(process, &start, &end, &kernel, &user);
    return (ULONGLONG(start.dwHighDateTime) << 32) | start.dwLowDateTime;
  }

  // The id may have gone to another process between the snapshot and the open: the program's
  // name and the parent are read from the process held.
  void Hold(DWORD id, const wchar_t* program) {
    using QueryProcess = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process) return;
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    PROCESS_BASIC_INFORMATION basic = {};
    const bool read = QueryFullProcessImageNameW(process, 0, path, &length) &&
                      query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) >= 0;
    const wchar_t* name = std::wcsrchr(path, L'\\');
    if (!read || _wcsicmp(name ? name + 1 : path, program) != 0) {
      CloseHandle(process);
      return;
    }
    seen_[id] = {process, program, static_cast<DWORD>(basic.InheritedFromUniqueProcessId), StartOf(process)};
  }

  std::map<DWORD, Seen> seen_;
};

// "program analyze arguments" started now with its standard output and error in `log` and the
// module of the build, so that the test goes on while it runs; false when it did not start.
bool StartLogged(const std::wstring& program, const std::wstring& arguments, const fs::path& log,
                 PROCESS_INFORMATION& run) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE output = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
  if (output == INVALID_HANDLE_VALUE) return false;
  ChildVariable moduleVariable(L"VASORA_MODULE", ChildProcess::BuildPath(VASORA_DLL).c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = output;
  std::wstring commandLine = L"\"" + program + L"\" analyze " + arguments;
  const BOOL started =
      CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &run);
  CloseHandle(output);
  return started;
}

// scripts/run's start of a views run: the launcher starts Kymora.exe on the desktop named after
// the launcher, where it draws at once (Kymora.exe started alone makes a desktop named after
// itself and starts itself again there), and passes on its output and exit code. The launcher
// starts the desktop's shell too, and Kymora.exe, which inherits a handle to it and waits on it
// until the shell takes input (WaitForInputIdle gives 0, not WAIT_FAILED), starts none of its own.
TEST_F(BatchPictures, TheLauncherRunsTheBatchOnADesktopNamedAfterItWithTheOutputsOfARunAlone) {
  const std::wstring launcher = ChildProcess::BuildPath(KYMORA_LAUNCHER_EXE);
  const std::wstring module = ChildProcess::BuildPath(VASORA_DLL);
  const std::wstring arterial = Sample() + L" --channel 2 --type arterial --out ";
  BatchRun refused = RunBatch(launcher, Sample() + L" --channel 9 --type arterial --out " + Quoted(out_.Path() / "no"),
                              module, nullptr);
  EXPECT_EQ(refused.exitCode, 1u) << refused.output;
  EXPECT_NE(refused.output.find("channel 9 is not in the recording"), std::string::npos) << refused.output;

  // Started here, so that its process id, and with it its desktop's name, is known while it runs
  // (other tests' runs draw on desktops of their own meanwhile).
  const fs::path launched = out_.Path() / "launched";
  const fs::path log = out_.Path() / "launched.log";
  ChildVariable showShellWait(L"KYMORA_BATCH_SHOW_SHELL_WAIT", L"1");
  PROCESS_INFORMATION run = {};
  ASSERT_TRUE(StartLogged(launcher, arterial + Quoted(launched), log, run));
  const std::wstring ownDesktop = L"Kymora batch " + std::to_wstring(run.dwProcessId);
  bool drawnThere = false, dialogThere = false;
  SeenProcesses seen;  // Wine's explorer.exe and Kymora.exe, this run's and other tests' alike
  const DWORD start = GetTickCount();
  while (WaitForSingleObject(run.hProcess, 20) == WAIT_TIMEOUT && GetTickCount() - start < kRunLimitMs) {
    drawnThere = drawnThere || ShowsAView(ownDesktop.c_str());
    dialogThere = dialogThere || ShowsTheExportDialog(ownDesktop.c_str());
    seen.Gather(L"explorer.exe");
    seen.Gather(L"Kymora.exe");
  }
  if (WaitForSingleObject(run.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(run.hProcess, 9);
  DWORD code = 0;
  GetExitCodeProcess(run.hProcess, &code);
  // Held until the checks below, so that the launcher's id stays its own.
  const std::vector<DWORD> launcherShells = seen.StartedBy(run.hProcess, L"explorer.exe");
  const std::vector<DWORD> batches = seen.StartedBy(run.hProcess, L"Kymora.exe");
  CloseHandle(run.hProcess);
  CloseHandle(run.hThread);
  const std::string printed = ReadAll(log);
  ASSERT_EQ(code, 0u) << printed;
  EXPECT_NE(printed.find("Cycles found: "), std::string::npos) << "the summary is passed on\n" << printed;
  EXPECT_TRUE(drawnThere) << "no view was ever seen on " << Utf8(ownDesktop);
  // The host names the exports' files: the module's save dialog (a tenth of a second or more
  // under Wine, long enough to be seen) never opens.
  EXPECT_FALSE(dialogThere) << "the Table View's save dialog opened on " << Utf8(ownDesktop);
  EXPECT_EQ(launcherShells.size(), 1u) << "the launcher starts the desktop's shell";
  // Kymora.exe waited on that shell through the handle it inherited, until the shell took input.
  for (DWORD shell : launcherShells) {
    const std::string waited = "the desktop's shell, process " + std::to_string(shell) + ": WaitForInputIdle gave 0";
    EXPECT_NE(printed.find(waited), std::string::npos) << "Kymora.exe did not wait on the launcher's shell\n" << printed;
  }
  EXPECT_EQ(batches.size(), 1u) << "the launcher starts one Kymora.exe";
  // Other tests' runs start shells of their own meanwhile, and their processes end and leave
  // their ids to others: a shell of this run's Kymora.exe is one it started while held.
  for (DWORD batch : batches)
    EXPECT_TRUE(seen.StartedBy(seen.Handle(batch), L"explorer.exe").empty()) << "Kymora.exe started a shell";

  const fs::path alone = out_.Path() / "alone";
  BatchRun direct = Analyze(arterial + Quoted(alone));
  ASSERT_EQ(direct.exitCode, 0u) << direct.output;
  for (const char* name : {"analysis-view.png", "classifier-view.png", "table-view.txt", "table-view.csv"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadAll(launched / name), ReadAll(alone / name));
  }
}

// A views run started alone runs in Kymora.exe started again on its desktop, which gives the run's
// reason and says that it ended. One ended there without (0: a kill under Wine; 1: Wine's end of a
// process it cannot go on with, which says nothing under WINEDEBUG=-all) is no end of the run's
// own: the Kymora.exe that started it says so and ends 2, never with that code and no word.
TEST_F(BatchPictures, ARunEndedOnItsDesktopWithoutItsReasonSaysSoWhateverTheCodeItEndedWith) {
  const fs::path pause = out_.Path() / "pause";
  for (const DWORD code : {0u, 1u}) {
    SCOPED_TRACE("the run on its desktop ended with " + std::to_string(code));
    std::ofstream(pause) << "the run pauses while this is here";
    const fs::path log = out_.Path() / ("ended-" + std::to_string(code) + ".log");
    PROCESS_INFORMATION run = {};
    {
      ChildVariable pauseAt(L"KYMORA_BATCH_PAUSE_AT_STEP", L"1");
      ChildVariable pauseWhile(L"KYMORA_BATCH_PAUSE_WHILE", pause.c_str());
      ASSERT_TRUE(StartLogged(ChildProcess::BuildPath(KYMORA_EXE),
                              Sample() + L" --channel 2 --type arterial --out " + Quoted(out_.Path() / "out"), log, run));
    }
    SeenProcesses seen;
    const DWORD start = GetTickCount();
    while (ReadAll(log).find("paused before step 1") == std::string::npos &&
           WaitForSingleObject(run.hProcess, 20) == WAIT_TIMEOUT && GetTickCount() - start < kRunLimitMs)
      seen.Gather(L"Kymora.exe");
    seen.Gather(L"Kymora.exe");
    const std::vector<DWORD> onItsDesktop = seen.StartedBy(run.hProcess, L"Kymora.exe");
    EXPECT_EQ(onItsDesktop.size(), 1u) << ReadAll(log);
    for (DWORD batch : onItsDesktop) {
      HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, batch);  // the id held is still its own
      EXPECT_TRUE(process && TerminateProcess(process, code));
      if (process) CloseHandle(process);
    }
    fs::remove(pause);
    if (WaitForSingleObject(run.hProcess, kRunLimitMs) == WAIT_TIMEOUT) TerminateProcess(run.hProcess, 9);
    DWORD exitCode = 0;
    GetExitCodeProcess(run.hProcess, &exitCode);
    CloseHandle(run.hProcess);
    CloseHandle(run.hThread);
    const std::string printed = ReadAll(log);
    EXPECT_EQ(exitCode, 2u) << printed;
    EXPECT_NE(printed.find("Kymora analyze: the run was killed before it ended"), std::string::npos) << printed;
  }
}

}  // namespace
