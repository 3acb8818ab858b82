// The host program's interactive mode in this process: its main window, menus, trace view
// and dialogs made by the test on the display, with the built Vasora.dll loaded as the host
// program loads it and reached only as a user reaches it (menu commands, mouse and keys,
// the host's messages to its views).
#include <gtest/gtest.h>

#include "platform/kymora/interactive/AnalysisStatus.h"
#include "platform/zef/HostString.h"
#include "resources/DialogIds.h"
#include "tests/platform/kymora/ProgramFixture.h"
#include "tests/support/ThreadWindows.h"

namespace {

using namespace InteractiveTests;

TEST_F(InteractiveHost, TheMenuBarHoldsTheHostsMenusAroundTheModulesAndTheModulesTextsForItsTwoHostCommands) {
  HMENU bar = program_->Menu();
  std::vector<std::wstring> titles;
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i) titles.push_back(MenuText(bar, static_cast<UINT>(i)));
  // The module's popup, titled as its binding names its root, stands between Sampling and
  // Window and holds the module's items.
  ASSERT_EQ(titles.size(), 8u);
  // The module's popup takes its title from the root of its menu path ("Pressure^EXTENSION|").
  const std::vector<std::wstring> host = {L"&File", L"&Edit", L"&View", L"&Channel", L"&Sampling", L"Pressure",
                                          L"&Window", L"&Help"};
  EXPECT_EQ(titles, host);
  EXPECT_NE(ItemWithText(::GetSubMenu(bar, 5), L"&Analysis View"), 0u);
  EXPECT_NE(ItemWithText(::GetSubMenu(bar, 5), L"A&nalyze"), 0u);
  // The host's Help and View carry the module's texts for its two commands.
  EXPECT_NE(ItemWithText(PopupTitled(bar, L"&Help"), L"&Vasora Help"), 0u);
  EXPECT_NE(ItemWithText(PopupTitled(bar, L"&View"), L"Table &View Options..."), 0u);
  // Without a recording, the commands that need one are off.
  EXPECT_FALSE(Enabled(Kymora::kCloseRecording));
  EXPECT_FALSE(Enabled(Kymora::kCopy));
  EXPECT_FALSE(Enabled(Kymora::kVasoraHelp));
  EXPECT_TRUE(Enabled(Kymora::kOpenRecording));
  // The module's message boxes are owned by the main window.
  HWND main = nullptr;
  session_->host().application().GetMainWindow(&main);
  EXPECT_EQ(main, program_->Handle());
}

// The program uses the screen: its main window over the work area, the recording's frame
// over the whole workspace, and still over it once the main window is made smaller.
TEST_F(InteractiveHost, TheMainWindowOpensOverTheWorkAreaAndTheRecordingsFrameFillsTheWorkspace) {
  RECT screen = {}, window = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
  ::GetWindowRect(program_->Handle(), &window);
  EXPECT_TRUE(::EqualRect(&screen, &window)) << window.left << "," << window.top << " " << window.right << "x"
                                             << window.bottom;
  program_->OpenRecording(KnownRecording());
  Pump();
  ASSERT_NE(program_->Recording(), nullptr);
  const auto fills = [&] {
    RECT area = {}, frame = {};
    ::GetClientRect(program_->Workspace(), &area);
    ::GetWindowRect(program_->Recording()->Trace().Frame(), &frame);
    ::MapWindowPoints(nullptr, program_->Workspace(), reinterpret_cast<POINT*>(&frame), 2);
    return ::EqualRect(&area, &frame) != FALSE && area.right > 0 && area.bottom > 0;
  };
  EXPECT_TRUE(fills());
  ::MoveWindow(program_->Handle(), 0, 0, 700, 500, TRUE);
  Pump();
  EXPECT_TRUE(fills()) << "it follows the workspace while it fills it";
  // A frame the user placed elsewhere stays where it is.
  ::MoveWindow(program_->Recording()->Trace().Frame(), 10, 10, 300, 200, TRUE);
  ::MoveWindow(program_->Handle(), 0, 0, 900, 600, TRUE);
  Pump();
  RECT moved = {};
  ::GetWindowRect(program_->Recording()->Trace().Frame(), &moved);
  EXPECT_EQ(moved.right - moved.left, 300);
}

TEST_F(InteractiveHost, TheTraceViewDrawsEachChannelItsRangesTheRecordBoundaryAndTheComments) {
  program_->OpenRecording(KnownRecording());
  Pump();
  ASSERT_NE(program_->Recording(), nullptr);
  Kymora::TraceView& trace = program_->Recording()->Trace();
  EXPECT_EQ(TextOf(trace.Frame()), L"Kymo View - known.csv");
  EXPECT_EQ(Frames(), std::vector<HWND>{trace.Frame()});
  // The ranges are fitted to the data: the ramp's 0 and 499 and the step's 10 and 20 lie inside.
  for (LONG channel : {0L, 1L}) {
    RECT strip = trace.StripRect(channel);
    double low = channel == 0 ? 0 : 10, high = channel == 0 ? 499 : 20;
    EXPECT_GT(trace.YOfValue(channel, low), strip.top) << channel;
    EXPECT_LT(trace.YOfValue(channel, low), strip.bottom) << channel;
    EXPECT_GT(trace.YOfValue(channel, high), strip.top) << channel;
    EXPECT_LT(trace.YOfValue(channel, high), trace.YOfValue(channel, low)) << channel;
  }
  trace.CentreOn(5.0);
  const COLORREF black = RGB(0, 0, 0);
  {
    Picture picture(trace.Window());
    struct Probe {
      const char* name;
      LONG channel;
      double time;
      double value;
    };
    const Probe probes[] = {
        {"ramp at 2 s", 0, 2.0, 200}, {"ramp at 4.5 s", 0, 4.5, 450}, {"ramp in record 2", 0, 7.0, 100},
        {"step before", 1, 1.0, 10},  {"step after", 1, 4.0, 20},
    };
    for (const Probe& probe : probes) {
      SCOPED_TRACE(probe.name);
      int x = trace.XOfTime(probe.time);
      EXPECT_TRUE(picture.Near(x, trace.YOfValue(probe.channel, probe.value), black, 2));
      // Far from the value the column is clear.
      double other = probe.channel == 0 ? (probe.value > 250 ? 50 : 450) : (probe.value > 15 ? 10 : 20);
      EXPECT_FALSE(picture.Near(x, trace.YOfValue(probe.channel, other), black, 1));
    }
    // The gap between the records holds no trace, and the second record's start is marked
    // across the strips (dotted).
    RECT ramp = trace.StripRect(0);
    EXPECT_EQ(picture.CountInColumn(trace.XOfTime(5.5), ramp.top + 2, ramp.bottom - 2, black), 0);
    EXPECT_GT(picture.CountInColumn(trace.XOfTime(kSecondStart), ramp.top + 2, ramp.bottom - 2, RGB(128, 128, 128)),
              (ramp.bottom - ramp.top) / 4);
    // The file's comment at 7 s is a line over the step channel only.
    RECT step = trace.StripRect(1);
    int mark = trace.XOfTime(kSecondStart + 100 * kInterval);
    EXPECT_GT(picture.CountInColumn(mark, step.top, step.bottom, black), (step.bottom - step.top) / 2);
    // (the ramp's own trace crosses the column too, in a few pixels)
    EXPECT_LT(picture.CountInColumn(mark, ramp.top + 2, ramp.bottom - 2, black), (ramp.bottom - ramp.top) / 4);
  }
  // A comment the module adds comes in its colour.
  const COLORREF red = RGB(255, 0, 0);
  auto& recording = program_->Recording()->Chain().Recording();
  recording.AddComment(0, 0, 300, 0, 7, 0, red, nullptr);
  Pump();
  Picture picture(trace.Window());
  RECT ramp = trace.StripRect(0);
  EXPECT_GT(picture.CountInColumn(trace.XOfTime(3.0), ramp.top, ramp.bottom, red), (ramp.bottom - ramp.top) / 2);
  // The time axis: zooming in halves (or more) the seconds per pixel.
  double before = trace.Compression();
  ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kZoomIn, 0);
  EXPECT_LT(trace.Compression(), before);
}

TEST_F(InteractiveHost, CommentsAtOnePlaceShowTheirTextsOneUnderTheOther) {
  program_->OpenRecording(KnownRecording());
  Pump();
  Kymora::TraceView& trace = program_->Recording()->Trace();
  trace.CentreOn(3.0);
  auto& recording = program_->Recording()->Chain().Recording();
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  for (COLORREF colour : {red, blue}) {
    auto* text = new ZefStandIn::HostString(L"WWWWWWWW comment at 3 s");
    text->AddRef();
    recording.AddComment(0, 0, 300, 0, 7, 0, colour, text);
    text->Release();
  }
  Pump();
  Picture picture(trace.Window());
  RECT strip = trace.StripRect(0);
  // The rows of the strip where each colour's text stands, right of the marks.
  auto rowsOf = [&](COLORREF colour) {
    std::vector<int> rows;
    const int x = trace.XOfTime(3.0);
    for (int y = strip.top; y < strip.bottom; ++y)
      for (int dx = 3; dx < 120; ++dx)
        if (picture.At(x + dx, y) == colour) {
          rows.push_back(y);
          break;
        }
    return rows;
  };
  std::vector<int> redRows = rowsOf(red), blueRows = rowsOf(blue);
  ASSERT_FALSE(redRows.empty());
  ASSERT_FALSE(blueRows.empty());
  EXPECT_LT(redRows.back(), blueRows.front()) << "the second text stands below the first";
}

TEST_F(InteractiveHost, AMouseDragSelectsAndShiftExtendsAndTheStatusLineNamesTheSelection) {
  program_->OpenRecording(KnownRecording());
  Pump();
  Kymora::TraceView& trace = program_->Recording()->Trace();
  trace.CentreOn(2.5);
  double pixel = trace.Compression() * kInterval;
  Drag(1.0, 3.0);
  EXPECT_NEAR(SelectionStart(), 1.0, 2 * pixel);
  EXPECT_NEAR(SelectionEnd(), 3.0, 2 * pixel);
  // Backwards: the selection still runs forwards.
  Drag(3.5, 2.0);
  EXPECT_NEAR(SelectionStart(), 2.0, 2 * pixel);
  EXPECT_NEAR(SelectionEnd(), 3.5, 2 * pixel);
  // Shift extends from the far end.
  Drag(4.0, 4.5, true);
  EXPECT_NEAR(SelectionStart(), 2.0, 2 * pixel);
  EXPECT_NEAR(SelectionEnd(), 4.5, 2 * pixel);
  EXPECT_EQ(TextOf(program_->StatusLine()).compare(0, 10, L"Selection "), 0) << Narrow(TextOf(program_->StatusLine()));
}

TEST_F(InteractiveAnalysis, AnalyzeMarksEachCycleInTheTraceViewAndReselectShowsTheAnalysedRange) {
  EXPECT_EQ(TextOf(program_->Recording()->Trace().Frame()), L"Kymo View - interactive.hea");
  Kymora::TraceView& trace = program_->Recording()->Trace();
  trace.CentreOn(10.0);
  Drag(20.0, 25.0);
  // The module analyses the whole channel unless its settings say otherwise, and shows a mark
  // per cycle: 30 s at 75 beats a minute.
  Choose(L"A&nalyze");
  const size_t marks = Marks();
  EXPECT_GE(marks, 35u);
  EXPECT_LE(marks, 38u);
  // The marks are drawn in their colour at their times.
  RECT strip = trace.StripRect(0);
  {
    Picture picture(trace.Window());
    int drawn = 0, shown = 0;
    for (const auto& comment : program_->Recording()->Chain().Recording().Comments()) {
      int x = trace.XOfTime(trace.TimeOf({comment.sample, comment.record}));
      if (x <= strip.left || x >= strip.right) continue;
      ++shown;
      drawn += picture.CountInColumn(x, strip.top, strip.bottom, comment.color) > (strip.bottom - strip.top) / 2;
    }
    EXPECT_GT(shown, 2);
    EXPECT_EQ(drawn, shown);
  }
  // Show Cycle Markers, checked while the marks are shown, takes every one away and brings
  // them back, the menu's check mark following.
  const UINT markers = ItemWithText(program_->Menu(), L"Show Cycle &Markers");
  EXPECT_TRUE(Checked(markers));
  Choose(L"Show Cycle &Markers");
  EXPECT_EQ(Marks(), 0u);
  EXPECT_FALSE(Checked(markers));
  Choose(L"Show Cycle &Markers");
  EXPECT_EQ(Marks(), marks);
  EXPECT_TRUE(Checked(markers));
  // Reselect shows the analysed range as the selection, over the selection made before.
  EXPECT_NEAR(SelectionStart(), 20.0, 0.1);
  Choose(L"&Reselect Analyzed Data");
  EXPECT_NEAR(SelectionStart(), 0.0, 0.01);
  EXPECT_NEAR(SelectionEnd(), 30.0, 0.01);
}

TEST_F(InteractiveAnalysis, TheModulesViewsOpenInFramesTheWindowMenuListsThemAndCopyFollowsTheActiveView) {
  ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kSendAnalyze, 0);
  Pump();
  Choose(L"&Analysis View");
  Choose(L"&Classifier View");
  HWND analysis = ViewWindowOfClass(L"MVN::Vasora Analysis View");
  HWND classifier = ViewWindowOfClass(L"MVN::Vasora Classifier View");
  ASSERT_NE(analysis, nullptr);
  ASSERT_NE(classifier, nullptr);
  // Each in its own frame of the workspace, captioned with the view's name.
  const std::vector<HWND> frames = Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], program_->Recording()->Trace().Frame());
  EXPECT_EQ(frames[1], FrameOf(analysis));
  EXPECT_EQ(frames[2], FrameOf(classifier));
  EXPECT_EQ(TextOf(frames[1]), TextOf(analysis));
  // The Window menu lists the frames; choosing one brings it to the top with the focus in it.
  OpenEveryPopup();
  HMENU window = PopupTitled(program_->Menu(), L"&Window");
  ASSERT_EQ(::GetMenuItemCount(window), 7);
  EXPECT_EQ(MenuText(window, 4), L"Kymo View - interactive.hea");
  EXPECT_EQ(MenuText(window, 5), TextOf(analysis));
  ::SendMessageW(program_->Handle(), WM_COMMAND, ::GetMenuItemID(window, 5), 0);
  Pump();
  EXPECT_EQ(::GetWindow(program_->Workspace(), GW_CHILD), frames[1]);
  ASSERT_NE(program_->ActiveView(), nullptr);
  EXPECT_EQ(program_->ActiveView()->Window(), analysis);

  // Copy names the active view and puts its picture on the clipboard.
  EXPECT_EQ(ItemText(Kymora::kCopy), L"Copy Analysis View\tCtrl+C");
  EXPECT_TRUE(Enabled(Kymora::kCopy));
  ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kCopy, 0);
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_ENHMETAFILE));
  // The trace view offers no view command.
  ZefStandIn::ActivateFrame(frames[0]);
  EXPECT_EQ(program_->ActiveView(), nullptr);
  EXPECT_FALSE(Enabled(Kymora::kCopy));
  EXPECT_FALSE(Enabled(Kymora::kPrint));
  EXPECT_EQ(ItemText(Kymora::kCopy), L"&Copy\tCtrl+C");

  // Cascade and tile keep every frame inside the workspace.
  for (UINT arrangement : {Kymora::kCascade, Kymora::kTile}) {
    ::SendMessageW(program_->Handle(), WM_COMMAND, arrangement, 0);
    RECT area;
    ::GetClientRect(program_->Workspace(), &area);
    for (HWND frame : Frames()) {
      RECT placed;
      ::GetWindowRect(frame, &placed);
      ::MapWindowPoints(nullptr, program_->Workspace(), reinterpret_cast<POINT*>(&placed), 2);
      EXPECT_GE(placed.left, 0);
      EXPECT_GE(placed.top, 0);
      EXPECT_LE(placed.right, area.right);
      EXPECT_LE(placed.bottom, area.bottom);
    }
  }
  // Closing a frame as the user does closes its view.
  ::SendMessageW(frames[2], WM_CLOSE, 0, 0);
  Pump();
  EXPECT_EQ(ViewWindowOfClass(L"MVN::Vasora Classifier View"), nullptr);
  EXPECT_FALSE(::IsWindow(frames[2]));
  EXPECT_EQ(Frames().size(), 2u);
}

TEST_F(InteractiveAnalysis, TheWindowMenuRestoresAnIconAndCascadeLeavesNoFrameMaximised) {
  Choose(L"VS_Analyze");
  Choose(L"&Analysis View");
  Choose(L"&Classifier View");
  const std::vector<HWND> frames = Frames();
  ASSERT_EQ(frames.size(), 3u);
  HWND trace = frames[0], analysis = frames[1], classifier = frames[2];
  // The Window menu's item of a frame, by the frame's caption.
  const auto choose = [&](HWND frame) {
    OpenEveryPopup();
    HMENU window = PopupTitled(program_->Menu(), L"&Window");
    for (int i = 0; i < ::GetMenuItemCount(window); ++i)
      if (MenuText(window, i) == TextOf(frame)) {
        ::SendMessageW(program_->Handle(), WM_COMMAND, ::GetMenuItemID(window, i), 0);
        Pump();
        return;
      }
    ADD_FAILURE() << "no item " << Narrow(TextOf(frame));
  };
  // A frame minimised as the user does it, then chosen in the Window menu: a window again, on
  // top, as large as before.
  RECT before;
  ::GetWindowRect(classifier, &before);
  ::SendMessageW(classifier, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump();
  ASSERT_TRUE(::IsIconic(classifier));
  choose(classifier);
  EXPECT_FALSE(::IsIconic(classifier));
  EXPECT_EQ(::GetWindow(program_->Workspace(), GW_CHILD), classifier);
  RECT after;
  ::GetWindowRect(classifier, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  // One frame maximised and one an icon, then Cascade and Tile: every window frame takes its
  // place as a normal window (no restore button on a frame that is not maximised); the icon
  // stays an icon.
  for (UINT arrangement : {Kymora::kCascade, Kymora::kTile}) {
    SCOPED_TRACE(arrangement == Kymora::kCascade ? "Cascade" : "Tile");
    ::SendMessageW(analysis, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ::SendMessageW(classifier, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    ASSERT_TRUE(::IsZoomed(analysis));
    ::SendMessageW(program_->Handle(), WM_COMMAND, arrangement, 0);
    Pump();
    for (HWND frame : {trace, analysis}) {
      EXPECT_FALSE(::IsZoomed(frame)) << Narrow(TextOf(frame));
      EXPECT_FALSE(::GetWindowLongW(frame, GWL_STYLE) & WS_MAXIMIZE) << Narrow(TextOf(frame));
    }
    EXPECT_TRUE(::IsIconic(classifier));
    // The two windows one beside or below the other, apart.
    RECT first, second;
    ::GetWindowRect(trace, &first);
    ::GetWindowRect(analysis, &second);
    EXPECT_FALSE(::EqualRect(&first, &second));
    RECT area;
    ::GetClientRect(program_->Workspace(), &area);
    ::MapWindowPoints(nullptr, program_->Workspace(), reinterpret_cast<POINT*>(&second), 2);
    EXPECT_LT(second.right - second.left, area.right) << "not over the whole workspace";
    choose(classifier);
    EXPECT_FALSE(::IsIconic(classifier));
  }
}

TEST_F(InteractiveAnalysis, RealKeysInTheAnalysisViewMoveTheGroupAndTheTraceViewScrollsToIt) {
  ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kSendAnalyze, 0);
  Pump();
  Choose(L"&Analysis View");
  HWND analysis = ViewWindowOfClass(L"MVN::Vasora Analysis View");
  ASSERT_NE(analysis, nullptr);
  Kymora::TraceView& trace = program_->Recording()->Trace();
  // The keys go to the focus window inside the view, through the host's loop.
  HWND keys = ::GetFocus();
  if (keys != analysis && !::IsChild(analysis, keys)) keys = analysis;
  // End goes to the last group, which begins within its own length of the recording's end
  // (30 s), and Home back to the first: the trace view centres each.
  struct Key {
    const char* name;
    WPARAM key;
    double from, to;  // where the centre lands, seconds
  };
  const Key presses[] = {{"End", VK_END, 25.0, 30.0}, {"Home", VK_HOME, 0.0, 5.0}};
  // Zoomed in to a few seconds, so that where the view goes shows.
  RECT strip = trace.StripRect(0);
  for (int i = 0; i < 20 && trace.TimeOfX(strip.right) - trace.TimeOfX(strip.left) > 4.0; ++i)
    ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kZoomIn, 0);
  ASSERT_LE(trace.TimeOfX(strip.right) - trace.TimeOfX(strip.left), 4.0);
  trace.CentreOn(15.0);
  for (const Key& press : presses) {
    SCOPED_TRACE(press.name);
    const size_t scrolls = program_->Recording()->Chain().File().TraceDisplay().Scrolls().size();
    ::PostMessageW(keys, WM_KEYDOWN, press.key, 1);
    ::PostMessageW(keys, WM_KEYUP, press.key, 0xC0000001);
    // The view tells the trace view at once and shows the group's mark after a short delay.
    for (int i = 0; i < 40; ++i) {
      ::Sleep(20);
      Pump();
    }
    EXPECT_GT(program_->Recording()->Chain().File().TraceDisplay().Scrolls().size(), scrolls);
    const double centre = trace.TimeOfX((strip.left + strip.right) / 2);
    EXPECT_GE(centre, press.from) << "the trace view did not follow the group";
    EXPECT_LT(centre, press.to);
  }
}

TEST_F(InteractiveAnalysis, AFormulaChannelAppearsABadFormulaShowsTheEnginesErrorAndTheModulesCalculationAddsAChannel) {
  HostRecording& recording = program_->Recording()->Chain().Recording();
  Kymora::TraceView& trace = program_->Recording()->Trace();
  ASSERT_EQ(recording.ChannelCount(), 2);
  // The host's smoothing of the arterial pressure, 10 ms wide: close to the pressure itself.
  // Channel > Add Formula Channel..., its dialog filled in as a user fills it.
  EXPECT_TRUE(Enabled(Kymora::kAddFormulaChannel));
  {
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) {
      ::SetDlgItemTextW(dialog, IDC_HOST_FORMULA, L"SmoothSec(Ch2, 0.01)");
      ::SetDlgItemTextW(dialog, IDC_HOST_FORMULA_UNIT, L"mmHg");
      DialogAnswers::Press(dialog, IDOK);
    });
    Choose(L"Add &Formula Channel...");
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(answers.Shown()[0].compare(0, 20, L"Add Formula Channel:"), 0) << Narrow(answers.Shown()[0]);
  }
  ASSERT_EQ(recording.ChannelCount(), 3);
  EXPECT_EQ(recording.Data().channels[2].name, "SmoothSec(Ch2, 0.01)");
  EXPECT_EQ(recording.Data().channels[2].unit, "mmHg");
  const std::vector<float>& pressure = *recording.Samples(0, 1);
  const std::vector<float>& smoothed = *recording.Samples(0, 2);
  ASSERT_EQ(smoothed.size(), pressure.size());
  double largest = 0;
  for (size_t i = 1000; i < pressure.size() - 1000; ++i) largest = std::max(largest, std::fabs(double{smoothed[i]} - pressure[i]));
  EXPECT_LT(largest, 5.0);
  EXPECT_GT(largest, 0.0) << "the channel is a copy, not smoothed";
  // Its strip is the trace view's third, with the trace drawn in it.
  Pump();
  RECT strip = trace.StripRect(2);
  EXPECT_GT(strip.bottom, strip.top);
  {
    Picture picture(trace.Window());
    int x = trace.XOfTime(trace.LeftTime() + 1.0);
    EXPECT_GT(picture.CountInColumn(x, strip.top, strip.bottom, RGB(0, 0, 0)), 0);
  }

  // Text the engine refuses: its words in a box, no channel.
  struct Refused {
    const char* name;
    const wchar_t* formula;
  };
  for (const Refused& refused : {Refused{"unclosed", L"SmoothSec(Ch2, 0.01"}, Refused{"unknown function", L"Nope(Ch1)"},
                                 Refused{"no such channel", L"SmoothSec(Ch9, 0.01)"}}) {
    SCOPED_TRACE(refused.name);
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) { ::EndDialog(dialog, IDOK); });
    EXPECT_EQ(program_->AddFormulaChannel(refused.formula, L""), -1);
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_NE(answers.Shown()[0].find(L"cannot make a channel: "), std::wstring::npos) << Narrow(answers.Shown()[0]);
    EXPECT_GT(answers.Shown()[0].size(), answers.Shown()[0].find(L": ", answers.Shown()[0].find(L"channel: ")) + 4)
        << "no reason given: " << Narrow(answers.Shown()[0]);
    EXPECT_EQ(recording.ChannelCount(), 3);
  }

  // The module's channel calculation, from Channel > Add Calculation, through its own dialog.
  Choose(L"VS_Analyze");
  std::vector<std::wstring> captions;
  {
    DialogAnswers answers([&](HWND dialog, const std::wstring& caption, const std::wstring&) {
      captions.push_back(caption);
      DialogAnswers::Press(dialog, IDOK);
    });
    Choose(L"Vasora...");
  }
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_NE(captions[0].find(L"Vasora"), std::wstring::npos) << Narrow(captions[0]);
  ASSERT_EQ(recording.ChannelCount(), 4);
  ASSERT_NE(recording.CalculationOf(3), nullptr);
  const std::vector<float>& calculated = *recording.Samples(0, 3);
  EXPECT_GT(std::count_if(calculated.begin(), calculated.end(), [](float value) { return std::isfinite(value); }), 0)
      << "the calculated channel has no values";
}

TEST_F(InteractiveAnalysis, SamplingPlaysTheRecordingAsLiveDataAndTheModuleAnalysesItOnline) {
  const ZefStandIn::HostRecording& recording = program_->Recording()->Chain().Recording();
  ASSERT_EQ(recording.RecordCount(), 1);
  const std::vector<float> opened = *recording.Samples(0, 1);
  const UINT start = ItemWithText(program_->Menu(), L"&Start");
  const UINT stop = ItemWithText(program_->Menu(), L"S&top");
  const UINT online = ItemWithText(program_->Menu(), L"Analy&ze while sampling");
  EXPECT_TRUE(Enabled(start));
  EXPECT_FALSE(Enabled(stop));
  Choose(L"Analy&ze while sampling");
  ASSERT_TRUE(Checked(online));
  auto playFor = [&](int milliseconds) {
    for (int waited = 0; waited < milliseconds && program_->Playback().Playing(); waited += 25) {
      ::Sleep(25);
      Pump();
    }
  };

  // A hundred times faster, to the end: the 30 s play in about 0.3 s into a new record after
  // the recording's own, and the module's online analysis marks every cycle of it (37 or so
  // at 75 a minute).
  Choose(L"&100 Times Faster");
  EXPECT_TRUE(Checked(ItemWithText(program_->Menu(), L"&100 Times Faster")));
  EXPECT_FALSE(Checked(ItemWithText(program_->Menu(), L"&Real Time")));
  Choose(L"&Start");
  EXPECT_TRUE(program_->Playback().Playing());
  EXPECT_FALSE(Enabled(start));
  EXPECT_TRUE(Enabled(stop));
  playFor(4000);
  EXPECT_FALSE(program_->Playback().Playing());
  EXPECT_GE(Marks(), 30u);
  EXPECT_LE(Marks(), 38u);
  ASSERT_EQ(recording.RecordCount(), 2);
  EXPECT_EQ(*recording.Samples(1, 1), opened) << "the played record is the recording's own";
  EXPECT_DOUBLE_EQ(recording.Data().records[1].startTime, 30.0);
  EXPECT_FALSE(recording.IsOpen(1));

  // After Clear Analysis, at real time, stopped after half a second: the sampling ends where
  // it was, with the cycles found so far; the recording has grown by that much.
  Choose(L"C&lear Analysis");
  EXPECT_EQ(Marks(), 0u);
  Choose(L"&Real Time");
  Choose(L"&Start");
  EXPECT_TRUE(program_->Playback().Playing());
  playFor(500);
  Choose(L"S&top");
  EXPECT_FALSE(program_->Playback().Playing());
  EXPECT_LT(Marks(), 5u) << "half a second holds no more than a beat or so";
  ASSERT_EQ(recording.RecordCount(), 3);
  const size_t stoppedAt = recording.Samples(2, 1)->size();
  EXPECT_GT(stoppedAt, 0u);
  EXPECT_LT(stoppedAt, opened.size() / 2);

  // Started again it goes on where it stopped, contiguous with what the module analysed.
  Choose(L"&Start");
  EXPECT_TRUE(program_->Playback().Playing());
  playFor(100);
  Choose(L"S&top");
  ASSERT_EQ(recording.RecordCount(), 4);
  EXPECT_NEAR(recording.Data().records[3].startTime, 60.0 + stoppedAt * recording.Data().records[0].sampleInterval,
              1e-9);
  ASSERT_GT(recording.Samples(3, 1)->size(), 0u);
  EXPECT_EQ(recording.Samples(3, 1)->front(), opened[stoppedAt]);

  // Played without the online analysis, a hundred times faster to the end, the data no longer
  // continue the analysis: turned on again, the module says that it clears its analysis.
  // Cancel keeps the analysis and the toggle off; OK clears the analysis and turns it on, and
  // the next Start, at the speed still checked, plays the recording from its start again and
  // analyses it online.
  Choose(L"Analy&ze while sampling");
  EXPECT_FALSE(Checked(online));
  Choose(L"&100 Times Faster");
  Choose(L"&Start");
  EXPECT_TRUE(program_->Playback().Playing());
  playFor(4000);
  EXPECT_FALSE(program_->Playback().Playing());
  ASSERT_EQ(recording.RecordCount(), 5);
  const auto analysisPresent = [&] {
    return Kymora::DocumentSettings(program_->Recording()->SaveDocuments(false).at(0).bytes).AnalysisPresent();
  };
  ASSERT_TRUE(analysisPresent()) << "the online analysis before it was turned off";
  const size_t analysed = Marks();
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
    DialogAnswers answers([&](HWND dialog, const std::wstring&, const std::wstring&) { ::EndDialog(dialog, answer); });
    Choose(L"Analy&ze while sampling");
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_NE(answers.Shown()[0].find(L"discontinuous"), std::wstring::npos) << Narrow(answers.Shown()[0]);
    EXPECT_EQ(Checked(online), answer == IDOK);
    EXPECT_EQ(analysisPresent(), answer == IDCANCEL);
    EXPECT_EQ(Marks(), answer == IDOK ? 0u : analysed);
  }
  EXPECT_TRUE(Checked(ItemWithText(program_->Menu(), L"&100 Times Faster")));
  EXPECT_TRUE(Enabled(start));
  Choose(L"&Start");
  EXPECT_TRUE(program_->Playback().Playing()) << "Start did not sample: " << Narrow(program_->Notice());
  EXPECT_FALSE(Enabled(start));
  EXPECT_TRUE(Enabled(stop));
  playFor(4000);
  EXPECT_FALSE(program_->Playback().Playing());
  ASSERT_EQ(recording.RecordCount(), 6);
  EXPECT_EQ(*recording.Samples(5, 1), opened) << "the recording played from its start again";
  EXPECT_GE(Marks(), 30u) << "the online analysis of the whole played record";
  EXPECT_LE(Marks(), 38u);
}

TEST_F(InteractiveAnalysis, TheModulesDialogsOpenOverTheMainWindowAndTheTableViewCopiesText) {
  Choose(L"VS_Analyze");
  const size_t marks = Marks();
  // The settings and the Table View's options, from the module's menu and the host's View
  // menu, each over the main window; Cancel changes nothing.
  for (const wchar_t* item : {L"&Settings...", L"Table &View Options..."}) {
    SCOPED_TRACE(Narrow(item));
    std::vector<HWND> owners;
    DialogAnswers answers([&](HWND dialog, const std::wstring&, const std::wstring&) {
      owners.push_back(::GetWindow(dialog, GW_OWNER));
      DialogAnswers::Press(dialog, IDCANCEL);
    });
    Choose(item);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0], program_->Handle());
  }
  EXPECT_EQ(Marks(), marks);

  // The Table View in its frame: Copy names it and puts the table's text on the clipboard.
  Choose(L"&Table View");
  HWND table = ViewWindowOfClass(L"Vasora Table View");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(::GetWindow(program_->Workspace(), GW_CHILD), FrameOf(table));
  EXPECT_EQ(ItemText(Kymora::kCopy), L"Copy Table View\tCtrl+C");
  ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kCopy, 0);
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
}

TEST_F(InteractiveAnalysis, HelpShowsTheTopicThatIsNotInstalledAndSendMessageAnalyses) {
  // Interactive, the box is shown (the guard of the test program takes it).
  session_->host().application().SetInteractive(true);
  Choose(L"&Vasora Help");
  std::vector<std::wstring> shown = TestSupport::TakeStrayDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(L"Help topic \"vs_intro\" in \"VasoraHelp\" is not installed."), std::wstring::npos)
      << Narrow(shown[0]);
  session_->host().application().SetInteractive(false);
  // By default the request is recorded without a window.
  Choose(L"&Vasora Help");
  EXPECT_TRUE(TestSupport::TakeStrayDialogs().empty());
  const auto& lines = session_->host().log().Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::wstring& line) { return line.find(L"application.help") == 0; }),
            2);

  Choose(L"VS_Analyze");
  EXPECT_GT(Marks(), 20u);
}

// The child of the settings dialog that shows the preview: the widest visible window over
// the placeholder (control 1004), which its bar shares.
HWND PreviewWindowOf(HWND dialog) {
  struct Search {
    RECT place;
    HWND placeholder, found;
    LONG width;
  } search{{}, ::GetDlgItem(dialog, 1004), nullptr, 0};
  ::GetWindowRect(search.placeholder, &search.place);
  ::EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        RECT r{};
        ::GetWindowRect(child, &r);
        const bool inside =
            r.left >= s.place.left && r.top >= s.place.top && r.right <= s.place.right && r.bottom <= s.place.bottom;
        if (child != s.placeholder && ::IsWindowVisible(child) && inside && r.right - r.left > s.width) {
          s.found = child;
          s.width = r.right - r.left;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The columns of a preview picture that hold a cycle mark: black across most of the strip.
std::vector<int> MarkColumns(const Picture& picture) {
  std::vector<int> columns;
  for (int x = 2; x < picture.Width() - 1; ++x)
    if (picture.CountInColumn(x, 0, picture.Height(), RGB(0, 0, 0)) > picture.Height() / 2) columns.push_back(x);
  return columns;
}

// The columns of a preview picture that hold a pixel of a strong colour: the channel's trace
// (the grid's light tint and the marks' black are not).
int TraceColumns(const Picture& picture) {
  int columns = 0;
  for (int x = 0; x < picture.Width(); ++x) {
    for (int y = 0; y < picture.Height(); ++y) {
      const COLORREF c = picture.At(x, y);
      const int high = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
      const int low = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
      if (high - low > 120) {
        ++columns;
        break;
      }
    }
  }
  return columns;
}

// 30 s of the sample's ventricular pressure through a converter of 0.01 mmHg steps around
// 60 mmHg: a full range of 640 mmHg, which holds a minimum height above the pulse.
class InteractiveSettings : public InteractiveHost {
 protected:
  void SetUp() override {
    InteractiveHost::SetUp();
    if (HasFatalFailure()) return;
    ZefStandIn::Rec::RecordingData data;
    data.source = "converted.csv";
    data.channels = {{"LVP", "mmHg"}};
    ZefStandIn::Rec::Record record;
    record.sampleInterval = 1.0 / SampleRecording::kRate;
    record.samples.push_back(Synthetic::Sample(Synthetic::VentricularWaveform(SampleRecording::Ventricle()),
                                               SampleRecording::kRate, 0.0, 30.0));
    data.records.push_back(std::move(record));
    auto* recording = new HostRecording(std::move(data));
    recording->SetChannelScaling(0, {1.0, 1, 0.01, 6000.0});
    ASSERT_TRUE(program_->OpenRecording(recording));
    Pump();
  }
  // The comments the module added (the recording has none of its own).
  size_t Marks() const { return program_->Recording()->Chain().Recording().Comments().size(); }
};

TEST_F(InteractiveSettings, TheSettingsItemOpensTheDialogWithThePreviewOverTheMainWindowAndOkAnalysesAgain) {
  Choose(L"A&nalyze");
  Choose(L"&Analysis View");
  HWND analysis = ViewWindowOfClass(L"MVN::Vasora Analysis View");
  ASSERT_NE(analysis, nullptr);
  HWND scrollBar = ::FindWindowExW(analysis, nullptr, L"ScrollBar", nullptr);
  ASSERT_NE(scrollBar, nullptr);
  HostRecording& recording = program_->Recording()->Chain().Recording();
  struct Case {
    const char* name;
    int button;
  };
  for (const Case& c : {Case{"Cancel", IDCANCEL}, Case{"OK", IDOK}}) {
    SCOPED_TRACE(c.name);
    const size_t marks = Marks();
    ASSERT_GT(marks, 30u);
    EXPECT_TRUE(::IsWindowEnabled(scrollBar)) << "the Analysis View steps through the cycles";
    HWND owner = nullptr;
    std::vector<LONG> calculations;
    std::vector<int> marksBefore, marksAbove;
    size_t previewComments = 0;
    int tracedBefore = 0, tracedAbove = 0, width = 0;
    DWORD typed = 0;
    TestSupport::AllowDialogs modal;
    // The dialog as it opens: its preview's channels, picture and comments; then a height
    // above the pulse pressure, where no cycle is found.
    auto seeAndType = [&] {
      HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
      HWND preview = dialog ? PreviewWindowOf(dialog) : nullptr;
      if (!preview) return false;
      owner = ::GetWindow(dialog, GW_OWNER);
      calculations = recording.Calculations().Indexes();
      Picture picture(preview, true);
      marksBefore = MarkColumns(picture);
      tracedBefore = TraceColumns(picture);
      width = picture.Width();
      for (const auto& comment : recording.Comments())
        previewComments += std::count(calculations.begin(), calculations.end(), comment.channel);
      ::SetDlgItemTextW(dialog, 1005, L"300");
      typed = ::GetTickCount();
      return true;
    };
    // The preview a second after the last key, then the answer.
    auto seeAndAnswer = [&] {
      if (::GetTickCount() - typed < 1500) return false;
      HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
      Picture picture(PreviewWindowOf(dialog), true);
      marksAbove = MarkColumns(picture);
      tracedAbove = TraceColumns(picture);
      ::PostMessageW(dialog, WM_COMMAND, c.button, 0);
      return true;
    };
    TestSupport::ModalScript script({seeAndType, seeAndAnswer});
    Choose(L"&Settings...");
    Pump();
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(owner, program_->Handle()) << "modal over the host's main window";
    EXPECT_EQ(calculations.size(), 2u) << "the preview's source and comment channels";
    // A mark at each cycle the preview's detection found, a beat apart.
    ASSERT_GE(marksBefore.size(), 3u);
    EXPECT_LE(marksBefore.size(), previewComments);
    EXPECT_GE(marksBefore.size() + 2, previewComments) << "a mark for each comment the preview made";
    for (size_t i = 2; i < marksBefore.size(); ++i)
      EXPECT_NEAR(marksBefore[i] - marksBefore[i - 1], marksBefore[1] - marksBefore[0], 1) << i;
    EXPECT_TRUE(marksAbove.empty());
    EXPECT_GT(tracedBefore, width / 2) << "the pressure trace across the preview";
    EXPECT_GT(tracedAbove, width / 2);
    // Whatever the answer, the preview took its channels and their comments with it.
    EXPECT_TRUE(recording.Calculations().Indexes().empty());
    for (const auto& comment : recording.Comments())
      EXPECT_EQ(std::count(calculations.begin(), calculations.end(), comment.channel), 0);
    if (c.button == IDCANCEL) {
      EXPECT_EQ(Marks(), marks);
      EXPECT_TRUE(::IsWindowEnabled(scrollBar));
    } else {
      EXPECT_EQ(Marks(), 0u) << "analysed again: no cycle above the pulse";
      EXPECT_FALSE(::IsWindowEnabled(scrollBar)) << "the Analysis View has no cycle to step to";
    }
  }
}

// A text file of one column without a header, as a user exports one: 20 s of arterial
// pressure at 1 kHz whose pulse (80 to 97 mmHg) lies between 15 and the default minimum
// height of 20, opened as the user opens it (the sampling rate typed in its dialog).
class InteractiveTextRecording : public InteractiveHost {
 protected:
  static constexpr int kBeats = 25;  // 20 s at 75 per minute
  void SetUp() override {
    InteractiveHost::SetUp();
    if (HasFatalFailure()) return;
    Synthetic::ArterialShape shape = SampleRecording::Artery();
    shape.diastolic = 80;
    shape.systolic = 97;
    shape.notch = 90;
    shape.dicroticRise = 2;
    std::string text;
    for (float value : Synthetic::Sample(Synthetic::ArterialWaveform(shape), 1000, 0.0, 20.0))
      text += std::to_string(value) + "\n";
    path_ = folder_.Path() + L"\\headerless.txt";
    std::ofstream(std::filesystem::path(path_), std::ios::binary) << text;
    DialogAnswers answers([](HWND dialog, const std::wstring& caption, const std::wstring&) {
      if (caption != L"Sampling Rate") return;
      ::SetDlgItemTextW(dialog, 301, L"1000");
      ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(program_->OpenRecordingFile(path_));
    Pump();
  }
  size_t Marks() const {
    const auto& comments = program_->Recording()->Chain().Recording().Comments();
    return static_cast<size_t>(
        std::count_if(comments.begin(), comments.end(), [](const auto& comment) { return comment.tag != 0; }));
  }
  static std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[kTextCapacity] = {};
    ::GetDlgItemTextW(dialog, id, text, kTextCapacity);
    return text;
  }
  // Keys as the user types them into a field: its text selected, then each character.
  static void Type(HWND dialog, int id, const wchar_t* text) {
    HWND field = ::GetDlgItem(dialog, id);
    ::SetFocus(field);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    for (const wchar_t* c = text; *c; ++c) {
      ::SendMessageW(field, WM_KEYDOWN, ::VkKeyScanW(*c) & 0xFF, 1);
      ::SendMessageW(field, WM_CHAR, *c, 1);
      ::SendMessageW(field, WM_KEYUP, ::VkKeyScanW(*c) & 0xFF, 0xC0000001);
    }
  }

  ChildProcess::ScratchFolder folder_;
  std::wstring path_;
};

TEST_F(InteractiveTextRecording, TheChannelIsSetUpInTheSettingsDialogAndAnalysedWithTheTypeAndHeightTyped) {
  const HostRecording& recording = program_->Recording()->Chain().Recording();
  ASSERT_EQ(recording.ChannelCount(), 1);
  EXPECT_EQ(recording.Data().channels[0].name, "Channel 1");
  std::vector<std::wstring> channels;
  std::wstring unit, height;
  bool markedAtFirst = true;
  int traced = 0, width = 0;
  std::vector<int> marksAtFirst, marksTyped;
  DWORD typed = 0;
  TestSupport::AllowDialogs modal;
  auto seeAndSetUp = [&] {
    HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
    HWND preview = dialog ? PreviewWindowOf(dialog) : nullptr;
    if (!preview) return false;
    HWND list = ::GetDlgItem(dialog, IDC_SETTINGS_CHANNEL);
    for (LRESULT i = 0; i < ::SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[kTextCapacity] = {};
      ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      channels.push_back(text);
    }
    unit = ItemText(dialog, IDC_SETTINGS_HEIGHT_UNIT);
    height = ItemText(dialog, IDC_SETTINGS_MIN_HEIGHT);
    markedAtFirst = ::IsWindowVisible(::GetDlgItem(dialog, IDC_SETTINGS_HEIGHT_MARKER)) != FALSE;
    Picture picture(preview, true);
    traced = TraceColumns(picture);
    width = picture.Width();
    marksAtFirst = MarkColumns(picture);
    // The channel, the type, the height: as the user chooses them.
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_CHANNEL, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    ::SendDlgItemMessageW(dialog, IDC_SETTINGS_ARTERIAL, BM_CLICK, 0, 0);
    Type(dialog, IDC_SETTINGS_MIN_HEIGHT, L"15");
    typed = ::GetTickCount();
    return true;
  };
  auto seeAndAccept = [&] {
    if (::GetTickCount() - typed < 1500) return false;
    HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
    marksTyped = MarkColumns(Picture(PreviewWindowOf(dialog), true));
    ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    return true;
  };
  TestSupport::ModalScript script({seeAndSetUp, seeAndAccept});
  Choose(L"&Settings...");
  Pump();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(TestSupport::FindDialog(L"Vasora Settings"), nullptr) << "OK closed the dialog";
  EXPECT_EQ(channels, std::vector<std::wstring>{L"Channel 1"});
  EXPECT_EQ(height, L"20");
  EXPECT_EQ(unit, L"") << "the file names no unit";
  EXPECT_FALSE(markedAtFirst) << "the default height lies within the channel's range";
  EXPECT_GT(traced, width / 2) << "the preview shows the channel's trace";
  EXPECT_TRUE(marksAtFirst.empty()) << "no rise of 20 in a pulse of 17";
  EXPECT_GE(marksTyped.size(), 3u) << "the preview follows the height typed";
  // Analysed again with what was typed: a cycle at each beat, measured as arterial pressure
  // (the Table View's columns are the arterial ones: the dicrotic notch, no EDP).
  EXPECT_GE(Marks(), static_cast<size_t>(kBeats - 2));
  EXPECT_LE(Marks(), static_cast<size_t>(kBeats));
  Choose(L"&Table View");
  ASSERT_NE(ViewWindowOfClass(L"Vasora Table View"), nullptr);
  ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kCopy, 0);
  std::wstring table;
  if (::OpenClipboard(nullptr)) {
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) table = chars;
      ::GlobalUnlock(data);
    }
    ::CloseClipboard();
  }
  const std::wstring header = table.substr(0, table.find(L'\n'));
  EXPECT_NE(header.find(L"Dicrotic Notch Pressure"), std::wstring::npos) << Narrow(header);
  EXPECT_EQ(header.find(L"EDP"), std::wstring::npos) << Narrow(header);
}

// Real input: the pointer moved to a point of the screen.
void PointAt(POINT point) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = (point.x * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN);
  input.mi.dy = (point.y * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &input, sizeof input);
}

// How many pixels of a window's client area, as the screen shows it, pass a test.
int ScreenPixelsOf(HWND window, const std::function<bool(COLORREF)>& counted) {
  RECT area;
  ::GetClientRect(window, &area);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  HDC screen = ::GetDC(nullptr);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) count += counted(::GetPixel(screen, x, y));
  ::ReleaseDC(nullptr, screen);
  return count;
}
int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

TEST_F(InteractiveTextRecording, AHeightBeyondTheChannelsRangeIsMarkedItsBalloonReadsAndOkWarnsAndKeepsTheDialog) {
  bool marked = false;
  int balloonArea = 0, balloonGround = 0, balloonInk = 0, warningRed = 0;
  HICON warningIcon = nullptr;
  std::wstring kept;
  TestSupport::AllowDialogs modal;
  auto typeBeyond = [&] {
    HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
    if (!dialog || !PreviewWindowOf(dialog)) return false;
    Type(dialog, IDC_SETTINGS_MIN_HEIGHT, L"5000");
    return true;
  };
  auto pointAtMarker = [&] {
    HWND marker = ::GetDlgItem(TestSupport::FindDialog(L"Vasora Settings"), IDC_SETTINGS_HEIGHT_MARKER);
    marked = ::IsWindowVisible(marker) != FALSE;
    if (!marked) return true;
    RECT place;
    ::GetWindowRect(marker, &place);
    PointAt({(place.left + place.right) / 2, (place.top + place.bottom) / 2});
    return true;
  };
  const DWORD started = ::GetTickCount();
  DWORD balloonSeen = 0;
  // The balloon opens under the pointer that rests on the marker; its text can reach the
  // screen a moment after its body, so the reading is taken again until it shows.
  auto readBalloon = [&] {
    HWND balloon = TestSupport::FindThreadWindow(L"XPBalloonHelp");
    if (!balloon && ::GetTickCount() - started < 5000) return false;
    if (balloon) {
      if (!balloonSeen) balloonSeen = ::GetTickCount();
      const bool waiting = ::GetTickCount() - balloonSeen < 3000;
      ::UpdateWindow(balloon);
      RECT area;
      ::GetClientRect(balloon, &area);
      balloonArea = area.right * area.bottom;
      balloonGround = ScreenPixelsOf(balloon, [](COLORREF c) { return Brightness(c) > 3 * 200; });
      balloonInk = ScreenPixelsOf(balloon, [](COLORREF c) { return Brightness(c) < 3 * 100; });
      if (balloonInk <= 20 && waiting) return false;
    }
    ::PostMessageW(TestSupport::FindDialog(L"Vasora Settings"), WM_COMMAND, IDOK, 0);
    return true;
  };
  auto readWarning = [&] {
    HWND warning = TestSupport::FindDialog(L"Vasora");
    if (!warning) return false;
    ::UpdateWindow(warning);
    warningIcon = reinterpret_cast<HICON>(::SendDlgItemMessageW(warning, 1054, STM_GETICON, 0, 0));
    warningRed = ScreenPixelsOf(::GetDlgItem(warning, 1056), [](COLORREF c) { return c == RGB(220, 30, 30); });
    ::PostMessageW(warning, WM_COMMAND, IDOK, 0);
    return true;
  };
  auto cancel = [&] {
    if (TestSupport::FindDialog(L"Vasora")) return false;
    HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
    if (!dialog) return true;
    kept = ItemText(dialog, IDC_SETTINGS_MIN_HEIGHT);
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return true;
  };
  TestSupport::ModalScript script({typeBeyond, pointAtMarker, readBalloon, readWarning, cancel});
  Choose(L"&Settings...");
  Pump();
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(marked) << "5000 lies beyond the channel's range (640)";
  // The balloon shows its message: dark ink on its light body, not a box of one colour.
  ASSERT_GT(balloonArea, 0) << "no balloon over the marker";
  EXPECT_GT(balloonGround, balloonArea / 2);
  EXPECT_GT(balloonInk, 20);
  EXPECT_LT(balloonInk, balloonArea / 2);
  EXPECT_EQ(warningIcon, ::LoadIconW(nullptr, IDI_HAND));
  EXPECT_GT(warningRed, 10) << "the red marker after \"marked with a\"";
  EXPECT_EQ(kept, L"5000") << "the dialog stays open with what was typed";
  EXPECT_EQ(Marks(), 0u) << "nothing analysed";
}

TEST_F(InteractiveAnalysis, ClosingTheMainWindowClosesTheViewsAndDocumentsAfterTheOfferToSave) {
  ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kSendAnalyze, 0);
  Pump();
  Choose(L"&Analysis View");
  Choose(L"&Classifier View");
  EXPECT_NE(ViewWindowOfClass(L"MVN::Vasora Analysis View"), nullptr);
  EXPECT_NE(ViewWindowOfClass(L"MVN::Vasora Classifier View"), nullptr);
  HWND main = program_->Handle();
  {
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) { ::EndDialog(dialog, IDNO); });
    ::SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(answers.Shown().size(), 1u);
  }
  EXPECT_FALSE(::IsWindow(main));
  EXPECT_EQ(program_->Recording(), nullptr);
  EXPECT_TRUE(session_->host().DocumentViews().empty());
  const auto& lines = session_->host().log().Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), L"views.closed"), 2);
  MSG quit;
  EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// What the module's views show of the document's analysis: the Table View's text as its Copy
// gives it, and the Analysis View's status line; each view opened from the module's menu.
struct ShownAnalysis {
  std::wstring table, status;
};
// The Analysis View's status bar: its child of this id.
constexpr int kAnalysisStatusBarId = 101;

TEST_F(InteractiveAnalysis, SaveDocumentCloseAndOpenDocumentBringBackTheSettingsAndTheAnalysis) {
  const auto shown = [&] {
    ShownAnalysis views;
    Choose(L"&Table View");
    ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kCopy, 0);
    views.table = ProgramMenus::ClipboardText();
    Choose(L"&Analysis View");
    HWND analysis = ViewWindowOfClass(L"MVN::Vasora Analysis View");
    wchar_t status[256] = {};
    if (analysis) ::GetWindowTextW(::GetDlgItem(analysis, kAnalysisStatusBarId), status, 256);
    views.status = status;
    return views;
  };
  Choose(L"VS_Analyze");
  const size_t marks = Marks();
  ASSERT_GT(marks, 20u);
  const ShownAnalysis analysed = shown();
  ASSERT_GT(std::count(analysed.table.begin(), analysed.table.end(), L'\n'), 20) << "the table's rows";
  ASSERT_EQ(analysed.status.compare(0, 6, L"Cycle "), 0) << Narrow(analysed.status);
  // A setting changed: the marks off.
  Choose(L"Show Cycle &Markers");
  const size_t unmarked = Marks();
  ASSERT_EQ(unmarked, 0u);
  const std::wstring document = (folder_ / "saved.kymodoc").wstring();
  ASSERT_TRUE(program_->SaveDocumentFile(document));
  // Saved: closing asks nothing.
  EXPECT_FALSE(program_->Recording()->Modified());
  ASSERT_TRUE(program_->CloseRecording());
  EXPECT_EQ(program_->Recording(), nullptr);

  // The file holds the host's stream (the recording beside it, by its name) and the module's.
  Kymora::HostDocumentFile file = Kymora::ReadHostDocumentFile(document);
  EXPECT_EQ(file.hostPart, Kymora::HostDocumentFile::HostPart::kPresent);
  EXPECT_EQ(file.host.recording, L"interactive.hea");
  EXPECT_EQ(file.host.ranges.size(), 2u);
  ASSERT_EQ(file.documents.size(), 1u);
  EXPECT_EQ(file.documents[0].name, L"Vasora Document");

  ASSERT_TRUE(program_->OpenDocumentFile(document));
  Pump();
  EXPECT_EQ(TextOf(program_->Recording()->Trace().Frame()), L"Kymo View - interactive.hea");
  // The setting came back with the document: the analysis ran again without the marks, and
  // the document is as it was saved.
  EXPECT_EQ(Marks(), unmarked);
  EXPECT_FALSE(program_->Recording()->Modified());
  EXPECT_EQ(program_->DocumentPath(), document);
  // Told once that it is loaded: registered with the file's analysis manager as a loaded client.
  const auto& clients = program_->Recording()->Chain().File().AnalysisManager().Clients();
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_TRUE(clients[0].loaded);
  // Without Analyze, the views show the analysis as they did when it was made, and the marks
  // turned on again mark each cycle it found.
  const ShownAnalysis reopened = shown();
  EXPECT_EQ(reopened.table, analysed.table);
  EXPECT_EQ(reopened.status, analysed.status);
  Choose(L"Show Cycle &Markers");
  EXPECT_EQ(Marks(), marks);
}

// A new document is told it is ready when the recording opens: it registers with the file's
// analysis manager, not as loaded, and analyses nothing.
TEST_F(InteractiveAnalysis, ANewDocumentRegistersWithTheAnalysisManagerAndAnalysesNothing) {
  const auto& clients = program_->Recording()->Chain().File().AnalysisManager().Clients();
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_EQ(clients[0].name, L"Vasora");
  EXPECT_FALSE(clients[0].loaded);
  EXPECT_EQ(Marks(), 0u);
  EXPECT_FALSE(Kymora::AnalysedRangeOf(*program_->Recording()));
  EXPECT_FALSE(program_->Recording()->Modified());
}

TEST_F(InteractiveAnalysis, ClosingAChangedDocumentOffersToSaveAndCancelKeepsItOpen) {
  Choose(L"VS_Analyze");
  Choose(L"Show Cycle &Markers");
  ASSERT_TRUE(program_->Recording()->Modified());
  for (int answer : {IDCANCEL, IDNO}) {
    SCOPED_TRACE(answer == IDCANCEL ? "cancel" : "no");
    DialogAnswers answers([&](HWND dialog, const std::wstring&, const std::wstring&) { ::EndDialog(dialog, answer); });
    EXPECT_EQ(program_->CloseRecording(), answer == IDNO);
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_NE(answers.Shown()[0].find(L"Save the document?"), std::wstring::npos) << Narrow(answers.Shown()[0]);
  }
  EXPECT_EQ(program_->Recording(), nullptr);
}

TEST_F(InteractiveAnalysis, ADamagedModuleStreamOpensWithTheModulesWarningAndAFileWithoutTheHostStreamAsksForItsRecording) {
  Choose(L"Show Cycle &Markers");
  std::vector<Kymora::DocumentStream> saved = program_->Recording()->SaveDocuments(true);
  ASSERT_EQ(saved.size(), 1u);

  // A module stream that is no settings at all: the module warns and takes its defaults.
  Kymora::HostStream host;
  host.recording = L"interactive.hea";
  const std::wstring damaged = (folder_ / "damaged.kymodoc").wstring();
  std::ofstream(folder_ / "damaged.kymodoc", std::ios::binary)
      << Kymora::HostDocumentFileBytes(host, {{L"Vasora Document", std::vector<std::uint8_t>(40, 0xEE)}});
  {
    DialogAnswers answers([](HWND dialog, const std::wstring&, const std::wstring&) { ::EndDialog(dialog, IDOK); });
    ASSERT_TRUE(program_->OpenDocumentFile(damaged));
    Pump();
    EXPECT_FALSE(answers.Shown().empty()) << "no warning of the module";
  }

  // The batch's file of before: the module's stream alone. It asks for the recording.
  const std::filesystem::path old = folder_ / "old.kymodoc";
  {
    ZefStandIn::HostPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(old.wstring().c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                               storage.Out()),
              S_OK);
    ZefStandIn::HostPtr<IStream> stream;
    ASSERT_EQ(storage->CreateStream(L"Vasora Document", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                    stream.Out()),
              S_OK);
    ULONG written = 0;
    stream->Write(saved[0].bytes.data(), static_cast<ULONG>(saved[0].bytes.size()), &written);
  }
  const std::wstring recording = header_.wstring();
  DialogAnswers answers([&](HWND dialog, const std::wstring& caption, const std::wstring&) {
    if (caption == L"Open Recording") {
      // The file name field of the system's open dialog, as a user types into it.
      for (int field : {0x47C, 0x480}) ::SetDlgItemTextW(dialog, field, recording.c_str());
      DialogAnswers::Press(dialog, IDOK);
    } else {
      ::EndDialog(dialog, IDOK);
    }
  });
  ASSERT_TRUE(program_->OpenDocumentFile(old.wstring()));
  Pump();
  EXPECT_EQ(answers.Shown().size(), 1u);
  EXPECT_EQ(TextOf(program_->Recording()->Trace().Frame()), L"Kymo View - interactive.hea");
}

TEST_F(InteractiveHost, TextRecordingsOpenWithTheirTimeColumnOrTheSamplingRateAskedAndARefusalShowsTheReadersMessage) {
  ChildProcess::ScratchFolder folder;
  auto write = [&](const wchar_t* name, const std::string& text) {
    std::wstring path = folder.Path() + L"\\" + name;
    std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
    return path;
  };
  std::string timed = "time,pressure\n", untimed = "pressure\n";
  for (int i = 0; i < 200; ++i) {
    timed += std::to_string(i * 0.005) + "," + std::to_string(100 + i % 10) + "\n";
    untimed += std::to_string(100 + i % 10) + "\n";
  }
  const std::wstring timedPath = write(L"timed.csv", timed);
  const std::wstring untimedPath = write(L"untimed.csv", untimed);
  const std::wstring badPath = write(L"bad.csv", "time,pressure\n0,1\n0.01,x\n");

  std::vector<std::wstring> boxes;
  ASSERT_TRUE(program_->OpenRecordingFile(timedPath));
  EXPECT_DOUBLE_EQ(program_->Recording()->Chain().Recording().Data().records[0].sampleInterval, 0.005);

  // The rate dialog, answered as a user answers it: a rate beyond the bounds is refused with
  // the reader's words, then 250 Hz.
  {
    DialogAnswers answers([](HWND dialog, const std::wstring& caption, const std::wstring&) {
      if (caption == L"Sampling Rate") {
        ::SetDlgItemTextW(dialog, 301, L"5000000");
        ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);  // refused, with a box answered below
        ::SetDlgItemTextW(dialog, 301, L"250");
        ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
      } else {
        ::EndDialog(dialog, IDOK);
      }
    });
    EXPECT_TRUE(program_->OpenRecordingFile(untimedPath));
    ASSERT_NE(program_->Recording(), nullptr);
    EXPECT_DOUBLE_EQ(program_->Recording()->Chain().Recording().Data().records[0].sampleInterval, 0.004);
    EXPECT_FALSE(program_->OpenRecordingFile(badPath));
    boxes = answers.Shown();
  }
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].compare(0, 15, L"Sampling Rate: "), 0) << Narrow(boxes[0]);
  EXPECT_NE(boxes[1].find(L"1 MHz to 0.1 Hz"), std::wstring::npos) << Narrow(boxes[1]);
  EXPECT_NE(boxes[2].find(L"bad.csv"), std::wstring::npos) << Narrow(boxes[2]);
  EXPECT_NE(boxes[2].find(L"line 3"), std::wstring::npos) << Narrow(boxes[2]);
  // The refused file opened nothing: the recording open before stays, in its one frame.
  ASSERT_NE(program_->Recording(), nullptr);
  EXPECT_EQ(TextOf(program_->Recording()->Trace().Frame()), L"Kymo View - untimed.csv");
  EXPECT_EQ(Frames().size(), 1u);
}

}  // namespace
