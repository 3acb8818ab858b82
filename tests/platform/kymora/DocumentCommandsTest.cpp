// The program's commands as they reach the document a user works on: a view the module asks
// for while one of its kind is open comes forward; without a recording the module's menu is
// greyed; added and removed channels count as changes; a refused formula keeps its dialog open
// with the reason and the language's functions; data acquired by sampling are not lost
// without a word when the document is saved, nor the analysis of them, nor when an action
// closes their recording (one question, asked while the sampling goes on, where the document
// changed too); a recording opened by a relative path is found by its document after a
// dialog moved the current folder; a question of saving that a file chosen to open brings
// says so, and no save goes over a recording; the status line says what each analysis found
// (where it found no cycles, in which part, how long, and with which height and period), and
// that an analysis of no selection had nothing to analyse.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "platform/kymora/DocumentSettings.h"
#include "platform/kymora/interactive/AnalysisStatus.h"
#include "platform/kymora/interactive/FileDialogs.h"
#include "tests/platform/kymora/ProgramFixture.h"
#include "tests/support/ModalScript.h"

namespace {

using namespace InteractiveTests;

// The Settings dialog's minimum peak height and minimum period, and its Offline analysis's
// Whole channel and Selection.
constexpr int kMinPeakHeightField = 1005;
constexpr int kMinPeriodField = 1006;
constexpr int kWholeChannelButton = 1002;
constexpr int kSelectionButton = 1003;

// What the status line's second part, the program's notice, shows.
std::wstring NoticeShown(const ProgramWindow& program) {
  wchar_t text[512] = {};
  ::SendMessageW(program.StatusLine(), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
  return text;
}

// A minimum peak height given to the module's document of the program's recording without the
// Settings dialog, whose OK analyses.
void GiveMinPeakHeight(ProgramWindow& program, const char* height) {
  std::vector<Kymora::DocumentStream> streams = program.Recording()->SaveDocuments(false);
  Kymora::DocumentSettings settings(streams[0].bytes);
  settings.Set("minPeakHeight", height);
  streams[0].bytes = settings.Stream();
  ASSERT_TRUE(program.Recording()->LoadDocuments(streams).empty());
}

TEST_F(InteractiveHost, WithoutARecordingTheModulesMenuIsGreyedAndWithOneItActs) {
  HMENU pressure = PopupTitled(program_->Menu(), L"Pressure");
  ASSERT_NE(pressure, nullptr);
  const std::vector<std::wstring> items = {L"&Settings...", L"&Classifier View", L"&Analysis View", L"&Table View",
                                           L"A&nalyze"};
  std::vector<UINT> ids;
  for (const std::wstring& text : items) {
    ids.push_back(ItemWithText(pressure, text));
    ASSERT_NE(ids.back(), 0u) << Narrow(text);
  }
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_FALSE(Enabled(ids[i])) << Narrow(items[i]);
  program_->OpenRecording(KnownRecording());
  Pump();
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_TRUE(Enabled(ids[i])) << Narrow(items[i]);
  ASSERT_TRUE(program_->CloseRecording());
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_FALSE(Enabled(ids[i])) << Narrow(items[i]);
}

TEST_F(InteractiveAnalysis, AViewOfAKindAlreadyOpenIsBroughtForwardNotOpenedAgain) {
  Choose(L"VS_Analyze");
  struct Kind {
    const wchar_t* item;
    const wchar_t* className;
  };
  for (const Kind& kind : {Kind{L"&Table View", L"Vasora Table View"},
                           Kind{L"&Classifier View", L"MVN::Vasora Classifier View"}}) {
    SCOPED_TRACE(Narrow(kind.item));
    Choose(kind.item);
    HWND view = ViewWindowOfClass(kind.className);
    ASSERT_NE(view, nullptr);
    // Another view on top, then the same item again: the open view comes to the top.
    Choose(L"&Analysis View");
    EXPECT_NE(::GetWindow(program_->Workspace(), GW_CHILD), FrameOf(view));
    const size_t frames = Frames().size();
    Choose(kind.item);
    EXPECT_EQ(Frames().size(), frames) << "no second frame";
    EXPECT_EQ(::GetWindow(program_->Workspace(), GW_CHILD), FrameOf(view));
    EXPECT_EQ(ViewWindowOfClass(kind.className), view);
    size_t same = 0;
    for (const auto& opened : session_->host().DocumentViews())
      same += opened.view->IsOpen() && ClassOf(opened.view->Window()) == kind.className;
    EXPECT_EQ(same, 1u);
  }
}

TEST_F(InteractiveAnalysis, AddedAndRemovedChannelsMarkTheDocumentChanged) {
  const std::wstring path = (folder_ / "changes.kymodoc").wstring();
  ASSERT_TRUE(program_->SaveDocumentFile(path));
  EXPECT_FALSE(program_->Recording()->Modified());
  ASSERT_EQ(program_->AddFormulaChannel(L"SmoothSec(Ch2, 0.01)", L"mmHg"), 2);
  EXPECT_TRUE(program_->Recording()->Modified()) << "an added channel";
  ASSERT_TRUE(program_->SaveDocumentFile(path));
  EXPECT_FALSE(program_->Recording()->Modified());
  ASSERT_TRUE(program_->RemoveChannel(2));
  EXPECT_TRUE(program_->Recording()->Modified()) << "a removed channel";
  // Close asks; Cancel keeps the recording open with its change.
  DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
    DialogAnswers::Press(dialog, IDCANCEL);
  });
  Choose(L"&Close");
  ASSERT_EQ(answers.Shown().size(), 1u);
  EXPECT_NE(answers.Shown()[0].find(L"has changed since it was saved"), std::wstring::npos)
      << Narrow(answers.Shown()[0]);
  ASSERT_NE(program_->Recording(), nullptr);
  EXPECT_EQ(program_->Recording()->Chain().Recording().ChannelCount(), 2);
}

TEST_F(InteractiveAnalysis, ARefusedFormulaKeepsTheDialogOpenWithItsTextTheReasonAndTheFunctions) {
  HostRecording& recording = program_->Recording()->Chain().Recording();
  std::wstring functions, kept, reason;
  auto text = [](HWND dialog, int control) {
    wchar_t value[1024] = {};
    ::GetDlgItemTextW(dialog, control, value, 1024);
    return std::wstring(value);
  };
  // What a user who knows other languages types first, then the language's own way.
  auto typeArithmetic = [&] {
    HWND dialog = TestSupport::FindDialog(L"Add Formula Channel");
    if (!dialog) return false;
    functions = text(dialog, IDC_HOST_FORMULA_FUNCTIONS);
    ::SetDlgItemTextW(dialog, IDC_HOST_FORMULA, L"Ch2 * 2");
    ::SetDlgItemTextW(dialog, IDC_HOST_FORMULA_UNIT, L"mmHg");
    DialogAnswers::Press(dialog, IDOK);
    return true;
  };
  auto seeAndTypeAgain = [&] {
    HWND dialog = TestSupport::FindDialog(L"Add Formula Channel");
    if (!dialog || text(dialog, IDC_HOST_FORMULA_MESSAGE).empty()) return false;
    kept = text(dialog, IDC_HOST_FORMULA);
    reason = text(dialog, IDC_HOST_FORMULA_MESSAGE);
    ::SetDlgItemTextW(dialog, IDC_HOST_FORMULA, L"SmoothSec(Ch2, 0.01)");
    DialogAnswers::Press(dialog, IDOK);
    return true;
  };
  {
    TestSupport::AllowDialogs modal;
    TestSupport::ModalScript script({typeArithmetic, seeAndTypeAgain});
    Choose(L"Add &Formula Channel...");
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(kept, L"Ch2 * 2") << "the typed text stays";
  EXPECT_NE(reason.find(L"cannot make a channel: "), std::wstring::npos) << Narrow(reason);
  EXPECT_GT(reason.size(), reason.find(L": ") + 4) << "no reason given: " << Narrow(reason);
  for (const wchar_t* name : {L"SmoothSec", L"PeakCyc", L"EventInterp"})
    EXPECT_NE(functions.find(name), std::wstring::npos) << Narrow(name) << " in " << Narrow(functions);
  EXPECT_NE(functions.find(L"no arithmetic operators"), std::wstring::npos) << Narrow(functions);
  ASSERT_EQ(recording.ChannelCount(), 3) << "the second formula made the channel";
  EXPECT_EQ(recording.Data().channels[2].name, "SmoothSec(Ch2, 0.01)");
  EXPECT_EQ(recording.Data().channels[2].unit, "mmHg");
}

TEST_F(InteractiveAnalysis, SavingAfterSamplingSaysTheAcquiredDataAreNotKeptBeforeItWrites) {
  const HostRecording& recording = program_->Recording()->Chain().Recording();
  SampleToTheEnd();
  ASSERT_EQ(recording.RecordCount(), 2);
  const std::wstring path = (folder_ / "sampled.kymodoc").wstring();
  struct Answer {
    const char* name;
    int button;
    bool saved;
  };
  for (const Answer& answer : {Answer{"Cancel", IDCANCEL, false}, Answer{"OK", IDOK, true}}) {
    SCOPED_TRACE(answer.name);
    DialogAnswers answers([&](HWND dialog, const std::wstring&, const std::wstring&) {
      DialogAnswers::Press(dialog, answer.button);
    });
    EXPECT_EQ(program_->SaveDocumentFile(path), answer.saved);
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_NE(answers.Shown()[0].find(L"not kept with the document"), std::wstring::npos) << Narrow(answers.Shown()[0]);
    EXPECT_NE(answers.Shown()[0].find(L"1 record, 30.0 s"), std::wstring::npos) << Narrow(answers.Shown()[0]);
    EXPECT_EQ(answers.Shown()[0].find(L"analysis"), std::wstring::npos)
        << "the analysis, of the recording as read, stays: " << Narrow(answers.Shown()[0]);
    EXPECT_EQ(std::filesystem::exists(path), answer.saved) << "nothing is written before the answer";
  }
  // Told once: the next save asks nothing until sampling adds more.
  {
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) { ::EndDialog(dialog, IDOK); });
    EXPECT_TRUE(program_->SaveDocumentFile(path));
    EXPECT_TRUE(answers.Shown().empty());
  }
  // The document opens with the recording as it was read.
  ASSERT_TRUE(program_->CloseRecording());
  ASSERT_TRUE(program_->OpenDocumentFile(path));
  EXPECT_EQ(program_->Recording()->Chain().Recording().RecordCount(), 1);
}

TEST_F(InteractiveAnalysis, SavingAfterAnOnlineAnalysisSaysTheAnalysisOfTheAcquiredDataIsLostWithThem) {
  Choose(L"Analy&ze while sampling");
  SampleToTheEnd();
  ASSERT_GT(Marks(), 30u) << "the online analysis marked the played record's cycles";
  DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
    DialogAnswers::Press(dialog, IDCANCEL);
  });
  EXPECT_FALSE(program_->SaveDocumentFile((folder_ / "online.kymodoc").wstring()));
  ASSERT_EQ(answers.Shown().size(), 1u);
  const std::wstring& text = answers.Shown()[0];
  for (const wchar_t* said : {L"The data acquired by sampling (1 record, 30.0 s) are not kept with the document",
                              L"the analysis of them is lost with them", L"without them and their analysis?"})
    EXPECT_NE(text.find(said), std::wstring::npos) << Narrow(said) << " in " << Narrow(text);
}

// The question an action asks before it drops what sampling acquired, answered as the user
// answers it: left open until the sampling has grown the recording while it is asked (when
// the sampling plays) or answered at once, with the button; the file dialogs on the way get
// their file typed and OK, and any question after the first Cancel (there is to be one).
class LossQuestion {
 public:
  using Files = std::map<std::wstring, std::filesystem::path>;  // by the dialog's caption
  LossQuestion(std::function<double()> recordingEnd, bool growing, int button, Files files)
      : end_(std::move(recordingEnd)),
        answers_([this, files](HWND dialog, const std::wstring& caption, const std::wstring& text) {
          if (const auto file = files.find(caption); file != files.end()) {
            for (int field : {0x47C, 0x480}) ::SetDlgItemTextW(dialog, field, file->second.wstring().c_str());
            DialogAnswers::Press(dialog, IDOK);
          } else if (caption == Kymora::kProgramCaption) {
            questions_.push_back(text);
            if (questions_.size() > 1) DialogAnswers::Press(dialog, IDCANCEL);
          }
        }),
        script_({[this, growing, button] {
          HWND box = TestSupport::FindDialog(Kymora::kProgramCaption);
          if (!box || !::GetDlgItem(box, 0xFFFF)) return false;
          if (!seen_) {
            seen_ = ::GetTickCount();
            endAsked_ = end_();
          }
          // A bound far above the sampling's tick, for a sampling that does not go on.
          if (growing && end_() <= endAsked_ && ::GetTickCount() - seen_ < kGrowthBoundMs) return false;
          endAnswered_ = end_();
          DialogAnswers::Press(box, button);
          return true;
        }}) {}

  const std::vector<std::wstring>& Questions() const { return questions_; }
  // Every dialog shown, "caption: text".
  const std::vector<std::wstring>& Shown() const { return answers_.Shown(); }
  bool Answered() const { return script_.Finished(); }
  // The recording's end when the question was first seen and when it was answered.
  double EndAsked() const { return endAsked_; }
  double EndAnswered() const { return endAnswered_; }

 private:
  static constexpr DWORD kGrowthBoundMs = 20000;
  std::function<double()> end_;
  std::vector<std::wstring> questions_;
  DWORD seen_ = 0;
  double endAsked_ = 0, endAnswered_ = 0;
  DialogAnswers answers_;
  TestSupport::ModalScript script_;
};

// The fixture's recording saved as a document (Open Document's file), and a recording of ten
// minutes to sample at real time, which plays on through a test.
class DroppedAcquisition : public InteractiveAnalysis {
 protected:
  static constexpr double kLongSeconds = 600.0;
  static constexpr double kAcquiredSeconds = 0.3;  // acquired before an action is taken

  void SetUp() override {
    InteractiveAnalysis::SetUp();
    if (HasFatalFailure()) return;
    document_ = folder_ / "interactive.kymodoc";
    ASSERT_TRUE(program_->SaveDocumentFile(document_.wstring()));
    long_ = SampleRecording::Write(folder_, "long", kLongSeconds);
  }
  // The long recording opened (its document changed first by the menu item, when given) and
  // sampled at real time until it has acquired data; then stopped, unless it is to go on.
  void OpenAndSample(bool goesOn, const wchar_t* change = nullptr) {
    ASSERT_TRUE(program_->OpenRecordingFile(long_.wstring()));
    Pump();
    if (change) Choose(change);
    ASSERT_EQ(program_->Recording()->Modified(), change != nullptr);
    Choose(L"&Real Time");
    Choose(L"&Start");
    ASSERT_TRUE(program_->Playback().Playing());
    SampleFor(kAcquiredSeconds);
    if (!goesOn) Choose(L"S&top");
  }
  // Goes on sampling until as many seconds more were acquired (at most 20 s).
  void SampleFor(double seconds) {
    const double until = program_->Recording()->AcquiredSeconds() + seconds;
    for (int waited = 0; waited < 20000 && program_->Recording()->AcquiredSeconds() < until; waited += 20) {
      ::Sleep(20);
      Pump();
    }
    ASSERT_GE(program_->Recording()->AcquiredSeconds(), until);
  }
  std::function<double()> RecordingEnd() {
    return [this] { return program_->Recording() ? program_->Recording()->Chain().Recording().EndTime() : 0.0; };
  }
  // The amount a question names of what was acquired, as it is now.
  std::wstring AcquiredAmount() const {
    wchar_t amount[96];
    std::swprintf(amount, 96, L"(1 record, %.1f s)", program_->Recording()->AcquiredSeconds());
    return amount;
  }
  // After the main window went: its quit message taken, and the program as it starts again.
  void StartAgain() {
    MSG quit;
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    program_ = std::make_unique<ProgramWindow>(*session_, false);
  }

  std::filesystem::path document_, long_;
};

// Every action that closes a recording with data sampling acquired asks first, naming them,
// sampling or stopped, and the sampling goes on while it asks: Cancel leaves the recording,
// its data, the sampling and the document as they were; OK goes on with the action.
TEST_F(DroppedAcquisition, EveryActionThatDropsTheAcquiredDataAsksFirstWhileTheSamplingGoesOn) {
  enum class Result { kOpensTheOther, kCloses, kEnds };
  struct Action {
    const char* name;
    std::function<void()> take;
    const wchar_t* asked;  // how the question begins
    Result result;
  };
  const std::wstring opening = L"Opening interactive.hea closes long.hea, and the data acquired by sampling (";
  const std::wstring closing = L"The data acquired by sampling (";
  const Action actions[] = {
      {"Open Recording", [&] { Choose(L"&Open Recording...\tCtrl+O"); }, opening.c_str(), Result::kOpensTheOther},
      {"Open Document", [&] { Choose(L"Open &Document..."); }, opening.c_str(), Result::kOpensTheOther},
      {"Close", [&] { Choose(L"&Close"); }, closing.c_str(), Result::kCloses},
      {"the recording's frame's close button",
       [&] {
         ::PostMessageW(program_->Recording()->Trace().Frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
         Pump();
       },
       closing.c_str(), Result::kCloses},
      {"Exit", [&] { Choose(L"E&xit"); }, closing.c_str(), Result::kEnds},
      {"the main window's close button",
       [&] {
         ::PostMessageW(program_->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
         Pump();
       },
       closing.c_str(), Result::kEnds},
  };
  const LossQuestion::Files files = {{L"Open Recording", header_}, {L"Open Document", document_}};
  for (const Action& action : actions) {
    for (bool goesOn : {true, false}) {
      SCOPED_TRACE(std::string(action.name) + (goesOn ? ", sampling" : ", sampling stopped"));
      OpenAndSample(goesOn);
      if (HasFatalFailure()) return;
      const HWND main = program_->Handle();
      Kymora::OpenedRecording* sampled = program_->Recording();
      const LONG records = sampled->Chain().Recording().RecordCount();
      const double acquired = sampled->AcquiredSeconds();
      const std::wstring amount = AcquiredAmount();
      for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        LossQuestion question(RecordingEnd(), goesOn, button, files);
        action.take();
        EXPECT_TRUE(question.Answered()) << "no question";
        ASSERT_EQ(question.Questions().size(), 1u);
        const std::wstring& text = question.Questions()[0];
        EXPECT_EQ(text.compare(0, std::wcslen(action.asked), action.asked), 0) << Narrow(text);
        for (const wchar_t* said : {L"are lost", L"the document does not keep them", L"Close long.hea without them?"})
          EXPECT_NE(text.find(said), std::wstring::npos) << Narrow(said) << " in " << Narrow(text);
        if (goesOn) {
          EXPECT_NE(text.find(L"(1 record, "), std::wstring::npos) << Narrow(text);
          EXPECT_GT(question.EndAnswered(), question.EndAsked()) << "the sampling goes on while the question is open";
        } else {
          EXPECT_NE(text.find(amount), std::wstring::npos) << Narrow(amount) << " in " << Narrow(text);
          EXPECT_EQ(question.EndAnswered(), question.EndAsked());
        }
        if (button == IDCANCEL) {
          ASSERT_TRUE(::IsWindow(main));
          EXPECT_EQ(program_->Recording(), sampled);
          EXPECT_EQ(TextOf(main), L"Kymora - long.hea");
          EXPECT_EQ(program_->Playback().Playing(), goesOn);
          EXPECT_EQ(sampled->Chain().Recording().RecordCount(), records);
          EXPECT_GE(sampled->AcquiredSeconds(), acquired);
          EXPECT_FALSE(sampled->Modified());
          continue;
        }
        EXPECT_FALSE(program_->Playback().Playing());
        switch (action.result) {
          case Result::kOpensTheOther:
            EXPECT_EQ(TextOf(main), L"Kymora - interactive.hea");
            ASSERT_NE(program_->Recording(), nullptr);
            EXPECT_EQ(program_->Recording()->Chain().Recording().RecordCount(), 1);
            break;
          case Result::kCloses:
            EXPECT_TRUE(::IsWindow(main));
            EXPECT_EQ(program_->Recording(), nullptr);
            break;
          case Result::kEnds:
            EXPECT_FALSE(::IsWindow(main));
            EXPECT_EQ(program_->Recording(), nullptr);
            StartAgain();
            break;
        }
      }
    }
  }
}

// Where the document changed too, one question asks of both: Cancel keeps it all, No drops
// them, and Yes saves the document (the Save dialog's file) without asking of the data again,
// and goes on.
TEST_F(DroppedAcquisition, OneQuestionAsksOfTheChangedDocumentAndTheAcquiredDataAndItsYesSavesWithoutAskingAgain) {
  struct Case {
    const char* name;
    bool opens;  // Open Recording, else Close
    int button;
    std::vector<std::wstring> said;  // in order
    bool closes, saves;
  };
  const Case cases[] = {
      {"Close, Cancel", false, IDCANCEL,
       {L"The document of long.hea has changed since it was saved, and the data acquired by sampling (1 record, ",
        L") are lost when it closes, saved or not: the document does not keep them.", L"Save the document?"},
       false, false},
      {"Close, No", false, IDNO, {L"The document of long.hea has changed since it was saved, and the data "}, true,
       false},
      {"Open Recording, Yes", true, IDYES,
       {L"Opening interactive.hea closes long.hea, whose document has changed since it was saved; the data acquired "
        L"by sampling (1 record, ",
        L") are lost with it, saved or not: the document does not keep them.", L"Save the document of long.hea first?"},
       true, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (program_->Recording() && program_->Recording()->Chain().Recording().Data().source != header_.string()) {
      // What the last case left open: stopped and closed without its changes.
      Choose(L"S&top");
      DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
        DialogAnswers::Press(dialog, IDNO);
      });
      ASSERT_TRUE(program_->CloseRecording());
    }
    OpenAndSample(true, L"Show Cycle &Markers");
    if (HasFatalFailure()) return;
    Kymora::OpenedRecording* sampled = program_->Recording();
    const std::filesystem::path saved = folder_ / ("saved-" + std::to_string(i) + ".kymodoc");
    LossQuestion question(RecordingEnd(), true, c.button, {{L"Open Recording", header_}, {L"Save Document As", saved}});
    if (c.opens)
      Choose(L"&Open Recording...\tCtrl+O");
    else
      Choose(L"&Close");
    EXPECT_TRUE(question.Answered());
    ASSERT_EQ(question.Questions().size(), 1u) << "one question";
    const std::wstring& text = question.Questions()[0];
    size_t at = 0;
    for (const std::wstring& part : c.said) {
      at = text.find(part, at);
      EXPECT_NE(at, std::wstring::npos) << Narrow(part) << " in " << Narrow(text);
    }
    EXPECT_GT(question.EndAnswered(), question.EndAsked()) << "the sampling goes on while the question is open";
    EXPECT_EQ(std::filesystem::exists(saved), c.saves);
    if (!c.closes) {
      EXPECT_EQ(program_->Recording(), sampled);
      EXPECT_TRUE(program_->Playback().Playing());
      EXPECT_TRUE(sampled->Modified());
      continue;
    }
    EXPECT_FALSE(program_->Playback().Playing());
    EXPECT_EQ(program_->Recording() != nullptr, c.opens);
    if (c.saves) {
      // Saved with its changes and without the acquired data.
      const Kymora::HostDocumentFile file = Kymora::ReadHostDocumentFile(saved.wstring());
      EXPECT_EQ(file.host.recording, L"long.hea");
      ASSERT_EQ(file.documents.size(), 1u);
      EXPECT_FALSE(Kymora::DocumentSettings(file.documents[0].bytes).Bool("showCycleMarkers"));
    }
  }
}

// The question names the analysis of the acquired data that goes with them where the online
// analysis reached into them, sampling or stopped; without that analysis, the data alone.
TEST_F(DroppedAcquisition, TheQuestionNamesTheOnlineAnalysisOfTheAcquiredDataThatGoesWithThem) {
  struct Case {
    const char* name;
    bool online, goesOn;
  };
  const Case cases[] = {
      {"sampling without the online analysis", false, true},
      {"sampling with the online analysis", true, true},
      {"stopped after the online analysis", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenAndSample(c.goesOn, c.online ? L"Analy&ze while sampling" : nullptr);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Kymora::AnalysedRangeOf(*program_->Recording()).has_value(), c.online);
    LossQuestion question(RecordingEnd(), c.goesOn, IDCANCEL, {});
    Choose(L"&Close");
    ASSERT_EQ(question.Questions().size(), 1u);
    const std::wstring& text = question.Questions()[0];
    if (c.online) {
      EXPECT_NE(text.find(L"data acquired by sampling (1 record, "), std::wstring::npos) << Narrow(text);
      EXPECT_NE(text.find(L" s) and the analysis of them are lost when "), std::wstring::npos) << Narrow(text);
    } else {
      EXPECT_EQ(text.find(L"analysis"), std::wstring::npos) << Narrow(text);
    }
    // Stopped and closed without its data and its changes, for the next case.
    if (program_->Playback().Playing()) Choose(L"S&top");
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
      DialogAnswers::Press(dialog, ::GetDlgItem(dialog, IDNO) ? IDNO : IDOK);
    });
    ASSERT_TRUE(program_->CloseRecording());
  }
}

// Data the user agreed to lose at a Save need no second question while nothing was acquired
// since; what sampling acquired after the save is asked of.
TEST_F(DroppedAcquisition, DataAgreedToAtASaveAreAskedOfAgainOnlyWhenSamplingAcquiredMoreSince) {
  const std::wstring path = (folder_ / "long.kymodoc").wstring();
  const auto saveAgreeing = [&] {
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
      DialogAnswers::Press(dialog, IDOK);
    });
    EXPECT_TRUE(program_->SaveDocumentFile(path));
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_NE(answers.Shown()[0].find(L"are not kept with the document"), std::wstring::npos);
  };
  // Stopped, then saved: Close asks nothing.
  OpenAndSample(false);
  saveAgreeing();
  {
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
      DialogAnswers::Press(dialog, IDCANCEL);
    });
    EXPECT_TRUE(program_->CloseRecording());
    EXPECT_EQ(answers.Shown(), std::vector<std::wstring>{});
  }
  // Saved while it samples: what came after the save, in the same record, is asked of.
  OpenAndSample(true);
  saveAgreeing();
  SampleFor(kAcquiredSeconds);
  LossQuestion question(RecordingEnd(), true, IDCANCEL, {});
  Choose(L"&Close");
  ASSERT_EQ(question.Questions().size(), 1u);
  EXPECT_EQ(question.Questions()[0].compare(0, 30, L"The data acquired by sampling "), 0)
      << Narrow(question.Questions()[0]);
  EXPECT_NE(program_->Recording(), nullptr);
  EXPECT_TRUE(program_->Playback().Playing());
}

// The current folder of the process, put back when the test ends (the fixture removes its
// folder, which cannot go while it is current).
class CurrentFolderKept {
 public:
  CurrentFolderKept() : kept_(std::filesystem::current_path()) {}
  ~CurrentFolderKept() { std::filesystem::current_path(kept_); }
  CurrentFolderKept(const CurrentFolderKept&) = delete;
  CurrentFolderKept& operator=(const CurrentFolderKept&) = delete;

 private:
  std::filesystem::path kept_;
};

// A recording named by a relative path (as the command line names it), then the Table View's
// Export, whose save dialog makes another folder current: a document saved in
// another folder names the recording by its whole path, the one it was opened by, and opens
// it again from anywhere; saved beside the recording it names it by its file name, as before.
TEST_F(InteractiveAnalysis, ARecordingOpenedByARelativePathIsFoundByItsDocumentAfterADialogMovedTheCurrentFolder) {
  CurrentFolderKept currentFolder;
  for (const char* sub : {"from", "exports", "documents", "elsewhere"}) std::filesystem::create_directories(folder_ / sub);
  std::filesystem::current_path(folder_ / "from");
  ASSERT_TRUE(program_->OpenRecordingFile(L"../interactive.hea"));
  Pump();
  EXPECT_EQ(TextOf(program_->Handle()), L"Kymora - interactive.hea");
  Choose(L"VS_Analyze");
  Choose(L"&Table View");
  HWND table = ViewWindowOfClass(L"Vasora Table View");
  ASSERT_NE(table, nullptr);
  HWND exportButton = nullptr;
  for (HWND button : ProgramMenus::DescendantsOfClass(table, L"Button"))
    if (TextOf(button) == L"Export...") exportButton = button;
  ASSERT_NE(exportButton, nullptr);
  const std::filesystem::path exported = folder_ / "exports" / "table.txt";
  {
    DialogAnswers answers([&](HWND dialog, const std::wstring&, const std::wstring&) {
      // The file name field of the system's save dialog, as a user types into it.
      for (int field : {0x47C, 0x480}) ::SetDlgItemTextW(dialog, field, exported.wstring().c_str());
      DialogAnswers::Press(dialog, IDOK);
    });
    ::SendMessageW(exportButton, BM_CLICK, 0, 0);
    Pump();
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(answers.Shown()[0].compare(0, 29, L"Export Vasora Table View Data"), 0) << Narrow(answers.Shown()[0]);
  }
  ASSERT_TRUE(std::filesystem::exists(exported));
  ASSERT_FALSE(std::filesystem::equivalent(std::filesystem::current_path(), folder_ / "from"))
      << "the save dialog did not move the current folder, which this test is about";

  const std::filesystem::path elsewhere = folder_ / "documents" / "moved.kymodoc";
  const std::filesystem::path beside = folder_ / "beside.kymodoc";
  ASSERT_TRUE(program_->SaveDocumentFile(elsewhere.wstring()));
  ASSERT_TRUE(program_->SaveDocumentFile(beside.wstring()));
  const std::wstring stored = Kymora::ReadHostDocumentFile(elsewhere.wstring()).host.recording;
  EXPECT_TRUE(std::filesystem::exists(stored) && std::filesystem::equivalent(stored, header_)) << Narrow(stored);
  EXPECT_EQ(Kymora::ReadHostDocumentFile(beside.wstring()).host.recording, L"interactive.hea");

  for (const std::filesystem::path& document : {elsewhere, beside}) {
    SCOPED_TRACE(document.filename().string());
    ASSERT_TRUE(program_->CloseRecording());
    std::filesystem::current_path(folder_ / "elsewhere");
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
      DialogAnswers::Press(dialog, IDCANCEL);
    });
    ASSERT_TRUE(program_->OpenDocumentFile(document.wstring()));
    Pump();
    EXPECT_EQ(answers.Shown(), std::vector<std::wstring>{}) << "the recording was not found";
    ASSERT_NE(program_->Recording(), nullptr);
    EXPECT_EQ(TextOf(program_->Recording()->Trace().Frame()), L"Kymo View - interactive.hea");
    EXPECT_TRUE(std::filesystem::equivalent(program_->Recording()->Chain().Recording().Data().source, header_));
  }
}

// Ctrl+O with the Table View active and the document changed, another recording's path typed
// and Enter: the question that follows says it is for closing this recording, and the Save
// dialog it leads to, given that recording's path too (taken for the opening), does not write
// the document over it.
TEST_F(InteractiveAnalysis, CtrlOAsksOfTheChangedDocumentByNameAndItsSaveNeverGoesOverARecording) {
  Choose(L"VS_Analyze");
  Choose(L"&Table View");
  HWND table = ViewWindowOfClass(L"Vasora Table View");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(program_->Recording()->Modified());
  const std::filesystem::path other = SampleRecording::Write(folder_, "other", 10.0);
  const auto bytes = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string header = bytes(other);
  // The file dialogs' file-name fields (the combo box and the edit of older layouts).
  const auto typeInto = [](HWND dialog, const std::wstring& path) {
    for (int field : {0x47C, 0x480}) ::SetDlgItemTextW(dialog, field, path.c_str());
    DialogAnswers::Press(dialog, IDOK);
  };
  // A step that answers a message box of this thread with the caption (a dialog whose text is
  // the static 0xFFFF) with a button, its text kept.
  const auto answer = [](const std::wstring& caption, int button, std::wstring* text) -> TestSupport::ModalScript::Step {
    return [=] {
      HWND dialog = TestSupport::FindDialog(caption);
      if (!dialog || !::GetDlgItem(dialog, 0xFFFF)) return false;
      if (text) *text = TextOf(::GetDlgItem(dialog, 0xFFFF));
      DialogAnswers::Press(dialog, button);
      return true;
    };
  };
  const auto pressCtrl = [](bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_CONTROL;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof input);
  };
  std::wstring question, refusal;
  TestSupport::AllowDialogs modal;
  TestSupport::ModalScript script({
      [&] {
        HWND dialog = TestSupport::FindDialog(L"Open Recording");
        if (!dialog) return false;
        pressCtrl(false);
        typeInto(dialog, other.wstring());
        return true;
      },
      answer(Kymora::kProgramCaption, IDYES, &question),
      [&] {
        HWND dialog = TestSupport::FindDialog(L"Save Document As");
        if (!dialog || ::GetDlgItem(dialog, 0xFFFF)) return false;
        typeInto(dialog, other.wstring());
        return true;
      },
      answer(L"Save Document As", IDYES, nullptr),  // the dialog's own: replace the file there?
      answer(Kymora::kProgramCaption, IDOK, &refusal),
  });
  // The keys as the user presses them, into the Table View's focus.
  HWND focus = ::GetFocus();
  if (focus != table && !::IsChild(table, focus)) focus = table;
  pressCtrl(true);
  Pump();
  ::PostMessageW(focus, WM_KEYDOWN, 'O', 1);
  ::PostMessageW(focus, WM_KEYUP, 'O', 0xC0000001);
  Pump();
  pressCtrl(false);
  EXPECT_TRUE(script.Finished());
  EXPECT_NE(question.find(L"Opening other.hea closes interactive.hea, whose document has changed since it was saved."),
            std::wstring::npos)
      << Narrow(question);
  EXPECT_NE(refusal.find(other.wstring() + L" is not a Kymora document"), std::wstring::npos) << Narrow(refusal);
  EXPECT_EQ(bytes(other), header) << "the recording's header as it was";
  // Nothing opened, nothing closed: the recording and its changed document stay.
  ASSERT_NE(program_->Recording(), nullptr);
  EXPECT_EQ(TextOf(program_->Handle()), L"Kymora - interactive.hea");
  EXPECT_TRUE(program_->Recording()->Modified());
}

TEST_F(InteractiveAnalysis, TheStatusLineSaysWhatEachAnalysisOfTheDocumentFoundAndClearAnalysisClearsIt) {
  // The Settings dialog answered with a minimum peak height typed, and OK.
  const auto settingsWithHeight = [&](const wchar_t* height) {
    AnswerSettings([&](HWND dialog) { ::SetDlgItemTextW(dialog, kMinPeakHeightField, height); });
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::wstring> said;  // what the notice holds, in order; none: it is empty
    bool countsMarks;                 // it names as many cycles as the module marked
  };
  const Step steps[] = {
      {"Analyze with a height above every beat",
       [&] {
         GiveMinPeakHeight(*program_, "300");
         Choose(L"A&nalyze");
       },
       {L"Analysis of ", L"no cycles found", L"(now 300 "},
       false},
      {"Settings OK with a height the beats pass", [&] { settingsWithHeight(L"20"); },
       {L"Analysis of ", L" cycles found, ", L" groups averaged."}, true},
      {"sampling without the online analysis", [&] { SampleToTheEnd(); },
       {L"Sampling ended: the recording has played through, 60.0 s recorded"}, false},
      {"Reselect", [&] { Choose(L"&Reselect Analyzed Data"); },
       {L"Analysis of ", L" cycles found, ", L" groups averaged."}, true},
      {"Clear Analysis", [&] { Choose(L"C&lear Analysis"); }, {}, false},
      {"sampling with the online analysis", [&] {
         Choose(L"Analy&ze while sampling");
         SampleToTheEnd();
       }, {L"Sampling ended: the recording has played through, 90.0 s recorded. ", L"Analysis of ",
           L" cycles found, "}, true},
      {"Analyze", [&] { Choose(L"A&nalyze Channel"); }, {L"Analysis of ", L" cycles found, "}, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    const std::wstring notice = program_->Notice();
    EXPECT_EQ(NoticeShown(*program_), notice) << "the status line's second part";
    if (step.said.empty()) {
      EXPECT_EQ(notice, L"");
    }
    size_t at = 0;
    for (const std::wstring& part : step.said) {
      at = notice.find(part, at);
      EXPECT_NE(at, std::wstring::npos) << Narrow(part) << " in " << Narrow(notice);
    }
    if (step.countsMarks) {
      EXPECT_NE(notice.find(L": " + std::to_wstring(Marks()) + L" cycles found, "), std::wstring::npos)
          << Marks() << " marks: " << Narrow(notice);
    }
  }
}

// The module analyses the selection when its settings say so, and nothing where there is
// none (the selection starts and ends at one position: none made, or a click's): after OK in
// Settings, after Analyze Selection and after the message VS_Analyze the status line says
// that there was no selection to analyse and how to go on, a later OK that changed nothing
// as well; a Cancel says nothing, not even where the line says the sampling ended; Clear
// Analysis after a click clears the line.
TEST_F(InteractiveAnalysis, AnAnalysisOfTheSelectionWithoutOneSaysThereWasNoSelectionToAnalyse) {
  GiveAnalysisChannel(*program_, 1, true);
  Kymora::TraceView& trace = program_->Recording()->Trace();
  const std::wstring nothing =
      L"Analysis of ABP: no selection to analyse: select a part of the recording, or choose Whole channel in "
      L"Settings.";
  // Pressure > Settings answered: Offline analysis's Selection clicked first, when asked.
  const auto settings = [&](int button, bool chooseSelection) {
    AnswerSettings(
        [&](HWND dialog) {
          if (chooseSelection) ::SendMessageW(::GetDlgItem(dialog, kSelectionButton), BM_CLICK, 0, 0);
        },
        button);
  };
  const auto analyzeSelection = [&] {
    OpenEveryPopup();
    Choose(L"A&nalyze Selection");
  };
  // A click on the trace: the selection starts and ends where it was.
  const auto click = [&](double at) {
    trace.CentreOn(15.0);
    const RECT strip = trace.StripRect(0);
    const LPARAM where = MAKELPARAM(trace.XOfTime(at), (strip.top + strip.bottom) / 2);
    ::SendMessageW(trace.Window(), WM_LBUTTONDOWN, MK_LBUTTON, where);
    ::SendMessageW(trace.Window(), WM_LBUTTONUP, 0, where);
    Pump();
    EXPECT_NEAR(SelectionStart(), at, 0.1);
    EXPECT_EQ(SelectionEnd(), SelectionStart());
  };
  const auto select = [&] {
    trace.CentreOn(15.0);
    Drag(5.0, 25.0);
  };
  // What the notice says after a step: what the analysis found, that there was no selection,
  // that the sampling ended, what it said before, or nothing.
  enum class Said { kFound, kNoSelection, kSamplingEnded, kAsBefore, kNothing };
  struct Step {
    const char* name;
    std::function<void()> act;
    Said said;
  };
  const Step steps[] = {
      {"Analyze Channel", [&] { Choose(L"A&nalyze"); }, Said::kFound},
      {"Settings OK with Selection chosen and no selection made", [&] { settings(IDOK, true); }, Said::kNoSelection},
      {"sampled to the end", [&] { SampleToTheEnd(); }, Said::kSamplingEnded},
      {"Settings Cancel after the sampling ended", [&] { settings(IDCANCEL, false); }, Said::kAsBefore},
      {"Analyze Selection with no selection made", analyzeSelection, Said::kNoSelection},
      {"a selection analysed", [&] { select(); analyzeSelection(); }, Said::kFound},
      {"a click, Analyze Selection", [&] { click(12.0); analyzeSelection(); }, Said::kNoSelection},
      {"a selection analysed again", [&] { select(); analyzeSelection(); }, Said::kFound},
      {"a click, Settings OK with nothing changed", [&] { click(20.0); settings(IDOK, false); }, Said::kNoSelection},
      {"a selection analysed once more", [&] { select(); analyzeSelection(); }, Said::kFound},
      {"a click, Settings Cancel", [&] { click(20.0); settings(IDCANCEL, false); }, Said::kAsBefore},
      {"a click, Clear Analysis", [&] { click(12.0); Choose(L"C&lear Analysis"); }, Said::kNothing},
      {"VS_Analyze after the click", [&] { Choose(L"VS_Analyze"); }, Said::kNoSelection},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::wstring before = program_->Notice();
    const size_t marksBefore = Marks();
    step.act();
    const std::wstring notice = program_->Notice();
    EXPECT_EQ(NoticeShown(*program_), notice) << "the status line's second part";
    switch (step.said) {
      case Said::kFound:
        EXPECT_GT(Marks(), 0u);
        EXPECT_NE(notice.find(L"Analysis of ABP: " + std::to_wstring(Marks()) + L" cycles found, "),
                  std::wstring::npos)
            << Marks() << " marks: " << Narrow(notice);
        break;
      case Said::kNoSelection:
        EXPECT_EQ(notice, nothing);
        EXPECT_EQ(Marks(), 0u) << "nothing analysed";
        break;
      case Said::kSamplingEnded:
        EXPECT_EQ(notice.compare(0, 16, L"Sampling ended: "), 0) << Narrow(notice);
        break;
      case Said::kAsBefore:
        EXPECT_EQ(notice, before);
        EXPECT_EQ(Marks(), marksBefore);
        break;
      case Said::kNothing:
        EXPECT_EQ(notice, L"");
        EXPECT_EQ(Marks(), 0u) << "the analysis cleared";
        break;
    }
  }
  EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty()) << "the status line only: no message";
}

// Where an analysis finds no cycles, the status line names the part it analysed with its
// length beside the minimum peak height and the minimum period, so that a selection too short
// to hold a cycle, or a period longer than the channel, shows at a glance; a height lowered
// over too short a part says so again with the new height. Each case over the recording as
// it was read, its arterial pressure analysed.
TEST_F(InteractiveAnalysis, NoCyclesFoundNamesThePartAnalysedWithItsLengthBesideTheHeightAndThePeriod) {
  // Where the selections start: 11.2 s into the sample's record, at 1 kHz.
  constexpr LONG kSelectionStart = 11200;
  const auto select = [&](LONG samples) {
    const ZEF::SamplePosition start = {kSelectionStart, 0}, end = {kSelectionStart + samples, 0};
    ASSERT_EQ(program_->Recording()->Chain().View().SetSelection(0, &start, &end), S_OK);
  };
  // Pressure > Settings answered as the user types: the height, the period, Whole channel or
  // Selection clicked, and OK, which analyses.
  const auto settings = [&](const wchar_t* height, const wchar_t* period, bool wholeChannel) {
    AnswerSettings([&](HWND dialog) {
      ::SetDlgItemTextW(dialog, kMinPeakHeightField, height);
      ::SetDlgItemTextW(dialog, kMinPeriodField, period);
      ::SendMessageW(::GetDlgItem(dialog, wholeChannel ? kWholeChannelButton : kSelectionButton), BM_CLICK, 0, 0);
    });
  };
  struct Case {
    const char* name;
    std::function<void()> analyse;
    const wchar_t* part;  // as the line names it, with its length
    const wchar_t* height;
    const wchar_t* period;
    const wchar_t* before;  // what the notice says before it: the end of the sampling, or nothing
  };
  const wchar_t* const sampled = L"Sampling ended: the recording has played through, 60.0 s recorded. ";
  const Case cases[] = {
      {"a selection of one sample", [&] { select(1); settings(L"20", L"0", false); }, L"the selection (0.001 s)",
       L"20", L"0", L""},
      {"a selection of 0.3 s", [&] { select(300); settings(L"20", L"0", false); }, L"the selection (0.3 s)", L"20",
       L"0", L""},
      {"the height lowered over 0.3 s", [&] { select(300); settings(L"5", L"0", false); }, L"the selection (0.3 s)",
       L"5", L"0", L""},
      {"a minimum period of 250 s", [&] { settings(L"20", L"250", true); }, L"the whole channel (30 s)", L"20",
       L"250", L""},
      {"the online analysis with a height above every beat",
       [&] {
         GiveMinPeakHeight(*program_, "300");  // above every beat
         Choose(L"Analy&ze while sampling");
         SampleToTheEnd();
       },
       L"the data acquired by sampling (30 s)", L"300", L"0", sampled},
      {"the channel's analysis reselected after sampling",
       [&] {
         GiveMinPeakHeight(*program_, "300");  // above every beat
         OpenEveryPopup();
         Choose(L"A&nalyze Channel");
         SampleToTheEnd();
         Choose(L"&Reselect Analyzed Data");
       },
       L"the part analysed (30 s)", L"300", L"0", L""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (i > 0) {
      // What the last case acquired and changed, let go.
      DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
        DialogAnswers::Press(dialog, ::GetDlgItem(dialog, IDNO) ? IDNO : IDOK);
      });
      ASSERT_TRUE(program_->OpenRecordingFile(header_.wstring()));
      Pump();
    }
    GiveAnalysisChannel(*program_, 1, true);
    c.analyse();
    EXPECT_EQ(Marks(), 0u);
    const std::wstring notice = program_->Notice();
    EXPECT_EQ(NoticeShown(*program_), notice) << "the status line's second part";
    EXPECT_EQ(notice, std::wstring(c.before) + L"Analysis of ABP: no cycles found in " + c.part +
                          L", counted where the pressure rises by the minimum peak height (now " + c.height +
                          L" mmHg), one per minimum period (now " + c.period + L" s): look at Settings.");
  }
  EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty()) << "the status line only: no message";
}

// A document saved after an analysis, closed, and opened again over its recording as it was
// read, without the data sampling acquired: the status line says what holds of the analysis
// there. One made while sampling of the acquired data alone is named as such, with what makes
// one over the recording (never "no cycles found" and the Settings to look at); one that went
// on from the recording into the acquired data counts what the recording holds, and the
// module's analysis of its range, made again as the document opens, marks as many; one that
// found none says so again.
TEST_F(InteractiveAnalysis, AReopenedDocumentsStatusLineSaysWhatHoldsOfItsAnalysisMadeWhileSampling) {
  // Pressure > Analyze Channel, as the menu names it once opened.
  const auto analyze = [&] {
    OpenEveryPopup();
    Choose(L"A&nalyze Channel");
  };
  struct Case {
    const char* name;
    std::function<void()> analyse;
    std::vector<std::wstring> said;  // what the reopened document's notice holds, in order
    bool asAnalyze;                   // it says what Analyze then says over the recording
    // The stored range analysed again as the document opens marks the cycles the notice names;
    // the document holds an analysis then (of a range the recording holds none of, none).
    bool marked, rangeHeld;
  };
  const Case cases[] = {
      {"sampled with the online analysis alone",
       [&] {
         Choose(L"Analy&ze while sampling");
         SampleToTheEnd();
       },
       {L"Analysis of ", L": it was of data acquired by sampling, which the document does not keep (record 2 on; the "
        L"recording has 1 record): Analyze, or OK in Settings, analyses the recording."},
       false, false, false},
      {"analysed, then sampled with the online analysis",
       [&] {
         analyze();
         Choose(L"Analy&ze while sampling");
         SampleToTheEnd();
       },
       {L"Analysis of ", L" cycles found, ", L" groups averaged."},
       true, true, true},
      {"analysed with a height above every beat",
       [&] {
         GiveMinPeakHeight(*program_, "300");
         analyze();
       },
       {L"Analysis of ", L"no cycles found", L"(now 300 "},
       true, false, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (i > 0) {
      DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
        DialogAnswers::Press(dialog, IDNO);
      });
      ASSERT_TRUE(program_->OpenRecordingFile(header_.wstring()));
      Pump();
    }
    c.analyse();
    const std::wstring path = (folder_ / ("case-" + std::to_string(i) + ".kymodoc")).wstring();
    {
      // The warning that the acquired data are not kept, taken.
      DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
        DialogAnswers::Press(dialog, IDOK);
      });
      ASSERT_TRUE(program_->SaveDocumentFile(path));
    }
    ASSERT_TRUE(program_->CloseRecording());
    ASSERT_TRUE(program_->OpenDocumentFile(path));
    Pump();
    ASSERT_EQ(program_->Recording()->Chain().Recording().RecordCount(), 1);
    const std::wstring reopened = program_->Notice();
    size_t at = 0;
    for (const std::wstring& part : c.said) {
      at = reopened.find(part, at);
      EXPECT_NE(at, std::wstring::npos) << Narrow(part) << " in " << Narrow(reopened);
    }
    EXPECT_EQ(Kymora::AnalysedRangeOf(*program_->Recording()).has_value(), c.rangeHeld);
    // The module's analysis of the stored range ran again as the document opened: over what
    // the recording holds of it, which the status line counted. Classify all Cycles Good
    // turned off and on again runs it once more and finds the same.
    const size_t marks = Marks();
    Choose(L"Classify all Cycles &Good");
    Choose(L"Classify all Cycles &Good");
    EXPECT_EQ(program_->Notice(), reopened);
    EXPECT_EQ(Marks(), marks);
    if (c.marked) {
      EXPECT_NE(reopened.find(L": " + std::to_wstring(marks) + L" cycles found, "), std::wstring::npos)
          << marks << " marks: " << Narrow(reopened);
    } else {
      EXPECT_EQ(marks, 0u);
    }
    // Analyze makes the analysis over the recording: what it found is said.
    analyze();
    const std::wstring analysed = program_->Notice();
    if (c.asAnalyze) {
      EXPECT_EQ(reopened, analysed);
    } else {
      EXPECT_NE(analysed.find(L": " + std::to_wstring(Marks()) + L" cycles found, "), std::wstring::npos)
          << Marks() << " marks: " << Narrow(analysed);
    }
  }
}

}  // namespace
