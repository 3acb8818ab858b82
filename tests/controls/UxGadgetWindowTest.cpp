// Themed gadget windows on the virtual display.
#include <gtest/gtest.h>
#include <objidl.h>
#include <gdiplus.h>

#include "controls/UxButtonGadget.h"
#include "controls/UxGadgetWindow.h"
#include "controls/UxThemeDLL.h"
#include "tests/platform/owl/OwlTestSupport.h"

namespace {

using namespace MVNControls;

// Gadget windows and their themed buttons are created in a real frame and checked through their
// state, their messages and the pixels they draw. The frame owns the bar and the bar owns the
// gadgets inserted into it, so the tests keep plain pointers and do not delete them. Drawing is
// mostly checked by painting a gadget into a Picture and reading single pixels back. Mouse
// messages are handed straight to the bar, which passes hover on to the gadget under the point.
// The last tests run idle-time command enabling and count GDI objects over many windows.
class Button : public OWL::TButtonGadget {
 public:
  explicit Button(int id) : TButtonGadget(id, Command, true) {}
  void GetDesiredSize(OWL::TSize& size) override {
    TButtonGadget::GetDesiredSize(size);
    // The added size makes the button at least 16 by 16, so that the point (5, 5) used by the
    // mouse test falls on it.
    size.cx += 16;
    size.cy += 16;
  }
};

TEST(UxGadgetWindow, HasItsClassNameAndTheButtonTheme) {
  OwlTest::TestFrame frame;
  auto* bar = new UxGadgetWindow(&frame);
  bar->Insert(*new Button(1));
  ASSERT_TRUE(frame.Create());
  wchar_t name[64] = {};
  ::GetClassNameW(bar->GetHandle(), name, 64);
  EXPECT_STREQ(name, L"UxGadgetWindow");
  EXPECT_NE(bar->Theme(), nullptr) << "themed under the built-in theme";
  // Selector 1 stands for the "BUTTON" theme class.
  EXPECT_EQ(bar->ThemeClassSelector(), 1);
  // A theme change makes the open theme handle stale, so the window must have a new one after this
  // message.
  EXPECT_EQ(bar->SendMessage(WM_THEMECHANGED), TRUE) << "reopened for the window";
  EXPECT_NE(bar->Theme(), nullptr);
  EXPECT_FALSE(bar->ParentBackground);
}

TEST(UxGadgetWindow, TheBorderlessWindowIsAChildOnItsParentsBackground) {
  OwlTest::TestFrame frame;
  auto* bar = new UxBorderlessGadgetWindow(&frame);
  bar->Insert(*new Button(1));
  ASSERT_TRUE(frame.Create());
  EXPECT_FALSE(bar->GetStyle() & WS_BORDER);
  EXPECT_TRUE(bar->GetStyle() & WS_CHILD);
  // The plain gadget window leaves this flag off; the borderless one turns it on, yet both share
  // one window class name.
  EXPECT_TRUE(bar->ParentBackground) << "set after its set-up";
  wchar_t name[64] = {};
  ::GetClassNameW(bar->GetHandle(), name, 64);
  EXPECT_STREQ(name, L"UxGadgetWindow");
}

TEST(UxGadgetWindow, TheFirstMoveAsksForTheLeaveNotificationOnce) {
  OwlTest::TestFrame frame;
  auto* bar = new UxGadgetWindow(&frame);
  auto* button = new Button(1);
  bar->Insert(*button);
  ASSERT_TRUE(frame.Create());
  EXPECT_FALSE(bar->IsTrackingLeave());
  bar->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(bar->IsTrackingLeave());
  EXPECT_EQ(bar->GadgetAtMouse(), button);
  bar->HandleMessage(WM_MOUSELEAVE);
  // Windows delivers a requested leave notification once, so the flag must drop here for the next
  // move to ask again.
  EXPECT_FALSE(bar->IsTrackingLeave());
  EXPECT_EQ(bar->GadgetAtMouse(), nullptr);
}

// A 32-bit picture that a gadget paints into, in its own coordinates.
struct Picture {
  Picture(int width, int height) : dc(::CreateCompatibleDC(nullptr)), owl(dc) {
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    old = ::SelectObject(dc, bitmap);
    // The picture starts out white, so pixels that a gadget leaves untouched have a known colour.
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  // The old bitmap is selected back first, because GDI does not delete a bitmap that is still
  // selected into a device context.
  ~Picture() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  // This must be declared before the OWL wrapper, which is built from it: members are initialised
  // in the order of their declaration.
  HDC dc;
  OWL::TDC owl;
  HBITMAP bitmap;
  HGDIOBJ old;
};

class ThemedButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    bar = new UxBorderlessGadgetWindow(&frame);
    // The three gadgets cover the three sources of an image: 401 is a PNG, 404 exists only as a
    // bitmap, and 499 is neither.
    bar->Insert(*(png = new UxSizableButtonGadget(11, 401, OWL::TButtonGadget::NonExclusive, OWL::TButtonGadget::Up)));
    bar->Insert(*(bitmap = new UxSizableButtonGadget(12, 404)));
    bar->Insert(*(none = new UxSizableButtonGadget(13, 499, OWL::TButtonGadget::Command, OWL::TButtonGadget::Up)));
    ASSERT_TRUE(frame.Create());
  }
  OwlTest::TestFrame frame;
  UxBorderlessGadgetWindow* bar = nullptr;
  UxSizableButtonGadget *png = nullptr, *bitmap = nullptr, *none = nullptr;
};

TEST_F(ThemedButtons, ImagesComeFromThePngOrTheBitmapOfTheIdOrNothing) {
  EXPECT_EQ(png->ImageSize(), OWL::TSize(6, 4));
  EXPECT_EQ(bitmap->ImageSize(), OWL::TSize(6, 4)) << "the bitmap of the same id";
  EXPECT_EQ(none->ImageSize(), OWL::TSize(0, 0));
  OWL::TSize size;
  png->GetDesiredSize(size);
  // The image is 6 by 4, and 2 pixels on each side make it 10 by 8. Without an image only the
  // borders remain, 4 by 4.
  EXPECT_EQ(size, OWL::TSize(10, 8)) << "the image and 2-pixel borders";
  none->GetDesiredSize(size);
  EXPECT_EQ(size, OWL::TSize(4, 4));
  EXPECT_EQ(png->GlyphOrigin(), OWL::TPoint(2, 2));
  EXPECT_NE(png->Theme(), nullptr);
  EXPECT_STREQ(png->GetGadgetClassName(), L"UxSizableButtonGadget");
}

TEST_F(ThemedButtons, TheBitmapsLightGreyIsTransparentAndThePngKeepsItsPixels) {
  // The picture has exactly the size the gadget asks for, and painting uses the gadget's own
  // coordinates. The glyph starts at (2, 2), so image pixel (2, 1) is read at (4, 3).
  Picture picture(10, 8);
  bitmap->Paint(picture.owl);
  EXPECT_EQ(::GetPixel(picture.dc, 2 + 2, 2 + 1), RGB(0, 0, 255));
  EXPECT_NE(::GetPixel(picture.dc, 2 + 0, 2 + 0), RGB(192, 192, 192)) << "light grey left out";
  Picture second(10, 8);
  png->Paint(second.owl);
  EXPECT_EQ(::GetPixel(second.dc, 2 + 2, 2 + 1), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(second.dc, 2 + 5, 2 + 3), RGB(0, 0, 255));
}

TEST_F(ThemedButtons, ADownToggleShowsTheBlueWashInsetByTwo) {
  // The pressed background alone, as the gadget draws it before the wash.
  Picture plain(10, 8), down(10, 8);
  RECT all{0, 0, 10, 8};
  MVNLinkingUtils::UxThemeDLL::DrawThemeParentBackground(bar->GetHandle(), plain.dc, &all);
  // Part 1 in state 3 is the pressed face, the one a button that is down gets.
  MVNLinkingUtils::UxThemeDLL::DrawThemeBackground(png->Theme(), plain.dc, 1, 3, &all);
  png->SetButtonState(OWL::TButtonGadget::Down);
  png->DrawBackground(down.owl, OWL::TRect(0, 0, 10, 8));
  // Inside the inset: 20/255 of (0, 126, 210) over the background.
  auto blend = [](int background, int wash) { return (background * 235 + wash * 20) / 255; };
  COLORREF base = ::GetPixel(plain.dc, 4, 4), washed = ::GetPixel(down.dc, 4, 4);
  // A background of 200 with a wash of 0 gives 200 x 235 / 255 = 184. The tolerance of 3 absorbs
  // differences in rounding.
  EXPECT_NEAR(GetRValue(washed), blend(GetRValue(base), 0), 3);
  EXPECT_NEAR(GetGValue(washed), blend(GetGValue(base), 126), 3);
  EXPECT_NEAR(GetBValue(washed), blend(GetBValue(base), 210), 3);
  // The wash covers (2, 2) up to but not including (8, 6), so (1, 1) and (8, 6) are the nearest
  // pixels diagonally outside it.
  for (POINT edge : {POINT{1, 1}, POINT{8, 6}, POINT{0, 4}})
    EXPECT_EQ(::GetPixel(down.dc, edge.x, edge.y), ::GetPixel(plain.dc, edge.x, edge.y)) << "outside the inset";
}

TEST_F(ThemedButtons, ADisabledImageIsGreyBlueAndHoverSetsTheHotBit) {
  bar->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_TRUE(png->VisualState() & UxSizableButtonGadget::kVisualHot);
  png->SetEnabled(false);
  Picture picture(10, 8);
  png->Paint(picture.owl);
  EXPECT_TRUE(png->VisualState() & UxSizableButtonGadget::kVisualDisabled);
  // The pointer has not left the button, yet disabling it clears the hot bit.
  EXPECT_FALSE(png->VisualState() & UxSizableButtonGadget::kVisualHot);
  // Red (255, 0, 0): A x 1 + 0.4 and C x 1 + 0.4 -> about (159, 159, 165).
  COLORREF red = ::GetPixel(picture.dc, 2 + 2, 2 + 1);
  EXPECT_NEAR(GetRValue(red), 159, 3);
  EXPECT_NEAR(GetGValue(red), 159, 3);
  EXPECT_NEAR(GetBValue(red), 165, 3);
}

TEST_F(ThemedButtons, ANewImageIsDrawnAtOnceAndTheGadgetRepaintedAfter) {
  // Pending paints are worked off first; otherwise the update region checked below could be an old
  // one.
  OwlTest::PumpFor(50);  // everything painted, nothing left to paint
  const OWL::TRect bounds = png->GetBounds();
  // The bounds are in the bar's client coordinates and the glyph origin is relative to the gadget,
  // so both are added before the offset of the red pixel.
  const POINT inside{bounds.left + png->GlyphOrigin().x + 2, bounds.top + png->GlyphOrigin().y + 1};
  HDC window = ::GetDC(bar->GetHandle());
  EXPECT_EQ(::GetPixel(window, inside.x, inside.y), RGB(255, 0, 0)) << "the PNG's red pixel";
  auto* green = new Gdiplus::Bitmap(6, 4, PixelFormat32bppPARGB);
  Gdiplus::Graphics(green).Clear(Gdiplus::Color(255, 0, 255, 0));
  // SetImage returns the image it replaces and the caller deletes that one, while the new one
  // stays with the gadget.
  delete png->SetImage(0, green);
  // No message has been handled since: the gadget drew the image itself.
  EXPECT_EQ(::GetPixel(window, inside.x, inside.y), RGB(0, 255, 0));
  RECT pending{};
  // Passing FALSE leaves the background unerased, so asking does not change what is on the screen.
  EXPECT_TRUE(::GetUpdateRect(bar->GetHandle(), &pending, FALSE));
  EXPECT_TRUE(::PtInRect(&pending, inside)) << "the background under the image follows";
  ::ReleaseDC(bar->GetHandle(), window);
  Gdiplus::Bitmap* none = nullptr;
  EXPECT_EQ(png->SetImage(1, none), nullptr) << "no down image was set";
}

// Answers command enabling for the themed buttons: 21 disabled with a text.
class CommandHost : public OwlTest::TestFrame {
 public:
  void Ce21(OWL::TCommandEnabler& enabler) {
    enabler.Enable(enabled);
    // The text is supplied in both states, so a disabled button gets its new caption as well.
    enabler.SetText(L"2:1");
  }
  bool enabled = false;
  DECLARE_RESPONSE_TABLE(CommandHost);
};
DEFINE_RESPONSE_TABLE1(CommandHost, OwlTest::TestFrame)
  EV_COMMAND_ENABLE(21, Ce21),
END_RESPONSE_TABLE;

TEST(ThemedButtonEnabling, ImageGadgetsCarryTheImageId) {
  UxSizableButtonGadget gadget(nullptr, 1, OWL::TButtonTextGadget::sBitmap, OWL::TButtonGadget::Command, true,
                               OWL::TButtonGadget::Up, false, 0);
  // A gadget built through this constructor reports one fixed id, and without an image its image
  // size is zero.
  EXPECT_EQ(gadget.GetId(), UxSizableButtonGadget::kImageGadgetId);
  EXPECT_EQ(gadget.ImageSize(), OWL::TSize(0, 0));
}

TEST(ThemedButtonEnabling, TheEnablerAppliesTheAnswers) {
  CommandHost host;
  auto* bar = new UxBorderlessGadgetWindow(&host);
  // The three buttons share command 21 and so would get the same answer; what differs is how each
  // one is set up to take it.
  auto* plain = new UxSizableButtonGadget(21, 0, OWL::TButtonGadget::Command, OWL::TButtonGadget::Up);
  plain->SetStyle(OWL::TButtonTextGadget::sText);
  plain->SetText(L"1:1", false);
  auto* kept = new UxSizableButtonGadget(21, 0, OWL::TButtonGadget::Command, OWL::TButtonGadget::Up);
  kept->SetStyle(OWL::TButtonTextGadget::sText);
  kept->SetText(L"1:1", false);
  // The gadget still follows the enabling, but the text from the enabler does not replace its
  // caption.
  kept->TipNotCaption = true;
  auto* skipped = new UxSizableButtonGadget(21, 0, OWL::TButtonGadget::Command, OWL::TButtonGadget::Up);
  skipped->Flags |= OWL::TGadget::kNoIdleEnable;
  bar->Insert(*plain);
  bar->Insert(*kept);
  bar->Insert(*skipped);
  ASSERT_TRUE(host.Create());
  // The idle pass is run by hand, so the test does not wait for a message loop to become idle.
  OWL::RunIdleActions(0);
  EXPECT_FALSE(plain->GetEnabled());
  EXPECT_EQ(plain->GetText(), L"2:1");
  EXPECT_FALSE(kept->GetEnabled());
  EXPECT_EQ(kept->GetText(), L"1:1") << "the ratio keeps its caption";
  EXPECT_TRUE(skipped->GetEnabled()) << "no idle-time enabling";
  host.enabled = true;
  OWL::RunIdleActions(0);
  EXPECT_TRUE(plain->GetEnabled());
}

TEST(ThemedButtonResources, GdiObjectsReturnAfterManyWindowsWithImages) {
  auto gdiObjects = [] { return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS); };
  // Each cycle ends with the frame leaving scope, which takes the bar, its gadgets and their
  // images with it.
  auto cycle = [] {
    OwlTest::TestFrame frame;
    auto* bar = new UxBorderlessGadgetWindow(&frame);
    bar->Insert(*new UxSizableButtonGadget(11, 401, OWL::TButtonGadget::Command, OWL::TButtonGadget::Up));
    bar->Insert(*new UxSizableButtonGadget(12, 404));
    frame.Create();
    frame.UpdateWindow();
  };
  // Objects made once for the whole process would look like a leak, so one cycle runs before the
  // count is taken.
  cycle();  // first use: fonts, theme data and GDI+ start once
  DWORD before = gdiObjects();
  for (int i = 0; i < 20; ++i) cycle();
  // Two objects of slack allow for caching by the system; a single object lost per window would
  // already add 20.
  EXPECT_LE(gdiObjects(), before + 2);
}

}  // namespace
