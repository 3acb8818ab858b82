// Sampling > Start in the host program with the module's "Analyze while sampling" on and its
// Table View open, through the built Vasora.dll as the host program loads it, reached as a
// user reaches it: the module's menu, a click on the grid toolbar's always-show-latest
// toggle, the grid's own scroll bar read back. The table gains a row per cycle found online;
// with the toggle pressed its last row follows the newest, released it stays where it is;
// Stop leaves the recording grown to where it stopped, as the trace view draws it. When the
// sampling has ended the table shows every group; the trace view follows the newest data
// until the user scrolls away, and the status line says that it samples, how fast, and its end.
#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kymora/HostSession.h"
#include "platform/kymora/interactive/InteractiveMode.h"
#include "platform/kymora/interactive/ProgramWindow.h"
#include "platform/kymora/interactive/TraceView.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostRecording.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/kymora/ProgramMenus.h"
#include "tests/platform/kymora/SampleRecording.h"

namespace {

constexpr double kSeconds = 120.0;  // of the played recording, longer than the test plays it

using ProgramMenus::DescendantsOfClass;

class SamplingTableView : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    folder_ = std::filesystem::temp_directory_path() / ("vasora-sampling-table-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    const std::filesystem::path header = SampleRecording::Write(folder_, "sampling", kSeconds);
    session_ = std::make_unique<Kymora::HostSession>();
    ASSERT_TRUE(session_->LoadModule(ChildProcess::BuildPath(VASORA_DLL)));
    program_ = std::make_unique<Kymora::ProgramWindow>(*session_, false);
    ASSERT_TRUE(program_->OpenRecordingFile(header.wstring()));
    Pump();
  }
  void TearDown() override {
    program_.reset();
    if (session_) session_->Shutdown();
    session_.reset();
    OleUninitialize();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void Pump() {
    for (int i = 0; i < 3; ++i) Kymora::RunWaitingProgramMessages(*program_);
  }
  void Choose(const std::wstring& text) {
    ASSERT_TRUE(ProgramMenus::Choose(program_->Handle(), text)) << std::filesystem::path(text).string();
    Pump();
  }
  bool Playing() const { return program_->Playback().Playing(); }
  static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
  // The Table View brought forward and copied (the whole table as text), its lines.
  std::vector<std::wstring> CopiedTableLines() {
    Choose(L"&Table View");
    ::SendMessageW(program_->Handle(), WM_COMMAND, Kymora::kCopy, 0);
    std::vector<std::wstring> lines;
    std::wistringstream split(ProgramMenus::ClipboardText());
    for (std::wstring line; std::getline(split, line);) lines.push_back(line);
    return lines;
  }
  // Plays until the playing ends by itself, at most for milliseconds; each step is checked.
  void PlayToTheEnd(int milliseconds, const std::function<void()>& eachStep = {}) {
    for (int waited = 0; waited < milliseconds && Playing(); waited += 20) {
      ::Sleep(20);
      Pump();
      if (eachStep) eachStep();
    }
    EXPECT_FALSE(Playing()) << "the playing did not end within " << milliseconds << " ms";
  }
  HWND TableView() const {
    for (const auto& view : session_->host().DocumentViews())
      if (view.view->IsOpen() && ProgramMenus::ClassOf(view.view->Window()) == L"Vasora Table View")
        return view.view->Window();
    return nullptr;
  }
  // The main grid's vertical scroll bar: the scroll bar of a grid of the view that has the
  // toolbar below it.
  struct MainGrid {
    HWND grid = nullptr, scrollBar = nullptr, toolbar = nullptr;
  };
  MainGrid FindMainGrid() const {
    for (HWND grid : DescendantsOfClass(TableView(), L"GridControl")) {
      std::vector<HWND> toolbars = DescendantsOfClass(grid, L"UxGadgetWindow");
      for (HWND bar : DescendantsOfClass(grid, L"ScrollBar"))
        if (!toolbars.empty() && (::GetWindowLongW(bar, GWL_STYLE) & SBS_VERT)) return {grid, bar, toolbars[0]};
    }
    return {};
  }
  static SCROLLINFO ScrollOf(HWND bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(bar, SB_CTL, &info);
    return info;
  }
  // Whether the last row is in the grid's view: the range is the rows' (the last is nMax),
  // the page the rows shown from the top one (nPos).
  static bool LastRowShown(const SCROLLINFO& info) {
    return info.nPos + static_cast<int>(info.nPage) > info.nMax;
  }
  // A click, as the user's, in the middle of the toolbar's one button.
  static void Click(HWND toolbar) {
    RECT area;
    ::GetClientRect(toolbar, &area);
    const LPARAM centre = MAKELPARAM(area.right / 2, area.bottom / 2);
    ::SendMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::SendMessageW(toolbar, WM_LBUTTONUP, 0, centre);
  }

  std::filesystem::path folder_;
  std::unique_ptr<Kymora::HostSession> session_;
  std::unique_ptr<Kymora::ProgramWindow> program_;
};

TEST_F(SamplingTableView, TheLastRowFollowsTheNewestCycleOnlyWithTheToggleAndStopLeavesTheRecordingGrown) {
  const ZefStandIn::HostRecording& recording = program_->Recording()->Chain().Recording();
  Choose(L"Analy&ze while sampling");
  Choose(L"&Table View");
  ASSERT_NE(TableView(), nullptr);
  // Ten times real time: the module refreshes the table once a second while it samples.
  Choose(L"&10 Times Faster");
  Choose(L"&Start");
  ASSERT_TRUE(Playing());
  // Plays until the table's rows have changed `changes` times after now (at most 10 s); each
  // change is handed to seen.
  MainGrid main;
  auto playUntilRowsChange = [&](int changes, const std::function<void(const SCROLLINFO&)>& seen) {
    int rows = ScrollOf(main.scrollBar).nMax;
    for (int waited = 0; changes > 0 && waited < 10000 && Playing(); waited += 20) {
      ::Sleep(20);
      Pump();
      const SCROLLINFO now = ScrollOf(main.scrollBar);
      if (now.nMax == rows) continue;
      rows = now.nMax;
      --changes;
      seen(now);
    }
    EXPECT_EQ(changes, 0) << "the table's rows did not change often enough";
  };

  // The cycles come online, a row each, until there are more than the grid shows and the
  // toolbar shows with the vertical scroll bar: the toggle is off, the grid stays at its top.
  for (int waited = 0; waited < 10000 && Playing(); waited += 20) {
    ::Sleep(20);
    Pump();
    main = FindMainGrid();
    if (main.toolbar && ::IsWindowVisible(main.toolbar)) break;
  }
  ASSERT_NE(main.toolbar, nullptr) << "no main grid with a vertical scroll bar and its toolbar";
  ASSERT_TRUE(::IsWindowVisible(main.toolbar)) << "the rows never filled the grid";
  EXPECT_EQ(ScrollOf(main.scrollBar).nPos, 0) << "the toggle starts released";

  // Pressed, the table shows each newest row as it comes.
  Click(main.toolbar);
  int followed = 0;
  playUntilRowsChange(2, [&](const SCROLLINFO& now) {
    EXPECT_GT(now.nPos, 0);
    followed += LastRowShown(now);
  });
  EXPECT_EQ(followed, 2) << "each new row was shown as it came";

  // Released, the rows grow and the table stays where it is.
  Click(main.toolbar);
  const int stays = ScrollOf(main.scrollBar).nPos;
  playUntilRowsChange(1, [&](const SCROLLINFO& now) {
    EXPECT_EQ(now.nPos, stays);
    EXPECT_FALSE(LastRowShown(now));
  });

  // Stop: the recording ends where the playing stopped, after its own record and part of
  // its replay, and the trace view draws the trace to there and nothing after it.
  Choose(L"S&top");
  ASSERT_FALSE(Playing());
  const double end = recording.EndTime();
  EXPECT_GT(end, kSeconds + 10.0);
  EXPECT_LT(end, 2 * kSeconds);
  EXPECT_FALSE(recording.IsOpen(recording.RecordCount() - 1));
  Kymora::TraceView& trace = program_->Recording()->Trace();
  trace.CentreOn(end);
  Pump();
  const RECT strip = trace.StripRect(1);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  RECT area;
  ::GetClientRect(trace.Window(), &area);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, area.right, area.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  ::SendMessageW(trace.Window(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  auto inked = [&](double from, double to) {
    int columns = 0;
    for (int x = trace.XOfTime(from); x < trace.XOfTime(to); ++x) {
      bool ink = false;
      for (int y = strip.top + 1; y < strip.bottom - 1 && !ink; ++y) ink = ::GetPixel(dc, x, y) == RGB(0, 0, 0);
      columns += ink;
    }
    return columns;
  };
  const int before = inked(end - 2.0, end - 0.1), after = inked(end + 0.1, end + 2.0);
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  EXPECT_GT(before, trace.XOfTime(end - 0.1) - trace.XOfTime(end - 2.0) - 2) << "the trace up to the end";
  EXPECT_EQ(after, 0) << "nothing after the end";
}

TEST_F(SamplingTableView, AtAHundredTimesTheTableShowsEveryGroupWhenTheSamplingHasEnded) {
  Choose(L"Analy&ze while sampling");
  Choose(L"&Table View");
  ASSERT_NE(TableView(), nullptr);
  // A hundred times real time: the recording's two minutes play in about a second, while the
  // module refreshes the table at most once a second.
  Choose(L"&100 Times Faster");
  Choose(L"&Start");
  PlayToTheEnd(10000);
  EXPECT_EQ(program_->Notice().compare(0, 16, L"Sampling ended: "), 0) << Narrow(program_->Notice());
  const std::vector<std::wstring> shown = CopiedTableLines();
  // The same table opened afresh.
  ASSERT_TRUE(session_->host().CloseViewFrame(::GetParent(::GetParent(TableView()))));
  Choose(L"&Table View");
  ASSERT_NE(TableView(), nullptr);
  const std::vector<std::wstring> fresh = CopiedTableLines();
  EXPECT_GT(fresh.size(), 10u) << "two minutes of beats make many groups";
  EXPECT_EQ(shown, fresh) << "the open table shows every group";
}

TEST_F(SamplingTableView, TheTraceViewFollowsTheNewestDataUntilTheUserScrollsAwayAndTheStatusLineSaysSo) {
  Kymora::TraceView& trace = program_->Recording()->Trace();
  const ZefStandIn::HostRecording& recording = program_->Recording()->Chain().Recording();
  const double pixel = trace.Compression() / SampleRecording::kRate;
  auto rightEdge = [&] { return trace.TimeOfX(trace.StripRect(0).right); };
  auto playFor = [&](int milliseconds) {
    for (int waited = 0; waited < milliseconds && Playing(); waited += 20) {
      ::Sleep(20);
      Pump();
    }
  };
  Choose(L"&10 Times Faster");
  Choose(L"&Start");
  ASSERT_TRUE(Playing());
  EXPECT_EQ(program_->Notice().compare(0, 30, L"Sampling at 10 times real time"), 0) << Narrow(program_->Notice());
  playFor(600);
  EXPECT_GT(recording.EndTime(), kSeconds + 2.0);
  EXPECT_TRUE(trace.Following());
  EXPECT_NEAR(rightEdge(), recording.EndTime(), 4 * pixel) << "the newest data at the right edge";
  // The user scrolls back a page: the view stays there as the data grow.
  ::SendMessageW(trace.Window(), WM_HSCROLL, SB_PAGELEFT, 0);
  EXPECT_FALSE(trace.Following());
  const double left = trace.LeftTime(), grown = recording.EndTime();
  playFor(600);
  EXPECT_GT(recording.EndTime(), grown + 2.0);
  EXPECT_EQ(trace.LeftTime(), left);
  // Back at the end, it follows again.
  ::SendMessageW(trace.Window(), WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_TRUE(trace.Following());
  playFor(400);
  EXPECT_NEAR(rightEdge(), recording.EndTime(), 4 * pixel);
  Choose(L"S&top");
  EXPECT_EQ(program_->Notice().compare(0, 18, L"Sampling stopped: "), 0) << Narrow(program_->Notice());
  // The status line's second part shows the notice.
  wchar_t text[256] = {};
  ::SendMessageW(program_->StatusLine(), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(program_->Notice(), text);
  Choose(L"&Real Time");
  Choose(L"&Start");
  EXPECT_EQ(program_->Notice().compare(0, 21, L"Sampling at real time"), 0) << Narrow(program_->Notice());
  Choose(L"S&top");
}

}  // namespace
