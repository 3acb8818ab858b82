// The settings dialog's preview of detected cycles over a synthetic arterial recording of the
// stand-in host: the state its settings shape and what a rebuild defines again, the formula
// texts, then the preview in a test dialog on the virtual display: the calculations the host
// was given, the drawers read back from the trace pane, the horizontal and vertical scaling,
// the sampling paused around a changing rebuild, and the calculation channels given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "hostbinding/framework/ComPtr.h"
#include "platform/owl/Module.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/trace/LiveSource.h"
#include "platform/zef/trace/SamplingSource.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/analysis/functions/EngineFunctions.h"
#include "tests/support/DocumentFixture.h"
#include "tracepane/EventCommentDrawer.h"
#include "tracepane/GraticuleDrawer.h"
#include "tracepane/PreviewDataWin.h"
#include "tracepane/TraceDrawers.h"
#include "views/CyclePreview.h"

namespace {

using Vasora::CyclePreview;
using Vasora::CyclePreviewState;

std::wstring Text(const MVN::String& text) { return text.c_str(); }

Vasora::AnalysisSettings DefaultSettings() {
  Vasora::AnalysisSettings s;
  s.SetDefaults();
  s.channel = 0;
  s.minPeakHeight = 20;
  s.minPeriod = 0.25;
  s.smoothingWidth = 0;
  return s;
}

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

TEST(CyclePreviewState, EqualityComparesEverySixFields) {
  const Vasora::AnalysisSettings s = DefaultSettings();
  const CyclePreviewState base = Vasora::MakeCyclePreviewState(s, 2, MVN::String(L"mmHg"));
  EXPECT_EQ(base, Vasora::MakeCyclePreviewState(s, 2, MVN::String(L"mmHg")));
  EXPECT_NE(base, CyclePreviewState());
  struct Case {
    const char* name;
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
    CyclePreviewState changed = base;
    c.change(changed);
    EXPECT_NE(changed, base);
  }
}

TEST(CyclePreviewState, ARebuildDefinesOnlyTheCalculationsWhoseTextsChanged) {
  struct Case {
    const char* name;
    void (*change)(Vasora::AnalysisSettings&);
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
  EXPECT_TRUE(unit.source && unit.comment);
  const Vasora::CyclePreviewDefinitions first = Vasora::DefinitionsToMake(CyclePreviewState(), stored);
  EXPECT_TRUE(first.source && first.comment);
}

// ---- The preview in a dialog over a recording of the host.

// The built module, whose resources the preview window reads (its sampling bar).
OWL::TModule& VasoraModule() {
  static OWL::TModule module(ChildProcess::BuildPath(VASORA_DLL).c_str(), true, true);
  return module;
}

// The dialog the preview sits in: shown without activation.
class PreviewDialog : public OWL::TWindow {
 public:
  PreviewDialog() : TWindow(nullptr, L"Analysis Settings", &VasoraModule()) {
    Attr.Style = WS_POPUP | WS_CLIPCHILDREN;
    Attr.X = Attr.Y = 20;
    Attr.W = 640;
    Attr.H = 260;
  }
  bool Create() override {
    if (!TWindow::Create()) return false;
    ShowWindow(SW_SHOWNA);
    return true;
  }
};

// The preview's place in the dialog, as the settings dialog gives it.
constexpr RECT kPreviewRect = {10, 10, 610, 240};

class CyclePreviewTest : public ::testing::Test {
 protected:
  CyclePreviewTest() : recording_(DocumentFixture::ArterialRecording(2)), chain_(log_, recording_) {}
  void SetUp() override {
    EngineFunctions::Register();
    // A converter of a thousandth of a unit per step around 100 mmHg, and the host view's
    // range of the channel.
    recording_->SetChannelScaling(0, {1.0, 1, 0.001, 100000.0});
    recording_->SetDisplayRange(0, 150.0, 50.0);
    settings_ = DefaultSettings();
    settings_.previewRecord = 0;
    settings_.previewStart = {2000, 0};
    settings_.previewCompression = 10;
    settings_.unitFlag = 1;
    ASSERT_TRUE(dialog_.Create());
    recording_->Log().Clear();
  }

  IUnknown* HostDocument() { return static_cast<ZEF::IHostDocument*>(&chain_.Document()); }
  std::unique_ptr<CyclePreview> MakePreview() {
    auto preview = std::make_unique<CyclePreview>(settings_, HostDocument(), &dialog_);
    preview->Place(kPreviewRect);
    preview->ApplyScaling(true, true);
    return preview;
  }
  static KymoDraw::PreviewDataPane& PaneOf(const CyclePreview& preview) { return *preview.Window(); }

  // The class names of the first channel pane's drawers, in the pane's order.
  static std::vector<std::string> Drawers(const CyclePreview& preview) {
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
  static std::vector<KymoDraw::IKymoRecordDrawer*> DrawerObjects(const CyclePreview& preview) {
    std::vector<KymoDraw::IKymoRecordDrawer*> drawers;
    KymoDraw::PreviewDataPane& pane = PaneOf(preview);
    KymoDraw::ChannelPane* channel = pane.PaneCount() ? pane.Pane(0) : nullptr;
    for (ULONG i = 0; channel && i < channel->DrawerCount(); ++i) drawers.push_back(channel->Drawer(i));
    return drawers;
  }
  // The calculations the host was given since the log was cleared: "channel unit".
  std::vector<std::wstring> Definitions() {
    std::vector<std::wstring> lines;
    for (const std::wstring& line : recording_->Log().LinesOf(L"recording.preview-calculation"))
      lines.push_back(line.substr(std::wstring(L"recording.preview-calculation ").size()));
    recording_->Log().Clear();
    return lines;
  }
  // The formula of a calculation channel as the host holds it.
  std::wstring FormulaOf(const ZEF::TraceChannel& channel) {
    ZEF::ICalcEnum* calculation = recording_->Calculations().Calculation(static_cast<LONG>(channel.index));
    if (!calculation) return L"(none)";
    MVN::String saved;
    calculation->Save(MVN::StringInterfaceOut(saved));
    return saved.c_str();
  }
  static std::wstring Line(const ZEF::TraceChannel& channel, const wchar_t* unit) {
    return std::to_wstring(channel.index) + L" " + unit;
  }

  ZefStandIn::CallLog log_;
  ZefStandIn::HostRecording* recording_;
  ZefStandIn::HostFileChain chain_;
  PreviewDialog dialog_;
  Vasora::AnalysisSettings settings_;
};

TEST_F(CyclePreviewTest, TwoCalculationChannelsCarryTheSourceAndTheCommentFormulas) {
  std::unique_ptr<CyclePreview> preview = MakePreview();
  const ZEF::TraceChannel source = preview->SourceChannel(), comment = preview->CommentChannel();
  EXPECT_EQ(source.selector, ZEF::kRecordingChannelSelector);
  EXPECT_NE(source.index, comment.index);
  EXPECT_EQ(recording_->Calculations().Indexes().size(), 2u);
  EXPECT_EQ(Definitions(), (std::vector<std::wstring>{Line(source, L"mmHg"), Line(comment, L"mmHg")}));
  EXPECT_EQ(FormulaOf(source), L"Ch1");
  const std::wstring c = std::to_wstring(comment.index + 1);
  EXPECT_EQ(FormulaOf(comment), L"EventInterp(VSCom(peakcyc( Ch1 , 20 , 0.25), " + c + L", 1 ),1)");
  EXPECT_EQ(Text(preview->GetUnitText()), L"mmHg");
}

TEST_F(CyclePreviewTest, ARebuildDefinesAndDrawsOnlyWhatChanged) {
  std::unique_ptr<CyclePreview> preview = MakePreview();
  const ZEF::TraceChannel source = preview->SourceChannel(), comment = preview->CommentChannel();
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Held, so that a new drawer cannot take an old one's place in memory.
    std::vector<MVN::COMPtr<KymoDraw::IKymoRecordDrawer>> held;
    std::vector<KymoDraw::IKymoRecordDrawer*> before = DrawerObjects(*preview);
    for (KymoDraw::IKymoRecordDrawer* drawer : before) held.emplace_back(drawer);
    c.change(settings_);
    preview->Rebuild();
    std::vector<std::wstring> expected;
    if (c.source) expected.push_back(Line(source, L"mmHg"));
    if (c.comment) expected.push_back(Line(comment, L"mmHg"));
    EXPECT_EQ(Definitions(), expected);
    EXPECT_EQ(Drawers(*preview), c.drawers);
    for (KymoDraw::IKymoRecordDrawer* drawer : DrawerObjects(*preview))
      EXPECT_EQ(std::count(before.begin(), before.end(), drawer), 0) << "every drawer made anew";
  }
  const std::wstring n = std::to_wstring(comment.index + 1);
  EXPECT_EQ(FormulaOf(comment), L"EventInterp(VSCom(peakcyc( Ch1 , 30), " + n + L", 1 ),1)");
  EXPECT_EQ(FormulaOf(source), L"SmoothSec( Ch1 , 5e-05)");
}

TEST_F(CyclePreviewTest, AChannelWithoutAUnitShowsOnlyItsGridUntilOneWithAUnitIsChosen) {
  recording_->SetChannelUnit(0, L"");
  settings_.previewCompression = 20;
  std::unique_ptr<CyclePreview> preview = MakePreview();
  EXPECT_EQ(Text(preview->GetUnitText()), L"?");
  EXPECT_EQ(Drawers(*preview), std::vector<std::string>{"grid"});
  EXPECT_TRUE(Definitions().empty());
  EXPECT_EQ(PaneOf(*preview).GetScale(), KymoDraw::Rational(10, 1) /* the pane's own */);
  settings_.channel = 1;
  preview->FetchUnits();
  preview->ApplyScaling(false, true);
  preview->Rebuild();
  EXPECT_EQ(Text(preview->GetUnitText()), L"V");
  EXPECT_EQ(Drawers(*preview), (std::vector<std::string>{"grid", "trace", "null trace", "comments"}));
  EXPECT_EQ(Definitions(), (std::vector<std::wstring>{Line(preview->SourceChannel(), L"V"),
                                                      Line(preview->CommentChannel(), L"V")}));
  EXPECT_EQ(FormulaOf(preview->SourceChannel()), L"Ch2");
}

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

TEST_F(CyclePreviewTest, WithoutSamplingHardwareTheBarStaysDisabled) {
  std::unique_ptr<CyclePreview> preview = MakePreview();
  EXPECT_EQ(PaneOf(*preview).SamplingSource(), nullptr);
  ASSERT_NE(PaneOf(*preview).ControlBar(), nullptr);
  EXPECT_FALSE(PaneOf(*preview).ControlBar()->IsWindowEnabled());
  EXPECT_TRUE(chain_.Document().SetupPreparations().empty());
}

TEST_F(CyclePreviewTest, AChangingRebuildWhileSamplingStopsAndStartsItOnce) {
  chain_.Document().SetSamplingDevices(1);
  std::unique_ptr<CyclePreview> preview = MakePreview();
  KymoDraw::PreviewDataPane& pane = PaneOf(*preview);
  ASSERT_NE(pane.SamplingSource(), nullptr);
  EXPECT_TRUE(pane.ControlBar()->IsWindowEnabled());
  EXPECT_EQ(chain_.Document().SetupPreparations(), std::vector<std::wstring>{L"0 0x80000000"});
  pane.SetPreviewState(KymoDraw::PreviewDataPane::kSampling);
  ZefStandIn::TimedSamplingSource& sampling = chain_.Document().SamplingSource();
  ASSERT_TRUE(sampling.Sampling());
  auto starts = [&] {
    std::vector<std::wstring> calls;
    for (const std::wstring& call : sampling.Calls())
      if (call == L"start" || call == L"stop") calls.push_back(call);
    return calls;
  };
  const std::vector<std::wstring> before = starts();
  preview->Rebuild();
  EXPECT_EQ(starts(), before) << "unchanged: sampling untouched";
  Definitions();
  settings_.minPeakHeight = 35;
  preview->Rebuild();
  std::vector<std::wstring> expected = before;
  expected.insert(expected.end(), {L"stop", L"start"});
  EXPECT_EQ(starts(), expected);
  EXPECT_TRUE(sampling.Sampling());
  // The comment calculation was defined on the recording and on its live data, under the same
  // channel id.
  const std::wstring line = Line(preview->CommentChannel(), L"mmHg");
  EXPECT_EQ(Definitions(), std::vector<std::wstring>{line});
  auto* live = dynamic_cast<ZefStandIn::LiveSource*>(pane.LiveSource());
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->Recording().Log().LinesOf(L"recording.preview-calculation").back(),
            L"recording.preview-calculation " + line);
}

TEST_F(CyclePreviewTest, GoingTheRecordingIsAsItWasBefore) {
  std::vector<ZefStandIn::HostRecording::StoredComment> before = recording_->Comments();
  {
    std::unique_ptr<CyclePreview> preview = MakePreview();
    // Painting evaluates the comment calculation, which writes the preview's comments.
    OwlTest::PumpFor(100);
    PaneOf(*preview).UpdateWindow();
    EXPECT_EQ(recording_->Calculations().Indexes().size(), 2u);
    EXPECT_GT(recording_->Comments().size(), before.size()) << "the preview's cycle comments";
  }
  EXPECT_TRUE(recording_->Calculations().Indexes().empty());
  const std::vector<ZefStandIn::HostRecording::StoredComment>& after = recording_->Comments();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].channel, before[i].channel);
    EXPECT_EQ(after[i].record, before[i].record);
    EXPECT_EQ(after[i].sample, before[i].sample);
  }
  EXPECT_EQ(recording_->Log().LinesOf(L"recording.release-calculation-channel").size(), 2u);
}

}  // namespace
