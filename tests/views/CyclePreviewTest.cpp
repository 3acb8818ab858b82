// The settings dialog's preview of detected cycles over a synthetic arterial recording of the
// stand-in host: the state its settings shape and what a rebuild defines again, the formula
// texts, then the preview in a test dialog on the virtual display: the calculations the host
// was given, the drawers read back from the trace pane, the horizontal and vertical scaling,
// the sampling paused around a changing rebuild, and the calculation channels given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/trace/LiveSource.h"
#include "platform/zef/trace/SamplingSource.h"
#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/analysis/functions/EngineFunctions.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/SyntheticPressure.h"
#include "tests/tracepane/PreviewDialog.h"
#include "tests/tracepane/TraceProfile.h"
#include "tracepane/EventCommentDrawer.h"
#include "tracepane/GraticuleDrawer.h"
#include "tracepane/PreviewDataWin.h"
#include "tracepane/TraceDrawers.h"
#include "views/CyclePreview.h"

namespace {

using Vasora::CyclePreview;
using Vasora::CyclePreviewState;

// Turns the library string into a std::wstring, so that EXPECT_EQ compares the characters and
// prints both texts when they differ.
std::wstring Text(const MVN::String& text) { return text.c_str(); }

// The baseline the tests alter one setting at a time. Channels count from 0 here and from 1 in the
// formulas, so channel 0 is written Ch1; a smoothing width of 0 leaves the source formula as the
// bare channel.
Vasora::AnalysisSettings DefaultSettings() {
  Vasora::AnalysisSettings s;
  s.SetDefaults();
  s.channel = 0;
  s.minPeakHeight = 20;
  s.minPeriod = 0.25;
  s.smoothingWidth = 0;
  return s;
}

// The second argument of MakeCyclePreviewState is the comment channel's index from 0: 2 appears in
// the formula as 3, while 40 appears as 32 and not as 41. The last number inside VSCom is the
// recording channel, again counted from 1. A minimum period of 0 drops the third argument of
// peakcyc altogether rather than writing a 0.
TEST(CyclePreviewState, FormulasAreThoseOfTheSettingsInTheClassicLocale) {
  Vasora::AnalysisSettings s = DefaultSettings();
  CyclePreviewState state = Vasora::MakeCyclePreviewState(s, 2, MVN::String(L"mmHg"));
  EXPECT_TRUE(state.valid);
  EXPECT_FALSE(state.smoothed);
  EXPECT_EQ(Text(state.sourceFormula), L"Ch1");
  EXPECT_EQ(Text(state.commentFormula), L"EventInterp(VSCom(peakcyc( Ch1 , 20 , 0.25), 3, 1 ),1)");
  EXPECT_EQ(Text(state.unitText), L"mmHg");
  s.channel = 2;
  s.minPeakHeight = 12.5;
  s.minPeriod = 0;
  s.smoothingWidth = 0.0002;
  state = Vasora::MakeCyclePreviewState(s, 40, MVN::String(L"mmHg"));
  EXPECT_TRUE(state.smoothed);
  EXPECT_EQ(Text(state.sourceFormula), L"SmoothSec( Ch3 , 0.0002)");
  // The detector runs on the recording channel itself, not on the smoothed source.
  EXPECT_EQ(Text(state.commentFormula), L"EventInterp(VSCom(peakcyc( Ch3 , 12.5), 32, 3 ),1)");
}

// The base is valid, unsmoothed and on channel 0, so each case below really gives its field
// another value. A field that joins the state needs a case here too, or a comparison that ignores
// it would go unnoticed.
TEST(CyclePreviewState, EqualityComparesEverySixFields) {
  const Vasora::AnalysisSettings s = DefaultSettings();
  const CyclePreviewState base = Vasora::MakeCyclePreviewState(s, 2, MVN::String(L"mmHg"));
  EXPECT_EQ(base, Vasora::MakeCyclePreviewState(s, 2, MVN::String(L"mmHg")));
  // The default state has to differ from a built one, since it stands for "nothing defined yet"
  // when the first build asks what to define.
  EXPECT_NE(base, CyclePreviewState());
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*change)(CyclePreviewState&);
  };
  const Case cases[] = {
      {"valid", [](CyclePreviewState& c) { c.valid = false; }},
      {"smoothed", [](CyclePreviewState& c) { c.smoothed = true; }},
      {"channel", [](CyclePreviewState& c) { c.channel = 1; }},
      {"source formula", [](CyclePreviewState& c) { c.sourceFormula = MVN::String(L"Ch2"); }},
      {"comment formula", [](CyclePreviewState& c) { c.commentFormula = MVN::String(L"x"); }},
      {"unit text", [](CyclePreviewState& c) { c.unitText = MVN::String(L"kPa"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps the difference to that one field; changes piling up would
    // hide a field the comparison leaves out.
    CyclePreviewState changed = base;
    c.change(changed);
    EXPECT_NE(changed, base);
  }
}

// The height and period occur only in the comment formula and the smoothing only in the source
// formula, so each of them costs one definition. The channel is named in both formulas and costs
// two.
TEST(CyclePreviewState, ARebuildDefinesOnlyTheCalculationsWhoseTextsChanged) {
  struct Case {
    const char* name;
    void (*change)(Vasora::AnalysisSettings&);
    // Whether the source and the comment calculation are expected to be defined again.
    bool source, comment;
  };
  const Case cases[] = {
      {"unchanged", [](Vasora::AnalysisSettings&) {}, false, false},
      {"minimum height", [](Vasora::AnalysisSettings& s) { s.minPeakHeight = 30; }, false, true},
      {"minimum period", [](Vasora::AnalysisSettings& s) { s.minPeriod = 0; }, false, true},
      {"smoothing", [](Vasora::AnalysisSettings& s) { s.smoothingWidth = 0.0002; }, true, false},
      {"fine smoothing", [](Vasora::AnalysisSettings& s) { s.smoothingWidth = 0.00005; }, true, false},
      {"channel", [](Vasora::AnalysisSettings& s) { s.channel = 1; }, true, true},
  };
  const Vasora::AnalysisSettings before = DefaultSettings();
  // The stored and the new state are made with the same comment channel index 2, so a difference
  // in the texts comes from the settings alone.
  const CyclePreviewState stored = Vasora::MakeCyclePreviewState(before, 2, MVN::String(L"mmHg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vasora::AnalysisSettings after = before;
    c.change(after);
    const Vasora::CyclePreviewDefinitions made =
        Vasora::DefinitionsToMake(stored, Vasora::MakeCyclePreviewState(after, 2, MVN::String(L"mmHg")));
    EXPECT_EQ(made.source, c.source);
    EXPECT_EQ(made.comment, c.comment);
  }
  // A new unit text and a first build define both.
  const Vasora::CyclePreviewDefinitions unit =
      Vasora::DefinitionsToMake(stored, Vasora::MakeCyclePreviewState(before, 2, MVN::String(L"kPa")));
  // The unit belongs to both calculations, so a new one makes both stale although neither formula
  // text has changed.
  EXPECT_TRUE(unit.source && unit.comment);
  const Vasora::CyclePreviewDefinitions first = Vasora::DefinitionsToMake(CyclePreviewState(), stored);
  EXPECT_TRUE(first.source && first.comment);
}

// ---- The preview in a dialog over a recording of the host.

// The preview's place in the dialog, as the settings dialog gives it.
constexpr RECT kPreviewRect = {10, 10, 610, 240};

// Holds what a preview needs around it: a recording, the host document over it, a dialog as parent
// and the settings. Tests change settings_ and then call Rebuild(), which takes no argument: the
// preview reads the fixture's own object. Each test keeps its preview in a local variable, so it
// goes before the dialog and the settings it uses.
class CyclePreviewTest : public ::testing::Test {
 protected:
  // A derived fixture passes its own recording here; the default is the arterial one.
  explicit CyclePreviewTest(ZefStandIn::HostRecording* recording = DocumentFixture::ArterialRecording(2))
      : recording_(recording), chain_(log_, recording_) {}
  void SetUp() override {
    EngineFunctions::Register();
    // A converter of a thousandth of a unit per step around 100 mmHg, and the host view's
    // range of the channel.
    recording_->SetChannelScaling(0, {1.0, 1, 0.001, 100000.0});
    // The upper end comes first. ExpectedRow repeats these two numbers, so a change here has to be
    // made there as well.
    recording_->SetDisplayRange(0, 150.0, 50.0);
    // With the start at sample 2000 and 10 samples a column, column 0 of the strip shows sample
    // 2000 and column 100 shows sample 3000.
    settings_ = DefaultSettings();
    settings_.previewRecord = 0;
    settings_.previewStart = {2000, 0};
    settings_.previewCompression = 10;
    settings_.unitFlag = 1;
    ASSERT_TRUE(dialog_.Create());
    // Cleared last, so that the tests find only what the preview itself asks of the recording.
    recording_->Log().Clear();
  }

  // The step through IHostDocument names the base whose IUnknown is handed over; a class with
  // several COM interfaces contains several, and a direct conversion would be ambiguous.
  IUnknown* HostDocument() { return static_cast<ZEF::IHostDocument*>(&chain_.Document()); }
  // Builds, places and scales the preview from the present settings_. Settings that a test wants
  // in the first build have to be set before this call. On a channel with a unit answer both
  // calculations are already defined when it returns, without a Rebuild().
  std::unique_ptr<CyclePreview> MakePreview() {
    auto preview = std::make_unique<CyclePreview>(settings_, HostDocument(), &dialog_);
    preview->Place(kPreviewRect);
    preview->ApplyScaling(true, true);
    return preview;
  }
  // The pane belongs to the preview, so the reference must not outlive it.
  static KymoDraw::PreviewDataPane& PaneOf(const CyclePreview& preview) { return *preview.Window(); }

  // The class names of the first channel pane's drawers, in the pane's order.
  static std::vector<std::string> Drawers(const CyclePreview& preview) {
    // A drawer takes the first name that fits, so the order of the casts matters: the plain
    // polyline is asked last, which keeps a smoothed trace's drawer from being listed as "trace".
    // A drawer of some other class appears under its type name and so shows up in the failed
    // comparison.
    std::vector<std::string> names;
    for (KymoDraw::IKymoRecordDrawer* drawer : DrawerObjects(preview)) {
      if (dynamic_cast<KymoDraw::GraticuleDrawer*>(drawer))
        names.push_back("grid");
      else if (dynamic_cast<KymoDraw::EventCommentDrawer*>(drawer))
        names.push_back("comments");
      else if (dynamic_cast<KymoDraw::NullTraceDrawer*>(drawer))
        names.push_back("null trace");
      else if (auto* smoothed = dynamic_cast<KymoDraw::IgnoreUnitsPolyLineTraceDrawer*>(drawer))
        names.push_back(smoothed->Colour() == RGB(0, 0, 0) ? "black trace" : "coloured trace");
      else if (dynamic_cast<KymoDraw::PolyLineTraceDrawer*>(drawer))
        names.push_back("trace");
      else
        names.push_back(typeid(*drawer).name());
    }
    return names;
  }
  // The drawers themselves, for comparing identity. The list is empty when the pane has no channel
  // pane. The pointers hold no reference, so a rebuild may leave them dangling unless the caller
  // keeps the drawers alive.
  static std::vector<KymoDraw::IKymoRecordDrawer*> DrawerObjects(const CyclePreview& preview) {
    std::vector<KymoDraw::IKymoRecordDrawer*> drawers;
    KymoDraw::PreviewDataPane& pane = PaneOf(preview);
    KymoDraw::ChannelPane* channel = pane.PaneCount() ? pane.Pane(0) : nullptr;
    for (ULONG i = 0; channel && i < channel->DrawerCount(); ++i) drawers.push_back(channel->Drawer(i));
    return drawers;
  }
  // The calculations the host was given since the log was cleared: "channel unit".
  std::vector<std::wstring> Definitions() {
    // Reading also empties the recording's whole log, not just these lines, so each call reports
    // what happened since the one before. Some tests call it only to discard the definitions of
    // the first build.
    std::vector<std::wstring> lines;
    for (const std::wstring& line : recording_->Log().LinesOf(L"recording.preview-calculation"))
      lines.push_back(line.substr(std::wstring(L"recording.preview-calculation ").size()));
    recording_->Log().Clear();
    return lines;
  }
  // The formula of a calculation channel as the host holds it.
  std::wstring FormulaOf(const ZEF::TraceChannel& channel) {
    // Asks the recording for the calculation at the channel's index and lets it write its formula
    // into a string. A channel without a calculation gives "(none)", which no expected formula
    // equals.
    ZEF::ICalcEnum* calculation = recording_->Calculations().Calculation(static_cast<LONG>(channel.index));
    if (!calculation) return L"(none)";
    MVN::String saved;
    calculation->Save(MVN::StringInterfaceOut(saved));
    return saved.c_str();
  }
  // Builds the text Definitions() returns for a channel. The index is written from 0 here, unlike
  // the channel numbers inside the formulas.
  static std::wstring Line(const ZEF::TraceChannel& channel, const wchar_t* unit) {
    return std::to_wstring(channel.index) + L" " + unit;
  }

  // The order of the members counts: chain_ is constructed from log_ and recording_, so both have
  // to be declared before it.
  ZefStandIn::CallLog log_;
  ZefStandIn::HostRecording* recording_;
  ZefStandIn::HostFileChain chain_;
  PaneTest::PreviewDialog dialog_{L"Analysis Settings"};
  Vasora::AnalysisSettings settings_;
};

TEST_F(CyclePreviewTest, TwoCalculationChannelsCarryTheSourceAndTheCommentFormulas) {
  std::unique_ptr<CyclePreview> preview = MakePreview();
  // The tests read the two channels from the preview instead of assuming fixed indexes, and build
  // the expected texts from them.
  const ZEF::TraceChannel source = preview->SourceChannel(), comment = preview->CommentChannel();
  EXPECT_EQ(source.selector, ZEF::kRecordingChannelSelector);
  EXPECT_NE(source.index, comment.index);
  EXPECT_EQ(recording_->Calculations().Indexes().size(), 2u);
  // The order is part of the expectation: the source is defined before the comment calculation.
  EXPECT_EQ(Definitions(), (std::vector<std::wstring>{Line(source, L"mmHg"), Line(comment, L"mmHg")}));
  EXPECT_EQ(FormulaOf(source), L"Ch1");
  // The comment formula names its own channel, counted from 1, so its text depends on the index
  // the channel was given.
  const std::wstring c = std::to_wstring(comment.index + 1);
  EXPECT_EQ(FormulaOf(comment), L"EventInterp(VSCom(peakcyc( Ch1 , 20 , 0.25), " + c + L", 1 ),1)");
  EXPECT_EQ(Text(preview->GetUnitText()), L"mmHg");
}

// Checks two grains of change: a calculation is defined again only if its text changed, but a
// single changed calculation is enough to have all drawers replaced. With nothing changed, neither
// happens.
TEST_F(CyclePreviewTest, ARebuildDefinesAndDrawsOnlyWhatChanged) {
  std::unique_ptr<CyclePreview> preview = MakePreview();
  const ZEF::TraceChannel source = preview->SourceChannel(), comment = preview->CommentChannel();
  // Drops the two definitions of the first build, so that the unchanged rebuild below can be seen
  // to make none.
  Definitions();
  EXPECT_EQ(Drawers(*preview), (std::vector<std::string>{"grid", "trace", "null trace", "comments"}));
  const std::vector<KymoDraw::IKymoRecordDrawer*> first = DrawerObjects(*preview);
  preview->Rebuild();
  EXPECT_TRUE(Definitions().empty());
  EXPECT_EQ(DrawerObjects(*preview), first) << "the same drawer objects";
  struct Case {
    const char* name;
    void (*change)(Vasora::AnalysisSettings&);
    bool source, comment;
    std::vector<std::string> drawers;
  };
  const Case cases[] = {
      {"minimum height", [](Vasora::AnalysisSettings& s) { s.minPeakHeight = 30; }, false, true,
       {"grid", "trace", "null trace", "comments"}},
      {"minimum period 0", [](Vasora::AnalysisSettings& s) { s.minPeriod = 0; }, false, true,
       {"grid", "trace", "null trace", "comments"}},
      {"smoothing 0.0002 s", [](Vasora::AnalysisSettings& s) { s.smoothingWidth = 0.0002; }, true, false,
       {"grid", "trace", "black trace", "null trace", "comments"}},
      {"smoothing 0.00005 s", [](Vasora::AnalysisSettings& s) { s.smoothingWidth = 0.00005; }, true, false,
       {"grid", "trace", "null trace", "comments"}},
  };
  // The cases build on one another, as settings_ is not put back: from the second on the height
  // stays 30 and the period 0. The formulas after the loop show the sum of all four.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Held, so that a new drawer cannot take an old one's place in memory.
    std::vector<MVN::COMPtr<KymoDraw::IKymoRecordDrawer>> held;
    std::vector<KymoDraw::IKymoRecordDrawer*> before = DrawerObjects(*preview);
    for (KymoDraw::IKymoRecordDrawer* drawer : before) held.emplace_back(drawer);
    c.change(settings_);
    preview->Rebuild();
    // The source line goes first, matching the order in which a rebuild defines the calculations.
    std::vector<std::wstring> expected;
    if (c.source) expected.push_back(Line(source, L"mmHg"));
    if (c.comment) expected.push_back(Line(comment, L"mmHg"));
    EXPECT_EQ(Definitions(), expected);
    EXPECT_EQ(Drawers(*preview), c.drawers);
    for (KymoDraw::IKymoRecordDrawer* drawer : DrawerObjects(*preview))
      EXPECT_EQ(std::count(before.begin(), before.end(), drawer), 0) << "every drawer made anew";
  }
  const std::wstring n = std::to_wstring(comment.index + 1);
  // Height 30 is left from the first case and the missing period from the second; the two
  // smoothing cases did not touch this text.
  EXPECT_EQ(FormulaOf(comment), L"EventInterp(VSCom(peakcyc( Ch1 , 30), " + n + L", 1 ),1)");
  // The width of 0.00005 s is in the formula although its case drew no black trace: the formula
  // text and the extra drawer follow different conditions. The drawer appears at 0.0002 s.
  EXPECT_EQ(FormulaOf(source), L"SmoothSec( Ch1 , 5e-05)");
}

// Without a unit answer the preview defines no calculation and draws no trace, and the unit text
// is a question mark. Choosing a good channel afterwards has to bring the same preview to its full
// set of drawers.
TEST_F(CyclePreviewTest, AChannelTheHostGivesNoUnitAnswerForShowsOnlyItsGridUntilOneWithAUnitIsChosen) {
  settings_.channel = 7;  // not in the recording: the host answers no unit for it
  settings_.previewCompression = 20;
  std::unique_ptr<CyclePreview> preview = MakePreview();
  EXPECT_EQ(Text(preview->GetUnitText()), L"?");
  EXPECT_EQ(Drawers(*preview), std::vector<std::string>{"grid"});
  EXPECT_TRUE(Definitions().empty());
  // The captured compression is 20, so a scale of 10 shows that it was not applied to this
  // channel.
  EXPECT_EQ(PaneOf(*preview).GetScale(), KymoDraw::Rational(10, 1) /* the pane's own */);
  settings_.channel = 1;
  // The unit is fetched anew before the rebuild: it goes into both definitions, and without a unit
  // answer there would again be only the grid.
  preview->FetchUnits();
  preview->ApplyScaling(false, true);
  preview->Rebuild();
  EXPECT_EQ(Text(preview->GetUnitText()), L"V");
  EXPECT_EQ(Drawers(*preview), (std::vector<std::string>{"grid", "trace", "null trace", "comments"}));
  EXPECT_EQ(Definitions(), (std::vector<std::wstring>{Line(preview->SourceChannel(), L"V"),
                                                      Line(preview->CommentChannel(), L"V")}));
  EXPECT_EQ(FormulaOf(preview->SourceChannel()), L"Ch2");
}

// A text file's column states no unit: the host answers the empty one, and the channel shows
// its trace and cycles like any other.
TEST_F(CyclePreviewTest, AChannelWithoutAUnitShowsItsTraceWithAnEmptyUnitText) {
  recording_->SetChannelUnit(0, L"");
  std::unique_ptr<CyclePreview> preview = MakePreview();
  preview->Rebuild();
  EXPECT_EQ(Text(preview->GetUnitText()), L"");
  EXPECT_EQ(Drawers(*preview), (std::vector<std::string>{"grid", "trace", "null trace", "comments"}));
  EXPECT_EQ(Definitions(), (std::vector<std::wstring>{Line(preview->SourceChannel(), L""),
                                                      Line(preview->CommentChannel(), L"")}));
}

// From 1 upwards the fraction is cut off, so 2.7 gives 2/1 and not 3/1. Below 1 the inverse is
// rounded: 0.3 gives 3.33 and thus 1/3, 0.26 gives 3.85 and thus 1/4.
TEST_F(CyclePreviewTest, TheHorizontalScaleIsTheCapturedCompressionAsAFraction) {
  struct Case {
    double compression;
    LONGLONG numerator, denominator;
  };
  // Below 1 (the host's view expanded) as 1 over the nearest whole inverse.
  const Case cases[] = {{10, 10, 1}, {2.7, 2, 1}, {1, 1, 1}, {0.5, 1, 2}, {0.3, 1, 3}, {0.26, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compression);
    settings_.previewCompression = c.compression;
    std::unique_ptr<CyclePreview> preview = MakePreview();
    EXPECT_EQ(PaneOf(*preview).GetScale(), KymoDraw::Rational(c.numerator, c.denominator));
  }
}

// The range has to be the one SetUp gave the recording, 50 to 150; the prefix index has to be the
// unitFlag of the settings.
TEST_F(CyclePreviewTest, TheVerticalRangeIsTheHostsAndThePrefixTheCapturedOne) {
  settings_.unitFlag = 7;
  std::unique_ptr<CyclePreview> preview = MakePreview();
  KymoDraw::ChannelPane& channel = *PaneOf(*preview).Pane(0);
  EXPECT_EQ(channel.LeftPrefix().index, 7);
  ASSERT_NE(channel.Control(1), nullptr);
  ZEF::DragScaleInterval visible = {};
  channel.Control(1)->GetVisibleInterval(&visible);
  EXPECT_DOUBLE_EQ(visible.max, 150.0);
  EXPECT_DOUBLE_EQ(visible.min, 50.0);
}

// The document has no sampling device unless a test gives it one. The control bar is still there,
// but disabled, and the document is not asked to prepare any setup.
TEST_F(CyclePreviewTest, WithoutSamplingHardwareTheBarStaysDisabled) {
  std::unique_ptr<CyclePreview> preview = MakePreview();
  EXPECT_EQ(PaneOf(*preview).SamplingSource(), nullptr);
  ASSERT_NE(PaneOf(*preview).ControlBar(), nullptr);
  EXPECT_FALSE(PaneOf(*preview).ControlBar()->IsWindowEnabled());
  EXPECT_TRUE(chain_.Document().SetupPreparations().empty());
}

TEST_F(CyclePreviewTest, AChangingRebuildWhileSamplingStopsAndStartsItOnce) {
  // The device has to be there before the preview is made, or the pane would have no sampling
  // source.
  chain_.Document().SetSamplingDevices(1);
  std::unique_ptr<CyclePreview> preview = MakePreview();
  KymoDraw::PreviewDataPane& pane = PaneOf(*preview);
  ASSERT_NE(pane.SamplingSource(), nullptr);
  EXPECT_TRUE(pane.ControlBar()->IsWindowEnabled());
  EXPECT_EQ(chain_.Document().SetupPreparations(), std::vector<std::wstring>{L"0 0x80000000"});
  pane.SetPreviewState(KymoDraw::PreviewDataPane::kSampling);
  ZefStandIn::TimedSamplingSource& sampling = chain_.Document().SamplingSource();
  ASSERT_TRUE(sampling.Sampling());
  // Keeps only the start and stop calls, in order, so that other calls on the source do not
  // disturb the comparison.
  auto starts = [&] {
    std::vector<std::wstring> calls;
    for (const std::wstring& call : sampling.Calls())
      if (call == L"start" || call == L"stop") calls.push_back(call);
    return calls;
  };
  // Includes the start made by entering the sampling state, so the expectations below are stated
  // as additions to this list.
  const std::vector<std::wstring> before = starts();
  preview->Rebuild();
  EXPECT_EQ(starts(), before) << "unchanged: sampling untouched";
  Definitions();
  settings_.minPeakHeight = 35;
  preview->Rebuild();
  // Exactly one stop followed by one start: the rebuild pauses sampling around its change and
  // leaves it running as it was.
  std::vector<std::wstring> expected = before;
  expected.insert(expected.end(), {L"stop", L"start"});
  EXPECT_EQ(starts(), expected);
  EXPECT_TRUE(sampling.Sampling());
  // The comment calculation was defined on the recording and on its live data, under the same
  // channel id.
  const std::wstring line = Line(preview->CommentChannel(), L"mmHg");
  // The recording's own log has the line once. The live data keeps a log of its own, which
  // Definitions() does not clear, so there only the last line is compared.
  EXPECT_EQ(Definitions(), std::vector<std::wstring>{line});
  auto* live = dynamic_cast<ZefStandIn::LiveSource*>(pane.LiveSource());
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->Recording().Log().LinesOf(L"recording.preview-calculation").back(),
            L"recording.preview-calculation " + line);
}

TEST_F(CyclePreviewTest, GoingTheRecordingIsAsItWasBefore) {
  // A copy, since the preview adds comments to the recording while it lives; a reference would
  // change along with them.
  std::vector<ZefStandIn::HostRecording::StoredComment> before = recording_->Comments();
  {
    // The inner block ends the preview's life, and the checks after it look at what its destructor
    // gave back.
    std::unique_ptr<CyclePreview> preview = MakePreview();
    // Painting evaluates the comment calculation, which writes the preview's comments.
    OwlTest::PumpFor(100);
    // Paints now whatever is still waiting to be painted, so that the comments exist before they
    // are counted.
    PaneOf(*preview).UpdateWindow();
    EXPECT_EQ(recording_->Calculations().Indexes().size(), 2u);
    EXPECT_GT(recording_->Comments().size(), before.size()) << "the preview's cycle comments";
  }
  EXPECT_TRUE(recording_->Calculations().Indexes().empty());
  const std::vector<ZefStandIn::HostRecording::StoredComment>& after = recording_->Comments();
  ASSERT_EQ(after.size(), before.size());
  // Equal sizes alone would not show that the comments left are the original ones, so their places
  // are compared too.
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].channel, before[i].channel);
    EXPECT_EQ(after[i].record, before[i].record);
    EXPECT_EQ(after[i].sample, before[i].sample);
  }
  // Nothing has cleared the log since SetUp, so this counts the releases of the whole test: one
  // for each of the two channels.
  EXPECT_EQ(recording_->Log().LinesOf(L"recording.release-calculation-channel").size(), 2u);
}

// ---- On screen: the preview's pixels over the arterial recording's beats of known time.

// The recordings' waveforms: the default arterial and ventricular shapes at 75 beats a
// minute, every beat the same to the sample (800 samples each), its peak riseTime after its
// onset (beat 0 at sample 0). Two peaks within the minimum period are one cycle whose higher
// peak stays; equal beats tie, and the earlier stays.
constexpr double kSampleExactRate = 75;
// At 75 a minute a beat lasts 0.8 s, a whole 800 samples. At a rate such as 70 it would last
// 857.14, each beat would be sampled at slightly different points, and the peaks would no longer
// tie.
Synthetic::ArterialShape SampleExactArtery() {
  Synthetic::ArterialShape shape;
  shape.heartRate = kSampleExactRate;
  return shape;
}
Synthetic::VentricularShape SampleExactVentricle() {
  Synthetic::VentricularShape shape;
  shape.heartRate = kSampleExactRate;
  return shape;
}

// Compares captured pixels with positions worked out from the waveform. The recording and the
// waveform have to come from the same shape, as the constructor below does it; otherwise the
// expected columns and rows belong to another curve.
class CyclePreviewOnScreen : public CyclePreviewTest {
 protected:
  static constexpr double kRate = DocumentFixture::kRate;
  CyclePreviewOnScreen()
      : CyclePreviewOnScreen(DocumentFixture::ArterialRecording(2, SampleExactArtery()),
                             std::make_unique<Synthetic::ArterialWaveform>(SampleExactArtery()),
                             SampleExactArtery().riseTime) {}
  // Members are initialized in the order of their declaration, so waveform is bound while the
  // parameter still holds the object, and shown_ takes ownership last. The move leaves the object
  // where it is, so the reference stays good. Declaring shown_ before waveform would dereference
  // an emptied pointer.
  CyclePreviewOnScreen(ZefStandIn::HostRecording* recording, std::unique_ptr<Synthetic::Waveform> shown,
                       double peakTime)
      : CyclePreviewTest(recording), waveform(*shown), peakTime_(peakTime), shown_(std::move(shown)) {}

  // Lets messages run for a moment first, so that the window has painted what the last build or
  // rebuild changed.
  std::unique_ptr<GraphTest::Canvas> Capture(const CyclePreview& preview) {
    OwlTest::PumpFor(50);
    return GraphTest::GrabWindow(static_cast<OWL::TWindow*>(preview.Window())->GetHandle());
  }
  static RECT Strip(const CyclePreview& preview) { return PaneOf(preview).Pane(0)->Rect(); }
  // The sample shown at the strip's column x at the captured compression.
  double SampleAt(const RECT& strip, int x) const {
    // With the start at 2000 and a compression of 10, the column 40 to the right of the edge shows
    // sample 2400, where the beat at 2.4 s begins.
    return settings_.previewStart.sample + (x - strip.left) * settings_.previewCompression;
  }
  // The systolic peaks of the recording's first record shown in the strip, as strip columns.
  std::vector<double> BeatColumns(const RECT& strip) const {
    // Walks from the first peak in steps of one period and keeps those from the first sample shown
    // up to, but not including, the one at the right edge. Columns stay fractional, as a peak need
    // not fall on a column's first sample.
    std::vector<double> columns;
    const double first = SampleAt(strip, strip.left), end = SampleAt(strip, strip.right);
    for (double t = peakTime_; t * kRate < end; t += waveform.Period())
      if (t * kRate >= first) columns.push_back(strip.left + (t * kRate - first) / settings_.previewCompression);
    return columns;
  }
  static COLORREF TraceColour(const CyclePreview& preview) {
    for (KymoDraw::IKymoRecordDrawer* drawer : DrawerObjects(preview))
      if (auto* trace = dynamic_cast<KymoDraw::PolyLineTraceDrawer*>(drawer)) return trace->Colour();
    // ADD_FAILURE records the failure and goes on, which a function returning a value needs; the
    // ASSERT macros return nothing and would not compile here.
    ADD_FAILURE() << "no trace drawer";
    return RGB(0, 0, 0);
  }
  // The strip's row of the highest pressure the recording has in column x, in the host view's
  // range of the channel (150 mmHg at the top, 50 at the bottom).
  int ExpectedRow(const RECT& strip, int x) const {
    // A column covers as many samples as the compression says, but at least one, so an expanded
    // view at 0.5 still looks at the samples on both sides of its point.
    const double first = SampleAt(strip, x), last = first + std::max(1.0, settings_.previewCompression);
    double highest = -1e9;
    for (double sample = std::floor(first); sample <= std::ceil(last); ++sample)
      highest = std::max(highest, waveform.Pressure(sample / kRate));
    // Rows grow downwards from the top: 150 mmHg gives the strip's top, 100 mmHg gives (150 - 100)
    // / 100 = 0.5, its middle.
    return static_cast<int>(std::lround(strip.top + (150.0 - highest) / 100.0 * (strip.bottom - strip.top)));
  }
  static void ExpectNear(const std::vector<double>& marks, const std::vector<double>& beats) {
    // Stops this helper when the counts differ, since the loop below indexes both lists by the
    // same number.
    ASSERT_EQ(marks.size(), beats.size()) << "one mark a beat";
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_NEAR(marks[i], beats[i], 1) << "beat " << i;
  }
  // The columns of the strip that a comment's line runs down: more than half their rows are
  // the mark's colour (white drawn exclusive-or over the white background). Runs of adjacent
  // columns count once, at their middle.
  static std::vector<double> MarkColumns(const GraphTest::Canvas& canvas, const RECT& strip) {
    // Asking for more than half of the rows keeps short dark stretches, such as lettering, from
    // counting as a mark. Two adjacent columns 40 and 41 give one mark at 40.5.
    std::vector<double> marks;
    const int height = strip.bottom - strip.top;
    auto marked = [&](int x) {
      int rows = 0;
      for (int y = strip.top; y < strip.bottom; ++y) rows += canvas.At(x, y) == RGB(0, 0, 0);
      return rows > height / 2;
    };
    // The loop header does not advance x: an unmarked column steps by one, and a marked one is
    // passed by the inner loop together with its whole run.
    for (int x = strip.left; x < strip.right;) {
      if (!marked(x)) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < strip.right && marked(x)) ++x;
      marks.push_back((first + x - 1) / 2.0);
    }
    return marks;
  }

  // Refers to the object shown_ owns, and must stay declared before it for the constructor's sake.
  const Synthetic::Waveform& waveform;

 private:
  double peakTime_;
  std::unique_ptr<Synthetic::Waveform> shown_;
};

// The ventricular recording, in a converter and a host view range that hold its 3 to 120 mmHg.
class CyclePreviewOfAVentricle : public CyclePreviewOnScreen {
 protected:
  CyclePreviewOfAVentricle()
      : CyclePreviewOnScreen(DocumentFixture::VentricularRecording(2, SampleExactVentricle()),
                             std::make_unique<Synthetic::VentricularWaveform>(SampleExactVentricle()),
                             SampleExactVentricle().riseTime) {}
  void SetUp() override {
    // The base goes first, because it sets the arterial scaling and range that the next two lines
    // replace. ExpectedRow still reckons with 150 and 50 mmHg, so it does not fit this fixture;
    // the marks' columns do not depend on the range.
    CyclePreviewOnScreen::SetUp();
    recording_->SetChannelScaling(0, {1.0, 1, 0.002, 30000.0});
    recording_->SetDisplayRange(0, 130.0, -10.0);
  }
};

// In the expanded case the start at 2300 and half a sample a column put the beat's onset at sample
// 2400, 200 columns from the left edge.
TEST_F(CyclePreviewOnScreen, TheTraceStartsAtTheSelectionStartAtItsCompressionInTheHostsRange) {
  struct Case {
    const char* name;
    LONG start;
    double compression;
  };
  // The expanded view shows two columns a sample: the upstroke of the beat at 2.4 s.
  const Case cases[] = {{"compressed", 2000, 10}, {"expanded", 2300, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.previewStart = {c.start, 0};
    settings_.previewCompression = c.compression;
    std::unique_ptr<CyclePreview> preview = MakePreview();
    const RECT strip = Strip(*preview);
    const std::vector<int> rows = PaneTest::TraceProfile(*Capture(*preview), strip, TraceColour(*preview));
    int traced = 0, matching = 0;
    for (int x = strip.left; x < strip.right; ++x) {
      const int row = rows[x - strip.left];
      // A negative row means that no trace was found in the column; it counts neither as traced
      // nor as matching.
      if (row < 0) continue;
      ++traced;
      matching += std::abs(row - ExpectedRow(strip, x)) <= 2;
    }
    // Needed beside the next check, which compares only traced columns and would pass on a nearly
    // empty strip.
    EXPECT_GE(traced, (strip.right - strip.left) * 95 / 100);
    EXPECT_GE(matching, traced * 95 / 100) << "columns drawn where the recording lies";
  }
}

TEST_F(CyclePreviewOnScreen, OneMarkAtEveryBeatShown) {
  std::unique_ptr<CyclePreview> preview = MakePreview();
  const RECT strip = Strip(*preview);
  const std::vector<double> beats = BeatColumns(strip);
  // Guards the comparison below, which would also succeed with no beats and no marks.
  ASSERT_GE(beats.size(), 5u);
  ExpectNear(MarkColumns(*Capture(*preview), strip), beats);
}

// One preview goes through all cases, so each also shows that the marks of the case before are
// gone. The strip and the beats are worked out once, since neither the start nor the compression
// changes.
TEST_F(CyclePreviewOnScreen, ARebuildWithNewDetectionSettingsMovesTheMarks) {
  std::unique_ptr<CyclePreview> preview = MakePreview();
  const RECT strip = Strip(*preview);
  const std::vector<double> beats = BeatColumns(strip);
  // 0.8 s at 1000 samples a second and 10 samples a column make 80 columns a beat.
  const double beatColumns = waveform.Period() * kRate / settings_.previewCompression;
  enum Marks { kEveryBeat, kNone, kEveryOtherBeat };
  struct Case {
    const char* name;
    double height, period;
    Marks marks;
  };
  // The pulse pressure is 40 mmHg; a beat lasts 0.8 s.
  const Case cases[] = {{"height above the pulse pressure", 45, 0.25, kNone},
                        {"height below it again", 20, 0.25, kEveryBeat},
                        {"period between one and two beats", 20, 1.2, kEveryOtherBeat},
                        {"no period", 20, 0, kEveryBeat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.minPeakHeight = c.height;
    settings_.minPeriod = c.period;
    preview->Rebuild();
    const std::vector<double> marks = MarkColumns(*Capture(*preview), strip);
    if (c.marks == kEveryBeat) {
      ExpectNear(marks, beats);
      continue;
    }
    if (c.marks == kNone) {
      EXPECT_TRUE(marks.empty()) << marks.size() << " marks";
      continue;
    }
    // With a period of 1.2 s the next beat, 0.8 s on, is too close and the one after, 1.6 s on, is
    // far enough. Whether the first or the second beat shown is marked is left open, so 7 beats
    // may have 3 or 4 marks.
    ASSERT_GE(marks.size(), beats.size() / 2);
    EXPECT_LE(marks.size(), (beats.size() + 1) / 2);
    for (double mark : marks) {
      const auto beat = std::find_if(beats.begin(), beats.end(), [&](double b) { return std::abs(b - mark) <= 1; });
      EXPECT_NE(beat, beats.end()) << "a mark at column " << mark << " is at no beat";
    }
    // Neighbouring marks have to lie two beats apart, 160 columns, which rules out a missed or an
    // extra mark between them.
    for (size_t i = 1; i < marks.size(); ++i) EXPECT_NEAR(marks[i] - marks[i - 1], 2 * beatColumns, 2);
  }
}

// The same check on a waveform of another shape, scale and peak time, with the detection settings
// unchanged.
TEST_F(CyclePreviewOfAVentricle, OneMarkAtEveryBeatShown) {
  std::unique_ptr<CyclePreview> preview = MakePreview();
  const RECT strip = Strip(*preview);
  const std::vector<double> beats = BeatColumns(strip);
  ASSERT_GE(beats.size(), 5u);
  ExpectNear(MarkColumns(*Capture(*preview), strip), beats);
}

}  // namespace
