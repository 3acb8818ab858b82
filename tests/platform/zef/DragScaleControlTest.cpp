// The host's drag-scale control against real GDI and real window messages: the axis-control
// contract for both kinds, the framework's default factory, drawing into DIB sections and
// metafiles, drags by mouse messages with the capture, the window's lifetime and the trace
// panes' window operations.
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/zef/Framework.h"
#include "platform/zef/HostString.h"
#include "platform/zef/dragscale/DragScaleControl.h"
#include "tests/support/DragScaleContract.h"

namespace {

using ZEF::DragScaleInterval;
using ZEF::DragScaleTransform;
using ZefStandIn::DragScaleControl;

// Bit 0 of the style word tells the two directions apart; the tests below read it as style & 1 to
// choose the strip's shape.
constexpr ULONG kHorizontalUnderPlot = 0x43;  // horizontal, data above
constexpr ULONG kVerticalLeftOfPlot = 0x40;   // vertical, data to the right

// Must not be copied, since both copies would release the same reference. Out gives the raw slot
// without releasing what it holds, so it is meant for a Held that is still empty.
template <class T>
struct Held {  // one reference, released at the end of the scope
  T* p = nullptr;
  ~Held() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  T** Out() { return &p; }
  // Returns a borrowed pointer, or null when the object lacks the interface. The caller must not
  // release it, nor use it after this Held has gone.
  template <class I>
  I* As() {
    I* out = nullptr;
    p->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&out));
    if (out) out->Release();  // the control keeps its own reference while held
    return out;
  }
};

// Gives every test the same factory, obtained the way a module would obtain it: by the framework's
// number for the service, then GetService. Both statics keep their reference for the life of the
// process, so the returned pointer is borrowed and stays valid.
ZEF::IDragScaleFactory* DefaultFactory() {
  static ZefStandIn::Framework* framework = [] {
    auto* made = new ZefStandIn::Framework;
    made->AddRef();
    return made;
  }();
  static ZEF::IDragScaleFactory* factory = [] {
    ZEF::IDragScaleFactory* out = nullptr;
    framework->GetService(framework->FrameworkId(ZEF::GUID_HostObjectClass, ZEF::kHostObjectDragScaleFactory),
                          IID_IDragScaleFactory, reinterpret_cast<void**>(&out));
    return out;
  }();
  return factory;
}

// A top-level test parent on the virtual display, shown without activation.
class Parent {
 public:
  Parent() {
    window_ = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"STATIC", L"drag-scale test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 400,
                              300, nullptr, nullptr, nullptr, nullptr);
  }
  ~Parent() {
    // A test may have destroyed the window already through Destroy, which leaves the handle in
    // place; IsWindow tells the two cases apart.
    if (IsWindow(window_)) DestroyWindow(window_);
  }
  HWND get() const { return window_; }
  void Destroy() { DestroyWindow(window_); }

 private:
  HWND window_;
};


// Writes each notification as a line of text, so that a test can compare a whole sequence at once.
// It lives on the stack and its reference counting is a dummy: each test must remove it from the
// control before it goes out of scope.
class RecordingObserver : public ZEF::IDragScaleObserver {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDragScaleObserver) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE BeginDrag(ULONG id, ULONG kind) override {
    return log.push_back("Begin(" + std::to_string(id) + "," + std::to_string(kind) + ")"), S_OK;
  }
  HRESULT STDMETHODCALLTYPE EndDrag(ULONG id, ULONG kind) override {
    return log.push_back("End(" + std::to_string(id) + "," + std::to_string(kind) + ")"), S_OK;
  }
  HRESULT STDMETHODCALLTYPE ScalingChanged(ULONG id, ULONG kind, const DragScaleTransform*) override {
    ++scalings;
    // Leaves the control's list from inside the notification, while the control is still going
    // through that list. The call is logged all the same.
    if (removeSelfFrom) removeSelfFrom->RemoveObserver(this);
    return log.push_back("Scaling(" + std::to_string(id) + "," + std::to_string(kind) + ")"), S_OK;
  }
  HRESULT STDMETHODCALLTYPE AutoScale(ULONG id) override {
    return log.push_back("Auto(" + std::to_string(id) + ")"), S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataRange(ULONG, DragScaleInterval* range, VARIANT_BOOL*) override {
    ++rangeQueries;
    // The range is written only with an answer of S_OK. The default, S_FALSE, stands for an
    // observer that has no data range to offer.
    if (rangeAnswer == S_OK) *range = dataRange;
    return rangeAnswer;
  }
  // Calls past Begin: the distinct kinds of Scaling calls collapse into one line each.
  std::vector<std::string> Compact() const {
    std::vector<std::string> out;
    for (const std::string& entry : log)
      if (out.empty() || out.back() != entry) out.push_back(entry);
    return out;
  }

  std::vector<std::string> log;
  int scalings = 0;
  int rangeQueries = 0;
  HRESULT rangeAnswer = S_FALSE;
  DragScaleInterval dataRange{0, 0};
  ZEF::IDragScale* removeSelfFrom = nullptr;
};

// Packs client coordinates as mouse messages carry them, 16 bits each. A negative x, used for a
// pointer left of the window, comes through when the receiver reads the halves as signed.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// A 32-bit top-down DIB section in a memory DC, filled white.
class Dib {
 public:
  Dib(int w, int h) : w_(w), h_(h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // The negative height puts row 0 at the top, so pixel (x, y) is at y * w + x; at 32 bits per
    // pixel the rows have no padding.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < w * h; ++i) bits_[i] = 0xFFFFFF;
  }
  ~Dib() {
    // The bitmap is taken out of the DC first, because GDI does not delete a bitmap that is still
    // selected.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  bool Ink(int x, int y) const {
    // GDI may hold drawing calls back in a batch, so they are flushed before memory is read
    // directly. The mask leaves out the top byte, which carries no colour.
    GdiFlush();
    return (bits_[y * w_ + x] & 0xFFFFFF) != 0xFFFFFF;
  }
  // Counts inked pixels with right and bottom excluded, as usual for a RECT. There is no clipping,
  // so the rectangle must lie inside the bitmap.
  int InkIn(const RECT& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Ink(x, y);
    return n;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
  DWORD* bits_ = nullptr;
};

TEST(DragScaleControl, BothKindsKeepTheAxisControlContract) {
  Parent parent;
  Held<ZEF::IDragScale> plainH, plainV, windowH, windowV;
  ASSERT_EQ(DefaultFactory()->CreateScale(plainH.Out(), 0, -1, kHorizontalUnderPlot), S_OK);
  ASSERT_EQ(DefaultFactory()->CreateScale(plainV.Out(), 0, -1, kVerticalLeftOfPlot), S_OK);
  // One shared check runs on the plain pair here and on the windowed pair below, which holds both
  // kinds to the same behaviour.
  DragScaleTest::CheckDragScaleContract(plainH.p, plainV.p);
  ASSERT_EQ(DefaultFactory()->CreateScaleWindow(parent.get(), 0, -1, 0x1ADD3, 100, windowH.Out()), S_OK);
  ASSERT_EQ(DefaultFactory()->CreateScaleWindow(parent.get(), 0, -1, 0x1ADD0, 101, windowV.Out()), S_OK);
  DragScaleTest::CheckDragScaleContract(windowH.p, windowV.p);
}

TEST(DragScaleControl, FactoryMakesWindowedAndPlainControls) {
  Parent parent;
  Held<ZEF::IDragScale> windowed, plain;
  // The style has bit 0x8000 set on top of 0x43; the style read back further down must come
  // without it.
  ASSERT_EQ(DefaultFactory()->CreateScaleWindow(parent.get(), 0, -1, 0x8043, 7, windowed.Out()), S_OK);
  HWND window = nullptr;
  ASSERT_EQ(windowed.As<IOleWindow>()->GetWindow(&window), S_OK);
  EXPECT_EQ(GetParent(window), parent.get());
  EXPECT_EQ(GetDlgCtrlID(window), 7);
  const LONG style = GetWindowLongW(window, GWL_STYLE), exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  EXPECT_TRUE(exStyle & WS_EX_NOPARENTNOTIFY);
  EXPECT_TRUE(windowed.As<ZEF::IDragScaleWindow>());
  ULONG word = 0;
  windowed.As<ZEF::IDragScaleAxis>()->GetStyle(&word);
  EXPECT_EQ(word, 0x43u);  // drawn-inside is never reported

  ASSERT_EQ(DefaultFactory()->CreateScale(plain.Out(), 0, 0, 0x43), S_OK);
  // The variable still holds the windowed control's handle, so finding null afterwards proves that
  // the failing call cleared it.
  EXPECT_EQ(plain.As<IOleWindow>()->GetWindow(&window), E_FAIL);
  EXPECT_EQ(window, nullptr);
  EXPECT_FALSE(plain.As<ZEF::IDragScaleWindow>());
  RECT rect = {1, 1, 1, 1};
  EXPECT_EQ(plain.As<ZEF::IDragScaleDrawing>()->GetRect(&rect), S_FALSE);  // none set yet
  EXPECT_TRUE(IsRectEmpty(&rect));

  EXPECT_EQ(DefaultFactory()->CreateScale(nullptr, 0, 0, 0), E_POINTER);
  // Starts as a non-null value to show that a refused creation resets the caller's pointer instead
  // of leaving it alone.
  ZEF::IDragScale* refused = reinterpret_cast<ZEF::IDragScale*>(1);
  EXPECT_EQ(DefaultFactory()->CreateScaleWindow(reinterpret_cast<HWND>(0x12345), 0, 0, 0, 1, &refused),
            E_INVALIDARG);
  EXPECT_EQ(refused, nullptr);
}

TEST(DragScaleControl, FrameworkServesTheDefaultFactoryUntilReplacedOrRemoved) {
  auto* framework = new ZefStandIn::Framework;
  framework->AddRef();
  const ULONG id = framework->FrameworkId(ZEF::GUID_HostObjectClass, ZEF::kHostObjectDragScaleFactory);
  // With null, accepts whatever factory is served; otherwise it must be this very object. The
  // reference from GetService is given back before returning.
  auto serves = [&](IUnknown* expected) {
    ZEF::IDragScaleFactory* got = nullptr;
    const HRESULT hr = framework->GetService(id, IID_IDragScaleFactory, reinterpret_cast<void**>(&got));
    const bool same = expected ? got == expected : SUCCEEDED(hr) && got;
    if (got) got->Release();
    return same;
  };
  EXPECT_TRUE(serves(nullptr));
  ZEF::IDragScaleFactory* original = nullptr;
  framework->GetService(id, IID_IDragScaleFactory, reinterpret_cast<void**>(&original));
  original->Release();  // the framework keeps it alive

  auto* replacement = new ZefStandIn::DragScaleFactory;
  replacement->AddRef();
  framework->AddService(ZEF::GUID_HostObjectClass, ZEF::kHostObjectDragScaleFactory, replacement);
  EXPECT_TRUE(serves(replacement));
  // The replaced factory is still alive for a module that kept it without a reference.
  Held<ZEF::IDragScale> made;
  EXPECT_EQ(original->CreateScale(made.Out(), 0, 0, 1), S_OK);

  framework->RemoveService(ZEF::GUID_HostObjectClass, ZEF::kHostObjectDragScaleFactory);
  ZEF::IDragScaleFactory* none = nullptr;
  // Removing the replacement does not bring the default factory back: the service is then absent.
  EXPECT_EQ(framework->GetService(id, IID_IDragScaleFactory, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  replacement->Release();
  framework->Release();
}

TEST(DragScaleControl, MeasureGrowsWithTitleAndUnits) {
  Held<ZEF::IDragScale> scale;
  DefaultFactory()->CreateScale(scale.Out(), 0, 0, 0x43);
  const RECT strip = {0, 0, 300, 40};
  scale->SetRect(&strip);
  // An interval is written maximum first, so this is 0 to 10. The same order holds for the limits
  // and the full range in the tests below.
  const DragScaleInterval interval{10, 0};
  scale->SetVisibleInterval(&interval);
  LONG bare = 0, titled = 0, both = 0;
  scale->Measure(2, nullptr, 0, &bare);
  auto* title = new ZefStandIn::HostString(L"Time");
  title->AddRef();
  scale->SetTitle(0, title);
  title->Release();
  scale->Measure(2, nullptr, 0, &titled);
  auto* units = new ZefStandIn::HostString(L"s");
  units->AddRef();
  // Null for the conversion sets the units text alone; the conversion read back below is then 1.
  scale->SetUnits(nullptr, units);
  units->Release();
  scale->Measure(2, nullptr, 0, &both);
  EXPECT_GT(bare, 5);
  EXPECT_GT(titled, bare);
  EXPECT_EQ(both, titled);  // one title band holds "Time (s)"
  MVN::IMVNString* back = nullptr;
  DragScaleTransform conversion{0, 0};
  scale->GetUnits(&conversion, &back);
  ASSERT_TRUE(back);
  EXPECT_STREQ(back->GetText(), L"s");
  // GetUnits hands out a reference that the caller has to release.
  back->Release();
  EXPECT_EQ(conversion.scale, 1.0);
}

TEST(DragScaleControl, TicksAndGridFollowTheIntervalAndConversion) {
  struct Case {
    // The last case shows data of 0 to 1 as 0 to 1000; the ticks must then be round in the
    // displayed unit and not in the data's.
    DragScaleInterval interval;
    double conversion;
  } cases[] = {{{1, 0}, 1}, {{12.2, -3.7}, 1}, {{1e-6, 0}, 1}, {{1e9, -1e9}, 1}, {{1, 0}, 1000}};
  for (const Case& c : cases) {
    for (ULONG style : {kHorizontalUnderPlot, kVerticalLeftOfPlot}) {
      SCOPED_TRACE(std::to_string(c.interval.max) + " style " + std::to_string(style));
      Held<ZEF::IDragScale> scale;
      DefaultFactory()->CreateScale(scale.Out(), 0, 0, style);
      const RECT strip = style & 1 ? RECT{0, 0, 400, 30} : RECT{0, 0, 40, 300};
      const LONG length = style & 1 ? 400 : 300;
      scale->SetRect(&strip);
      const DragScaleTransform conversion{c.conversion, 0};
      scale->SetUnits(&conversion, nullptr);
      scale->SetVisibleInterval(&c.interval);
      auto* drawing = scale.As<ZEF::IDragScaleDrawing>();
      LONG count = 0, filled = 0;
      // Asks for the count first and then passes an array of that size, as GetTicks fills a buffer
      // owned by the caller.
      drawing->GetTickCount(&count);
      ASSERT_GE(count, 2);
      std::vector<ZEF::DragScaleTick> ticks(static_cast<size_t>(count));
      drawing->GetTicks(count, ticks.data(), &filled);
      ASSERT_EQ(filled, count);
      ULONG word = 0;
      DragScaleTransform t{0, 0};
      scale->GetTransform(&word, &t);
      // Ticks sit on whole pixels, so single gaps differ by rounding. The average over all gaps
      // evens this out, and each gap has to stay within one pixel of it.
      const double spacing = static_cast<double>(ticks.back().position - ticks[0].position) / (count - 1);
      for (LONG i = 0; i < count; ++i) {
        EXPECT_GE(ticks[i].position, 0);
        EXPECT_LT(ticks[i].position, length);
        EXPECT_EQ(ticks[i].reserved, 0);
        if (i > 0) {
          EXPECT_NEAR(ticks[i].position - ticks[i - 1].position, spacing, 1.0);
        }
        // Each tick is a multiple of a 1-2-5 step in display units.
        const double value = ticks[i].position / t.scale - t.offset;
        const double display = value * c.conversion;
        const double step = std::fabs(spacing / t.scale) * c.conversion;
        // Scales the step to between 1 and 10: a step of 0.2 gives 0.2 / 0.1 = 2. The tiny
        // addition keeps an exact power of ten from falling into the decade below when its
        // logarithm comes out slightly low.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        // 10 is accepted beside 1, 2 and 5 because pixel rounding can leave a step just short of a
        // power of ten: 0.998 comes out as 9.98. The tolerances grow with the mantissa to stay
        // about equal in proportion.
        EXPECT_TRUE(std::fabs(mantissa - 1) < 0.05 || std::fabs(mantissa - 2) < 0.1 || std::fabs(mantissa - 5) < 0.2 ||
                    std::fabs(mantissa - 10) < 0.5)
            << mantissa;
        EXPECT_NEAR(display / step, std::round(display / step), 0.05);
      }
      // Spaced no closer than two text heights (vertical) or a label plus 8 pixels (horizontal).
      EXPECT_GE(spacing, style & 1 ? 16.0 : 2.0 * 10);
      double distance = 0, gridStep = 0;
      scale->GetGrid(&word, &distance, &gridStep);
      EXPECT_EQ(word, static_cast<ULONG>(count));
      EXPECT_EQ(distance, ticks.back().position);
      // The grid is described from its far end: distance is the last tick's position, and the
      // negative step leads back from there to the earlier ticks.
      EXPECT_NEAR(gridStep, -spacing, 1.0);
    }
  }
}

TEST(DragScaleControl, DrawsBaseLineTicksAndLabelsInsideItsRectangle) {
  for (ULONG style : {kHorizontalUnderPlot, kVerticalLeftOfPlot}) {
    SCOPED_TRACE(style);
    const bool horizontal = style & 1;
    Held<ZEF::IDragScale> scale;
    DefaultFactory()->CreateScale(scale.Out(), 0, 0, style);
    // The strip is set in from all four edges of the bitmap, so that drawing outside it on any
    // side would be caught by the margin checks.
    const RECT strip = horizontal ? RECT{20, 30, 320, 70} : RECT{20, 30, 70, 280};
    scale->SetRect(&strip);
    const DragScaleInterval interval{100, 0};
    scale->SetVisibleInterval(&interval);
    Dib dib(360, 320);
    ASSERT_EQ(scale->Draw(dib.dc(), nullptr, VARIANT_TRUE), S_OK);
    // The base line runs along the data side: the strip's top (horizontal), its right edge (vertical).
    if (horizontal) {
      // Every pixel of a one pixel wide row must be inked, which shows an unbroken line over the
      // full length: 300 pixels here, 250 for the vertical strip.
      EXPECT_EQ(dib.InkIn({strip.left, strip.top, strip.right, strip.top + 1}), strip.right - strip.left);
    } else {
      EXPECT_EQ(dib.InkIn({strip.right - 1, strip.top, strip.right, strip.bottom}), strip.bottom - strip.top);
    }
    // Labels lie in the band beyond the ticks.
    const RECT labels = horizontal ? RECT{strip.left, strip.top + 7, strip.right, strip.bottom}
                                   : RECT{strip.left, strip.top, strip.right - 7, strip.bottom};
    EXPECT_GT(dib.InkIn(labels), 20);
    // Nothing outside the rectangle.
    EXPECT_EQ(dib.InkIn({0, 0, 360, strip.top}), 0);
    EXPECT_EQ(dib.InkIn({0, strip.bottom, 360, 320}), 0);
    EXPECT_EQ(dib.InkIn({0, 0, strip.left, 320}), 0);
    EXPECT_EQ(dib.InkIn({strip.right, 0, 360, 320}), 0);
    // Minor ticks only with the option, drawn in the tick band.
    const RECT tickBand = horizontal ? RECT{strip.left, strip.top + 1, strip.right, strip.top + 4}
                                     : RECT{strip.right - 4, strip.top, strip.right - 1, strip.bottom};
    const int majorOnly = dib.InkIn(tickBand);
    scale->SetOption(VARIANT_TRUE);
    // A fresh bitmap, so that the ink of the first drawing does not count towards the second.
    Dib withMinor(360, 320);
    scale->Draw(withMinor.dc(), nullptr, VARIANT_TRUE);
    EXPECT_GT(withMinor.InkIn(tickBand), majorOnly);
    // A disabled scale is a plain control here: labels are the windowed control's option.
  }
}

// A vertical scale's title reads upwards along it, at any face of the default GUI font (a
// bitmap face, which does not turn, gives way to a TrueType one): its ink, what the titled
// scale draws beyond the untitled one, is a tall narrow band.
TEST(DragScaleControl, AVerticalTitleTurnsUpright) {
  const RECT strip = {20, 20, 120, 320};
  // Draws the same scale with or without a title, so that the difference of two bitmaps is the
  // title alone. The lambda returns nothing because ASSERT_EQ can be used only in a function
  // returning void.
  auto draw = [&](Dib& dib, const wchar_t* title) {
    Held<ZEF::IDragScale> scale;
    DefaultFactory()->CreateScale(scale.Out(), 0, 0, kVerticalLeftOfPlot);
    scale->SetRect(&strip);
    const DragScaleInterval interval{100, 0};
    scale->SetVisibleInterval(&interval);
    if (title) {
      auto* text = new ZefStandIn::HostString(title);
      text->AddRef();
      scale->SetTitle(0, text);
      text->Release();
    }
    ASSERT_EQ(scale->Draw(dib.dc(), nullptr, VARIANT_TRUE), S_OK);
  };
  Dib bare(160, 340), titled(160, 340);
  draw(bare, nullptr);
  draw(titled, L"Left ventricular pressure");
  // Begins inside out, so the first differing pixel sets all four sides. If none is found, right
  // stays at -1 and left at 160, and the assertion below reports the missing title.
  RECT ink = {160, 340, -1, -1};
  for (int y = 0; y < 340; ++y)
    for (int x = 0; x < 160; ++x)
      if (titled.Ink(x, y) && !bare.Ink(x, y)) {
        ink = {std::min(ink.left, static_cast<LONG>(x)), std::min(ink.top, static_cast<LONG>(y)),
               std::max(ink.right, static_cast<LONG>(x + 1)), std::max(ink.bottom, static_cast<LONG>(y + 1))};
      }
  ASSERT_GT(ink.right, ink.left) << "no title drawn";
  EXPECT_GT(ink.bottom - ink.top, 5 * (ink.right - ink.left))
      << "the title's ink is " << ink.right - ink.left << " wide and " << ink.bottom - ink.top << " high";
}

TEST(DragScaleControl, PrintsIntoAMetafileWithAndWithoutAnAttributeDc) {
  Held<ZEF::IDragScale> scale;
  DefaultFactory()->CreateScale(scale.Out(), 0, 0, kHorizontalUnderPlot);
  const RECT strip = {10, 10, 310, 50};
  scale->SetRect(&strip);
  const DragScaleInterval interval{5, 0};
  scale->SetVisibleInterval(&interval);
  HDC screen = GetDC(nullptr);
  // Draws once with the screen as the attribute DC and once with none; both must give a usable
  // picture.
  for (HDC attribute : {screen, static_cast<HDC>(nullptr)}) {
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(scale->Draw(meta, attribute, VARIANT_FALSE), S_OK);
    HENHMETAFILE picture = CloseEnhMetaFile(meta);
    ENHMETAHEADER header = {};
    GetEnhMetaFileHeader(picture, sizeof header, &header);
    Dib dib(400, 100);
    // The header's bounds include their last row and column, while a RECT excludes them, hence the
    // + 1. Playing into the picture's own bounds keeps its size and place.
    const RECT frame = {header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1,
                        header.rclBounds.bottom + 1};
    PlayEnhMetaFile(dib.dc(), picture, &frame);
    DeleteEnhMetaFile(picture);
    EXPECT_GE(header.rclBounds.top, strip.top);
    EXPECT_GT(dib.InkIn({0, 0, 400, 100}), 100);  // base line, ticks and labels
  }
  ReleaseDC(nullptr, screen);
}

// A windowed scale 200 pixels wide showing 0 to 100, so 2 pixels are one unit; the numbers
// expected in the drag tests rest on this. The window has id 100, which is the first number in the
// logged notifications.
class WindowedControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DefaultFactory()->CreateScaleWindow(parent.get(), 0, -1, 0x1ADD3, 100, scale.Out()), S_OK);
    scale.As<IOleWindow>()->GetWindow(&window);
    const RECT strip = {0, 200, 200, 240};
    scale->SetRect(&strip);
    const DragScaleInterval interval{100, 0};
    scale->SetVisibleInterval(&interval);
    // Added after the interval is set, because setting it notifies observers; each test thus
    // starts with an empty log.
    scale->AddObserver(&observer);
  }
  void TearDown() override {
    // The observer member is destroyed before the scale, being declared after it, so it has to
    // leave the control's list here. The pointer is null when SetUp could not create the scale.
    if (scale.p) scale->RemoveObserver(&observer);
  }
  DragScaleInterval Interval() {
    DragScaleInterval got{0, 0};
    scale->GetVisibleInterval(&got);
    return got;
  }

  Parent parent;
  Held<ZEF::IDragScale> scale;
  HWND window = nullptr;
  RecordingObserver observer;
};

TEST_F(WindowedControl, ScrollAndZoomDragsByMouseMessagesHoldTheCapture) {
  // Scroll in the middle: the data follow the pointer.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 20));
  EXPECT_EQ(GetCapture(), window);
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(120, 20));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(140, 20));
  SendMessageW(window, WM_LBUTTONUP, 0, At(140, 20));
  EXPECT_NE(GetCapture(), window);
  // 40 pixels to the right are 20 units, and the data move along with the pointer: 0 to 100
  // becomes -20 to 80.
  EXPECT_DOUBLE_EQ(Interval().min, -20.0);
  EXPECT_DOUBLE_EQ(Interval().max, 80.0);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"Begin(100,1)", "Scaling(100,1)", "Scaling(100,1)", "End(100,1)"}));

  // Zoom at the maximum end: the value under the pointer stays under it.
  observer.log.clear();
  const DragScaleInterval reset{100, 0};
  scale->SetVisibleInterval(&reset);
  // Resetting the interval has itself been logged, so the log is cleared again before the drag.
  observer.log.clear();
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(180, 20));  // value 90
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(90, 20));
  SendMessageW(window, WM_LBUTTONUP, 0, At(90, 20));
  EXPECT_DOUBLE_EQ(Interval().min, 0.0);
  // The minimum stays at pixel 0 and the value 90 moves from pixel 180 to pixel 90, so one pixel
  // is now one unit and the 200 pixels show 0 to 200.
  EXPECT_DOUBLE_EQ(Interval().max, 200.0);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"Begin(100,3)", "Scaling(100,3)", "End(100,3)"}));
  // A move that changes nothing sends nothing.
  observer.log.clear();
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 20));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(10, 20));
  SendMessageW(window, WM_LBUTTONUP, 0, At(10, 20));
  // The second number is the kind of drag: 1 scrolls, 2 zooms from the minimum end and 3 from the
  // maximum end. Begin and End come as a pair even when nothing changed.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"Begin(100,2)", "End(100,2)"}));
}

TEST_F(WindowedControl, DragsKeepTheLimitsAndTheMinimumSpan) {
  auto* axis = scale.As<ZEF::IDragScaleAxis>();
  axis->SetLimits(110, -10);
  axis->SetMinSpan(30, 0);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 20));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(190, 20));
  SendMessageW(window, WM_LBUTTONUP, 0, At(190, 20));
  // 90 pixels would scroll by 45 units to -45 to 55. The lower limit stops it at -10, and the span
  // of 100 is kept rather than cut.
  EXPECT_DOUBLE_EQ(Interval().min, -10.0);
  EXPECT_DOUBLE_EQ(Interval().max, 90.0);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(190, 20));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(2000, 20));
  SendMessageW(window, WM_LBUTTONUP, 0, At(2000, 20));
  // The value grabbed at pixel 190 is 85, which is 95 above the minimum. Taking it to pixel 2000
  // would leave a span of 95 * 200 / 2000 = 9.5, so the minimum span of 30 takes over.
  EXPECT_DOUBLE_EQ(Interval().max - Interval().min, 30.0);
}

TEST_F(WindowedControl, CaptureTakenByAnotherWindowEndsTheDrag) {
  Parent other;
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 20));
  // Windows tells the window losing the capture at once, within this call, so the drag has ended
  // before the next line. The move and button-up that follow must then find no drag in progress.
  SetCapture(other.get());
  EXPECT_EQ(observer.log, (std::vector<std::string>{"Begin(100,1)", "End(100,1)"}));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(150, 20));
  SendMessageW(window, WM_LBUTTONUP, 0, At(150, 20));
  EXPECT_EQ(observer.log.size(), 2u);  // exactly one EndDrag
  ReleaseCapture();
  observer.log.clear();
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 20));
  // The system's request to leave any modal state has to end the drag and also give up the
  // capture.
  SendMessageW(window, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"Begin(100,1)", "End(100,1)"}));
  EXPECT_NE(GetCapture(), window);
}

TEST_F(WindowedControl, DoubleClickAsksForAutoScaleAndChangesNothing) {
  SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, At(100, 20));
  EXPECT_EQ(observer.log, (std::vector<std::string>{"Auto(100)"}));
  EXPECT_DOUBLE_EQ(Interval().max, 100.0);
  // The sizing cursor in the zoom zones, four ways in the middle.
  POINT p = {10, 20};
  ClientToScreen(window, &p);
  // WM_SETCURSOR carries no position, so the real pointer is moved to the spot before the message
  // is sent.
  SetCursorPos(p.x, p.y);
  SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
  p = {100, 20};
  ClientToScreen(window, &p);
  SetCursorPos(p.x, p.y);
  SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEALL));
}

WNDPROC chainedOriginal = nullptr;
int chainedMessages = 0;
// Counts each message and passes it on to the control's own procedure. That procedure is kept in a
// global because a window procedure has no argument for a context of the test's.
LRESULT CALLBACK Chained(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++chainedMessages;
  return CallWindowProcW(chainedOriginal, window, message, wParam, lParam);
}

TEST_F(WindowedControl, WorksSubclassedAndPaintsItsScale) {
  // If the control kept its own state in this slot, the drag below would break.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0x5151);  // a subclasser's own data stays its own
  chainedOriginal =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Chained)));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 20));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(110, 20));
  SendMessageW(window, WM_LBUTTONUP, 0, At(110, 20));
  EXPECT_GT(chainedMessages, 0);
  EXPECT_EQ(observer.Compact(), (std::vector<std::string>{"Begin(100,1)", "Scaling(100,1)", "End(100,1)"}));
  // Its own paint: white background, the scale in black.
  UpdateWindow(window);
  // Reads the pixels back from the window itself, after UpdateWindow has carried out any pending
  // paint.
  HDC dc = GetDC(window);
  Dib dib(200, 40);
  BitBlt(dib.dc(), 0, 0, 200, 40, dc, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
  EXPECT_EQ(dib.InkIn({0, 0, 200, 1}), 200);  // base line along the plot side
  EXPECT_GT(dib.InkIn({0, 8, 200, 40}), 20);  // labels
  // Puts the control's own procedure back before the fixture destroys the window.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chainedOriginal));
}

TEST_F(WindowedControl, AnObserverRemovingItselfIsNotCalledAgainAndTheOthersAre) {
  RecordingObserver second;
  // Added after the observer that removes itself, so it would be the one skipped if the removal
  // disturbed the walk through the list.
  scale->AddObserver(&second);
  observer.removeSelfFrom = scale.p;
  const DragScaleInterval next{50, 0};
  scale->SetVisibleInterval(&next);
  // Setting the same interval again still notifies, which is why the second observer counts 2.
  scale->SetVisibleInterval(&next);
  EXPECT_EQ(observer.scalings, 1);
  EXPECT_EQ(second.scalings, 2);
  // Removing an observer that is no longer listed answers S_FALSE and does no harm; TearDown does
  // the same again.
  EXPECT_EQ(scale->RemoveObserver(&observer), S_FALSE);
  scale->RemoveObserver(&second);
}

TEST_F(WindowedControl, ParentDestroyedFirstLeavesAPlainControl) {
  parent.Destroy();
  EXPECT_FALSE(IsWindow(window));
  HWND now = reinterpret_cast<HWND>(1);
  EXPECT_EQ(scale.As<IOleWindow>()->GetWindow(&now), E_FAIL);
  EXPECT_EQ(now, nullptr);
  const RECT strip = {0, 0, 200, 40};
  EXPECT_EQ(scale->SetRect(&strip), S_OK);
  const DragScaleInterval next{10, 0};
  observer.log.clear();
  EXPECT_EQ(scale->SetVisibleInterval(&next), S_OK);
  // The control keeps its id after its window has gone. Kind 0 marks a change made by a call and
  // not by a drag.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"Scaling(100,0)"}));
  Dib dib(220, 60);
  EXPECT_EQ(scale->Draw(dib.dc(), nullptr, VARIANT_TRUE), S_OK);
  EXPECT_GT(dib.InkIn({0, 0, 220, 60}), 50);
  LONG thickness = 0;
  EXPECT_EQ(scale->Measure(2, nullptr, 0, &thickness), S_OK);
}

TEST(DragScaleControl, LastReleaseDestroysItsWindow) {
  Parent parent;
  ZEF::IDragScale* scale = nullptr;
  DefaultFactory()->CreateScaleWindow(parent.get(), 0, 0, 0x43, 3, &scale);
  HWND window = GetDlgItem(parent.get(), 3);
  ASSERT_TRUE(IsWindow(window));
  scale->Release();
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowedControl, WindowInterfaceFitsEnablesAndChecks) {
  auto* control = scale.As<ZEF::IDragScaleWindow>();
  ASSERT_TRUE(control);
  // Starts as the opposite of the expected answer, so the test shows that the call writes it.
  VARIANT_BOOL changed = VARIANT_TRUE;
  const DragScaleInterval same{100, 0};
  control->SetVisibleIntervalChecked(&same, &changed);
  EXPECT_EQ(changed, VARIANT_FALSE);
  const DragScaleInterval other{50, 0};
  control->SetVisibleIntervalChecked(&other, &changed);
  EXPECT_EQ(changed, VARIANT_TRUE);

  // The first usable data range wins: S_FALSE and NaN answers are passed over.
  RecordingObserver refusing, nan, usable;
  refusing.rangeAnswer = S_FALSE;
  nan.rangeAnswer = S_OK;
  nan.dataRange = {std::nan(""), 1.0};
  usable.rangeAnswer = S_OK;
  usable.dataRange = {40.0, 20.0};
  scale->RemoveObserver(&observer);
  // The control asks in the order of adding, so it passes the refusing and the NaN observer before
  // it reaches the usable one.
  for (auto* o : {&refusing, &nan, &usable}) scale->AddObserver(o);
  const DragScaleInterval fullRange{35.0, -100.0};
  control->SetFullRange(&fullRange);
  EXPECT_EQ(control->AutoScale(), S_OK);
  // The usable range is 20 to 40 and the full range ends at 35, so only the upper end is cut.
  EXPECT_DOUBLE_EQ(Interval().max, 35.0);  // clamped into the full range
  EXPECT_DOUBLE_EQ(Interval().min, 20.0);
  EXPECT_EQ(usable.log.back(), "Scaling(100,0)");
  EXPECT_TRUE(std::none_of(usable.log.begin(), usable.log.end(), [](auto& e) { return e == "Auto(100)"; }));

  // Completion fits once after an AutoScale notification, and not after a fit.
  usable.dataRange = {30.0, 25.0};
  SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, At(100, 20));
  EXPECT_EQ(usable.log.back(), "Auto(100)");
  // A double click only notifies and leaves the fit pending; CompleteAutoScale then asks for the
  // range once. A second call finds nothing pending, so the number of queries stays.
  const int queries = usable.rangeQueries;
  control->CompleteAutoScale();
  EXPECT_EQ(usable.rangeQueries, queries + 1);
  EXPECT_DOUBLE_EQ(Interval().max, 30.0);
  control->CompleteAutoScale();
  EXPECT_EQ(usable.rangeQueries, queries + 1);

  // The full range bounds a drag.
  const DragScaleInterval nearTheTop{34.0, 24.0};
  scale->SetVisibleInterval(&nearTheTop);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 20));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(-200, 20));
  SendMessageW(window, WM_LBUTTONUP, 0, At(-200, 20));
  // With a span of 10 over 200 pixels, 300 pixels to the left would scroll up by 15 units to 39 to
  // 49. The full range stops the maximum at 35 with the span unchanged.
  EXPECT_DOUBLE_EQ(Interval().max, 35.0);
  EXPECT_DOUBLE_EQ(Interval().min, 25.0);

  // Disabled: no drags, no labels.
  control->Enable(VARIANT_FALSE);
  usable.log.clear();
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 20));
  SendMessageW(window, WM_LBUTTONUP, 0, At(100, 20));
  EXPECT_TRUE(usable.log.empty());
  Dib dib(200, 40);
  // Repaints at once, so that the pixels copied below show the disabled state.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = GetDC(window);
  BitBlt(dib.dc(), 0, 0, 200, 40, dc, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
  EXPECT_EQ(dib.InkIn({0, 8, 200, 40}), 0);

  // The second button asks for auto-scaling as a double click does.
  control->Enable(VARIANT_TRUE);
  control->ShowSecondButton(0, VARIANT_TRUE);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(195, 20));
  SendMessageW(window, WM_LBUTTONUP, 0, At(195, 20));
  EXPECT_EQ(usable.log, (std::vector<std::string>{"Auto(100)"}));
  // These three are locals, so they have to leave the control before the test returns; the
  // fixture's own observer is then put back.
  for (auto* o : {&refusing, &nan, &usable}) scale->RemoveObserver(o);
  scale->AddObserver(&observer);
}

TEST(DragScaleControl, NegativeAInsetsTheTransformsEnds) {
  Held<ZEF::IDragScale> scale;
  DefaultFactory()->CreateScale(scale.Out(), -2, 0, 0x0);
  const RECT strip = {0, 0, 40, 104};
  scale->SetRect(&strip);
  const DragScaleInterval interval{10, 0};
  scale->SetVisibleInterval(&interval);
  ULONG word = 7;
  DragScaleTransform t{0, 0};
  scale->GetTransform(&word, &t);
  EXPECT_EQ(word, 0u);
  // The 104 pixel strip is inset by 2 at each end, which leaves 100 pixels for 10 units. The scale
  // is -10 and the offset -10.2, negative because the maximum is at the top: (10 - 10.2) * -10 = 2
  // and (0 - 10.2) * -10 = 102.
  EXPECT_NEAR((10 + t.offset) * t.scale, 2.0, 1e-9);
  EXPECT_NEAR((0 + t.offset) * t.scale, 102.0, 1e-9);
  double max = 0, min = 0;
  scale.As<ZEF::IDragScaleDrawing>()->GetLimits(&max, &min);
  // Until limits are set, the control reports the whole range of a double, which means unbounded.
  EXPECT_EQ(max, DBL_MAX);
  EXPECT_EQ(min, -DBL_MAX);
  scale.As<ZEF::IDragScaleAxis>()->SetLimitsWithFlag(0, 5, -5);
  scale.As<ZEF::IDragScaleDrawing>()->GetLimits(&max, &min);
  EXPECT_EQ(max, 5);
  EXPECT_EQ(min, -5);
}

}  // namespace
