// Graph windows and a stand-alone drawer with the host's own drag-scale controls, the ones
// the framework serves by default: the axis windows adopt the controls' windows, drags and
// double clicks on them move and auto-scale the graph, the axes show labels on screen, and a
// stand-alone drawer prints with its plain axes. A demonstration picture is written into
// the build tree as a BMP for people to look at.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graph/GraphWindows.h"
#include "graph/QueenShapes.h"
#include "graph/WaveformPlotters.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using GraphTest::Canvas;
using MGraph1::Graph2DWindow;
using OWL::TRect;

// A borderless popup that never takes the focus: WS_EX_NOACTIVATE keeps it from being activated
// and WS_EX_TOOLWINDOW keeps it off the taskbar. At 420 x 320 it is larger than the 400 x 300
// graph placed at its origin, so nothing of the graph is cut off.
class Frame : public OWL::TWindow {
 public:
  Frame() : TWindow(nullptr, L"Graph with host axes") {
    Attr.Style = WS_POPUP;
    Attr.ExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
    Attr.X = Attr.Y = 20;
    Attr.W = 420;
    Attr.H = 320;
  }
};

// One blue series of 101 samples, one x unit apart, which covers the domain 0 to 100 set by the
// fixture. The values run from 0.1 to 0.9, so the whole curve fits the range 0 to 1. The plotter
// receives a pointer into samples, so the vector must not be resized while a graph uses it.
class Wave : public MGraph1::YCPlotDataEx {
 public:
  Wave() {
    for (int i = 0; i <= 100; ++i) samples.push_back(0.5f + 0.4f * static_cast<float>(std::sin(i / 8.0)));
  }
  bool GetSeriesEx(int, int* count, double* x0, double* step, const float** values, const COLORREF** colours,
                   COLORREF* colour, uint32_t* flags) override {
    *count = static_cast<int>(samples.size());
    *x0 = 0;
    *step = 1;
    *values = samples.data();
    *colours = nullptr;
    *colour = RGB(0, 0, 255);
    *flags = 0;
    return true;
  }
  std::vector<float> samples;
};

// Builds a visible graph with one waveform for each test. The graph is a child of the frame and is
// held here by a bare pointer, so a test that deletes it must not use the window helpers
// afterwards.
class RealAxes : public testing::Test {
 protected:
  void SetUp() override {
    HostFixture::Host();  // the framework with its default drag-scale factory
    frame = std::make_unique<Frame>();
    graph = new Graph2DWindow(frame.get(), L"Graph");
    graph->Attr.X = graph->Attr.Y = 0;
    graph->Attr.W = 400;
    graph->Attr.H = 300;
    // A failed ASSERT in SetUp makes googletest skip the test body, so the tests can take the
    // window handles as given.
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(SW_SHOWNA);
    auto* plotter = new MGraph1::YCPlotterEx;
    plotter->SetData(&wave, 0, false);
    graph->AddLayer(plotter, true);
    graph->SetXLimits(-DBL_MAX, DBL_MAX);  // as the module's plots do: no limits
    graph->SetYLimits(-DBL_MAX, DBL_MAX);
    // SetXRange and SetYRange give the full extent that a double click on an axis returns to.
    // SetDomain and SetRange give the part shown now, which the drags change. Both start out equal
    // here.
    graph->SetXRange(0, 100);
    graph->SetYRange(0, 1);
    graph->SetDomain(0, 100);
    graph->SetRange(0, 1);
  }
  // The frame has to go before wave. Left to the member destructors, wave, declared last, would be
  // destroyed first while the graph's plotter still pointed at it.
  void TearDown() override { frame.reset(); }

  HWND XWindow() const { return graph->XAxisWindow()->GetHandle(); }
  HWND YWindow() const { return graph->YAxisWindow()->GetHandle(); }
  std::pair<double, double> Domain() const {
    double a, b;
    graph->GetDomain(a, b);
    return {a, b};
  }
  std::pair<double, double> Range() const {
    double a, b;
    graph->GetRange(a, b);
    return {a, b};
  }
  // SendMessage returns only after the window procedure has handled the message, so the effects
  // can be checked on the next line. The button-up message carries no MK_LBUTTON because wParam
  // tells which buttons are still down.
  static void Send(HWND window, UINT message, int x, int y) {
    ::SendMessageW(window, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  static std::unique_ptr<Canvas> Grab(HWND window) { return GraphTest::GrabWindow(window); }

  std::unique_ptr<Frame> frame;
  Graph2DWindow* graph = nullptr;
  Wave wave;
};

TEST_F(RealAxes, AxisWindowsAdoptTheHostControlsAtTheDrawersStrips) {
  ASSERT_TRUE(graph->XAxisWindow()->HasControl());
  ASSERT_TRUE(graph->YAxisWindow()->HasControl());
  wchar_t name[64] = {};
  ::GetClassNameW(XWindow(), name, 64);
  EXPECT_STREQ(name, L"ZefDragScale");
  EXPECT_EQ(::GetParent(XWindow()), graph->GetHandle());
  EXPECT_EQ(OWL::GetWindowPtr(XWindow()), graph->XAxisWindow());
  const TRect plot = graph->PlotRect(graph->bounds);
  // GetWindowRect answers in screen coordinates. Each RECT is mapped as two POINTs, its top-left
  // and bottom-right corners, into the graph's client area, where PlotRect is given too.
  RECT x, y;
  ::GetWindowRect(XWindow(), &x);
  ::GetWindowRect(YWindow(), &y);
  ::MapWindowPoints(nullptr, graph->GetHandle(), reinterpret_cast<POINT*>(&x), 2);
  ::MapWindowPoints(nullptr, graph->GetHandle(), reinterpret_cast<POINT*>(&y), 2);
  // The x strip spans exactly the plot's width and starts at its bottom edge; the y strip spans
  // its height and ends at its left edge. Rectangles are half-open, so equal edges mean touching
  // without overlap.
  EXPECT_EQ(x.left, plot.left);
  EXPECT_EQ(x.right, plot.right);
  EXPECT_EQ(x.top, plot.bottom);
  EXPECT_EQ(y.right, plot.left);
  EXPECT_EQ(y.top, plot.top);
  EXPECT_EQ(y.bottom, plot.bottom);
  EXPECT_FALSE(graph->AxesDrawnInside());
}

TEST_F(RealAxes, AnXDragScrollsTheDomainAndADoubleClickRestoresIt) {
  RECT r;
  ::GetClientRect(XWindow(), &r);
  // Moving right by a tenth of the width pulls the curve along, so the visible domain goes down by
  // a tenth of its 100 units, from 0..100 to -10..90. The tolerance of 0.6 takes up the pixel
  // fraction lost in width / 10.
  const int middle = r.right / 2, width = r.right;
  // Must be taken before the drag: it is the picture that the one after the drag is compared with.
  const auto before = Grab(graph->GetHandle());
  Send(XWindow(), WM_LBUTTONDOWN, middle, 5);
  Send(XWindow(), WM_MOUSEMOVE, middle + width / 10, 5);
  graph->SetDomain(40, 50);  // ignored while the drag holds
  Send(XWindow(), WM_LBUTTONUP, middle + width / 10, 5);
  EXPECT_NEAR(Domain().first, -10.0, 0.6);
  EXPECT_NEAR(Domain().second, 90.0, 0.6);
  // Graph and control must hold the very same doubles, so the pairs are compared exactly, without
  // a tolerance.
  ZEF::DragScaleInterval control{0, 0};
  graph->XAxisControl()->GetVisibleInterval(&control);
  EXPECT_EQ(Domain(), std::make_pair(control.min, control.max));
  // The waveform moved with the drag.
  const auto after = Grab(graph->GetHandle());
  const TRect plot = graph->PlotRect(graph->bounds);
  int differing = 0;
  // Leaves out the outermost pixel on each side of the plot, so that only its inside is compared.
  // Each unequal pixel adds 1, the value of the comparison as an int.
  for (int xx = plot.left + 1; xx < plot.right - 1; ++xx)
    for (int yy = plot.top + 1; yy < plot.bottom - 1; ++yy) differing += before->At(xx, yy) != after->At(xx, yy);
  EXPECT_GT(differing, 50);
  // The drag lock is down again: the module's own domain changes go through.
  graph->SetDomain(10, 60);
  EXPECT_EQ(Domain(), std::make_pair(10.0, 60.0));
  // The domain is 10..60 at this point, so coming back to 0..100 shows that the double click
  // restores the full range and not the state before the last drag.
  Send(XWindow(), WM_LBUTTONDBLCLK, middle, 5);
  EXPECT_EQ(Domain(), std::make_pair(0.0, 100.0));
}

TEST_F(RealAxes, AYDragZoomsTheRangeAndADoubleClickRestoresIt) {
  RECT r;
  ::GetClientRect(YWindow(), &r);
  Send(YWindow(), WM_LBUTTONDOWN, r.right / 2, 2);  // near the top: the maximum end zooms
  // The pointer goes from the top of the strip to its middle. If the value under it, close to 1,
  // follows to half height, the top of the scale comes to about 2, so a limit of 1.5 leaves ample
  // room. The minimum must not move at all.
  Send(YWindow(), WM_MOUSEMOVE, r.right / 2, r.bottom / 2);
  Send(YWindow(), WM_LBUTTONUP, r.right / 2, r.bottom / 2);
  EXPECT_EQ(Range().first, 0.0);
  EXPECT_GT(Range().second, 1.5);
  Send(YWindow(), WM_LBUTTONDBLCLK, r.right / 2, r.bottom / 2);
  EXPECT_EQ(Range(), std::make_pair(0.0, 1.0));
}

TEST_F(RealAxes, BothAxesShowTheirLabelsOnScreen) {
  const auto x = Grab(XWindow());
  const auto y = Grab(YWindow());
  RECT xr, yr;
  ::GetClientRect(XWindow(), &xr);
  ::GetClientRect(YWindow(), &yr);
  EXPECT_GT(x->InkCount(TRect(0, 8, xr.right, xr.bottom)), 30);   // below the ticks
  EXPECT_GT(y->InkCount(TRect(0, 0, yr.right - 8, yr.bottom)), 30);  // left of the ticks
  // Row 0 must be ink from end to end; a gap of one pixel in the base line would make the count
  // smaller than the width.
  EXPECT_EQ(x->InkCount(TRect(0, 0, xr.right, 1)), xr.right);      // the base line under the plot
}

TEST_F(RealAxes, DestroyedDuringADragLetsGoOfTheControl) {
  ZEF::IDragScale* control = graph->XAxisControl();
  // A reference of the test's own, so that the control outlives the graph and can still be called
  // after the delete.
  control->AddRef();
  Send(XWindow(), WM_LBUTTONDOWN, 100, 5);
  delete graph;
  // No child window may remain, neither the graph nor anything of its axes, since TearDown
  // destroys the frame next.
  EXPECT_EQ(::GetWindow(frame->GetHandle(), GW_CHILD), nullptr);
  const ZEF::DragScaleInterval next{5, 1};
  EXPECT_EQ(control->SetVisibleInterval(&next), S_OK);  // no observer left to call
  // Zero means the test held the last reference: the deleted graph gave back its own even though
  // the button was still down.
  EXPECT_EQ(control->Release(), 0u);
}

TEST(RealAxesPrint, AStandAloneDrawerPrintsWithThePlainHostAxes) {
  HostFixture::Host();
  MGraph1::Graph2DDrawer drawer(MGraph1::Graph2DDrawer::kStandAloneControls);
  ASSERT_NE(drawer.XAxisControl(), nullptr);
  drawer.SetXTitle(L"Time");
  drawer.SetYTitle(L"Pressure");
  drawer.SetXLimits(-DBL_MAX, DBL_MAX);
  drawer.SetYLimits(-DBL_MAX, DBL_MAX);
  drawer.SetDomain(0, 100);
  drawer.SetRange(0, 1);
  Wave wave;
  auto* plotter = new MGraph1::YCPlotterEx;
  plotter->SetData(&wave, 0, false);
  drawer.AddLayer(plotter, true);
  Canvas canvas(400, 300);
  // The layout comes before the printing, and both use the same 400 x 300 rectangle, as does the
  // PlotRect call that tells where to look for ink.
  drawer.bounds = TRect(0, 0, 400, 300);
  drawer.LayoutAxes(canvas.dc(), 6, 6);
  drawer.PrintTo(canvas.dc(), canvas.dc(), TRect(0, 0, 400, 300));
  const TRect plot = drawer.PlotRect(TRect(0, 0, 400, 300));
  // The six pixels next to the plot are left out, so that the axis lines beside it are not counted
  // as labels.
  EXPECT_GT(canvas.InkCount(TRect(plot.left, plot.bottom + 6, plot.right, 300)), 50);  // x labels and title
  EXPECT_GT(canvas.InkCount(TRect(0, plot.top, plot.left - 6, plot.bottom)), 50);     // y labels and title

  // The second print goes to a metafile while the canvas still serves as the attribute context.
  // Without a file name the metafile stays in memory, and without a frame rectangle GDI takes the
  // bounds of what was drawn. Playing stretches those bounds to 400 x 300, so only the amount of
  // ink is checked, not its place.
  HDC meta = ::CreateEnhMetaFileW(canvas.dc(), nullptr, nullptr, nullptr);
  drawer.PrintTo(meta, canvas.dc(), TRect(0, 0, 400, 300));
  HENHMETAFILE picture = ::CloseEnhMetaFile(meta);
  ASSERT_TRUE(picture);
  Canvas played(400, 300);
  const RECT all = {0, 0, 400, 300};
  ::PlayEnhMetaFile(played.dc(), picture, &all);
  ::DeleteEnhMetaFile(picture);
  EXPECT_GT(played.InkCount(TRect(0, 0, 400, 300)), 200);
}

// Writes the canvas as an uncompressed 24-bit BMP. If the file cannot be opened it returns without
// a word, and the caller looks for the file itself.
void WriteBmp(const Canvas& canvas, int w, int h, const std::wstring& path) {
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = w;
  // A negative height marks the rows as top-down, so they can be stored in the canvas's own order.
  info.biHeight = -h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // BMP rows are padded to a multiple of four bytes. A width of 401 needs 1203 bytes: (1203 + 3) &
  // ~3 = 1204. A width of 400 needs 1200 and gets no padding.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<unsigned char> pixels(static_cast<size_t>(stride) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = canvas.At(x, y);
      unsigned char* p = &pixels[static_cast<size_t>(y) * stride + x * 3];
      // BMP stores blue first, while a COLORREF has red in its lowest byte.
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  file.bfType = 0x4D42;
  // The pixels follow directly after both headers: 14 + 40 = 54 bytes.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (!out) return;
  fwrite(&file, sizeof file, 1, out);
  fwrite(&info, sizeof info, 1, out);
  fwrite(pixels.data(), 1, pixels.size(), out);
  fclose(out);
}

TEST_F(RealAxes, DemonstrationPictureIsWritten) {
  auto* side = new MGraph1::QueenLineHLabelled(3);
  side->anchor = side->current = {0, 0.25};
  graph->AddQueen(side, true);
  ::RedrawWindow(graph->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT r;
  ::GetWindowRect(graph->GetHandle(), &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  Canvas canvas(w, h);
  // The screen's DC takes the screen coordinates that GetWindowRect gave, and its pixels include
  // the axis windows lying over the graph. The redraw above has to finish first, hence
  // RDW_UPDATENOW together with RDW_ALLCHILDREN.
  HDC screen = ::GetDC(nullptr);
  ::BitBlt(canvas.dc(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::ReleaseDC(nullptr, screen);
  const std::wstring path = TestSupport::ProgramFolder() + L"\\graph_with_host_axes.bmp";
  WriteBmp(canvas, w, h, path);
  EXPECT_NE(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
