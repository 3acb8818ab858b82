// The preview pane without a window: the channel policy of the simple pane, and the states of
// the preview (the recording, sampling, paused) over a host recording, with a scripted
// sampling source and live sources that the recording's live-record interface makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/StringIds.h"
#include "tests/tracepane/PaneTestSupport.h"
#include "tests/tracepane/SamplingFakes.h"
#include "tracepane/PreviewDataPane.h"

namespace {

using namespace KymoDraw;
using PaneTest::ScriptedSamplingSource;

// The result that refuses a start without a message: the cases below that return it expect no box.
constexpr HRESULT kSilent = PreviewDataPane::kSilentRefusal;

// The bar as the pane sees it: "Kymo View" chosen by the program runs the bar's command.
class RecordingBar : public PaneTest::RecordingWindow<PreviewControl> {
 public:
  explicit RecordingBar(PreviewDataPane& owner) : owner_(owner) {}
  void GetDesiredSize(SIZE& size) override { size = SIZE{66, 22}; }
  void Notify(ULONG) override {}
  // Calls straight back into the pane, so a pane that selects Kymo View through the bar has
  // changed state by the time this returns.
  void SelectKymoView() override {
    ++kymoViewSelections;
    owner_.SetPreviewState(PreviewDataPane::kShowRecording);
  }

  int kymoViewSelections = 0;

 private:
  // Not owned. The pane that asked for the bar is the owner, so it has to outlive the bar.
  PreviewDataPane& owner_;
};

// A preview pane with a recording bar and no second control, which collects start failures in a
// list that tests can read instead of showing them.
class TestPreviewPane : public PaneTest::RecorderPane<PreviewDataPane> {
 public:
  explicit TestPreviewPane(IUnknown* source) : RecorderPane(source) {}
  std::unique_ptr<PreviewControl> CreatePreviewControl(PreviewDataPane& owner, ULONG) override {
    auto made = std::make_unique<RecordingBar>(owner);
    // Ownership leaves with the returned pointer; this raw copy is good only while the receiver
    // keeps the bar.
    bar = made.get();
    return made;
  }
  std::unique_ptr<PreviewControl> CreateSecondPreviewControl(ULONG, ULONG) override { return nullptr; }
  void ReportStartFailure(const wchar_t* text, HRESULT result) override { boxes.push_back({text, result}); }

  struct Box {
    std::wstring text;
    HRESULT result;
  };
  RecordingBar* bar = nullptr;
  std::vector<Box> boxes;
};

// A recording of 20 s at 1 kHz that can sample into live sources over a second one.
struct PreviewOver : PaneTest::SamplingRecording {
  // The base is built first, so Recording() already has a document when the pane is made over it.
  // The attachment is declared after the pane and therefore goes first, detaching the window while
  // the pane still exists.
  PreviewOver()
      : SamplingRecording(PaneTest::SyntheticPressureRecords({20000}, 1000),
                          PaneTest::SyntheticPressureRecords({3000}, 1000)),
        pane(Recording()),
        attached(pane) {
    pane.SetClientSize(SIZE{300, 100});
    // Scrolls away from the start, so that a later return to this edge can be told from a view
    // that was merely reset.
    pane.ScrollToPosition(5000);
    edgeBeforeStart = pane.rightEdge;
  }
  IUnknown* Shown() { return pane.RecordSource(); }
  IUnknown* Recording() { return Source(); }

  TestPreviewPane pane;
  PaneTest::Attached attached;
  LONGLONG edgeBeforeStart = 0;
};

TEST(SimpleDataPane, PaneIShowsChannelIAndNothingElse) {
  PreviewOver over;
  // The recording has one channel, hence one pane; the indexes 1 and -1 below are the nearest ones
  // outside the range on either side.
  ASSERT_EQ(over.pane.PaneCount(), 1u);
  const ZEF::TraceChannel first = over.pane.ChannelOfPane(0);
  EXPECT_EQ(first.index, 0u);
  EXPECT_EQ(first.selector, ZEF::kPaneChannelSelector);
  EXPECT_EQ(over.pane.ChannelOfPane(1).index, ZEF::kNoChannelIndex);
  EXPECT_EQ(over.pane.ChannelOfPane(-1).index, ZEF::kNoChannelIndex);
  EXPECT_EQ(over.pane.CheckPaneIndex(0), 0u);
  EXPECT_EQ(over.pane.CheckPaneIndex(1), ZEF::kNoChannelIndex);
  // Selector 7 differs from the pane selector, which shows whether a channel was passed through or
  // replaced. Channel 0 keeps its 7, while channel 3, which the recording lacks, comes back with
  // no index and the pane selector.
  const ZEF::TraceChannel asked = {0, 7};
  EXPECT_EQ(over.pane.CheckChannel(asked).selector, 7u) << "a shown channel comes back as it is";
  const ZEF::TraceChannel beyond = over.pane.CheckDrawnChannel(ZEF::TraceChannel{3, 7});
  EXPECT_EQ(beyond.index, ZEF::kNoChannelIndex);
  EXPECT_EQ(beyond.selector, ZEF::kPaneChannelSelector);
}

// The states the bar asks for, in order, and what the host is asked and shown.
struct StateCase {
  const char* name;
  // Given to SetPreviewState one after another on the same pane.
  std::vector<LONG> states;
  HRESULT startResult;
  const wchar_t* refusal;
  // Makes the source ask for a second step, which the loop below has it refuse silently.
  bool secondStep;
  // The whole log in order, so an extra call fails the case as surely as a missing one.
  std::vector<std::string> calls;
  LONG finalState;
  bool showsLive;
  // Results of the failures reported, in order; empty when the user is to see nothing.
  std::vector<HRESULT> boxes;
};

TEST(PreviewDataPane, StatesAskTheHostInOrderAndShowWhatTheyAreFor) {
  const std::string ready = "ready 0 2147483648 1";
  // The live source and its sink are made at the first start only: 101, 102, 101 logs them once,
  // then "stop", then just the ready call and "start". Repeating 101 adds no calls, whereas 103
  // applies the current state anew and starts again while the state stays 101. A refused start
  // still ends in state 101 with the live source shown.
  const StateCase cases[] = {
      {"start", {101}, S_OK, L"", false, {"create live source", "add sink", ready, "start"}, 101, true, {}},
      {"start twice", {101, 101}, S_OK, L"", false, {"create live source", "add sink", ready, "start"}, 101, true, {}},
      {"pause, then start again into the same live source",
       {101, 102, 101},
       S_OK,
       L"",
       false,
       {"create live source", "add sink", ready, "start", "stop", ready, "start"},
       101,
       true,
       {}},
      {"Kymo View after sampling", {101, 100}, S_OK, L"", false,
       {"create live source", "add sink", ready, "start", "stop"}, 100, false, {}},
      {"the current state applied again", {101, 103}, S_OK, L"", false,
       {"create live source", "add sink", ready, "start", ready, "start"}, 101, true, {}},
      {"a silent refusal", {101}, kSilent, L"", false, {"create live source", "add sink", ready, "start"}, 101, true,
       {}},
      {"a refusal with the host's text", {101}, E_FAIL, L"Device busy", false,
       {"create live source", "add sink", ready, "start"}, 101, true, {E_FAIL}},
      {"a second step refused silently", {101}, S_OK, L"", true,
       {"create live source", "add sink", ready, "start", "second step 0.000000"}, 101, true, {}},
      {"an unknown state is only stored", {7}, S_OK, L"", false, {}, 7, false, {}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recording and pane for each case, so the log begins empty and no live source is left
    // from the case before.
    PreviewOver over;
    over.sampling->startResult = c.startResult;
    over.sampling->refusal = c.refusal;
    over.sampling->asksSecondStep = c.secondStep;
    over.sampling->secondResult = c.secondStep ? kSilent : S_OK;
    // Has to precede the states: without a sampling source, a request to sample is ignored.
    over.pane.SetSamplingSource(over.sampling.get());
    for (LONG state : c.states) over.pane.SetPreviewState(state);
    EXPECT_EQ(over.log, c.calls);
    EXPECT_EQ(over.pane.PreviewStateValue(), c.finalState);
    EXPECT_EQ(over.Shown() != over.Recording(), c.showsLive);
    // Stops here on a mismatch, because the loop indexes the pane's boxes by the expected count.
    ASSERT_EQ(over.pane.boxes.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(over.pane.boxes[i].result, c.boxes[i]);
      EXPECT_EQ(over.pane.boxes[i].text, c.refusal);
    }
  }
}

TEST(PreviewDataPane, StartingSavesTheRightEdgeAndKymoViewReturnsToIt) {
  PreviewOver over;
  over.pane.SetSamplingSource(over.sampling.get());
  // 300 is the client width set in PreviewOver. An edge beyond it cannot be confused with that of
  // a view showing only the first 300 pixels.
  ASSERT_GT(over.edgeBeforeStart, 300);
  over.pane.SetPreviewState(PreviewDataPane::kSampling);
  EXPECT_EQ(over.pane.SavedRightEdge(), over.edgeBeforeStart);
  EXPECT_NE(over.pane.rightEdge, over.edgeBeforeStart) << "the live data start at their own beginning";
  over.pane.SetPreviewState(PreviewDataPane::kShowRecording);
  EXPECT_EQ(over.pane.RecordSource(), over.Recording());
  EXPECT_EQ(over.pane.rightEdge, over.edgeBeforeStart);
  // Unlike a pause, which keeps the live source for the next start, Kymo View lets it go.
  EXPECT_EQ(over.pane.LiveSource(), nullptr) << "the live source goes with the live display";
}

TEST(PreviewDataPane, ARefusalWithoutTextShowsTheStandardOne) {
  PreviewOver over;
  // Only the result is set and the refusal text is left alone, so the pane has to supply the words
  // itself.
  over.sampling->startResult = E_FAIL;
  over.pane.SetSamplingSource(over.sampling.get());
  over.pane.SetPreviewState(PreviewDataPane::kSampling);
  ASSERT_EQ(over.pane.boxes.size(), 1u);
  EXPECT_EQ(over.pane.boxes[0].text, L"Cannot start sampling");
  EXPECT_EQ(over.pane.PreviewStateValue(), PreviewDataPane::kSampling) << "the bar keeps Start down";
}

TEST(PreviewDataPane, WithoutASamplingSourceNothingChangesAndStartingFails) {
  PreviewOver over;
  EXPECT_FALSE(over.pane.bar->enabled) << "the bar starts disabled";
  over.pane.SetPreviewState(PreviewDataPane::kSampling);
  // The request is dropped rather than stored, and the empty log at the end shows that the
  // recording was not asked for a live source either.
  EXPECT_EQ(over.pane.PreviewStateValue(), PreviewDataPane::kShowRecording);
  EXPECT_EQ(over.pane.StartSampling(), E_FAIL);
  EXPECT_EQ(over.pane.StopSampling(), S_FALSE);
  EXPECT_TRUE(over.log.empty());
}

TEST(PreviewDataPane, RemovingTheSamplingSourceWhileLiveReturnsToTheRecording) {
  PreviewOver over;
  over.pane.SetSamplingSource(over.sampling.get());
  EXPECT_TRUE(over.pane.bar->enabled);
  over.pane.SetPreviewState(PreviewDataPane::kSampling);
  // Leaves only what the removal itself causes to be compared below.
  over.log.clear();
  over.pane.SetSamplingSource(nullptr);
  // The pane goes back by way of the bar's command, which in turn sets the state; the single
  // "stop" in the log shows that this route does not stop sampling twice.
  EXPECT_EQ(over.pane.bar->kymoViewSelections, 1);
  EXPECT_EQ(over.pane.PreviewStateValue(), PreviewDataPane::kShowRecording);
  EXPECT_EQ(over.pane.RecordSource(), over.Recording());
  EXPECT_EQ(over.pane.rightEdge, over.edgeBeforeStart);
  EXPECT_EQ(over.log, (std::vector<std::string>{"stop"}));
  EXPECT_FALSE(over.pane.bar->enabled);
  // Already showing the recording: the bar is only disabled.
  over.pane.SetSamplingSource(over.sampling.get());
  over.pane.SetSamplingSource(nullptr);
  EXPECT_EQ(over.pane.bar->kymoViewSelections, 1);
}

TEST(PreviewDataPane, AnotherSamplingSourceTakesOverTheLiveSink) {
  PreviewOver over;
  std::vector<std::string> otherLog;
  MVN::COMPtr<ScriptedSamplingSource> other(new ScriptedSamplingSource(otherLog));
  over.pane.SetSamplingSource(over.sampling.get());
  over.pane.SetPreviewState(PreviewDataPane::kPaused);  // nothing samples yet
  over.pane.SetPreviewState(PreviewDataPane::kSampling);
  // One sink, although two states were requested: pausing before the first start must not leave a
  // second one behind.
  ASSERT_EQ(over.sampling->sinks.size(), 1u);
  over.pane.SetSamplingSource(other.get());
  EXPECT_TRUE(over.sampling->sinks.empty());
  ASSERT_EQ(other->sinks.size(), 1u);
  // Both sides are compared as the same interface, since two interfaces of one COM object may have
  // different addresses.
  EXPECT_EQ(MVN::COMPtr<ZEF::ITraceRecordSource>::Query(other->sinks[0]).get(), over.pane.LiveSource());
  EXPECT_EQ(over.pane.PreviewStateValue(), PreviewDataPane::kSampling);
}

// These direct calls return S_FALSE when there is nothing to do, and hand a failure to the caller,
// where SetPreviewState would report it in a box.
TEST(PreviewDataPane, StartAndStopSamplingResumeTheLiveSourceWithoutAMessage) {
  PreviewOver over;
  over.pane.SetSamplingSource(over.sampling.get());
  over.pane.SetPreviewState(PreviewDataPane::kSampling);
  EXPECT_EQ(over.pane.StartSampling(), S_FALSE) << "already sampling";
  EXPECT_EQ(over.pane.StopSampling(), S_OK);
  EXPECT_EQ(over.pane.StopSampling(), S_FALSE);
  over.sampling->startResult = E_FAIL;
  over.log.clear();
  EXPECT_EQ(over.pane.StartSampling(), E_FAIL);
  // Resuming reuses the live source: neither its creation nor the adding of a sink appears again.
  EXPECT_EQ(over.log, (std::vector<std::string>{"ready 0 2147483648 1", "start"}));
  EXPECT_TRUE(over.pane.boxes.empty());
}

TEST(PreviewDataPane, ANewDocumentDropsTheLiveSourceAndItsSink) {
  PreviewOver over;
  over.pane.SetSamplingSource(over.sampling.get());
  over.pane.SetPreviewState(PreviewDataPane::kSampling);
  // The same recording is passed again, so it is the call itself, not a change of data, that drops
  // the live source.
  over.pane.SetDocument(0x80000000, over.Recording(), nullptr);
  EXPECT_EQ(over.pane.LiveSource(), nullptr);
  EXPECT_TRUE(over.sampling->sinks.empty());
}

TEST(PreviewDataPane, TheBarSitsRightOfTheStripsLevelWithTheZoomControl) {
  PreviewOver over;
  over.pane.SetDisplayRect(RECT{10, 20, 410, 220});
  // The bar's desired width of 66 plus a gap of 5 is kept free to the right of the strips.
  EXPECT_EQ(over.pane.minimumRightWidth, 66 + 5);
  over.pane.SetWindowPosition(POINT{10, 20});
  over.pane.SetClientSize(SIZE{300, 180});
  // Calling back() on an empty vector is undefined, so the test ends here if the bar was not
  // placed.
  ASSERT_FALSE(over.pane.bar->moves.empty());
  const RECT placed = over.pane.bar->moves.back();
  // The window's left edge, its client width and the gap: 10 + 300 + 5 = 315.
  EXPECT_EQ(placed.left, 10 + 300 + 5);
  // Measured up from the display's bottom by the zoom control's height of 16: 220 - 16 + 1 = 205.
  EXPECT_EQ(placed.top, 220 - over.pane.zoomControl->desired.cy + 1);
  EXPECT_EQ(placed.right - placed.left, 66);
  EXPECT_EQ(placed.bottom - placed.top, 22);
}

}  // namespace
