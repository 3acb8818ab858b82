// The document's menu and commands, its host notifications and the analysis manager, and
// its services for the views, all reached the way the host reaches them: commands through
// the host's command routing and menu bar, notifications through the host document's
// subject, automation messages by name through the router.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/document/Doc.h"
#include "analysis/document/DocumentClasses.h"
#include "analysis/document/TableOptionsEditor.h"
#include "foundation/MessageBox.h"
#include "platform/owl/Application.h"
#include "graph/PlotData.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "platform/zef/CommandServices.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostMenuBar.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostWindows.h"
#include "platform/zef/ModuleDocument.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/HostFixture.h"
#include "tests/support/ModalScript.h"
#include "tests/support/SyntheticPressure.h"
#include "tests/support/TestSupport.h"
#include "tests/platform/zef/TestRecordings.h"
#include "platform/zef/recording/RecordingReader.h"
#include "resources/DialogIds.h"
#include "views/SettingsDialog.h"
#include "tests/views/ViewTestSupport.h"
#include "views/TableViewOptionsDialog.h"
#include "views/ViewClasses.h"

namespace {

using Vasora::Doc;

using namespace DocumentFixture;

// Answers every message box with a chosen button and counts them.
int boxes = 0;
// The answer the next box gets. A test changes it between two commands to walk both branches of
// one question.
int boxAnswer = IDOK;
// The handler is a plain function and can carry no state of its own, so the count and the answer
// live at namespace scope.
int AnswerBox(HWND, const wchar_t*, const wchar_t*, UINT) {
  ++boxes;
  return boxAnswer;
}

// Routes message boxes to AnswerBox for the length of one test, so no command under test can stop
// at a real box, and gives the tests access to the host's call log.
class CommandsTest : public ::testing::Test {
 protected:
  // The counter and the answer outlive a test, so both start afresh here. That lets the tests
  // compare boxes with absolute numbers.
  void SetUp() override {
    RegisterModuleObjects();
    boxes = 0;
    boxAnswer = IDOK;
    previous_ = MVN::SetMessageBoxHandler(AnswerBox);
  }
  void TearDown() override {
    // Puts back the handler that SetUp replaced, so tests outside this fixture don't inherit
    // AnswerBox.
    MVN::SetMessageBoxHandler(previous_);
  }
  // Collects the host log's lines that begin with the prefix, in log order. The log belongs to the
  // shared host and is not emptied by SetUp, so a test that expects an exact list or an empty one
  // must clear the log first.
  std::vector<std::wstring> LogLines(const wchar_t* prefix) {
    std::vector<std::wstring> found;
    for (const std::wstring& line : HostFixture::Host().log().Lines())
      if (line.compare(0, wcslen(prefix), prefix) == 0) found.push_back(line);
    return found;
  }
  // The handler in force before SetUp, held only to be restored in TearDown.
  MVN::MessageBoxHandler previous_ = nullptr;
};

TEST_F(CommandsTest, TheMenuIsBuiltOnTheDocumentClassBindingInItsOrder) {
  // The binding is reached through its interface and then cast to the host's concrete class, which
  // is what exposes the recorded entries. The reinterpret_cast adjusts no address, so it relies on
  // MenuBinding giving exactly an ICommandBinding pointer; the dynamic_cast gives null for any
  // other implementation.
  auto* binding = dynamic_cast<ZefStandIn::CommandBinding*>(
      reinterpret_cast<ZEF::ICommandBinding*>(DocumentClass().MenuBinding()));
  ASSERT_NE(binding, nullptr);
  struct Item {
    bool isCommand;
    ULONG number;
    ULONG stringId;
    const wchar_t* path;
  };
  // The order of the rows is the order on the menu. Separators and the group have no number and no
  // string id. Reselect has number 9 but the highest string id, 2176, so the ids don't rise with
  // the position and each must be matched by itself.
  const Item expected[] = {
      {false, 0, 0, L""},  // the group (title "Vasora", category "VASORA")
      {true, 0, 2000, L"Pressure^EXTENSION|"},
      {true, 2, 2016, L"Pressure|&Settings..."},
      {false, 0, 0, L"Pressure|-"},
      {true, 3, 2032, L"Pressure|&Classifier View"},
      {true, 4, 2048, L"Pressure|&Analysis View"},
      {true, 5, 2064, L"Pressure|&Table View"},
      {false, 0, 0, L"Pressure|-"},
      {true, 6, 2096, L"Pressure|Show Cycle &Markers"},
      {true, 7, 2104, L"Pressure|Classify all Cycles &Good"},
      {true, 8, 2112, L"Pressure|Analy&ze while sampling"},
      {false, 0, 0, L"Pressure|-"},
      {true, 9, 2176, L"Pressure|&Reselect Analyzed Data"},
      {true, 10, 2128, L"Pressure|C&lear Analysis"},
      {true, 11, 2144, L"Pressure|A&nalyze"},
  };
  std::vector<const ZefStandIn::HostCommand*> entries = binding->Entries();
  // Must stop the test on a mismatch, because the loop below indexes the expected rows by the
  // position in the entries.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ZefStandIn::HostCommand::Entry& entry = entries[i]->MenuEntry();
    EXPECT_EQ(entry.isCommand, expected[i].isCommand) << i;
    EXPECT_EQ(entry.number, expected[i].number) << i;
    EXPECT_EQ(entry.stringId, expected[i].stringId) << i;
    EXPECT_EQ(entry.path, expected[i].path) << i;
  }
  EXPECT_EQ(entries[0]->MenuEntry().title, L"Vasora");
  // The commands with images carry "VASORA" as their second text.
  EXPECT_NE(entries[2]->Description().find(L"111 \"VASORA\""), std::wstring::npos) << entries[2]->Description();
}

// Runs one document through six states and compares eight commands in each. The document is
// reused, so every row has to undo the sampling and the block it started.
TEST_F(CommandsTest, EveryCommandIsEnabledAsTheDocumentsStateAllows) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  struct Case {
    const char* name;
    bool sampling, blockOpen, whileSampling, present;
    // Settings, views, markers, all good, while sampling, reselect, clear, analyze
    bool enabled[8];
  };
  // Each row is a document state, each column a command in the order of the list below. Settings
  // goes off as soon as sampling starts. Clear Analysis goes off without an analysis, and also
  // while sampling with online analysis on. An open block turns off Analyze and the online switch;
  // with online analysis on as well, Reselect and Clear Analysis go off too.
  const Case cases[] = {
      {"idle", false, false, false, false, {true, true, true, true, true, false, false, true}},
      {"analysed", false, false, false, true, {true, true, true, true, true, true, true, true}},
      {"sampling", true, false, false, true, {false, true, true, true, true, true, true, true}},
      {"sampling, online", true, false, true, true, {false, true, true, false, true, true, false, true}},
      {"block open", true, true, false, true, {false, true, true, true, false, true, true, false}},
      {"block open, online", true, true, true, true, {false, true, true, false, false, false, false, false}},
  };
  // The order must match the eight flags of a row, since both are read with the same index.
  const USHORT commands[] = {kSettings, kClassifierView, kShowCycleMarkers, kClassifyAllGood,
                             kAnalyzeWhileSampling, kReselect, kClearAnalysis, kAnalyze};
  for (const Case& c : cases) {
    open.doc->Settings().analyzeWhileSampling = c.whileSampling;
    // Set before the sampling calls so that they already run in the row's state, and once more
    // after them for the flag they may change.
    open.doc->Settings().analysisPresent = c.present;
    // Sampling starts before the block opens, and the end of the loop closes them the other way
    // round, as a block lies within a sampling run.
    if (c.sampling) open.doc->SamplingStarted(0);
    if (c.blockOpen) open.doc->BlockStarted(0, 0, 0.0, 0, 0, 0, 0, 0, 0, 0, VARIANT_FALSE);
    open.doc->Settings().analysisPresent = c.present;  // sampling may have set it
    for (std::size_t i = 0; i < std::size(commands); ++i) {
      OpenDocument::Shown state = open.State(commands[i]);
      // Checked apart from the value: a command whose handler never answered could otherwise pass
      // on the default of the flag.
      EXPECT_TRUE(state.enabledSet) << c.name << " " << commands[i];
      EXPECT_EQ(state.enabled, c.enabled[i]) << c.name << " command " << commands[i];
    }
    // Brings the document back to idle for the next row; a block left open would falsify the
    // states that follow.
    if (c.blockOpen) open.doc->BlockEnded(0, 0);
    if (c.sampling) open.doc->SamplingStopped(0);
  }
  // The views, Help and Table View Options are always enabled.
  for (USHORT n : {kAnalysisView, kTableView, kHelp, kTableViewOptions}) EXPECT_TRUE(open.State(n).enabled) << n;
}

TEST_F(CommandsTest, CheckMarksAndTheAnalyzeTextFollowTheSettings) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  // A reference to the document's live settings, so each write below is seen by the next state
  // query without any command being run.
  Vasora::AnalysisSettings& s = open.doc->Settings();
  // Both values are tried, so a mark that is stuck on or off fails in one of the two passes.
  for (bool on : {false, true}) {
    s.showCycleMarkers = on;
    s.classifier.classifyAllGood = on;
    s.analyzeWhileSampling = on;
    EXPECT_EQ(open.State(kShowCycleMarkers).check, on ? 1 : 0);
    EXPECT_EQ(open.State(kClassifyAllGood).check, on ? 1 : 0);
    EXPECT_EQ(open.State(kAnalyzeWhileSampling).check, on ? 1 : 0);
  }
  // The item names what the next run will cover, so its text has to be asked for again after the
  // setting changes.
  s.wholeChannel = true;
  EXPECT_EQ(open.State(kAnalyze).text, L"A&nalyze Channel");
  s.wholeChannel = false;
  EXPECT_EQ(open.State(kAnalyze).text, L"A&nalyze Selection");
}

// Executes both commands through the host and checks their effect on the detector, the settings
// and the persistence state.
TEST_F(CommandsTest, AnalyzeAndClearAnalysisRunThroughTheDocumentsOwnMessages) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  // Opening the document may already have logged routing. After this, a routed message in the log
  // can only come from the commands below.
  HostFixture::Host().log().Clear();
  EXPECT_EQ(open.Host().Execute(Command(kAnalyze)), S_OK);
  std::size_t cycles = open.doc->Detector().CycleCount();
  EXPECT_GT(cycles, 10u);
  EXPECT_TRUE(open.doc->Settings().analysisPresent);
  // An analysis is content to be saved: the run marks the document as changed and ties it to the
  // file.
  EXPECT_TRUE(open.doc->Persistence().modified);
  EXPECT_TRUE(open.doc->Persistence().registeredWithFile);
  // The command went out as the document's "VS_Analyze" message and came back to it.
  EXPECT_FALSE(LogLines(L"router.route").empty());
  // Clearing has to undo both halves, the detector's results and the flag that says an analysis
  // exists.
  EXPECT_EQ(open.Host().Execute(Command(kClearAnalysis)), S_OK);
  EXPECT_EQ(open.doc->Detector().CycleCount(), 0u);
  EXPECT_FALSE(open.doc->Settings().analysisPresent);
}

TEST_F(CommandsTest, TheAutomationMessagesAnalyseAndClearAndAreIgnoredWhileABlockIsRecorded) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  open.Host().SendAutomationMessage(L"VS_Analyze");
  // Kept as the reference for the later run over the same data, which must find the same number of
  // cycles.
  std::size_t cycles = open.doc->Detector().CycleCount();
  EXPECT_GT(cycles, 10u);
  open.Host().SendAutomationMessage(L"VS_ClearAnalysis");
  EXPECT_EQ(open.doc->Detector().CycleCount(), 0u);
  // While a block is recorded "VS_Analyze" does nothing.
  open.doc->BlockStarted(0, 0, 0.0, 0, 0, 0, 0, 0, 0, 0, VARIANT_FALSE);
  // The detector was emptied just before, so a run that was not refused would show as a count
  // above zero.
  open.Host().SendAutomationMessage(L"VS_Analyze");
  EXPECT_EQ(open.doc->Detector().CycleCount(), 0u);
  open.doc->BlockEnded(0, 0);
  // While sampling online "VS_ClearAnalysis" leaves the analysis.
  open.Host().SendAutomationMessage(L"VS_Analyze");
  // A precondition for the next check: without results in place, an ignored clear and an obeyed
  // one would look the same.
  ASSERT_EQ(open.doc->Detector().CycleCount(), cycles);
  // Both conditions are needed for the refusal, online analysis switched on and sampling running.
  // Sampling alone leaves Clear Analysis available, as the table of states above shows.
  open.doc->Settings().analyzeWhileSampling = true;
  open.doc->SamplingStarted(0);
  open.Host().SendAutomationMessage(L"VS_ClearAnalysis");
  EXPECT_EQ(open.doc->Detector().CycleCount(), cycles);
  open.doc->SamplingStopped(0);
  // An unknown name is reported to the sender as a bad argument instead of being dropped silently.
  EXPECT_EQ(open.Host().SendAutomationMessage(L"VS_NoSuchMessage"), E_INVALIDARG);
}

TEST_F(CommandsTest, CopyToTabulonGoesToTheDocumentsTableViewManager) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  open.Host().SendAutomationMessage(L"VS_TableView_CopyToTabulon");
  // The manager was made on first use; what it adds is the table's own.
  EXPECT_NE(open.doc->GetTableViewManager(), nullptr);
}

TEST_F(CommandsTest, TheViewCommandsOpenTheirViewInAHostFrame) {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  // Made and bound once per process, since the host is shared and the static initialiser doesn't
  // run again if the test is repeated. The extra AddRef keeps a reference behind the static
  // pointer, which is never released.
  static Vasora::ClassifierViewClass* classifier = [&] {
    auto* made = new Vasora::ClassifierViewClass;
    made->AddRef();
    host.views().BindViewClass(made);
    return made;
  }();
  // Bound in the same way as the classifier's class. Without a bound class the command would
  // succeed but open nothing, which the Analysis View shows further down.
  static Vasora::TableViewClass* table = [&] {
    auto* made = new Vasora::TableViewClass;
    made->AddRef();
    host.views().BindViewClass(made);
    return made;
  }();
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  EXPECT_EQ(open.Host().Execute(Command(kClassifierView)), S_OK);
  EXPECT_EQ(open.Host().Execute(Command(kTableView)), S_OK);
  ASSERT_EQ(host.DocumentViews().size(), 2u);
  // The document must also hold each view in its own slot, and of the right class; the host's
  // count of two would not reveal swapped slots.
  EXPECT_NE(dynamic_cast<Vasora::ClassifierView*>(open.doc->View(Doc::kClassifierSlot)), nullptr);
  EXPECT_NE(dynamic_cast<Vasora::VSTableViewEx*>(open.doc->View(Doc::kTableSlot)), nullptr);
  // The Analysis View's class is not bound: nothing opens.
  EXPECT_EQ(open.Host().Execute(Command(kAnalysisView)), S_OK);
  // Still two: the command reports success, yet adds no view.
  EXPECT_EQ(host.DocumentViews().size(), 2u);
  // Closing the document has to take its views with it, or the host would keep views on a closed
  // document.
  open.Host().Close();
  EXPECT_TRUE(host.DocumentViews().empty());
  // The two pointers exist only for their initialisers; the casts keep the compiler from warning
  // about unused variables.
  static_cast<void>(classifier);
  static_cast<void>(table);
}

TEST_F(CommandsTest, CycleMarkersReselectClassifyAllGoodAndHelp) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  // The commands below toggle these flags, so both need a known starting value for the first call
  // to mean "on".
  open.doc->Settings().showCycleMarkers = false;
  open.doc->Settings().classifier.classifyAllGood = false;
  open.Host().Execute(Command(kAnalyze));
  std::size_t cycles = open.doc->Detector().CycleCount();
  ASSERT_GT(cycles, 0u);
  // With markers off, the analysis itself writes no comments, so those counted next come from the
  // command.
  ASSERT_TRUE(open.site_->Comments().empty());
  // Show Cycle Markers writes one comment per cycle, and off removes them.
  open.Host().Execute(Command(kShowCycleMarkers));
  EXPECT_TRUE(open.doc->Settings().showCycleMarkers);
  EXPECT_EQ(open.site_->Comments().size(), cycles);
  open.Host().Execute(Command(kShowCycleMarkers));
  EXPECT_FALSE(open.doc->Settings().showCycleMarkers);
  EXPECT_TRUE(open.site_->Comments().empty());
  // Reselect shows the analysed range of the analysed channel as the host's selection.
  open.Host().Execute(Command(kReselect));
  // The range may span records, so a position is a record and a sample. The checks take the record
  // from the start and the sample from the end.
  EXPECT_EQ(open.view_->SelectionStart().record, open.doc->Settings().rangeStart.record);
  EXPECT_EQ(open.view_->SelectionEnd().sample, open.doc->Settings().rangeEnd.sample);
  EXPECT_EQ(open.view_->SelectedChannel(), open.doc->Settings().channel);
  // The selection gets the full vertical range of the host's sample values, not the extent of the
  // pressures found.
  EXPECT_EQ(open.view_->SelectedRange().top, 32000.0);
  EXPECT_EQ(open.view_->SelectedRange().bottom, -32000.0);
  // Classify All Cycles as Good: on analyses the stored range again and fits the box...
  open.doc->Detector().Reset();
  open.Host().Execute(Command(kClassifyAllGood));
  EXPECT_TRUE(open.doc->Settings().classifier.classifyAllGood);
  // The results were reset just before, so the same count as in the first run shows that the
  // command analysed again over the range kept in the settings.
  EXPECT_EQ(open.doc->Detector().CycleCount(), cycles);
  // Remembered to prove later that switching off leaves the box where switching on put it.
  double boxMax = open.doc->Settings().classifier.boxMaxDuration;
  EXPECT_GT(boxMax, open.doc->Detector().MaxDuration());
  // ... and off neither analyses nor moves the box.
  open.doc->Detector().Reset();
  open.Host().Execute(Command(kClassifyAllGood));
  EXPECT_FALSE(open.doc->Settings().classifier.classifyAllGood);
  // Again the detector was reset first; a count that stays at zero shows that switching off starts
  // no run.
  EXPECT_EQ(open.doc->Detector().CycleCount(), 0u);
  EXPECT_EQ(open.doc->Settings().classifier.boxMaxDuration, boxMax);
  // Help asks the host application for the module's introduction.
  HostFixture::Host().log().Clear();
  open.Host().Execute(Command(kHelp));
  EXPECT_EQ(LogLines(L"application.help"), std::vector<std::wstring>{L"application.help VasoraHelp vs_intro"});
}

// Online analysis goes on from the end of an existing analysis, so one that stops short of the end
// of the data is dropped, after a question. The test answers that question both ways.
TEST_F(CommandsTest, TurningOnOnlineAnalysisAfterAShorterAnalysisAsksFirst) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  // Positions are written as sample, then record: samples 0 to 6000 of record 0.
  open.view_->Select({0, 0}, {6000, 0});
  // Without this the run would take the whole channel and end at the end of the data, where no
  // question is asked.
  open.doc->Settings().wholeChannel = false;
  open.Host().Execute(Command(kAnalyze));
  ASSERT_TRUE(open.doc->Settings().analysisPresent);
  boxAnswer = IDCANCEL;
  open.Host().Execute(Command(kAnalyzeWhileSampling));
  // Cancel has to leave everything alone, the switch off and the analysis in place.
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(open.doc->Settings().analyzeWhileSampling);
  EXPECT_TRUE(open.doc->Settings().analysisPresent);
  boxAnswer = IDOK;
  open.Host().Execute(Command(kAnalyzeWhileSampling));
  // The second question shows that the refusal was not remembered. With OK the switch goes on and
  // the short analysis is dropped.
  EXPECT_EQ(boxes, 2);
  EXPECT_TRUE(open.doc->Settings().analyzeWhileSampling);
  EXPECT_FALSE(open.doc->Settings().analysisPresent);
  // An analysis that ends at the end of the data asks nothing.
  open.doc->Settings().analyzeWhileSampling = false;
  // The run now reaches the end of the data, so the same command goes through and the count of
  // boxes stays at two.
  open.doc->Settings().wholeChannel = true;
  open.Host().Execute(Command(kAnalyze));
  open.Host().Execute(Command(kAnalyzeWhileSampling));
  EXPECT_EQ(boxes, 2);
  EXPECT_TRUE(open.doc->Settings().analyzeWhileSampling);
}

// Opens the modal dialog twice, once confirmed and once cancelled, and follows the settings on
// their way in and out: the selection and scaling captured before it opens, and the edited record
// taken over afterwards.
TEST_F(CommandsTest, SettingsTakesTheConfirmedRecordWholeAndAnalysesAgain) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  // The channel's converter steps are a thousandth of a unit, known only for any record.
  open.recording_->SetChannelScaling(0, {1.0, 7, 0.001, 0.0});
  open.view_->Select({100, 1}, {4100, 1});
  TestSupport::AllowDialogs modal;
  // A value that no window has, so that the comparison with the main window fails if the script
  // never reached the dialog.
  HWND owner = reinterpret_cast<HWND>(1);
  Vasora::AnalysisSettings seen;
  // Runs while the command is blocked in the dialog. The settings are copied before the controls
  // are changed, so the copy shows what the dialog was opened with. IDOK is posted, not sent, so
  // this step has returned before the dialog closes.
  auto confirm = [&] {
    HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
    if (!dialog) return false;
    owner = ::GetWindow(dialog, GW_OWNER);
    if (auto* settings = dynamic_cast<Vasora::SettingsDialog*>(OWL::GetWindowPtr(dialog))) seen = settings->Settings();
    ::SetDlgItemTextW(dialog, IDC_SETTINGS_CYCLES_TO_AVERAGE, L"3");
    ::SendDlgItemMessageW(dialog, IDC_SETTINGS_ARTERIAL, BM_CLICK, 0, 0);
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return true;
  };
  {
    // Has to exist before the command runs, because Execute doesn't return until the dialog is
    // closed.
    TestSupport::ModalScript script({confirm});
    open.Host().Execute(Command(kSettings));
    EXPECT_TRUE(script.Finished());
  }
  HWND main = nullptr;
  HostFixture::Host().application().GetMainWindow(&main);
  EXPECT_EQ(owner, main);
  // The dialog saw the captured selection and scaling.
  EXPECT_EQ(seen.previewRecord, 1);
  EXPECT_EQ(seen.previewStart.sample, 100);
  EXPECT_EQ(seen.previewEnd.sample, 4100);
  EXPECT_EQ(seen.previewCompression, 10.0);
  // 64000 steps of the converter at 0.001 of a unit each give a range of 64.
  EXPECT_DOUBLE_EQ(seen.channelRange, 64.0);
  EXPECT_EQ(seen.unitFlag, 7);
  EXPECT_EQ(open.doc->Settings().cyclesToAverage, 3);
  EXPECT_EQ(open.doc->Settings().pressureType, Vasora::kArterialPressure);
  // Nothing had been analysed before, so this flag shows that confirming the dialog ran an
  // analysis.
  EXPECT_TRUE(open.doc->Settings().analysisPresent);
  EXPECT_TRUE(open.doc->Persistence().modified);
  // Cancel changes nothing.
  auto cancel = [&] {
    HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
    if (!dialog) return false;
    ::SetDlgItemTextW(dialog, IDC_SETTINGS_CYCLES_TO_AVERAGE, L"9");
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return true;
  };
  {
    TestSupport::ModalScript script({cancel});
    open.Host().Execute(Command(kSettings));
    EXPECT_TRUE(script.Finished());
  }
  // The 9 typed before cancelling must not get through; the 3 confirmed earlier stays.
  EXPECT_EQ(open.doc->Settings().cyclesToAverage, 3);
}

TEST_F(CommandsTest, ChannelScalingWithoutAnAnswerKeepsItsDefaults) {
  Vasora::AnalysisSettings s;
  // Values unlike the defaults, so that the call must write them back and can't pass by leaving
  // them untouched.
  s.unitScale = 5;
  s.channelRange = 3;
  s.UpdateChannelScaling(nullptr);
  EXPECT_EQ(s.unitScale, 1.0);
  EXPECT_EQ(s.unitFlag, 1);
  EXPECT_EQ(s.channelRange, 10.0);
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  s.previewRecord = 0;
  s.UpdateChannelScaling(open.doc->DataObject());
  // Having a data object is not enough: the range departs from 10 only when the recording knows
  // the converter's step for the channel.
  EXPECT_EQ(s.channelRange, 10.0);  // no converter scaling for the channel
}

// Checks the fallback query by query. The record of the selection is asked first, and "any record"
// only if that gives no answer, separately for the unit and for the scaling.
TEST_F(CommandsTest, ChannelScalingAsksTheSelectionRecordThenAnyRecord) {
  using Scaling = ZefStandIn::HostRecording::ChannelScaling;
  // One host configuration, the settings expected from it, and the queries expected in the
  // recording's log.
  struct Case {
    const char* name;
    Scaling host;
    double unitScale;
    LONG unitFlag;
    double channelRange;
    std::vector<std::wstring> unitQueries, scalingQueries;  // records asked, in order
  };
  // A query is logged as record and channel. Record 1 is the selection's; -2 asks for any record.
  const std::vector<std::wstring> first = {L"1 0"}, retried = {L"1 0", L"-2 0"};
  // The range is 64000 times the size of the step: 0.001 gives 64 and 0.002 gives 128. A step of
  // -0.001 also gives 64, as only its magnitude counts. A derived unit answers with flag 1 in
  // place of the host's 7. Without a converter both scaling queries are spent and the range stays
  // at 10.
  const Case cases[] = {
      {"known in the record", {2.5, 7, 0.001, 0.0}, 2.5, 7, 64.0, first, first},
      {"unit only for any record", {2.5, 7, 0.001, 0.0, false, true, false}, 2.5, 7, 64.0, retried, first},
      {"scaling only for any record", {2.5, 7, 0.002, 0.0, false, false, true}, 2.5, 7, 128.0, first, retried},
      {"derived unit", {2.5, 7, 0.001, 0.0, true}, 2.5, 1, 64.0, first, first},
      {"inverted converter", {2.5, 7, -0.001, 0.0}, 2.5, 7, 64.0, first, first},
      {"no converter", {2.5, 7}, 2.5, 7, 10.0, first, retried},
  };
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open.recording_->SetChannelScaling(0, c.host);
    // Cleared after the scaling is set and before the update, so that the log holds only the
    // queries of this row.
    open.recording_->Log().Clear();
    // New settings for each row, so a value left over from the row before can't pass for an
    // answer.
    Vasora::AnalysisSettings s;
    s.channel = 0;
    s.previewRecord = 1;
    s.UpdateChannelScaling(open.doc->DataObject());
    EXPECT_EQ(s.unitScale, c.unitScale);
    EXPECT_EQ(s.unitFlag, c.unitFlag);
    EXPECT_DOUBLE_EQ(s.channelRange, c.channelRange);
    const ZefStandIn::CallLog& log = open.recording_->Log();
    std::vector<std::wstring> unitQueries, scalingQueries;
    // Cuts off the call's name and the space after it, 22 characters here and 25 for the longer
    // name below, and leaves only the arguments, such as "1 0".
    for (const std::wstring& line : log.LinesOf(L"recording.unit-object")) unitQueries.push_back(line.substr(22));
    for (const std::wstring& line : log.LinesOf(L"recording.sample-scaling")) scalingQueries.push_back(line.substr(25));
    EXPECT_EQ(unitQueries, c.unitQueries);
    EXPECT_EQ(scalingQueries, c.scalingQueries);
  }
}

TEST_F(CommandsTest, ChannelScalingWithoutADataObjectAsksNothing) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  // A scaling that would be noticed: if the recording were asked in spite of the null data object,
  // the unit scale would come out as 2.5.
  open.recording_->SetChannelScaling(0, {2.5, 7, 0.001, 0.0});
  open.recording_->Log().Clear();
  Vasora::AnalysisSettings s;
  s.unitScale = 5;
  s.unitFlag = 7;
  s.channelRange = 3;
  s.UpdateChannelScaling(nullptr);
  EXPECT_EQ(s.unitScale, 1.0);
  EXPECT_EQ(s.unitFlag, 1);
  EXPECT_EQ(s.channelRange, 10.0);
  // A host document without a recording gives no selection and the same defaults.
  MVN::COMPtr<ZefStandIn::HostDocumentContainer> bare(new ZefStandIn::HostDocumentContainer(nullptr));
  s.unitScale = 5;
  s.CaptureSelection(static_cast<ZEF::IHostDocument*>(bare.get()));
  EXPECT_EQ(s.unitScale, 1.0);
  EXPECT_EQ(s.channelRange, 10.0);
  EXPECT_EQ(s.previewCompression, 1.0);
  // Covers both calls above: the open document's recording, though it has a scaling to offer, was
  // never consulted.
  EXPECT_TRUE(open.recording_->Log().Lines().empty());
}

// A recording read from a WFDB header carries each signal's converter, a step of 1/gain with
// the baseline as offset, so the settings' full range is 64000 steps of it; a text file has no
// converter and keeps the default range.
TEST_F(CommandsTest, ChannelScalingOfRecordingsReadFromFiles) {
  TestRecordings::Scratch scratch("scaling");
  // Three signals, two frames and two bytes a sample make 12 bytes, the size the header below
  // promises.
  scratch.Write("scaled.dat", std::string(3 * 2 * 2, '\0'));  // two frames of zeros, format 16
  // Three ways to state a gain. The first signal has gain 200 and baseline 1024. The second has
  // gain 0, which WFDB reads as its default of 200, and takes the baseline from its ADC zero of 5.
  // The third gives nothing, so it gets gain 200 and baseline 0.
  const auto scaled = scratch.Write("scaled.hea", "scaled 3 100 2\n"
                                                  "scaled.dat 16 200(1024)/mmHg 16 0 0 0 0 P\n"
                                                  "scaled.dat 16 0/mmHg 16 5 0 0 0 Q\n"
                                                  "scaled.dat 16\n");
  const auto text = scratch.Write("text.csv", "t,P\n0,1\n0.01,2\n");
  struct Case {
    const char* name;
    std::filesystem::path file;
    LONG channel;
    HRESULT answer;
    double scale, offset, channelRange;
  };
  // The step is 1/gain and the offset is minus the baseline, so baseline 1024 is expected as
  // -1024. Gain 200 gives 64000 / 200 = 320. The text file's step of 0.0002 gives 12.8.
  std::vector<Case> cases = {
      {"gain 200 and a baseline", scaled, 0, S_OK, 1.0 / 200, -1024, 320},
      {"gain 0, baseline from the ADC zero", scaled, 1, S_OK, 1.0 / 200, -5, 320},
      {"no gain", scaled, 2, S_OK, 1.0 / 200, 0, 320},
      {"delimited text, values up to 2", text, 0, S_OK, 2e-4, 0, 12.8},
  };
  const std::filesystem::path xform = TestRecordings::Folder() / "abp" / "xform.hea";
  // The real recordings are optional. Without their folder the rows are left out with a printed
  // note, and the synthetic files are still checked.
  if (TestRecordings::Folder().empty()) {
    std::printf("recordings folder is absent: xform's gains not checked\n");
  } else {
    cases.push_back({"xform ABP", xform, 1, S_OK, 1.0 / 13.335, 1600, 64000 / 13.335});
    cases.push_back({"xform PAP", xform, 3, S_OK, 1.0 / 39.8, 1605, 64000 / 39.8});
    cases.push_back({"xform V", xform, 0, S_OK, 1.0 / 2456, 0, 64000.0 / 2456});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MVN::COMPtr<ZefStandIn::HostRecording> recording(
        new ZefStandIn::HostRecording(ZefStandIn::Rec::ReadRecordingFile(c.file)));
    double scale = 0, offset = 0;
    EXPECT_EQ(recording->GetSampleScaling(0, 0, c.channel, &scale, &offset), c.answer);
    EXPECT_DOUBLE_EQ(scale, c.scale);
    EXPECT_DOUBLE_EQ(offset, c.offset);
    Vasora::AnalysisSettings s;
    s.channel = c.channel;
    s.previewRecord = 0;
    // The recording is handed over directly as the data object, with no document around it, so the
    // result depends on the file alone.
    s.UpdateChannelScaling(recording.get());
    // The tolerance is relative, since the expected ranges run from about 12.8 to several
    // thousand.
    EXPECT_NEAR(s.channelRange, c.channelRange, 1e-9 * c.channelRange);
  }
}

TEST_F(CommandsTest, TableViewOptionsStoresChangedColumnsWithoutTheManager) {
  TestSupport::AllowDialogs dialogsAllowed;
  // The document reaches the dialog through an installed editor, so this has to come before the
  // command. The test removes it at its end.
  Vasora::InstallTableViewOptionsDialog();
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  using Vasora::TableViewOptionsDialog;
  // The dialog belongs to the host's main window and shows the document's flags.
  auto confirm = [&](std::function<void(TableViewOptionsDialog&)> change) {
    // Set up before the command, which blocks while the dialog is open; the driver is what acts in
    // the meantime.
    ViewTest::DialogDriver driver(ViewTest::OnDialog<TableViewOptionsDialog>([&](TableViewOptionsDialog& dialog) {
      EXPECT_EQ(dialog.document, open.doc);
      EXPECT_EQ(::GetParent(dialog.GetHandle()), MainWindow());
      // Boxes are numbered from 1 and don't share their numbers with the flags, so the index goes
      // through ColumnFlagOf; box 5, for instance, belongs to flag 3.
      for (int k = 1; k <= TableViewOptionsDialog::kColumnBoxes; ++k)
        EXPECT_EQ(dialog.ColumnBox(k).GetCheck() == BST_CHECKED,
                  open.doc->Settings().columnShown[Vasora::ColumnFlagOf(k)]) << k;
      change(dialog);
    }));
    open.Host().Execute(Command(kTableViewOptions));
    // The checks above sit inside the dialog's callback. If the dialog never opened they would not
    // run, and only this line would notice.
    EXPECT_TRUE(driver.Ran());
  };
  // OK with nothing changed must not mark the document as modified.
  confirm([](TableViewOptionsDialog& dialog) { ViewTest::Press(dialog, IDOK); });
  EXPECT_FALSE(open.doc->Persistence().modified);  // nothing changed

  // Cancel keeps the flags whatever the boxes showed.
  const bool before = open.doc->Settings().columnShown[3];
  confirm([](TableViewOptionsDialog& dialog) {
    ::SendMessageW(dialog.ColumnBox(5).GetHandle(), BM_CLICK, 0, 0);
    ViewTest::Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(open.doc->Settings().columnShown[3], before);
  EXPECT_FALSE(open.doc->Persistence().modified);

  // Column 5 (Max-Min Pressure) is flag 3.
  confirm([](TableViewOptionsDialog& dialog) {
    ::SendMessageW(dialog.ColumnBox(5).GetHandle(), BM_CLICK, 0, 0);
    ViewTest::Press(dialog, IDOK);
  });
  // Compared with the value read earlier and not with a constant, so the test doesn't depend on
  // the column's default.
  EXPECT_NE(open.doc->Settings().columnShown[3], before);
  EXPECT_TRUE(open.doc->Persistence().modified);
  EXPECT_TRUE(open.file_->AnalysisManager().Clients().empty());  // no manager step
  // The installed editor is global; taking it out keeps later tests from opening a dialog they
  // don't expect.
  Vasora::TableOptionsEditors::Install(nullptr);
}

TEST_F(CommandsTest, WithoutTheViewsTheTableViewOptionsCommandOpensNothing) {
  // Removes whatever another test may have installed, so the result doesn't depend on the order of
  // the tests.
  Vasora::TableOptionsEditors::Install(nullptr);
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  EXPECT_EQ(open.Host().Execute(Command(kTableViewOptions)), S_OK);
  EXPECT_FALSE(open.doc->Persistence().modified);
}

// An edit matters only if it starts at or before the end of the analysed range. The range here is
// samples 0 to 6000 of record 0.
TEST_F(CommandsTest, DataEditsClearTheAnalysisUpToItsEnd) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  open.view_->Select({0, 0}, {6000, 0});
  open.doc->Settings().wholeChannel = false;
  struct Case {
    LONG sample, record;
    bool clears;
  };
  // Sample 6001 lies just past the end. Sample 0 of record 1 is a lower sample but a later record,
  // so records must be compared first. Sample 6000 is the end itself and still clears.
  for (Case c : {Case{6001, 0, false}, Case{0, 1, false}, Case{6000, 0, true}}) {
    // Analysed anew for each row, so that every edit meets a complete analysis.
    open.Host().Execute(Command(kAnalyze));
    ASSERT_TRUE(open.doc->Settings().analysisPresent);
    open.Host().Notify(HostEvent(ZEF::kHostEventDataEdited),
                       {static_cast<ULONG>(c.sample), static_cast<ULONG>(c.record), 0, 0});
    EXPECT_EQ(open.doc->Settings().analysisPresent, !c.clears) << c.sample << " " << c.record;
  }
}

TEST_F(CommandsTest, ChannelNoticesClearOnlyForTheAnalysedChannels) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  struct Case {
    USHORT event;
    ULONG channel;
    bool edpFromEcg;
    bool clears;
  };
  // The analysis uses channel 0, and also the ECG channel, 1, but only when edpFromEcg is on.
  // Replacing channel 1 therefore clears in the second row and not in the first. Channel 3 is used
  // by neither, so its removal changes nothing.
  const Case cases[] = {
      {ZEF::kHostEventChannelReplaced, 1, false, false}, {ZEF::kHostEventChannelReplaced, 1, true, true},
      {ZEF::kHostEventChannelRemoved, 0, false, true},   {ZEF::kHostEventChannelRemoved, 3, true, false},
  };
  for (const Case& c : cases) {
    open.doc->Settings().edpFromEcg = c.edpFromEcg;
    open.doc->Settings().ecgChannel = 1;
    open.Host().Execute(Command(kAnalyze));
    ASSERT_TRUE(open.doc->Settings().analysisPresent);
    open.Host().Notify(HostEvent(c.event), {c.channel});
    EXPECT_EQ(open.doc->Settings().analysisPresent, !c.clears) << c.event << " " << c.channel;
  }
  // A change of the analysed channel's data runs the analysis again, and while sampling clears.
  open.doc->Settings().edpFromEcg = false;
  open.Host().Execute(Command(kAnalyze));
  std::size_t cycles = open.doc->Detector().CycleCount();
  // The first word is the channel. The data are the same as before, so the new run must end with
  // the same number of cycles.
  open.Host().Notify(HostEvent(ZEF::kHostEventChannelChanged), {0, 0, 0, 0});
  EXPECT_EQ(open.doc->Detector().CycleCount(), cycles);
  EXPECT_TRUE(open.doc->Settings().analysisPresent);
  open.doc->SamplingStarted(0);
  open.Host().Notify(HostEvent(ZEF::kHostEventChannelChanged), {0, 0, 0, 0});
  // During sampling the same notice drops the analysis instead of repeating it.
  EXPECT_FALSE(open.doc->Settings().analysisPresent);
  open.doc->SamplingStopped(0);
}

// Follows the link to the manager step by step: registration at the first settled notification,
// requests ignored until the document is registered with the file, and then obeyed only while the
// manager wants its clients to act.
TEST_F(CommandsTest, TheAnalysisManagerIsHeardOnlyOnceTheDocumentBelongsToTheFile) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  ZefStandIn::HostAnalysisManager& manager = open.file_->AnalysisManager();
  // Different words: nothing, not even registration.
  open.Host().Notify(ZEF::kNotifyDocument, {1, 2});
  EXPECT_TRUE(manager.Clients().empty());
  // Two equal words let the document do its deferred work; here that is registering with the
  // manager.
  open.Host().Notify(ZEF::kNotifyDocument, {0, 0});
  ASSERT_EQ(manager.Clients().size(), 1u);
  EXPECT_EQ(manager.Clients()[0].name, L"Vasora");
  EXPECT_EQ(manager.Clients()[0].key, L"Vasora");
  EXPECT_NE(manager.Clients()[0].persistence, nullptr);
  // Not yet registered with the file: requests do nothing.
  open.Host().Notify(DocumentEvent(ZEF::kHostDocumentAnalyzeRequest));
  EXPECT_FALSE(open.doc->Settings().analysisPresent);
  open.Host().Notify(DocumentEvent(ZEF::kHostDocumentRangeRequest), {7});
  // Still zero, so the request carrying 7 was not answered.
  EXPECT_EQ(manager.Clients()[0].lastWord, 0u);
  // Analyze registers with the file and tells the manager.
  open.Host().Execute(Command(kAnalyze));
  EXPECT_GT(manager.Clients()[0].changes, 0);
  open.Host().Notify(DocumentEvent(ZEF::kHostDocumentRangeRequest), {7});
  // The answer carries the word of the request back together with the analysed range, which ties
  // the reply to its request.
  EXPECT_EQ(manager.Clients()[0].lastWord, 7u);
  EXPECT_EQ(manager.Clients()[0].rangeEnd.record, open.doc->Settings().rangeEnd.record);
  // A manager that does not want its clients to act is not obeyed.
  manager.SetWantsAction(false);
  open.Host().Notify(DocumentEvent(ZEF::kHostDocumentClearRequest));
  // The refused request is checked against an existing analysis, and the same request is then
  // repeated with the manager willing, so only that switch can explain the difference.
  EXPECT_TRUE(open.doc->Settings().analysisPresent);
  manager.SetWantsAction(true);
  open.Host().Notify(DocumentEvent(ZEF::kHostDocumentClearRequest));
  EXPECT_FALSE(open.doc->Settings().analysisPresent);
  // Raised by hand so that the flag's fall can only come from the requested run.
  open.doc->Settings().analysisPresent = true;  // the stored range is gone: the run clears
  open.Host().Notify(DocumentEvent(ZEF::kHostDocumentAnalyzeRequest));
  EXPECT_FALSE(open.doc->Settings().analysisPresent);
}

// Saves an analysed document and loads the bytes into a second one. Only settings and layout are
// stored, so the results must be computed again from the saved range.
TEST_F(CommandsTest, AReloadedDocumentRunsItsStoredRangeAtTheFirstDeferredNotification) {
  std::vector<std::uint8_t> saved;
  std::size_t cycles = 0;
  std::size_t groups = 0;
  {
    OpenDocument first(3);
    ASSERT_NE(first.doc, nullptr);
    // Record 1 rather than 0, so that a range lost in saving would show in the record checked
    // after loading.
    first.view_->Select({0, 1}, {12000, 1});
    first.doc->Settings().wholeChannel = false;
    first.doc->Settings().cyclesToAverage = 2;
    first.Host().Execute(Command(kAnalyze));
    cycles = first.doc->Detector().CycleCount();
    groups = first.doc->Detector().GroupCount();
    ASSERT_GT(groups, 0u);
    saved = first.Save();
  }
  // Header, settings, column settings, then the table layout block ending with its marker.
  ASSERT_GE(saved.size(), 4u + 276u + 8u);
  std::int32_t marker = 0;
  // Copied bytewise because the position in the buffer need not be aligned for a 32-bit read.
  std::memcpy(&marker, saved.data() + saved.size() - 4, 4);
  EXPECT_EQ(marker, 1337);

  OpenDocument second(3);
  ASSERT_NE(second.doc, nullptr);
  second.Load(saved);
  EXPECT_TRUE(second.doc->Settings().analysisPresent);
  EXPECT_EQ(second.doc->Detector().CycleCount(), 0u);  // no results are stored
  // Loading alone computes nothing; the first notification with equal words starts the run.
  second.Host().Notify(ZEF::kNotifyDocument, {3, 3});
  EXPECT_EQ(second.doc->Detector().CycleCount(), cycles);
  // The groups agree only if the number of cycles to average was restored too, not just the range.
  EXPECT_EQ(second.doc->Detector().GroupCount(), groups);
  EXPECT_EQ(second.doc->Settings().rangeStart.record, 1);
  // Loaded: the manager took the persistence object as loaded, and acts on its requests.
  ASSERT_EQ(second.file_->AnalysisManager().Clients().size(), 1u);
  EXPECT_TRUE(second.file_->AnalysisManager().Clients()[0].loaded);
  // The re-run happens once.
  second.doc->ClearResults();
  second.doc->Settings().analysisPresent = true;
  second.Host().Notify(ZEF::kNotifyDocument, {4, 4});
  // A later pair of equal words must not start the run again, even with the flag raised.
  EXPECT_EQ(second.doc->Detector().CycleCount(), 0u);
}

TEST_F(CommandsTest, TheMenuBarShowsTheModulesMenuAndRunsItsCommands) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  ZefStandIn::HostMainWindow window;
  ZefStandIn::HostMenuBar bar(HostFixture::Host().framework());
  // Declared after the window it attaches to, so it is destroyed first.
  bar.Attach(window.Handle());
  HMENU menu = GetMenu(window.Handle());
  ASSERT_EQ(menu, bar.Menu());
  // "Pressure", the root of the menu's paths, with the items in it.
  wchar_t text[64] = {};
  int tops = GetMenuItemCount(menu);
  HMENU pressure = nullptr;
  // Menu positions depend on what else the host shows, so the menu is searched for by its text.
  for (int i = 0; i < tops; ++i) {
    GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
    if (std::wstring(text) == L"Pressure") pressure = GetSubMenu(menu, i);
  }
  ASSERT_NE(pressure, nullptr);
  // Ten commands and three separators.
  EXPECT_EQ(GetMenuItemCount(pressure), 13);
  UINT analyze = bar.ItemOf(Command(kAnalyze));
  UINT clear = bar.ItemOf(Command(kClearAnalysis));
  // Zero means that the bar has no item for the command; the state and text queries below would
  // then look up the wrong id.
  ASSERT_NE(analyze, 0u);
  // The message Windows sends before a popup opens. The texts and grey states are brought up to
  // date on it, so it has to come before they are read.
  SendMessageW(window.Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pressure), 0);
  GetMenuStringW(pressure, analyze, text, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(text), L"A&nalyze Channel");
  EXPECT_TRUE(GetMenuState(pressure, clear, MF_BYCOMMAND) & MF_GRAYED);
  // A zero in the high word marks the command as coming from a menu, the same as a real click.
  SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(analyze, 0), 0);
  EXPECT_GT(open.doc->Detector().CycleCount(), 0u);
  // Sent again because the states were last refreshed before the analysis existed.
  SendMessageW(window.Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pressure), 0);
  EXPECT_FALSE(GetMenuState(pressure, clear, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(CommandsTest, SteppingThroughTheGroupsStaysInsideThem) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  open.Host().Execute(Command(kAnalyze));
  std::size_t groups = open.doc->Detector().GroupCount();
  // The cases start at groups 1, 2 and last - 1, so there must be enough groups for these to be
  // different places.
  ASSERT_GT(groups, 3u);
  struct Case {
    std::uint32_t from;
    std::int32_t step;
    std::uint32_t to;
  };
  const std::uint32_t last = static_cast<std::uint32_t>(groups - 1);
  // Steps past either end are held at the end: 1 - 3 gives group 0, not an unsigned wraparound,
  // and five steps from the last but one give the last. A step of 0 stays where it is.
  for (Case c : {Case{1, -3, 0}, Case{last - 1, 5, last}, Case{2, 0, 2}, Case{0, 1, 1}}) {
    open.doc->SetCurrentCycle(c.from, false);
    open.doc->SetCurrentCycleIfAny(c.step);
    EXPECT_EQ(open.doc->CurrentGroup(), c.to) << c.from << " " << c.step;
  }
  // Each move brings the host's trace view to the group.
  EXPECT_FALSE(open.file_->TraceDisplay().Scrolls().empty());
}

TEST_F(CommandsTest, TheAnalysisPlotGetsLabelsATauCurveAndTheGroupsWaveforms) {
  OpenDocument open(1);
  ASSERT_NE(open.doc, nullptr);
  open.doc->Settings().cyclesToAverage = 2;
  // Classed all good, so that no cycle is missing from the groups because of the classifier's box.
  open.doc->Settings().classifier.classifyAllGood = true;
  open.Host().Execute(Command(kAnalyze));
  ASSERT_GT(open.doc->Detector().GroupCount(), 2u);
  open.doc->SetCurrentCycle(1, false);
  // Starts at a value that is no valid count, so the call has to write it.
  std::int32_t count = -1;
  std::vector<MGraph1::EventLabel> labels;
  open.doc->GetEventLabels(count, labels);
  ASSERT_EQ(count, 5);
  std::vector<std::wstring> names;
  for (const MGraph1::EventLabel& label : labels) {
    names.push_back(label.text);
    EXPECT_EQ(label.colour, 0x808080u);
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"EDP", L"Max dP/dt", L"Min dP/dt", L"Max pressure", L"Min pressure"}));
  // The maximum is the shape's systolic pressure.
  EXPECT_NEAR(labels[3].value, Synthetic::VentricularShape().systolic, 2.0);
  // Ten points per sample of the fit range, plus one.
  ASSERT_FALSE(open.doc->TauCurveX().empty());
  // A fit range of 20 samples, for example, gives 201 points. The check for an empty curve must
  // come first, as size() - 1 would wrap around on zero.
  EXPECT_EQ((open.doc->TauCurveX().size() - 1) % 10, 0u);
  EXPECT_EQ(open.doc->TauCurveX().size(), open.doc->TauCurveY().size());

  Vasora::WaveformDescriptor average;
  // Index 0 asks for the group's average, drawn in black; the indexes from 1 on ask for the single
  // waveforms behind it, drawn in light green.
  open.doc->GetAverageWaveform(0, average);
  ASSERT_GT(average.count, 0);
  EXPECT_NEAR(average.xStep, 1.0 / kRate, 1e-12);
  // The average begins before time zero, so the alignment point lies to the right of its first
  // sample.
  EXPECT_LT(average.xOrigin, 0.0);
  EXPECT_EQ(average.colour, 0u);
  Vasora::WaveformDescriptor raw;
  open.doc->GetAverageWaveform(1, raw);
  EXPECT_GT(raw.count, 0);
  EXPECT_EQ(raw.colour, 0xA0FFA0u);
  Vasora::WaveformDescriptor beyond;
  open.doc->GetAverageWaveform(3, beyond);  // a group of two cycles has three alignment records
  EXPECT_EQ(beyond.count, 0);
  EXPECT_EQ(beyond.samples, nullptr);
  // No group: nothing.
  open.doc->SetCurrentCycle(100000, false);
  open.doc->GetEventLabels(count, labels);
  EXPECT_EQ(count, 0);
  // The descriptor still holds the earlier average, so a count of zero shows that the call empties
  // it when there is no group.
  open.doc->GetAverageWaveform(0, average);
  EXPECT_EQ(average.count, 0);
}

TEST_F(CommandsTest, AClickedCycleMovesTheTraceViewAndShowsItsCommentOnlyWithMarkers) {
  OpenDocument open(1);
  ASSERT_NE(open.doc, nullptr);
  open.doc->Settings().showCycleMarkers = false;
  open.Host().Execute(Command(kAnalyze));
  ASSERT_GT(open.doc->Detector().CycleCount(), 5u);
  HostFixture::Host().log().Clear();
  // The analysis may have scrolled the view already, so the click is judged by the growth of this
  // number.
  std::size_t scrolls = open.file_->TraceDisplay().Scrolls().size();
  open.doc->SelectCycleAtPosition(4);
  EXPECT_GT(open.file_->TraceDisplay().Scrolls().size(), scrolls);
  EXPECT_TRUE(LogLines(L"host.show-comment").empty());
  open.Host().Execute(Command(kShowCycleMarkers));
  open.doc->SelectCycleAtPosition(4);
  // Exactly one line since the log was cleared: the click with markers off added none, and neither
  // did switching them on.
  EXPECT_EQ(LogLines(L"host.show-comment"), std::vector<std::wstring>{L"host.show-comment 0x60000000 comment"});
}

}  // namespace
