#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hostbinding/framework/ModuleGuids.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/kymora/SampleRecording.h"
#include "tests/support/WfdbWriter.h"

namespace {

std::wstring TextOf(const GUID& guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

// The index of the first line that begins with prefix, or -1.
int IndexOf(const std::vector<std::wstring>& lines, const std::wstring& prefix) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  return -1;
}

TEST(KymoraStartup, TheModulesStaticInitialisersReachTheRegistryDuringLoadAndAllShutsDownInOrder) {
  using ChildProcess::BuildPath;
  ChildProcess::Result result = ChildProcess::Run(BuildPath(KYMORA_EXE), L"--report \"" + BuildPath(VASORA_DLL) + L"\"");
  ASSERT_EQ(result.exitCode, 0u);
  const std::vector<std::wstring>& lines = result.lines;
  for (const std::wstring& line : lines) std::printf("  %ls\n", line.c_str());

  EXPECT_EQ(IndexOf(lines, L"host.register-framework 0x00000000"), 0);
  int load = IndexOf(lines, L"host.load Vasora.dll");
  int loaded = IndexOf(lines, L"host.loaded Vasora.dll");
  int table = IndexOf(lines, L"registry.classid " + TextOf(Vasora::GUID_VSTableViewEx) + L" ");
  int document = IndexOf(lines, L"registry.classid " + TextOf(Vasora::CVPDocGUID) + L" ");
  ASSERT_GE(load, 0);
  // Both GUIDs are registered while the library loads, each once, in construction order.
  EXPECT_LT(load, table);
  EXPECT_LT(table, document);
  EXPECT_LT(document, loaded);
  EXPECT_EQ(std::count_if(lines.begin() + load, lines.begin() + loaded,
                          [](const std::wstring& l) { return l.compare(0, 17, L"registry.classid ") == 0; }),
            2);
  EXPECT_NE(lines[table].substr(lines[table].rfind(L' ')), lines[document].substr(lines[document].rfind(L' ')));

  int entry = IndexOf(lines, L"host.entry 0x00000000");
  int released = IndexOf(lines, L"host.released");
  int unloaded = IndexOf(lines, L"host.unloaded Vasora.dll");
  int revoked = IndexOf(lines, L"host.revoked");
  EXPECT_LT(loaded, entry);
  EXPECT_LT(entry, released);
  EXPECT_LT(released, unloaded);
  EXPECT_LT(unloaded, revoked);
  EXPECT_EQ(revoked, static_cast<int>(lines.size()) - 1);

  // The entry point registers the channel calculation's settings class and the channel
  // calculation, then the formula functions: head of their list first.
  const wchar_t* functions[] = {L"VasoraSettings", L"Vasora",    L"VSAnalysisV", L"VSRegion",
                                L"VSShowAverage",  L"VSAverage", L"VSAlignV",    L"VSComment"};
  int previous = loaded;
  for (const wchar_t* name : functions) {
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::wstring& l) {
      return l.compare(0, 19, L"framework.register ") == 0 && l.size() > 30 && l.substr(30) == name;
    });
    ASSERT_NE(at, lines.end()) << name;
    EXPECT_GT(at - lines.begin(), previous) << name;
    previous = static_cast<int>(at - lines.begin());
  }

  // The entry point (logged when it returns) hands the three message classes to the message
  // factory, head of their list first.
  int analyze = IndexOf(lines, L"messagefactory.register ");
  ASSERT_GT(analyze, loaded);
  ASSERT_LT(analyze + 2, entry);
  const wchar_t* order[] = {L"VS_Analyze", L"VS_ClearAnalysis", L"VS_TableView_CopyToTabulon"};
  for (int i = 0; i < 3; ++i) {
    const std::wstring& line = lines[analyze + i];
    EXPECT_EQ(line.substr(line.rfind(L' ') + 1), order[i]) << line;
  }
}

// The text after the second blank of a "framework.register <id> <name>" line.
std::wstring RegisteredName(const std::wstring& line) {
  size_t id = line.find(L' ');
  size_t name = line.find(L' ', id + 1);
  return name == std::wstring::npos ? std::wstring() : line.substr(name + 1);
}

TEST(KymoraStartup, TheEntryPointRegistersDocumentAndViewClassesBetweenCalculationsAndMessagesAndTheSelfTestLast) {
  using ChildProcess::BuildPath;
  ChildProcess::Result result = ChildProcess::Run(BuildPath(KYMORA_EXE), L"--report \"" + BuildPath(VASORA_DLL) + L"\"");
  ASSERT_EQ(result.exitCode, 0u);
  const std::vector<std::wstring>& lines = result.lines;
  int loaded = IndexOf(lines, L"host.loaded Vasora.dll");
  int entry = IndexOf(lines, L"host.entry 0x00000000");
  ASSERT_GE(loaded, 0);
  ASSERT_GT(entry, loaded);

  // The pre-release question is asked by the entry point, not while the library loads (the
  // loader lock is held then), and once; the host's interface is taken next.
  int notice = IndexOf(lines, L"application.prerelease");
  EXPECT_GT(notice, loaded);
  EXPECT_LT(notice, entry);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), L"application.prerelease"), 1);
  int hostInterface = IndexOf(lines, L"modulehost.interface");
  EXPECT_GT(hostInterface, notice);

  std::vector<std::wstring> registered;
  int lastClass = -1;
  for (int i = loaded; i < entry; ++i)
    if (lines[i].compare(0, 19, L"framework.register ") == 0) {
      registered.push_back(RegisteredName(lines[i]));
      lastClass = i;
    }
  const std::vector<std::wstring> documentAndViews = {L"Vasora Document", L"Vasora Classifier View",
                                                      L"Vasora Analysis View", L"Vasora Table View"};
  ASSERT_GE(registered.size(), documentAndViews.size());
  // The document and view classes come last among the class objects, in this order, after
  // the calculation classes of the static list.
  EXPECT_EQ(std::vector<std::wstring>(registered.end() - 4, registered.end()), documentAndViews);
  int firstMessage = IndexOf(lines, L"messagefactory.register ");
  int selfTest = IndexOf(lines, L"selftest.register ");
  EXPECT_GT(firstMessage, lastClass);
  EXPECT_GT(selfTest, firstMessage + 2);
  EXPECT_LT(selfTest, entry);
  // The view classes carry number 1 in their framework ids, the document class 0.
  for (int i = loaded; i < entry; ++i) {
    if (lines[i].compare(0, 19, L"framework.register ") != 0) continue;
    std::wstring id = lines[i].substr(19, 10);
    std::wstring name = RegisteredName(lines[i]);
    if (name == L"Vasora Document") {
      EXPECT_EQ(id.substr(6), L"0000") << lines[i];
    } else if (name.find(L" View") != std::wstring::npos) {
      EXPECT_EQ(id.substr(6), L"0001") << lines[i];
    }
  }
}

}  // namespace

namespace {

TEST(KymoraStartup, TheHostProgramCreatesTheModulesDocumentWhichRevokesItsSinkWhenItLeaves) {
  using ChildProcess::BuildPath;
  ChildProcess::Result result =
      ChildProcess::Run(BuildPath(KYMORA_EXE), L"--document \"" + BuildPath(VASORA_DLL) + L"\"");
  ASSERT_EQ(result.exitCode, 0u);
  const std::vector<std::wstring>& lines = result.lines;
  int created = IndexOf(lines, L"host.create-document 0x00000000");
  int registered = IndexOf(lines, L"data.register-sink ");
  int unregistered = IndexOf(lines, L"data.unregister-sink ");
  int detached = IndexOf(lines, L"host.detach-document 0x00000000");
  int released = IndexOf(lines, L"host.released-document 0");
  ASSERT_GE(created, 0);
  EXPECT_LT(registered, created);  // while the document is made
  EXPECT_GT(unregistered, created);
  EXPECT_LT(unregistered, detached);  // revoked when it leaves its host document
  EXPECT_GT(released, detached);      // and the host's release is the last
  EXPECT_GE(IndexOf(lines, L"host.sinks-left 0"), 0);
}

// The lines of a report that begin with prefix, the prefix taken off.
std::vector<std::wstring> LinesOf(const std::vector<std::wstring>& lines, const std::wstring& prefix) {
  std::vector<std::wstring> found;
  for (const std::wstring& line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line.substr(prefix.size()));
  return found;
}

// The report of the views of a document over 30 s of the sample's synthetic pressure (75
// beats a minute) whose beats differ a little in length and height, so that each cycle's
// point in the Classifier View stands apart; made once for the tests that read it.
const ChildProcess::Result& ViewReport() {
  static const ChildProcess::Result result = [] {
    using ChildProcess::BuildPath;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vasora-view-report-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const double seconds = 30.0;
    const Synthetic::Variation beats = {0.03, 0.03, 7};
    const std::filesystem::path header = Synthetic::WriteWfdb(
        folder, "view-report", SampleRecording::kRate, SampleRecording::kGain,
        {{"LVP", Synthetic::Sample(Synthetic::VentricularWaveform(SampleRecording::Ventricle()), SampleRecording::kRate,
                                   0.0, seconds, {}, beats)}},
        "Synthetic left-ventricular pressure, beats of varying length");
    ChildProcess::Result run = ChildProcess::Run(
        BuildPath(KYMORA_EXE), L"--document \"" + BuildPath(VASORA_DLL) + L"\" \"" + header.wstring() + L"\"");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
  }();
  return result;
}

TEST(KymoraStartup, TheHostProgramWorksTheAnalysisViewOfAnAnalysedDocumentThroughItsOwnMessageLoop) {
  const ChildProcess::Result& result = ViewReport();
  ASSERT_EQ(result.exitCode, 0u);
  const std::vector<std::wstring>& lines = result.lines;
  const std::vector<std::wstring> classes = LinesOf(lines, L"host.view-class ");
  const std::vector<std::wstring> titles = LinesOf(lines, L"host.view-title ");
  ASSERT_FALSE(classes.empty());
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(classes[0], L"MVN::Vasora Analysis View");
  EXPECT_EQ(titles[0], L"Vasora Analysis View");
  // The first group, then Right: the next, then End: the last of the two records' groups.
  const std::vector<std::wstring> status = LinesOf(lines, L"host.view-status ");
  ASSERT_EQ(status.size(), 3u);
  EXPECT_EQ(status[0], L"Cycle 2 (using 1 of 1). ");
  EXPECT_EQ(status[1], L"Cycle 3 (using 1 of 1). ");
  EXPECT_EQ(status[2].compare(0, 6, L"Cycle "), 0) << status[2];
  EXPECT_GT(std::stoi(status[2].substr(6)), 20) << status[2];
  const std::vector<std::wstring> clipboard = LinesOf(lines, L"host.clipboard ");
  ASSERT_EQ(clipboard.size(), 1u);
  EXPECT_NE(clipboard[0].find(L"CF_ENHMETAFILE"), std::wstring::npos) << clipboard[0];
  EXPECT_NE(clipboard[0].find(L"CF_METAFILEPICT"), std::wstring::npos) << clipboard[0];
  EXPECT_EQ(LinesOf(lines, L"host.printed "), std::vector<std::wstring>{L"1 view-report.hea: Vasora Analysis View"});
}

// The numbers of a report line, separated by blanks.
std::vector<double> NumbersOf(const std::wstring& line) {
  std::wistringstream in(line);
  std::vector<double> numbers;
  for (std::wstring word; in >> word;) numbers.push_back(std::stod(word, nullptr));
  return numbers;
}

TEST(KymoraStartup, TheHostProgramReadsSelectsHandsOnAndPrintsTheTableView) {
  const ChildProcess::Result& result = ViewReport();
  ASSERT_EQ(result.exitCode, 0u);
  const std::vector<std::wstring>& lines = result.lines;
  for (const std::wstring& line : LinesOf(lines, L"host.table-")) std::printf("  host.table-%ls\n", line.c_str());
  // The program's message loop drew the cells and the buttons' captions on the screen.
  const std::vector<std::wstring> ink = LinesOf(lines, L"host.table-ink ");
  ASSERT_EQ(ink.size(), 1u);
  const std::vector<double> inkPixels = NumbersOf(ink[0]);
  ASSERT_EQ(inkPixels.size(), 2u);
  EXPECT_GT(inkPixels[0], 100) << ink[0];
  EXPECT_GT(inkPixels[1], 10) << ink[0];
  // Every group of the 30 s at 75 beats a minute (37 cycles, the first unused) has its row,
  // under the header, and the summary's four rows come last.
  const std::vector<std::wstring> copy = LinesOf(lines, L"host.table-copy ");
  ASSERT_EQ(copy.size(), 1u);
  std::wistringstream words(copy[0]);
  int copied = 0;
  std::wstring avg, min, max, count;
  words >> copied >> avg >> min >> max >> count;
  EXPECT_GE(copied, 1 + 34 + 1 + 4) << copy[0];
  EXPECT_EQ(avg + L" " + min + L" " + max + L" " + count, L"Avg Min Max Count");
  // The third row is the third group: its cycle is the fourth (the first is unused).
  EXPECT_EQ(LinesOf(lines, L"host.table-current "), std::vector<std::wstring>{L"Cycle 4 (using 1 of 1). "});
  // The selected row went to the Tabulon.
  const std::vector<std::wstring> tabulon = LinesOf(lines, L"host.table-tabulon ");
  ASSERT_EQ(tabulon.size(), 1u);
  EXPECT_GT(std::stoi(tabulon[0]), 0);
  // The Analysis View's next-group key made the fourth group current, and the Table View
  // selected its row: Copy gives the titles and that row alone (row header 4, and the fifth
  // cycle as its first and last cycle).
  EXPECT_EQ(LinesOf(lines, L"host.table-chosen "), std::vector<std::wstring>{L"Cycle 5 (using 1 of 1). "});
  const std::vector<std::wstring> selected = LinesOf(lines, L"host.table-selected ");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].compare(0, 4, L"2 4|"), 0) << selected[0];
  EXPECT_NE(selected[0].find(L"|5|5|1"), std::wstring::npos) << selected[0];
  // A double-click on a measurement column's title, answered with 3 figures in its format
  // dialog, changed that one column of the row; the document saved and opened again shows
  // the row the same.
  EXPECT_TRUE(LinesOf(lines, L"host.table-format-missing").empty());
  const std::vector<std::wstring> unformatted = LinesOf(lines, L"host.table-unformatted ");
  const std::vector<std::wstring> formatted = LinesOf(lines, L"host.table-formatted ");
  ASSERT_EQ(unformatted.size(), 1u);
  ASSERT_EQ(formatted.size(), 1u);
  auto fields = [](const std::wstring& row) {
    std::vector<std::wstring> split;
    std::wistringstream in(row);
    for (std::wstring field; std::getline(in, field, L'|');) split.push_back(field);
    return split;
  };
  const std::vector<std::wstring> before = fields(unformatted[0]), after = fields(formatted[0]);
  ASSERT_EQ(before.size(), after.size()) << formatted[0];
  std::vector<std::wstring> changed;
  for (size_t i = 0; i < after.size(); ++i)
    if (before[i] != after[i]) changed.push_back(before[i] + L" -> " + after[i]);
  ASSERT_EQ(changed.size(), 1u) << formatted[0];
  const std::wstring figures = changed[0].substr(changed[0].find(L"> ") + 2);
  const size_t firstFigure = figures.find_first_of(L"123456789");
  ASSERT_NE(firstFigure, std::wstring::npos) << changed[0];
  EXPECT_EQ(std::count_if(figures.begin() + firstFigure, figures.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }), 3) << changed[0];
  EXPECT_EQ(LinesOf(lines, L"host.table-saved "), std::vector<std::wstring>{L"0x00000000 1"});
  EXPECT_EQ(LinesOf(lines, L"host.table-loaded "), std::vector<std::wstring>{L"0x00000000"});
  EXPECT_EQ(LinesOf(lines, L"host.table-reopened "), formatted);
  // The grids printed through the host's print service, titled by the document.
  const std::vector<std::wstring> printed = LinesOf(lines, L"host.table-printed ");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_GE(std::stoi(printed[0]), 1);
  EXPECT_NE(printed[0].find(L" view-report.hea:"), std::wstring::npos) << printed[0];
}

TEST(KymoraStartup, TheHostProgramDragsTheClassifierViewsMaximumDurationSideLeftOfThePointsWhichTurnRed) {
  const ChildProcess::Result& result = ViewReport();
  ASSERT_EQ(result.exitCode, 0u);
  const std::vector<std::wstring>& lines = result.lines;
  for (const std::wstring& line : LinesOf(lines, L"host.classifier"))
    std::printf("  host.classifier%ls\n", line.c_str());
  EXPECT_EQ(LinesOf(lines, L"host.view-class "),
            (std::vector<std::wstring>{L"MVN::Vasora Analysis View", L"MVN::Vasora Classifier View",
                                       L"Vasora Table View", L"Vasora Table View"}));
  EXPECT_EQ(LinesOf(lines, L"host.view-title "),
            (std::vector<std::wstring>{L"Vasora Analysis View", L"Vasora Classifier View", L"Vasora TableViewEx",
                                       L"Vasora TableViewEx"}));
  ASSERT_EQ(LinesOf(lines, L"host.classifier-drag ").size(), 1u);
  // Before and after the drag: the stored limits (minimum, maximum, all good), the columns of
  // the two duration sides on the screen, and a point's position and colour.
  const std::vector<std::wstring> box = LinesOf(lines, L"host.classifier-box ");
  const std::vector<std::wstring> sides = LinesOf(lines, L"host.classifier-sides ");
  const std::vector<std::wstring> point = LinesOf(lines, L"host.classifier-point ");
  ASSERT_EQ(box.size(), 2u);
  ASSERT_EQ(sides.size(), 2u);
  ASSERT_EQ(point.size(), 2u);
  const std::vector<double> boxBefore = NumbersOf(box[0]), boxAfter = NumbersOf(box[1]);
  ASSERT_EQ(boxBefore.size(), 3u);
  ASSERT_EQ(boxAfter.size(), 3u);
  const double period = 60.0 / SampleRecording::kHeartRate;
  // The box fitted around the beats while every cycle counts as good...
  EXPECT_LT(boxBefore[0], period);
  EXPECT_GT(boxBefore[1], period);
  EXPECT_EQ(boxBefore[2], 1);
  // ...and after the drag a shorter maximum period is stored and only the box's cycles count;
  // the minimum stays.
  EXPECT_EQ(boxAfter[0], boxBefore[0]);
  EXPECT_GT(boxAfter[1], boxAfter[0]);
  EXPECT_LT(boxAfter[1], boxBefore[1]);
  EXPECT_EQ(boxAfter[2], 0);
  // On the screen the side moved from the right of the points to their left, and the
  // repainted points changed from green (inside the box) to red (outside it).
  const std::vector<double> sidesBefore = NumbersOf(sides[0]), sidesAfter = NumbersOf(sides[1]);
  const std::vector<double> pointBefore = NumbersOf(point[0].substr(0, point[0].rfind(L' ')));
  const std::vector<double> pointAfter = NumbersOf(point[1].substr(0, point[1].rfind(L' ')));
  ASSERT_EQ(sidesBefore.size(), 2u);
  ASSERT_EQ(sidesAfter.size(), 2u);
  ASSERT_EQ(pointBefore.size(), 2u);
  ASSERT_EQ(pointAfter.size(), 2u);
  EXPECT_LT(sidesBefore[0], pointBefore[0]);
  EXPECT_GT(sidesBefore[1], pointBefore[0]);
  EXPECT_LT(sidesAfter[0], sidesAfter[1]);
  EXPECT_LT(sidesAfter[1], pointAfter[0]);
  EXPECT_EQ(point[0].substr(point[0].rfind(L' ') + 1), L"0x0000BF00");
  EXPECT_EQ(point[1].substr(point[1].rfind(L' ') + 1), L"0x000000D5");
}

}  // namespace

namespace {

TEST(KymoraStartup, TheHostRunsTheModulesSelfTestThroughItsRegistry) {
  using ChildProcess::BuildPath;
  ChildProcess::Result result =
      ChildProcess::Run(BuildPath(KYMORA_EXE), L"--selftest \"" + BuildPath(VASORA_DLL) + L"\"");
  ASSERT_EQ(result.exitCode, 0u);
  const std::vector<std::wstring>& lines = result.lines;
  int registered = IndexOf(lines, L"selftest.register vasora-document-tests");
  int entry = IndexOf(lines, L"host.entry 0x00000000");
  int released = IndexOf(lines, L"host.released");
  ASSERT_GE(registered, 0);
  // The fixture offers one test; the host runs it after the entry point, before it lets the
  // module's objects go.
  std::vector<int> runs;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].compare(0, 13, L"selftest.run ") == 0) runs.push_back(i);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(lines[runs[0]], L"selftest.run vasora-document-tests Vasora_Document::TestCalculations passed");
  EXPECT_GT(runs[0], entry);
  EXPECT_LT(runs[0], released);
}

}  // namespace
