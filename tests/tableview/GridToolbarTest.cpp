// The main grid's toolbar in a table made through the manager: made only when the option word
// asks for it, placed below the vertical scroll bar and hidden with it, its glyph from the
// framework's PNG, real clicks toggling show-latest, the manager setting its state, its tip
// from command enabling, and GDI+ started on first need and left running. The first test of
// the program sees GDI+ not yet started.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <memory>

#include "controls/GdiplusStarter.h"
#include "platform/zef/HostRecording.h"
#include "tableview/GridEvents.h"
#include "tableview/GridScrollBars.h"
#include "tableview/GridToolbar.h"
#include "tableview/TableView.h"
#include "tableview/TableViewMgr.h"
#include "tableview/TableViewResources.h"
#include "tests/support/HostFixture.h"
#include "tests/tableview/TableFakes.h"

namespace {

// The bit of the option word that asks for the toolbar.
constexpr ULONG kToolbar = 0x200;

// A complete table in a shown host window. It owns one reference each to the manager, table,
// actions and host document and gives them back in the destructor.
struct Table {
  explicit Table(ULONG options, int rows = 100) {
    HostFixture::Host();
    // One row more than the data rows, for the titles.
    table = new TableTest::FakeTable(rows + 1, 4);
    host = new ZefStandIn::HostDocument(nullptr, nullptr);
    // Takes the reference that the destructor releases. The table and the actions are released
    // there without an AddRef here.
    host->AddRef();
    EXPECT_EQ(CreateTableViewManager(&manager), S_OK);
    window = std::make_unique<TableTest::TableHostWindow>(*manager, *table, *actions,
                                                          *static_cast<ZEF::IHostDocument*>(host), options);
    EXPECT_TRUE(window->Create());
    window->ShowWindow(SW_SHOWNA);
    manager->Layout(0, 0, 0, TableTest::kHostWindowWidth, TableTest::kHostWindowHeight, 60, 100, 100);
  }
  ~Table() {
    manager->Destroy(0);
    // The window was built from references to the manager, table, actions and host. As a member it
    // would be destroyed only after this body, when those had been released, so it is reset here,
    // once the manager has been told to destroy its view.
    window.reset();
    manager->Release();
    table->Release();
    actions->Release();
    host->Release();
  }
  // Valid because the manager comes from CreateTableViewManager; the interface itself gives no
  // access to the view.
  TVF::TVF_TableView& View() const { return *static_cast<TVF::TVF_TableViewMgr*>(manager)->View(); }
  // Null when the table was made without the option.
  TVF_Grid::SnapGadgetWindowBase* Toolbar() const { return View().MainGrid().Toolbar(); }
  // Gives the child's place in the main grid's client coordinates, so the toolbar and the scroll
  // bar can be compared. A rectangle maps as two points, hence the count of 2.
  OWL::TRect PlaceOf(const OWL::TWindow& child) const {
    OWL::TRect rect = child.GetWindowRect();
    ::MapWindowPoints(nullptr, View().MainGrid().GetHandle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  ITableViewManager* manager = nullptr;
  TableTest::FakeTable* table = nullptr;
  TableTest::RecordingActions* actions = new TableTest::RecordingActions;
  ZefStandIn::HostDocument* host = nullptr;
  std::unique_ptr<TableTest::TableHostWindow> window;
};

TEST(GridToolbar, GdiplusStartsWithTheFirstToolbarAndKeepsRunning) {
  EXPECT_FALSE(MVNControls::GdiplusStarter::IsStarted());
  {
    Table none(0);
    // Making a table without a toolbar must not start GDI+.
    EXPECT_FALSE(MVNControls::GdiplusStarter::IsStarted());
    Table first(kToolbar);
    EXPECT_TRUE(MVNControls::GdiplusStarter::IsStarted());
    Table second(kToolbar);
    EXPECT_TRUE(MVNControls::GdiplusStarter::IsStarted());
  }
  // All three tables are gone by now, so GDI+ does not stop with the last toolbar.
  EXPECT_TRUE(MVNControls::GdiplusStarter::IsStarted());
}

TEST(GridToolbar, OnlyTheOptionMakesOneOnTheMainGridBelowItsScrollBar) {
  Table without(0);
  EXPECT_EQ(without.Toolbar(), nullptr);
  Table with(kToolbar);
  ASSERT_NE(with.Toolbar(), nullptr);
  EXPECT_EQ(with.View().SecondGrid().Toolbar(), nullptr);
  EXPECT_STREQ(with.Toolbar()->GetClassName(), L"UxGadgetWindow");
  // The default 100 rows overflow the grid. Without a visible scroll bar the places compared below
  // would mean nothing.
  ASSERT_TRUE(with.View().MainGrid().VScrollBar().IsWindowVisible());
  ASSERT_TRUE(with.Toolbar()->IsWindowVisible());
  const OWL::TRect bar = with.PlaceOf(with.View().MainGrid().VScrollBar());
  const OWL::TRect tools = with.PlaceOf(*with.Toolbar());
  EXPECT_LE(std::abs(tools.left - bar.left), 1);  // the grid's layout puts it one pixel left of the bar
  EXPECT_GE(tools.top, bar.bottom - 1);
  EXPECT_GT(tools.Height(), 0);
  // All rows fitting: no vertical scroll bar, and no toolbar either.
  Table few(kToolbar, 2);
  EXPECT_FALSE(few.View().MainGrid().VScrollBar().IsWindowVisible());
  EXPECT_FALSE(few.Toolbar()->IsWindowVisible());
}

TEST(GridToolbar, TheGlyphIsAPremultipliedBitmapOfThePng) {
  // GDI+ objects can't be used before startup, and this test may run on its own with no toolbar
  // made first.
  MVNControls::GdiplusStarter::EnsureStarted();
  std::unique_ptr<Gdiplus::Bitmap> glyph(TVF_Grid::LoadPngAsPargbBitmap(IDP_SHOW_LATEST));
  ASSERT_TRUE(glyph);
  EXPECT_EQ(glyph->GetWidth(), 16u);
  EXPECT_EQ(glyph->GetHeight(), 16u);
  EXPECT_EQ(glyph->GetPixelFormat(), PixelFormat32bppPARGB);
  Gdiplus::Color ink, clear;
  glyph->GetPixel(7, 12, &ink);
  glyph->GetPixel(0, 0, &clear);
  // The pixel is opaque, so premultiplying leaves its colour as it is: at alpha 255, 32, 64, 128
  // stays the same.
  EXPECT_EQ(ink.GetValue(), Gdiplus::Color(255, 32, 64, 128).GetValue());
  EXPECT_EQ(clear.GetAlpha(), 0);
  EXPECT_EQ(TVF_Grid::LoadPngAsPargbBitmap(9999), nullptr);  // no such resource
}

TEST(GridToolbar, TwoClicksToggleShowLatestOnAndOff) {
  Table table(kToolbar);
  TVF_Grid::SnapGadgetWindowBase& toolbar = *table.Toolbar();
  toolbar.IdleAction(0);  // command enabling enables the button
  UxSizableButtonGadget& button = *toolbar.Button();
  EXPECT_STREQ(button.GetGadgetClassName(), L"UxCustomButtonGadget");
  ASSERT_TRUE(button.GetEnabled());
  EXPECT_GT(button.ImageSize().cx, 0);
  const bool before = table.View().MainGrid().Options.AlwaysShowLatest;
  const OWL::TRect bounds = button.GetBounds();
  // Mouse messages carry client coordinates packed into one value. Press and release use the same
  // point inside the button, so each pair counts as a click.
  const LPARAM centre = MAKELPARAM((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
  // Drops the reports made while the table was built, leaving only those of the clicks.
  table.actions->Take();
  for (int click = 0; click < 2; ++click) {
    ::SendMessageW(toolbar.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::SendMessageW(toolbar.GetHandle(), WM_LBUTTONUP, 0, centre);
  }
  // The last number is a VARIANT_BOOL: -1 is VARIANT_TRUE, sent when the first click turns
  // show-latest on, and 0 is VARIANT_FALSE from the second.
  EXPECT_EQ(table.actions->Take(), (std::vector<std::string>{"latest 8 -1", "latest 8 0"}));
  EXPECT_EQ(table.View().MainGrid().Options.AlwaysShowLatest, before);
}

TEST(GridToolbar, TheManagerSetsTheButtonsState) {
  Table table(kToolbar);
  UxSizableButtonGadget& button = *table.Toolbar()->Button();
  EXPECT_EQ(table.manager->SetShowLatestRow(0, VARIANT_TRUE), S_OK);
  // Read straight after the call, with no IdleAction in between.
  EXPECT_EQ(button.GetButtonState(), OWL::TButtonGadget::Down);
  EXPECT_EQ(table.manager->SetShowLatestRow(0, VARIANT_FALSE), S_OK);
  EXPECT_EQ(button.GetButtonState(), OWL::TButtonGadget::Up);
}

TEST(GridToolbar, TheTipComesFromCommandEnabling) {
  Table table(kToolbar);
  HWND tooltip = table.Toolbar()->GetTooltip();
  ASSERT_TRUE(::IsWindow(tooltip));
  wchar_t text[80] = {};
  // The tooltip control finds a tool by window and id together, the id here being the button's
  // command. It copies the text into `text`, and the 80 passed with the message is that buffer's
  // size in characters.
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = table.Toolbar()->GetHandle();
  tool.uId = TVF_Grid::kCmdToggleShowLatest;
  tool.lpszText = text;
  ::SendMessageW(tooltip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(text, TVF_Grid::kShowLatestTip);
}

}  // namespace
