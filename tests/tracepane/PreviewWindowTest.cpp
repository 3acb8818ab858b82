// On the virtual display: the preview trace window, with its images, menu and strings read
// from the built Vasora.dll. Its controls one by one (the scroll bar, the zoom control with its
// ratio menu, the sampling bar with its tips, the data window's message handling), then a
// PreviewDataWin in a test dialog over a synthetic pressure recording opened as the host opens
// a file, with a cycle comment at every beat: it shows grid, trace, the comments' marks at their
// beats and time axis; expand, the ratio menu and the scroll bar move trace and marks; Start,
// Pause and Kymo View switch between live data and the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hostbinding/framework/ComPtr.h"
#include "platform/owl/Menu.h"
#include "platform/zef/trace/SamplingSource.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/graph/support/Canvas.h"
#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SyntheticPressure.h"
#include "tests/tracepane/PaneTestSupport.h"
#include "tests/tracepane/PreviewDialog.h"
#include "tests/tracepane/SamplingFakes.h"
#include "tests/tracepane/TraceProfile.h"
#include "tests/tracepane/TraceTestSupport.h"
#include "tracepane/EventCommentDrawer.h"
#include "tracepane/GraticuleDrawer.h"
#include "tracepane/MessageCodes.h"
#include "tracepane/PreviewControlWin.h"
#include "tracepane/PreviewDataWin.h"
#include "tracepane/ScrollBarWin.h"
#include "tracepane/TraceDrawers.h"
#include "tracepane/ZoomControlWin.h"

namespace {

using namespace KymoDraw;

constexpr COLORREF kGridColour = RGB(0, 128, 0);

constexpr wchar_t kDialogTitle[] = L"Preview of detected cycles";

// The screen centre of a gadget.
POINT GadgetCentre(const OWL::TGadgetWindow& window, const OWL::TGadget& gadget) {
  const OWL::TRect bounds = gadget.GetBounds();
  POINT centre = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
  ::ClientToScreen(window.GetHandle(), &centre);
  return centre;
}

void ClickAt(POINT at) {
  ControlsTest::MovePointerTo(at.x, at.y);
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTUP);
}

// The tip the tool tip control of a gadget window gives a gadget now.
std::wstring TipOf(const OWL::TGadgetWindow& window, int id) {
  wchar_t text[128] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window.GetHandle();
  tool.uId = static_cast<UINT_PTR>(id);
  tool.lpszText = text;
  ::SendMessageW(window.GetTooltip(), TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
  return text;
}

// A pane that writes down the zoom steps a control asks of it.
class ZoomLog : public PaneTest::TestPane {
 public:
  using TestPane::TestPane;
  void ZoomStep(bool zoomIn) override {
    steps.push_back(zoomIn);
    TestPane::ZoomStep(zoomIn);
  }
  std::vector<bool> steps;
};

class ControlWindows : public ::testing::Test {
 protected:
  ControlWindows() : opened(PaneTest::SyntheticPressureRecords({20000}, 1000)), pane(opened.Source()) {}
  void SetUp() override {
    HostFixture::Host();
    ASSERT_TRUE(dialog.Create());
    pane.SetClientSize(SIZE{300, 100});
  }
  ZoomControlWin* MakeZoom(ULONG style) {
    auto* zoom = new ZoomControlWin(&dialog, pane, style);
    EXPECT_TRUE(zoom->Create());
    return zoom;
  }
  std::vector<int> GadgetIds(const OWL::TGadgetWindow& window) {
    std::vector<int> ids;
    for (OWL::TGadget* gadget : window.Gadgets()) ids.push_back(gadget->GetId());
    return ids;
  }

  PaneTest::OpenedRecording opened;
  ZoomLog pane;
  PaneTest::PreviewDialog dialog{kDialogTitle};
};

TEST_F(ControlWindows, TheZoomControlHasItsOptionalButtonsOnlyWithTheirStyleBits) {
  ZoomControlWin* plain = MakeZoom(0);
  EXPECT_EQ(GadgetIds(*plain), (std::vector<int>{109, 214, 103}));
  EXPECT_EQ(plain->ScrollToggle(), nullptr);
  ZoomControlWin* full = MakeZoom(ZoomControlWin::kScrollToggle | ZoomControlWin::kAutoScaleButton);
  EXPECT_EQ(GadgetIds(*full), (std::vector<int>{102, 213, 109, 214, 103}));
  ASSERT_NE(full->ScrollToggle(), nullptr);
  EXPECT_EQ(full->ScrollToggle()->GetButtonState(), OWL::TButtonGadget::Down);
  // Every button as high as the ratio button, which keeps room for the widest ratio.
  const int height = full->RatioButton().GetBounds().Height();
  for (OWL::TGadget* gadget : full->Gadgets()) EXPECT_EQ(gadget->GetBounds().Height(), height);
  SIZE desired = {};
  full->GetDesiredSize(desired);
  EXPECT_EQ(desired.cy, height);
  EXPECT_GT(desired.cx, 5 * height);
  EXPECT_TRUE(full->RatioButton().TipNotCaption);
}

TEST_F(ControlWindows, ExpandAndCompressStepTheOwnersZoomAndTheRatioShowsOnTheButton) {
  ZoomControlWin* zoom = MakeZoom(0);
  zoom->SendMessage(WM_COMMAND, ZoomControlWin::kExpandId);
  zoom->SendMessage(WM_COMMAND, ZoomControlWin::kCompressId);
  EXPECT_EQ(pane.steps, (std::vector<bool>{true, false}));
  zoom->SetRatio(2000, 1);
  EXPECT_EQ(zoom->RatioButton().GetText(), L"2k:1");
  zoom->SetRatio(1, 2);
  EXPECT_EQ(zoom->RatioButton().GetText(), L"x2");
  // Command enabling gives the ratio button its tip and leaves the ratio on it.
  OWL::RunIdleActions(0);
  EXPECT_EQ(zoom->RatioButton().GetText(), L"x2");
  EXPECT_EQ(TipOf(*zoom, ZoomControlWin::kRatioId), L"Set horizontal scaling");
  EXPECT_EQ(TipOf(*zoom, ZoomControlWin::kExpandId), L"Expand horizontal scaling");
  EXPECT_EQ(TipOf(*zoom, ZoomControlWin::kCompressId), L"Compress horizontal scaling");
}

TEST_F(ControlWindows, TheRatioMenuIsFilledWhenItOpensAndAChoiceSetsTheScale) {
  const PaneTest::Attached attached(pane);  // the pane's zoom control marks the scale in the menu
  ZoomControlWin* zoom = MakeZoom(0);
  HMENU popup = zoom->RatioButton().Popup().GetHandle();
  zoom->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  ASSERT_EQ(::GetMenuItemCount(popup), 17);
  int checked = 0;
  for (int i = 0; i < 17; ++i) checked += (::GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_CHECKED) != 0;
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(::GetMenuState(popup, 1136, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED)) << "10:1 is the scale now";
  // The choice comes back as the command of the item, as the system posts it.
  zoom->SendMessage(WM_COMMAND, 1133);
  EXPECT_EQ(pane.GetScale(), Rational(1, 1));
  zoom->SendMessage(WM_COMMAND, 1146);
  EXPECT_EQ(pane.GetScale(), Rational(20000, 1));
}

TEST_F(ControlWindows, AnEmptyPlaceHidesTheZoomControlAndALaterOneShowsIt) {
  ZoomControlWin* zoom = MakeZoom(0);
  zoom->MoveWindow(RECT{0, 0, 0, 0});
  EXPECT_FALSE(zoom->IsWindowVisible());
  zoom->MoveWindow(RECT{10, 10, 110, 30});
  EXPECT_TRUE(zoom->IsWindowVisible());
  EXPECT_EQ(zoom->Attr.X, 10);
  EXPECT_EQ(zoom->Attr.W, 100);
}

TEST_F(ControlWindows, TheScrollBarIgnoresChangesBeforeItHasAWindow) {
  auto* bar = new ScrollBarWin(&dialog, pane);
  EXPECT_EQ(bar->Attr.Id, 100);
  EXPECT_EQ(bar->Attr.Style & (WS_GROUP | WS_TABSTOP), 0u);
  SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_POS, 0, 50, 0, 10, 0};
  bar->SetScrollInfo(&info, true);  // no window yet: dropped, without a failure
  static_cast<OWL::TScrollBar&>(*bar).SetScrollInfo(info, true);
  bar->SetPageMagnitude(7);
  EXPECT_FALSE(bar->EnableWindow(true));
  EXPECT_FALSE(bar->IsWindowEnabled());
  ASSERT_TRUE(bar->Create());
  bar->SetScrollInfo(&info, true);
  EXPECT_EQ(bar->GetPosition(), 10);
  bar->SetPageMagnitude(7);
  EXPECT_EQ(bar->GetPageMagnitude(), 7);
  SCROLLINFO page = {sizeof page, SIF_PAGE, 0, 0, 0, 0, 0};
  bar->GetScrollInfo(&page);
  EXPECT_EQ(page.nPage, 7u);
}

// A data window that writes down the sizes its pane is given.
class TestPreviewWin : public PreviewDataWin {
 public:
  using PreviewDataWin::PreviewDataWin;
  void SetClientSize(SIZE size) override {
    sizes.push_back(size);
    PreviewDataWin::SetClientSize(size);
  }
  std::vector<SIZE> sizes;
};

TEST_F(ControlWindows, TheDataWindowIgnoresACollapsedSizeAndAsksForOneLeaveNoticePerVisit) {
  auto* window = new TestPreviewWin(&dialog, opened.Source());
  // Before the window exists: invalidation and the client rectangle do nothing.
  window->Invalidate(true);
  window->InvalidateRect(RECT{0, 0, 5, 5}, true);
  RECT untouched = {1, 2, 3, 4};
  window->GetClientRect(untouched);
  EXPECT_EQ(untouched.right, 3);
  ASSERT_TRUE(window->Create());
  ASSERT_NE(window->ScrollBarControl(), nullptr);
  ASSERT_NE(window->ZoomControlWindow(), nullptr);
  ASSERT_NE(window->ControlBar(), nullptr);
  window->MoveWindow(10, 10, 300, 120, true);
  ASSERT_FALSE(window->sizes.empty());
  const size_t sized = window->sizes.size();
  window->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 0));
  EXPECT_EQ(window->sizes.size(), sized) << "height 0";
  window->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 1));
  EXPECT_EQ(window->sizes.size(), sized + 1) << "width 0, height 1";
  EXPECT_EQ(window->MouseTracking(), 0);
  window->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(window->MouseTracking(), -1);
  window->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));
  EXPECT_EQ(window->MouseTracking(), -1);
  window->SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(window->MouseTracking(), 0);
  // The cursor of another window is left alone.
  HCURSOR cursor = ::GetCursor();
  EXPECT_EQ(window->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog.GetHandle()),
                                MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(::GetCursor(), cursor);
  EXPECT_EQ(window->SendMessage(WM_ERASEBKGND), TRUE);
}


// A preview pane without a window of its own, owner of the bars made in the tests.
class HeadlessPreview : public PaneTest::RecorderPane<PreviewDataPane> {
 public:
  using RecorderPane::RecorderPane;
  std::unique_ptr<PreviewControl> CreatePreviewControl(PreviewDataPane&, ULONG) override { return nullptr; }
  std::unique_ptr<PreviewControl> CreateSecondPreviewControl(ULONG, ULONG) override { return nullptr; }
};

// An observer of the framework's subjects that keeps the bar's notices.
class BarNotices : public MVN::SimpleUnknownImp1<ZEF::IObserver> {
 public:
  HRESULT STDMETHODCALLTYPE AttachToSubject(ZEF::ISubject*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Notify(IUnknown*, ULONG id, LONG, const void* parameters) override {
    if (id == PreviewBarNoticeId::Id()) heard.push_back(*static_cast<const PreviewBarNotice*>(parameters));
    return S_OK;
  }
  std::vector<PreviewBarNotice> heard;
};

// What a tool tip control is told to do with TTM_ACTIVATE, while it lives.
std::vector<WPARAM> activations;
WNDPROC tooltipProcedure = nullptr;
LRESULT CALLBACK RecordActivation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TTM_ACTIVATE) activations.push_back(wParam);
  return ::CallWindowProcW(tooltipProcedure, window, message, wParam, lParam);
}

class SamplingBar : public ::testing::Test, protected PaneTest::SamplingRecording {
 protected:
  SamplingBar()
      : SamplingRecording(PaneTest::SyntheticPressureRecords({20000}, 1000),
                          PaneTest::SyntheticPressureRecords({3000}, 1000)),
        pane(Source()) {}
  void SetUp() override {
    HostFixture::Host();
    ASSERT_TRUE(dialog.Create());
    pane.SetClientSize(SIZE{300, 100});
    notices = MVN::COMPtr<BarNotices>(new BarNotices);
    ASSERT_EQ(pane.RegisterObserver(notices.get(), PreviewBarNoticeId::Id(), nullptr), S_OK);
  }
  PreviewControlWin* MakeBar(ULONG style) {
    auto* bar = new PreviewControlWin(&dialog, &pane, style);
    EXPECT_TRUE(bar->Create());
    bar->MoveWindow(RECT{20, 20, 120, 50});
    OWL::RunIdleActions(0);
    return bar;
  }

  HeadlessPreview pane;
  PaneTest::PreviewDialog dialog{kDialogTitle};
  MVN::COMPtr<BarNotices> notices;
};

TEST_F(SamplingBar, WithoutASamplingSourceStartIsGreyedAndItsTipSaysWhy) {
  PreviewControlWin* bar = MakeBar(0);
  EXPECT_EQ(bar->Gadgets().size(), 3u);
  ASSERT_NE(bar->KymoViewButton(), nullptr);
  EXPECT_EQ(bar->KymoViewButton()->GetButtonState(), OWL::TButtonGadget::Down);
  EXPECT_TRUE(bar->KymoViewButton()->GetEnabled());
  EXPECT_FALSE(bar->StartButton().GetEnabled());
  EXPECT_FALSE(bar->PauseButton().GetEnabled());
  EXPECT_EQ(TipOf(*bar, PreviewControlWin::kStartId), L"No Acquion available - sampling is disabled");
  EXPECT_EQ(TipOf(*bar, PreviewControlWin::kKymoViewId), L"Kymo View");
  EXPECT_EQ(TipOf(*bar, PreviewControlWin::kPauseId), L"Pause Sampling");
}

TEST_F(SamplingBar, StartPauseAndKymoViewSetThePanesStateAndTellTheObservers) {
  pane.SetSamplingSource(sampling.get());
  PreviewControlWin* bar = MakeBar(0);
  EXPECT_TRUE(bar->StartButton().GetEnabled());
  EXPECT_FALSE(bar->PauseButton().GetEnabled()) << "no pause while the recording is shown";
  EXPECT_EQ(TipOf(*bar, PreviewControlWin::kStartId), L"Start Sampling");
  ClickAt(GadgetCentre(*bar, bar->StartButton()));
  EXPECT_EQ(pane.PreviewStateValue(), PreviewDataPane::kSampling);
  EXPECT_EQ(bar->StartButton().GetButtonState(), OWL::TButtonGadget::Down);
  EXPECT_EQ(bar->KymoViewButton()->GetButtonState(), OWL::TButtonGadget::Up);
  ASSERT_EQ(notices->heard.size(), 1u);
  EXPECT_EQ(notices->heard[0].code, PreviewBarNoticeId::Id());
  EXPECT_EQ(notices->heard[0].live, 1u);
  ASSERT_NE(pane.LiveSource(), nullptr);
  EXPECT_EQ(notices->heard[0].source, pane.LiveSource());
  OWL::RunIdleActions(0);
  EXPECT_TRUE(bar->PauseButton().GetEnabled());
  ClickAt(GadgetCentre(*bar, bar->PauseButton()));
  EXPECT_EQ(pane.PreviewStateValue(), PreviewDataPane::kPaused);
  ClickAt(GadgetCentre(*bar, *bar->KymoViewButton()));
  EXPECT_EQ(pane.PreviewStateValue(), PreviewDataPane::kShowRecording);
  ASSERT_EQ(notices->heard.size(), 3u);
  EXPECT_EQ(notices->heard[1].live, 1u);
  EXPECT_EQ(notices->heard[2].live, 0u);
  EXPECT_EQ(notices->heard[2].source, static_cast<ZEF::ITraceRecordSource*>(source.get()));
}

TEST_F(SamplingBar, SelectingKymoViewReleasesTheOtherButtonsAndShowsTheRecording) {
  pane.SetSamplingSource(sampling.get());
  PreviewControlWin* bar = MakeBar(0);
  ClickAt(GadgetCentre(*bar, bar->StartButton()));
  bar->SelectKymoView();
  EXPECT_EQ(bar->KymoViewButton()->GetButtonState(), OWL::TButtonGadget::Down);
  EXPECT_EQ(bar->StartButton().GetButtonState(), OWL::TButtonGadget::Up);
  EXPECT_EQ(pane.PreviewStateValue(), PreviewDataPane::kShowRecording);
  ASSERT_EQ(notices->heard.size(), 2u);
  EXPECT_EQ(notices->heard[1].live, 0u);
}

TEST_F(SamplingBar, WithStyleBitThirtyTheBarHasStartAndPauseWithStartDown) {
  PreviewControlWin* bar = MakeBar(PreviewControlWin::kWithoutKymoView);
  EXPECT_EQ(bar->KymoViewButton(), nullptr);
  ASSERT_EQ(bar->Gadgets().size(), 2u);
  EXPECT_EQ(bar->Gadgets()[0]->GetId(), PreviewControlWin::kStartId);
  EXPECT_EQ(bar->StartButton().GetButtonState(), OWL::TButtonGadget::Down);
  SIZE two = {}, three = {};
  bar->GetDesiredSize(two);
  MakeBar(0)->GetDesiredSize(three);
  EXPECT_LT(two.cx, three.cx);
  EXPECT_EQ(two.cy, three.cy);
}

TEST_F(SamplingBar, HoldingTheButtonHidesTheTipsUntilItIsReleased) {
  PreviewControlWin* bar = MakeBar(0);
  ASSERT_NE(bar->GetTooltip(), nullptr);
  activations.clear();
  tooltipProcedure = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
      bar->GetTooltip(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordActivation)));
  const POINT at = GadgetCentre(*bar, *bar->KymoViewButton());
  ControlsTest::MovePointerTo(at.x, at.y);
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
  EXPECT_EQ(activations, (std::vector<WPARAM>{FALSE}));
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(activations, (std::vector<WPARAM>{FALSE, TRUE}));
  ::SetWindowLongPtrW(bar->GetTooltip(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tooltipProcedure));
}

// Shows a popup menu as if the user chose the item with the command chosenCommand: the
// system would post it to the owner.
UINT chosenCommand = 0;
BOOL ChooseCommand(HMENU, UINT, int, int, HWND owner, const TPMPARAMS*) {
  ::SendMessageW(owner, WM_INITMENUPOPUP, 0, 0);
  ::PostMessageW(owner, WM_COMMAND, chosenCommand, 0);
  return TRUE;
}

// Inside the system's popup menu loop: the fourth item ("1:1") chosen with the keyboard.
int menuTick = 0;
bool menuSeen = false;
void CALLBACK ChooseFourthItem(HWND, UINT, UINT_PTR, DWORD) {
  ++menuTick;
  if (menuTick == 1) menuSeen = TestSupport::FindThreadWindow(L"#32768") != nullptr;
  auto press = [](WORD key) {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = key;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, keys, sizeof keys[0]);
  };
  if (menuTick <= 4)
    press(VK_DOWN);
  else if (menuTick == 5)
    press(VK_RETURN);
  else if (menuTick >= 12)
    ::EndMenu();
}

// The preview as the settings dialog makes it: a PreviewDataWin over the document's
// recording (60 s of left-ventricular pressure at 1 kHz, 70 beats per minute) with a cycle
// comment at the onset of every beat, with grid, trace, comments and a null trace, in a dialog
// of the built module.
class PreviewWindow : public ::testing::Test, protected PaneTest::SamplingRecording {
 protected:
  static constexpr double kBeatSamples = 60000.0 / 70.0;
  // The framework id of the cycle comments' class, which the comment drawer shows, and of
  // another class's.
  static constexpr ULONG kCycleTag = 0x00310000, kOtherTag = 0x00310001;
  // A comment's line over the white background: the background's own colour, which the drawer
  // selects as the pen, exclusive-or the background.
  static constexpr COLORREF kMarkColour = RGB(0, 0, 0);

  PreviewWindow()
      : SamplingRecording(PaneTest::SyntheticPressureRecords({60000}, 1000),
                          PaneTest::SyntheticPressureRecords({3000}, 1000)) {}
  void SetUp() override {
    HostFixture::Host();
    AddComments(recording.chain.Recording());
    preview = new PreviewDataWin(&dialog, PreviewSource());
    ASSERT_TRUE(dialog.Create());
    ASSERT_TRUE(preview->GetHandle());
    grid = MVN::COMPtr<GraticuleDrawer>(new GraticuleDrawer(kGridColour, 0, 0x40000000));
    trace = MVN::COMPtr<PolyLineTraceDrawer>(new PolyLineTraceDrawer(std::nullopt, 1, 0, kTraceOrder, 0, 0x40000000,
                                                                     kIdentityOfChannel1, kIdentityOfChannel2));
    comments = MVN::COMPtr<EventCommentDrawer>(new EventCommentDrawer(kCycleTag, 0, ZEF::kRecordingChannelSelector));
    nullTrace = MVN::COMPtr<NullTraceDrawer>(new NullTraceDrawer(0, 0x40000000));
    ASSERT_EQ(preview->AddChannelDrawer(grid.get()), S_OK);
    ASSERT_EQ(preview->AddChannelDrawer(trace.get()), S_OK);
    ASSERT_EQ(preview->AddChannelDrawer(comments.get()), S_OK);
    ASSERT_EQ(preview->AddChannelDrawer(nullTrace.get()), S_OK);
    preview->SetDisplayRect(RECT{10, 10, 610, 240});
    preview->ScrollToPosition(0);
    preview->InvalidateAll(kRedrawAllLayers);
    OwlTest::PumpFor(100);
    zoom = dynamic_cast<ZoomControlWin*>(preview->ZoomControlWindow());
    bar = dynamic_cast<PreviewControlWin*>(preview->ControlBar());
    scrollBar = dynamic_cast<ScrollBarWin*>(preview->ScrollBarControl());
  }
  void TearDown() override { OWL::SetTrackPopupMenuFunction(nullptr); }
  // The record source the preview shows.
  virtual IUnknown* PreviewSource() { return Source(); }

  std::unique_ptr<GraphTest::Canvas> Capture() {
    OwlTest::PumpFor(30);
    preview->UpdateWindow();
    const OWL::TRect client = preview->TWindow::GetClientRect();
    auto canvas = std::make_unique<GraphTest::Canvas>(client.right, client.bottom);
    HDC dc = ::GetDC(preview->GetHandle());
    ::BitBlt(canvas->dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::ReleaseDC(preview->GetHandle(), dc);
    return canvas;
  }
  // The topmost trace row of each column of the channel strip (-1 where it has none).
  std::vector<int> TraceProfile(const GraphTest::Canvas& canvas) const {
    return PaneTest::TraceProfile(canvas, preview->Pane(0)->Rect(), trace->Colour());
  }
  // The columns of the strip where the trace reaches its systolic peaks: the middles of the
  // runs of columns within 3 rows of the highest the trace goes.
  std::vector<double> PeakColumns(const GraphTest::Canvas& canvas) const {
    const std::vector<int> rows = TraceProfile(canvas);
    int highest = INT_MAX;
    for (int row : rows)
      if (row >= 0) highest = std::min(highest, row);
    std::vector<double> peaks;
    for (size_t x = 0; x < rows.size();) {
      if (rows[x] < 0 || rows[x] > highest + 3) {
        ++x;
        continue;
      }
      const size_t first = x;
      while (x < rows.size() && rows[x] >= 0 && rows[x] <= highest + 3) ++x;
      peaks.push_back((first + x - 1) / 2.0);
    }
    return peaks;
  }
  template <class Column>
  static double Spacing(const std::vector<Column>& columns) {
    return columns.size() < 2 ? 0 : double(columns.back() - columns.front()) / double(columns.size() - 1);
  }
  // A cycle comment, numbered, at the onset of every beat's contraction (where the trace is
  // low, away from the peaks the tests find); and a comment of another class halfway between
  // the first two, which the preview does not show.
  void AddComments(ZefStandIn::HostRecording& host) {
    const Synthetic::VentricularWaveform wave(Synthetic::HumanVentricle());
    for (int beat = 0;; ++beat) {
      const LONG sample = static_cast<LONG>(std::lround((wave.Truth().edp.time + beat * wave.Period()) * 1000));
      if (sample >= 60000) break;
      beatSamples.push_back(sample);
      const MVN::String text(std::to_wstring(beat + 1).c_str());
      ASSERT_EQ(host.AddComment(0, 0, sample, 0, kCycleTag, 0, 0, text.Interface()), S_OK);
    }
    const MVN::String other(L"other");
    ASSERT_EQ(host.AddComment(0, 0, (beatSamples[0] + beatSamples[1]) / 2, 0, kOtherTag, 0, 0, other.Interface()),
              S_OK);
  }
  // The columns of the strip that a comment's line runs down, below the comments' texts: the
  // line inverts every pixel it crosses, so such a column keeps nothing of the white background
  // and is mostly of the mark's colour (a grid line or the trace under it shows in another).
  std::vector<int> MarkColumns(const GraphTest::Canvas& canvas) const {
    const RECT& strip = preview->Pane(0)->Rect();
    const int top = strip.top + (strip.bottom - strip.top) / 4, rows = strip.bottom - top;
    std::vector<int> marks;
    for (int x = strip.left; x < strip.right; ++x) {
      int marked = 0, white = 0;
      for (int y = top; y < strip.bottom; ++y) {
        marked += canvas.At(x, y) == kMarkColour;
        white += canvas.At(x, y) == RGB(255, 255, 255);
      }
      if (white == 0 && marked * 2 > rows) marks.push_back(x);
    }
    return marks;
  }
  // The columns of the strip where the beats' comments belong at the pane's scale and scroll
  // position now: the recording is one record from sample 0, so sample s lies at position
  // s / ratio.
  std::vector<int> BeatColumns() const {
    const RECT& strip = preview->Pane(0)->Rect();
    const Rational scale = preview->GetScale();
    std::vector<int> columns;
    for (LONG sample : beatSamples) {
      const LONGLONG position = std::llround(double(sample) * double(scale.denominator()) / double(scale.numerator()));
      const LONGLONG x = preview->XOfPixel(position);
      if (x >= strip.left && x < strip.right) columns.push_back(int(x));
    }
    return columns;
  }
  // A mark at the column of every beat the strip shows (within a column: positions are
  // rounded), and none elsewhere; the marks.
  std::vector<int> ExpectMarksAtTheBeats(const GraphTest::Canvas& canvas) const {
    const std::vector<int> marks = MarkColumns(canvas), beats = BeatColumns();
    EXPECT_EQ(marks.size(), beats.size()) << testing::PrintToString(marks) << " at " << testing::PrintToString(beats);
    for (size_t i = 0; i < std::min(marks.size(), beats.size()); ++i) EXPECT_NEAR(marks[i], beats[i], 1) << i;
    return marks;
  }

  PaneTest::PreviewDialog dialog{kDialogTitle};
  PreviewDataWin* preview = nullptr;  // the dialog's
  ZoomControlWin* zoom = nullptr;
  PreviewControlWin* bar = nullptr;
  ScrollBarWin* scrollBar = nullptr;
  MVN::COMPtr<GraticuleDrawer> grid;
  MVN::COMPtr<PolyLineTraceDrawer> trace;
  MVN::COMPtr<EventCommentDrawer> comments;
  MVN::COMPtr<NullTraceDrawer> nullTrace;
  std::vector<LONG> beatSamples;  // of the cycle comments
};

TEST_F(PreviewWindow, ShowsTheGridTheTraceTheCommentsAndTheTimeAxisWithItsControlsBeside) {
  ASSERT_NE(zoom, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(scrollBar, nullptr);
  auto canvas = Capture();
  const RECT& strip = preview->Pane(0)->Rect();
  const OWL::TRect channel(strip.left, strip.top, strip.right, strip.bottom);
  EXPECT_GT(canvas->Count(channel, kGridColour), 100);
  EXPECT_GT(canvas->Count(channel, trace->Colour()), strip.right - strip.left);
  const RECT& axis = preview->Scale()->Rect();
  EXPECT_GT(canvas->InkCount(OWL::TRect(axis.left, axis.top, axis.right, axis.bottom)), 50);
  const std::vector<double> peaks = PeakColumns(*canvas);
  ASSERT_GE(peaks.size(), 3u);
  EXPECT_NEAR(Spacing(peaks), kBeatSamples / 10, 2) << "10 samples per column";
  // A comment's line at every beat's onset, which the trace's peak follows a rise time later
  // (the middle of the peak's run lies a little before the peak: the pressure falls faster than
  // it rises); none where the comment of the other class lies.
  const std::vector<int> marks = ExpectMarksAtTheBeats(*canvas);
  ASSERT_GE(marks.size(), 3u);
  const Synthetic::VentricularWaveform wave(Synthetic::HumanVentricle());
  const double riseColumns = (wave.Truth().peak.time - wave.Truth().edp.time) * 1000 / 10;
  for (int mark : marks) {
    SCOPED_TRACE(mark);
    const auto peak = std::find_if(peaks.begin(), peaks.end(), [&](double column) { return column > mark; });
    if (peak != peaks.end()) {
      EXPECT_NEAR(*peak - mark, riseColumns, 3);
    }
  }
  // The scroll bar and the zoom control under the strips, the bar right of them, level.
  const OWL::TRect window = preview->GetWindowRect();
  const OWL::TRect zoomRect = zoom->GetWindowRect(), barRect = bar->GetWindowRect();
  EXPECT_GE(zoomRect.top, window.bottom);
  EXPECT_EQ(scrollBar->GetWindowRect().top, zoomRect.top);
  EXPECT_GE(barRect.left, window.right);
  EXPECT_EQ(zoom->RatioButton().GetText(), L"10:1");
  EXPECT_TRUE(zoom->IsWindowVisible());
  EXPECT_TRUE(bar->IsWindowVisible());
  EXPECT_FALSE(bar->IsWindowEnabled()) << "no sampling source yet";
}

TEST_F(PreviewWindow, ExpandTheRatioMenuAndTheScrollBarMoveTheTraceAndItsComments) {
  auto first = Capture();
  const double before = Spacing(PeakColumns(*first));
  const double marksBefore = Spacing(ExpectMarksAtTheBeats(*first));
  ClickAt(GadgetCentre(*zoom, *zoom->GadgetWithId(ZoomControlWin::kExpandId)));
  EXPECT_EQ(preview->GetScale(), Rational(5, 1));
  EXPECT_EQ(zoom->RatioButton().GetText(), L"5:1");
  auto expanded = Capture();
  EXPECT_NEAR(Spacing(PeakColumns(*expanded)), 2 * before, 3);
  EXPECT_NEAR(Spacing(ExpectMarksAtTheBeats(*expanded)), 2 * marksBefore, 1);
  // "1:1" through the system's popup menu, chosen with the keyboard.
  menuTick = 0;
  menuSeen = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 150, &ChooseFourthItem);
  ClickAt(GadgetCentre(*zoom, zoom->RatioButton()));
  OwlTest::PumpUntil([] { return menuTick >= 6; }, 5000);
  ::KillTimer(nullptr, timer);
  OwlTest::PumpFor(50);
  EXPECT_TRUE(menuSeen);
  EXPECT_EQ(preview->GetScale(), Rational(1, 1));
  EXPECT_EQ(zoom->RatioButton().GetText(), L"1:1");
  EXPECT_FALSE(ExpectMarksAtTheBeats(*Capture()).empty()) << "a beat's onset in view";
  // And "10:1" through the layer's popup seam, as the user would choose it.
  OWL::SetTrackPopupMenuFunction(&ChooseCommand);
  chosenCommand = 1136;
  ClickAt(GadgetCentre(*zoom, zoom->RatioButton()));
  OwlTest::PumpFor(50);
  EXPECT_EQ(preview->GetScale(), Rational(10, 1));
  auto unscrolled = Capture();
  const std::vector<int> left = TraceProfile(*unscrolled);
  EXPECT_NEAR(Spacing(PeakColumns(*unscrolled)), before, 2);
  const std::vector<int> marksLeft = ExpectMarksAtTheBeats(*unscrolled);
  // A line to the right through the scroll bar: the trace and the comments move left by the
  // distance scrolled.
  const LONGLONG edge = preview->rightEdge;
  dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(scrollBar->GetHandle()));
  dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(scrollBar->GetHandle()));
  const LONGLONG moved = preview->rightEdge - edge;
  ASSERT_GT(moved, 0);
  ASSERT_LT(moved, LONGLONG(left.size()) / 2);
  auto scrolled = Capture();
  const PaneTest::ShiftMatch match = PaneTest::MatchShifted(left, TraceProfile(*scrolled), size_t(moved));
  EXPECT_GT(match.compared, left.size() / 2);
  EXPECT_GE(match.same, match.compared * 95 / 100);
  const std::vector<int> marksScrolled = ExpectMarksAtTheBeats(*scrolled);
  std::vector<int> marksMoved;
  for (int x : marksLeft)
    if (x - moved >= preview->Pane(0)->Rect().left) marksMoved.push_back(int(x - moved));
  ASSERT_FALSE(marksMoved.empty());
  ASSERT_GE(marksScrolled.size(), marksMoved.size());
  EXPECT_EQ(std::vector<int>(marksScrolled.begin(), marksScrolled.begin() + marksMoved.size()), marksMoved);
}

TEST_F(PreviewWindow, StartPauseAndKymoViewSwitchBetweenLiveDataAndTheRecording) {
  preview->ScrollToPosition(2000);
  preview->SetSamplingSource(sampling.get());
  EXPECT_TRUE(bar->IsWindowEnabled());
  OWL::RunIdleActions(0);
  const LONGLONG edge = preview->rightEdge;
  auto recorded = Capture();
  ClickAt(GadgetCentre(*bar, bar->StartButton()));
  EXPECT_EQ(preview->PreviewStateValue(), PreviewDataPane::kSampling);
  ASSERT_NE(preview->LiveSource(), nullptr);
  EXPECT_EQ(preview->RecordSource(), preview->LiveSource());
  OWL::RunIdleActions(0);
  ClickAt(GadgetCentre(*bar, bar->PauseButton()));
  EXPECT_EQ(preview->PreviewStateValue(), PreviewDataPane::kPaused);
  EXPECT_EQ(preview->RecordSource(), preview->LiveSource()) << "the live display stays";
  ClickAt(GadgetCentre(*bar, *bar->KymoViewButton()));
  EXPECT_EQ(preview->RecordSource(), static_cast<ZEF::ITraceRecordSource*>(source.get()));
  EXPECT_EQ(preview->rightEdge, edge);
  auto again = Capture();
  const RECT& strip = preview->Pane(0)->Rect();
  int differing = 0;
  for (int y = strip.top; y < strip.bottom; ++y)
    for (int x = strip.left; x < strip.right; ++x) differing += again->At(x, y) != recorded->At(x, y);
  EXPECT_EQ(differing, 0) << "the recording as it was before Start";
  EXPECT_EQ(log, (std::vector<std::string>{"create live source", "add sink", "ready 0 2147483648 1", "start", "stop",
                                           "stop"}));
}

TEST_F(PreviewWindow, ARefusedStartShowsTheHostsMessageOnce) {
  ZefStandIn::HostApplication& application = HostFixture::Host().application();
  application.SetMessageBoxAnswer(IDOK);  // written down and answered at once
  const size_t before = application.MessageBoxes().size();
  sampling->startResult = E_FAIL;
  sampling->refusal = L"The recorder is busy.";
  preview->SetSamplingSource(sampling.get());
  OWL::RunIdleActions(0);
  ClickAt(GadgetCentre(*bar, bar->StartButton()));
  OwlTest::PumpFor(50);
  application.SetMessageBoxAnswer(0);
  ASSERT_EQ(application.MessageBoxes().size(), before + 1);
  const ZefStandIn::HostApplication::MessageBoxCall& box = application.MessageBoxes().back();
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.text, L"The recorder is busy.");
  EXPECT_EQ(box.caption, L"Kymora");
  EXPECT_EQ(box.style, ULONG(MB_TASKMODAL | MB_ICONERROR));
  EXPECT_EQ(box.messageCode, ULONG(PreviewDataPane::kSilentRefusal));
  EXPECT_EQ(box.result, E_FAIL);
  EXPECT_EQ(bar->StartButton().GetButtonState(), OWL::TButtonGadget::Down) << "as the user left it";
}

TEST_F(PreviewWindow, AClickOnTheScrollBarsArrowScrollsTheTraceALine) {
  // While its button is held the bar runs a loop of its own that ends only at the release,
  // repeating the scroll: press and release are queued together, so that the loop finds the
  // release waiting (a press alone would keep the test inside that loop).
  const LONGLONG edge = preview->rightEdge;
  const OWL::TRect bar = scrollBar->GetWindowRect();
  ControlsTest::MovePointerTo(bar.right - ::GetSystemMetrics(SM_CXHSCROLL) / 2, (bar.top + bar.bottom) / 2);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(2, click, sizeof click[0]);
  OwlTest::PumpFor(100);
  EXPECT_GT(preview->rightEdge, edge);
  EXPECT_LT(preview->rightEdge - edge, preview->DataWidth() / 2) << "a line, not a page";
}

// A drawer whose drawing fails with an exception.
class ThrowingDrawer : public TraceTest::RecordingDrawer {
 public:
  using TraceTest::RecordingDrawer::RecordingDrawer;
  HRESULT Draw(OWL::TDC&, LONGLONG, LONGLONG, const ZEF::RecordOffset&, int, const RECT&, ULONG, TimeTickRecord*,
               const ZEF::BlockTimeDescription*) override {
    ++draws;
    throw std::runtime_error("the picture cannot be made");
  }
  int draws = 0;
};

TEST_F(PreviewWindow, AFailedPaintLeavesTheWindowAndThePaneAsTheyWere) {
  MVN::COMPtr<ThrowingDrawer> failing(new ThrowingDrawer(0x300));
  ASSERT_EQ(preview->AddChannelDrawer(failing.get()), S_OK);
  preview->InvalidateAll(kRedrawAllLayers);
  preview->Invalidate(false);
  preview->UpdateWindow();
  EXPECT_GT(failing->draws, 0);
  RECT update = {};
  EXPECT_FALSE(::GetUpdateRect(preview->GetHandle(), &update, FALSE)) << "the paint was taken";
  preview->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 200));
  EXPECT_EQ(preview->clientWidth, 500);
}

// The preview over the host's own recording, whose live-record interface makes the host's
// live sources, sampled by the host's timer-driven source.
class LivePreviewWindow : public PreviewWindow {
 protected:
  IUnknown* PreviewSource() override {
    return static_cast<ZEF::ITraceRecordSource*>(&recording.chain.Recording());
  }
  LONGLONG LiveLength() {
    LONGLONG total = 0;
    if (preview->RecordMap()) preview->RecordMap()->GetTotalLength(&total);
    return total;
  }
};

TEST_F(LivePreviewWindow, StartPlaysTheRecordingLiveAndKymoViewShowsTheRecordingAsBefore) {
  // 500 samples a tick: 50 columns at 10:1.
  MVN::COMPtr<ZefStandIn::TimedSamplingSource> timed(
      new ZefStandIn::TimedSamplingSource(&recording.chain.Recording(), 500));
  preview->ScrollToPosition(1500);
  preview->SetSamplingSource(timed.get());
  OWL::RunIdleActions(0);
  const LONGLONG edge = preview->rightEdge;
  auto recorded = Capture();
  ClickAt(GadgetCentre(*bar, bar->StartButton()));
  ASSERT_TRUE(timed->Sampling());
  ASSERT_NE(preview->LiveSource(), nullptr);
  EXPECT_EQ(preview->RecordSource(), preview->LiveSource());
  const LONGLONG width = preview->DataWidth();
  EXPECT_TRUE(OwlTest::PumpUntil([&] { return LiveLength() > 3 * width / 2; }, 5000)) << LiveLength();
  // The right edge follows the newest data, which are drawn at the right.
  EXPECT_EQ(preview->rightEdge, LiveLength());
  auto live = Capture();
  const RECT& strip = preview->Pane(0)->Rect();
  EXPECT_GT(live->Count(OWL::TRect(strip.right - 6, strip.top, strip.right, strip.bottom), trace->Colour()), 0);
  EXPECT_GT(live->Count(OWL::TRect(strip.left, strip.top, strip.right, strip.bottom), trace->Colour()),
            strip.right - strip.left);
  // Pause: nothing more arrives and the picture stays.
  OWL::RunIdleActions(0);
  ClickAt(GadgetCentre(*bar, bar->PauseButton()));
  EXPECT_FALSE(timed->Sampling());
  const LONGLONG paused = LiveLength();
  auto held = Capture();
  OwlTest::PumpFor(200);
  EXPECT_EQ(LiveLength(), paused);
  auto later = Capture();
  int changed = 0;
  for (int y = strip.top; y < strip.bottom; ++y)
    for (int x = strip.left; x < strip.right; ++x) changed += later->At(x, y) != held->At(x, y);
  EXPECT_EQ(changed, 0);
  // Kymo View: the recording at the right edge it had before Start.
  ClickAt(GadgetCentre(*bar, *bar->KymoViewButton()));
  EXPECT_EQ(preview->rightEdge, edge);
  auto again = Capture();
  int differing = 0;
  for (int y = strip.top; y < strip.bottom; ++y)
    for (int x = strip.left; x < strip.right; ++x) differing += again->At(x, y) != recorded->At(x, y);
  EXPECT_EQ(differing, 0);
  preview->SetSamplingSource(nullptr);
}

}  // namespace
