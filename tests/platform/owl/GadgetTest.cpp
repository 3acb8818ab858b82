// Gadget windows on the virtual display: tiling, mouse routing, button commands, exclusive
// groups and command enabling at idle time.
#include <gtest/gtest.h>

#include <memory>

#include "platform/owl/Gadget.h"
#include "tests/platform/owl/OwlTestSupport.h"

namespace {

using namespace OWL;

// A button of a fixed content size that counts its mouse events.
class CountingButton : public TButtonGadget {
 public:
  CountingButton(int id, TType type) : TButtonGadget(id, type, true) {}
  // Adds to the base's answer instead of replacing it, so borders, or a size set with
  // SetDesiredSize, still count.
  void GetDesiredSize(TSize& size) override {
    TButtonGadget::GetDesiredSize(size);
    size.cx += 20;
    size.cy += 16;
  }
  // The base call must stay, here and in MouseLeave: the counters only watch, and the tests also
  // check the button's own tracking of the mouse.
  void MouseEnter(UINT keys, const TPoint& point) override {
    ++enters;
    TButtonGadget::MouseEnter(keys, point);
  }
  void MouseLeave(UINT keys, const TPoint& point) override {
    ++leaves;
    TButtonGadget::MouseLeave(keys, point);
  }
  int enters = 0, leaves = 0;
};

// The parent: counts commands and disables command 3 through command enabling.
class Host : public OwlTest::TestFrame {
 public:
  void CmOne() { commands.push_back(1); }
  void CmTwo() { commands.push_back(2); }
  void CmThree() { commands.push_back(3); }
  // Runs during command enabling, not when the flag changes. The text it sets is also what the
  // tooltip shows for gadget 3.
  void CeThree(TCommandEnabler& enabler) {
    enabler.Enable(threeEnabled);
    enabler.SetText(L"Third command");
  }
  std::vector<int> commands;
  bool threeEnabled = true;
  DECLARE_RESPONSE_TABLE(Host);
};
// Commands 1 and 2 have no enabling entry; having a handler is enough to keep their gadgets
// enabled.
DEFINE_RESPONSE_TABLE1(Host, OwlTest::TestFrame)
  EV_COMMAND(1, CmOne),
  EV_COMMAND(2, CmTwo),
  EV_COMMAND(3, CmThree),
  EV_COMMAND_ENABLE(3, CeThree),
END_RESPONSE_TABLE;

class GadgetWindowTest : public ::testing::Test {
 protected:
  // The gadgets go in before the host is created, so they are already tiled when a test body
  // starts. They are made with new and belong to the bar from Insert on, which is why the fixture
  // deletes none of them.
  void SetUp() override {
    bar = new TGadgetWindow(&host);
    bar->Margins.Left = 2;
    bar->Margins.Top = 1;
    bar->Insert(*(one = new CountingButton(1, TButtonGadget::Command)));
    bar->Insert(*(two = new CountingButton(2, TButtonGadget::Exclusive)));
    bar->Insert(*(three = new CountingButton(3, TButtonGadget::Exclusive)));
    ASSERT_TRUE(host.Create());
  }
  // Aims at the middle of the bounds as they are now, so it still hits after a new tiling. The
  // messages go straight to the handler without the queue, and the command has run by the time
  // this returns.
  void Click(TGadget& gadget) {
    TPoint centre((gadget.GetBounds().left + gadget.GetBounds().right) / 2,
                  (gadget.GetBounds().top + gadget.GetBounds().bottom) / 2);
    bar->HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    // The button is up by now, so the key state no longer holds MK_LBUTTON.
    bar->HandleMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
  }

  Host host;
  TGadgetWindow* bar = nullptr;
  CountingButton *one = nullptr, *two = nullptr, *three = nullptr;
};

// The left margin of 2 starts the row and each button adds 24: 2, 26, 50, and 74 as the right
// edge. Vertically, the top margin of 1 plus 20 gives 21. The bar ends there, as no right or
// bottom margin is set.
TEST_F(GadgetWindowTest, TilesTheGadgetsAndShrinksToThem) {
  // Each button: 2-pixel borders and 20 x 16 content: 24 x 20.
  EXPECT_EQ(one->GetBounds(), TRect(2, 1, 26, 21));
  EXPECT_EQ(two->GetBounds(), TRect(26, 1, 50, 21));
  EXPECT_EQ(three->GetBounds(), TRect(50, 1, 74, 21));
  EXPECT_EQ(bar->GetClientRect().Size(), TSize(74, 21));
  EXPECT_EQ(bar->GadgetFromPoint(TPoint(30, 5)), two);
  EXPECT_EQ(bar->GadgetFromPoint(TPoint(80, 5)), nullptr);
}

TEST_F(GadgetWindowTest, AClickRunsTheCommandAndExclusiveButtonsReleaseEachOther) {
  Click(*one);
  EXPECT_EQ(host.commands, std::vector<int>{1});
  // A command button springs back after the click, while the exclusive ones below stay down.
  EXPECT_EQ(one->GetButtonState(), TButtonGadget::Up);
  Click(*two);
  EXPECT_EQ(two->GetButtonState(), TButtonGadget::Down);
  Click(*three);
  EXPECT_EQ(three->GetButtonState(), TButtonGadget::Down);
  EXPECT_EQ(two->GetButtonState(), TButtonGadget::Up);
  EXPECT_EQ(host.commands, (std::vector<int>{1, 2, 3}));
}

TEST_F(GadgetWindowTest, APressReleasedOutsideRunsNothing) {
  // x = 10 lies in the first button (2 to 26); x = 200 is past the end of the bar at 74.
  TPoint inside(10, 10), outside(200, 10);
  bar->HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
  EXPECT_TRUE(one->IsPressed());
  EXPECT_EQ(bar->GadgetWithCapture(), one);
  bar->HandleMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(outside.x, outside.y));
  // Off the button it no longer looks pressed, but it still has the capture, so the release
  // outside reaches it and ends the press without a command.
  EXPECT_FALSE(one->IsPressed());
  bar->HandleMessage(WM_LBUTTONUP, 0, MAKELPARAM(outside.x, outside.y));
  EXPECT_TRUE(host.commands.empty());
  EXPECT_EQ(bar->GadgetWithCapture(), nullptr);
}

TEST_F(GadgetWindowTest, TheMouseEntersAGadgetOnceAndLeavesIt) {
  bar->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  // A second move within the same gadget must not count as another entry.
  bar->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(11, 10));
  EXPECT_EQ(one->enters, 1);
  EXPECT_TRUE(one->IsMouseInside());
  // x = 30 is in the second button (26 to 50), so this one move makes the first leave and the
  // second enter.
  bar->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, 10));
  EXPECT_EQ(one->leaves, 1);
  EXPECT_EQ(two->enters, 1);
  // No gadget follows here: the mouse leaves the whole window, and the last gadget must still hear
  // of it.
  bar->HandleMessage(WM_MOUSELEAVE);
  EXPECT_EQ(two->leaves, 1);
  EXPECT_EQ(bar->GadgetAtMouse(), nullptr);
}

TEST_F(GadgetWindowTest, CommandEnablingAtIdleTimeDisablesAGadget) {
  host.threeEnabled = false;
  // Does the idle work directly, without a message loop; the changed flag reaches the gadget only
  // through this pass.
  RunIdleActions(0);
  EXPECT_FALSE(three->GetEnabled());
  EXPECT_TRUE(one->GetEnabled()) << "a command with a handler is enabled";
  Click(*three);
  EXPECT_TRUE(host.commands.empty()) << "a disabled gadget takes no clicks";
  host.threeEnabled = true;
  RunIdleActions(0);
  EXPECT_TRUE(three->GetEnabled());
}

TEST(GadgetWindowTooltip, GivesEachGadgetTheTextOfItsCommandEnabling) {
  Host host;
  auto* bar = new TGadgetWindow(&host);
  bar->EnableTooltip(true);
  bar->Insert(*new CountingButton(1, TButtonGadget::Command));
  bar->Insert(*new CountingButton(3, TButtonGadget::Command));
  ASSERT_TRUE(host.Create());
  HWND tooltip = bar->GetTooltip();
  ASSERT_TRUE(::IsWindow(tooltip));
  wchar_t name[64] = {};
  ::GetClassNameW(tooltip, name, 64);
  EXPECT_STREQ(name, TOOLTIPS_CLASSW);
  // One tool for each inserted gadget.
  EXPECT_EQ(::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 2);
  wchar_t text[80] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = bar->GetHandle();
  // A tool is found by the bar's window together with the gadget's id.
  tool.uId = 3;
  tool.lpszText = text;
  ::SendMessageW(tooltip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(text, L"Third command");
  tool.uId = 1;
  // Filled beforehand, so that an empty result shows the tooltip wrote to the buffer and is not
  // just what the previous query left.
  text[0] = L'x';
  text[1] = 0;
  ::SendMessageW(tooltip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(text, L"") << "command 1 sets no text";
  // TTM_ACTIVATE is answered (the users turn tips off and on with it).
  ::SendMessageW(tooltip, TTM_ACTIVATE, FALSE, 0);
  bar->EnableTooltip(true);
  EXPECT_TRUE(bar->IsTooltipEnabled());
}

TEST(GadgetWindowTooltip, IsMadeWhenTurnedOnLater) {
  Host host;
  auto* bar = new TGadgetWindow(&host);
  bar->Insert(*new CountingButton(1, TButtonGadget::Command));
  ASSERT_TRUE(host.Create());
  // Unless tooltips are turned on, creating the bar makes no tooltip window.
  EXPECT_EQ(bar->GetTooltip(), nullptr);
  bar->EnableTooltip(true);
  EXPECT_TRUE(::IsWindow(bar->GetTooltip()));
}

// A window that records what the new crackers unpack.
class CrackedWindow : public OwlTest::TestFrame {
 public:
  // The low word of lParam is the position and the high word the system menu flag, so
  // MAKELPARAM(2, TRUE) arrives as 2 and true.
  void EvInitMenuPopup(HMENU popup, UINT index, bool systemMenu) {
    menu = popup;
    position = index;
    system = systemMenu;
  }
  void EvEnable(bool enabled) { enables.push_back(enabled); }
  void EvCancelMode() { ++cancels; }
  void EvMButtonDown(UINT, const TPoint& point) { middle = point; }
  HMENU menu = nullptr;
  UINT position = 0;
  bool system = false;
  std::vector<bool> enables;
  int cancels = 0;
  TPoint middle;
  DECLARE_RESPONSE_TABLE(CrackedWindow);
};
DEFINE_RESPONSE_TABLE1(CrackedWindow, OwlTest::TestFrame)
  EV_WM_INITMENUPOPUP,
  EV_WM_ENABLE,
  EV_WM_CANCELMODE,
  EV_WM_MBUTTONDOWN,
END_RESPONSE_TABLE;

TEST(GadgetCrackers, UnpackTheirMessages) {
  CrackedWindow window;
  ASSERT_TRUE(window.Create());
  HMENU menu = ::CreatePopupMenu();
  window.HandleMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(2, TRUE));
  EXPECT_EQ(window.menu, menu);
  EXPECT_EQ(window.position, 2u);
  EXPECT_TRUE(window.system);
  ::DestroyMenu(menu);
  // Sent as off, then on, so the recorded list checks the order as well as the values.
  window.HandleMessage(WM_ENABLE, FALSE);
  window.HandleMessage(WM_ENABLE, TRUE);
  EXPECT_EQ(window.enables, (std::vector<bool>{false, true}));
  window.HandleMessage(WM_CANCELMODE);
  EXPECT_EQ(window.cancels, 1);
  window.HandleMessage(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(7, 9));
  EXPECT_EQ(window.middle, TPoint(7, 9));
}

TEST_F(GadgetWindowTest, ASystemColourChangeReachesEveryGadget) {
  struct Watching : CountingButton {
    Watching() : CountingButton(9, Command) {}
    void SysColorChange() override { ++changes; }
    int changes = 0;
  };
  auto* watching = new Watching;
  // Inserted when the bar's window already exists, and owned by the bar from here on.
  bar->Insert(*watching);
  bar->HandleMessage(WM_SYSCOLORCHANGE);
  EXPECT_EQ(watching->changes, 1);
}

TEST_F(GadgetWindowTest, GadgetsGoWithTheirWindowAndCanBeRemoved) {
  // Remove hands the gadget back to the caller, hence the delete at the end. The third button
  // moves from 50 to 26, into the place that became free.
  TGadget* removed = bar->Remove(*two);
  EXPECT_EQ(removed, two);
  EXPECT_EQ(bar->Gadgets().size(), 2u);
  EXPECT_EQ(three->GetBounds().left, 26) << "tiled again";
  delete two;
}

// Glyphs from the bitmap resources of the gadget window's module (the program's own here):
// own copies per call, one shared copy per window, and the cels built from them.
constexpr int kGlyph = 118;  // 15 x 15, a blue disc on green
// An id without a bitmap resource, for the case where no glyph can be loaded.
constexpr int kNoGlyph = 4242;

// Draws one cel into a bitmap of its own size and reads a pixel back; x and y count from the cel's
// corner and must lie inside it.
COLORREF PixelOfCel(const TCelArray& cels, int cel, int x, int y) {
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  // Made from the screen DC: a new memory DC holds a 1 x 1 monochrome bitmap, and a bitmap
  // compatible with that would lose the colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, cels.CelSize().cx, cels.CelSize().cy);
  ::ReleaseDC(nullptr, screen);
  // The old bitmap is selected again before the cleanup, because GDI does not delete a bitmap that
  // is still selected into a DC.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  cels.BitBlt(cel, memory, 0, 0);
  const COLORREF pixel = ::GetPixel(memory, x, y);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return pixel;
}

TEST_F(GadgetWindowTest, GlyphsAreOwnCopiesOrTheWindowsSharedOne) {
  auto* own = new TButtonTextGadget(11, kGlyph, TButtonTextGadget::sBitmap, TButtonGadget::Command, true);
  // The final true asks for the window's shared glyph; the state before it has to be spelled out
  // to reach that argument.
  auto* sharedA = new TButtonTextGadget(12, kGlyph, TButtonTextGadget::sBitmap, TButtonGadget::Command, true,
                                        TButtonGadget::Up, true);
  auto* sharedB = new TButtonTextGadget(13, kGlyph, TButtonTextGadget::sBitmap, TButtonGadget::Command, true,
                                        TButtonGadget::Up, true);
  auto* missing = new TButtonTextGadget(14, kNoGlyph, TButtonTextGadget::sBitmap);
  for (TGadget* g : {static_cast<TGadget*>(own), static_cast<TGadget*>(sharedA), static_cast<TGadget*>(sharedB),
                     static_cast<TGadget*>(missing)})
    bar->Insert(*g);
  EXPECT_TRUE(sharedA->SharedGlyph);
  EXPECT_FALSE(own->SharedGlyph);

  // Counted after the gadgets are inserted and before the first copy, so the comparison below
  // covers just the two copies and their release.
  const DWORD gdiBefore = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  TBitmap* first = own->GetGlyphDib();
  TBitmap* second = own->GetGlyphDib();
  ASSERT_TRUE(first && second);
  // Both copies are held at the same time, so different pointers really mean different bitmaps.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->Width(), 15);
  EXPECT_EQ(first->Height(), 15);
  DIBSECTION dib = {};
  // GetObject fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
  // returns the smaller size of BITMAP.
  EXPECT_EQ(::GetObjectW(first->GetHandle(), sizeof dib, &dib), static_cast<int>(sizeof dib));  // a DIB section
  own->ReleaseGlyphDib(first);
  own->ReleaseGlyphDib(second);
  EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore);

  TBitmap* a = sharedA->GetGlyphDib();
  EXPECT_EQ(a, sharedB->GetGlyphDib());
  EXPECT_EQ(a, bar->SharedGlyph(kGlyph));
  // Giving back a shared glyph must not delete it, as the other gadget and the window still use
  // it.
  sharedA->ReleaseGlyphDib(a);
  EXPECT_EQ(sharedB->GetGlyphDib(), a);  // still the window's
  EXPECT_GT(a->Width(), 0);

  // A missing resource gives null for the glyph and for the cel array, not an empty object.
  EXPECT_EQ(missing->GetGlyphDib(), nullptr);
  EXPECT_EQ(missing->BuildCelArray(), nullptr);
}

TEST_F(GadgetWindowTest, TheCelArrayHoldsUpDownDisabledAndIndeterminateCels) {
  auto* gadget = new TButtonTextGadget(11, kGlyph, TButtonTextGadget::sBitmap, TButtonGadget::Command, true);
  bar->Insert(*gadget);
  // The caller owns the array that BuildCelArray returns.
  std::unique_ptr<TCelArray> cels(gadget->BuildCelArray());
  ASSERT_TRUE(cels);
  EXPECT_EQ(cels->NumCels(), static_cast<int>(TButtonGadget::kCelCount));
  EXPECT_EQ(cels->CelSize(), TSize(15, 15));
  const COLORREF face = ::GetSysColor(COLOR_3DFACE);
  const COLORREF corner = PixelOfCel(*cels, TButtonGadget::kCelUp, 0, 0);
  // (7, 7) is the middle of the 15 x 15 glyph, inside the disc, while (0, 0) is background outside
  // it.
  const COLORREF centre = PixelOfCel(*cels, TButtonGadget::kCelUp, 7, 7);
  EXPECT_NE(corner, centre);
  // Down: the glyph one pixel right and down, the face colour in the freed row.
  EXPECT_EQ(PixelOfCel(*cels, TButtonGadget::kCelDown, 8, 8), centre);
  // Shifting the glyph by one empties row 0, so any x in that row would do.
  EXPECT_EQ(PixelOfCel(*cels, TButtonGadget::kCelDown, 5, 0), face);
  // Disabled: no longer the glyph's colours in the middle.
  EXPECT_NE(PixelOfCel(*cels, TButtonGadget::kCelDisabled, 7, 7), centre);
  // Indeterminate: every other pixel the face colour.
  EXPECT_EQ(PixelOfCel(*cels, TButtonGadget::kCelIndeterminate, 0, 0), corner);
  // The pixels whose x + y is even keep the glyph: 0 + 0 and 7 + 7 do, 1 + 0 and 8 + 7 show the
  // face colour.
  EXPECT_EQ(PixelOfCel(*cels, TButtonGadget::kCelIndeterminate, 1, 0), face);
  EXPECT_EQ(PixelOfCel(*cels, TButtonGadget::kCelIndeterminate, 7, 7), centre);
  EXPECT_EQ(PixelOfCel(*cels, TButtonGadget::kCelIndeterminate, 8, 7), face);
}

TEST_F(GadgetWindowTest, ASetDesiredSizeStandsUntilCleared) {
  TSize size;
  one->SetDesiredSize(TSize(33, 21));
  one->GetDesiredSize(size);
  EXPECT_EQ(size, TSize(33 + 20, 21 + 16));  // the counting button adds its content to the base's answer
  one->ClearDesiredSize();
  // A gadget in no window can still answer, since its size has been set.
  TGadget plain(5);
  plain.SetDesiredSize(TSize(40, 12));
  plain.GetDesiredSize(size);
  EXPECT_EQ(size, TSize(40, 12));
}

}  // namespace

namespace {

// A status bar as the views make one: a horizontal bar that does not shrink-wrap, a button
// and a text gadget as wide as the bar allows.
TEST(TextGadget, TakesTheRoomTheOthersLeaveAndShowsItsTextInTheWindowsFont) {
  Host host;
  auto* bar = new TGadgetWindow(&host);
  // With shrink-wrapping off in both directions, the 300 x 20 set below stands whatever the
  // gadgets need.
  bar->ShrinkWrapWidth = bar->ShrinkWrapHeight = false;
  bar->Attr.W = 300;
  bar->Attr.H = 20;
  auto* button = new CountingButton(1, TButtonGadget::Command);
  auto* text = new TTextGadget(0, TGadget::Recessed, TTextGadget::Left, 10);
  text->SetShrinkWrap(true, false);
  text->WideAsPossible = true;
  bar->Insert(*button);
  bar->Insert(*text);
  ASSERT_TRUE(host.Create());
  // Unless sized, room for ten average characters of the font, within 1-pixel borders.
  TSize desired;
  text->GetDesiredSize(desired);
  TEXTMETRICW metrics{};
  {
    TClientDC dc(bar->GetHandle());
    // The bar's font has to be selected first, or the metrics would be those of the DC's default
    // font.
    dc.SelectObject(bar->GetFont());
    dc.GetTextMetrics(metrics);
  }
  // The 2 is the 1-pixel border on both sides.
  EXPECT_EQ(desired, TSize(10 * metrics.tmAveCharWidth + 2, metrics.tmHeight + 2));
  // The width of 20 does not show in the layout: WideAsPossible replaces it with 300 - 24 = 276.
  text->SetSize(TSize(20, 20));
  // The button keeps its 24 pixels, the text takes the other 276 and the bar's height.
  EXPECT_EQ(button->GetBounds(), TRect(0, 0, 24, 20));
  EXPECT_EQ(text->GetBounds(), TRect(24, 0, 300, 20));
  ::MoveWindow(bar->GetHandle(), 0, 0, 200, 20, TRUE);
  // MoveWindow sends the size message before it returns, so the new tiling can be checked at once:
  // 200 - 24 leaves 176.
  EXPECT_EQ(text->GetBounds(), TRect(24, 0, 200, 20));

  text->SetText(L"Cycle 8 (using 1 of 1). ");
  EXPECT_EQ(text->GetText(), L"Cycle 8 (using 1 of 1). ");
  RECT update;
  // MoveWindow with TRUE has already repainted the bar, so an update region pending here comes
  // from SetText. It must be checked before UpdateWindow, which clears it.
  EXPECT_TRUE(::GetUpdateRect(bar->GetHandle(), &update, FALSE));  // the gadget repaints
  ::UpdateWindow(bar->GetHandle());
  // Despite its name, this is the DC of the bar's client area, so the coordinates are the bar's.
  HDC screen = ::GetDC(bar->GetHandle());
  int ink = 0;
  // x = 196 is near the right end of the 200-pixel bar but inside the gadget's border, so it gives
  // the plain background to compare with.
  const COLORREF face = ::GetPixel(screen, 199 - 3, 10);  // beyond the text's end
  for (int x = 26; x < 150; ++x)
    for (int y = 2; y < 18; ++y) ink += ::GetPixel(screen, x, y) != face;
  ::ReleaseDC(bar->GetHandle(), screen);
  EXPECT_GT(ink, 30);
}

TEST(GadgetWindowFont, IsTheMessageFontsFaceAtAPointSize) {
  TGadgetWindowFont nine(9);
  LOGFONTW font{};
  ASSERT_TRUE(nine.GetObject(font));
  HDC screen = ::GetDC(nullptr);
  // A negative height asks for the character height without internal leading. At 96 dpi, 9 points
  // give 9 * 96 / 72 = 12, so -12.
  EXPECT_EQ(font.lfHeight, -::MulDiv(9, ::GetDeviceCaps(screen, LOGPIXELSY), 72));
  ::ReleaseDC(nullptr, screen);
  EXPECT_STREQ(font.lfFaceName, TGadgetWindowFont2::MessageFont().lfFaceName);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  LOGFONTW bold{};
  TGadgetWindowFont(9, true).GetObject(bold);
  EXPECT_EQ(bold.lfWeight, FW_BOLD);
}

}  // namespace
