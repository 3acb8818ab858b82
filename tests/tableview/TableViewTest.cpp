// A table view made through the manager by a test window standing in for the module's Table
// View: its two grids laid out, options, wheel and keys, selections and scrolling, and the
// column events that reach the manager's layout.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "foundation/BinStream.h"
#include "hostbinding/messages/EventHandlers.h"
#include "tableview/GridChildren.h"
#include "tableview/GridEvents.h"
#include "tableview/TableView.h"
#include "tableview/TableViewMgr.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostRecording.h"
#include "tests/support/HostFixture.h"
#include "tests/tableview/TableFakes.h"

namespace {

using namespace TVF_Grid;
using TVF::TVF_TableView;

constexpr ULONG kModuleOptions = 0x27A;
constexpr int kWindowWidth = 500, kWindowHeight = 400;

// The module window's message handler.
class WindowMessages final : public ZEFMessageHandler {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// A host object with no services: the view shows the table without channel titles.
class BareHostObject final : public MVN::SimpleUnknownImp1<IUnknown> {};

// Creates the table in its set-up, before the layer's own set-up makes the children.
class TableWindow : public OWL::TWindow {
 public:
  TableWindow(ITableViewManager& manager, TableTest::FakeTable& table, TableTest::RecordingActions& actions,
              IUnknown& host)
      : TWindow(nullptr, L"Table"), manager_(manager), table_(table), actions_(actions), host_(host) {
    Attr.Style = WS_POPUP;
    Attr.X = Attr.Y = 0;
    Attr.W = kWindowWidth;
    Attr.H = kWindowHeight;
  }
  void SetupWindow() override {
    created = manager_.Create(kModuleOptions, GetHandle(), &host_, &messages_, &table_, &table_, &actions_, nullptr);
    TWindow::SetupWindow();
  }
  HRESULT created = E_UNEXPECTED;

 private:
  ITableViewManager& manager_;
  TableTest::FakeTable& table_;
  TableTest::RecordingActions& actions_;
  IUnknown& host_;
  WindowMessages messages_;
};

class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostFixture::Host();
    ASSERT_EQ(CreateTableViewManager(&manager), S_OK);
    host->AddRef();
    window = std::make_unique<TableWindow>(*manager, *table, *actions, *host);
    ASSERT_TRUE(window->Create());
    window->ShowWindow(SW_SHOWNA);
    ASSERT_EQ(window->created, S_OK);
    Layout();
  }
  void TearDown() override {
    manager->Destroy(0);
    window.reset();
    manager->Release();
    table->Release();
    actions->Release();
    host->Release();
  }
  void Layout(int secondHeight = 100) {
    manager->Layout(0, 0, 0, kWindowWidth, kWindowHeight - 39, 60, 100, secondHeight);
  }
  // The manager made again over a data manager that reads characters (its cells and flags are
  // the fake table's), laid out with its columns: the caller releases it once the manager is
  // destroyed.
  TableTest::CharacterTable* RecreateOverCharacters() {
    auto* characters = new TableTest::CharacterTable(*table);
    manager->Destroy(0);
    EXPECT_EQ(manager->Create(kModuleOptions, *window, host, &messages, characters, table, actions, nullptr), S_OK);
    Layout();
    manager->ColumnsChanged(0);
    return characters;
  }
  TVF_TableView& View() { return *static_cast<TVF::TVF_TableViewMgr*>(manager)->View(); }
  const TVF::ColumnLayout& Columns() { return static_cast<TVF::TVF_TableViewMgr*>(manager)->Columns(); }
  OWL::TRect PlaceOf(const OWL::TWindow& child) {
    if (!child.IsWindowVisible()) return OWL::TRect();
    OWL::TRect rect = child.GetWindowRect();
    ::MapWindowPoints(nullptr, *window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  std::vector<int32_t> SavedLayout() {
    std::stringbuf buffer;
    {
      MVN::BinOStream out(&buffer);
      manager->SaveLayout(0, &out);
      out.Flush();
    }
    std::string bytes = buffer.str();
    std::vector<int32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
  }
  HRESULT LoadLayout(const std::vector<int32_t>& words) {
    std::stringbuf buffer(std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4),
                          std::ios_base::in);
    MVN::BinIStream in(&buffer);
    return manager->LoadLayout(0, &in);
  }
  // The widths the main grid's pane shows, its columns in view order.
  std::vector<int> ShownWidths() {
    std::vector<int> widths;
    GridPane& pane = View().MainGrid().Pane();
    for (int c = 0; c < pane.ColumnCount(); ++c) widths.push_back(pane.Column(c)->width);
    return widths;
  }

  ITableViewManager* manager = nullptr;
  TableTest::FakeTable* table = new TableTest::FakeTable(101, 4);  // 100 rows, 3 data columns
  TableTest::RecordingActions* actions = new TableTest::RecordingActions;
  BareHostObject* host = new BareHostObject;
  std::unique_ptr<TableWindow> window;
  WindowMessages messages;  // the messages of a manager made again by a test
};

TEST_F(TableViewTest, TheTwoGridsShareTheViewAsLaidOut) {
  const int h = kWindowHeight - 39;
  EXPECT_EQ(PlaceOf(View()), OWL::TRect(0, 0, kWindowWidth, h));
  EXPECT_EQ(PlaceOf(View().MainGrid()), OWL::TRect(0, 0, kWindowWidth, h - 100));
  EXPECT_EQ(PlaceOf(View().SecondGrid()), OWL::TRect(0, h - 100, kWindowWidth, h));
  EXPECT_FALSE(View().MainGrid().Options.HorzScrollAllowed);
  EXPECT_EQ(View().MainGrid().RowNumberWidth(), 60);
  // Three data columns shown 90 pixels wide (stored 100), a hundred rows.
  GridPane& pane = View().MainGrid().Pane();
  ASSERT_EQ(pane.ColumnCount(), 3);
  EXPECT_EQ(pane.Column(1)->width, 90);
  EXPECT_EQ(pane.RowCount(), 100);
  EXPECT_EQ(pane.Column(0)->title, L"");  // the fake's titles carry no header flag
  EXPECT_EQ(View().SecondGrid().Pane().ColumnCount(), 3);
}

TEST_F(TableViewTest, WithoutTheSecondGridTheMainGridFillsTheView) {
  View().SecondGrid().Selection()->Set({{2, 1}, {3, 1}, {1, 1}, {2, 1}});
  EXPECT_EQ(manager->SetOptions(kModuleOptions & ~0x2u), S_OK);
  EXPECT_FALSE(View().SecondGrid().IsWindowVisible());
  EXPECT_FALSE(View().SecondGrid().Selection()->IsValid());
  EXPECT_EQ(PlaceOf(View().MainGrid()), OWL::TRect(0, 0, kWindowWidth, kWindowHeight - 39));
  EXPECT_TRUE(View().MainGrid().Options.HorzScrollAllowed);
  TVF::TVF_Renderer* second = View().SecondRenderer();
  EXPECT_EQ(manager->SetOptions(kModuleOptions), S_OK);
  EXPECT_TRUE(View().SecondGrid().IsWindowVisible());
  EXPECT_EQ(View().SecondRenderer(), second);
}

TEST_F(TableViewTest, TheWheelScrollsTheMainGridByWholeNotches) {
  GridControl& grid = View().MainGrid();
  grid.ScrollToRow({6, 1});
  struct Step {
    int delta;
    int top;
  } steps[] = {{240, 3}, {-120, 4}, {60, 4}, {-60, 4}, {1200, 4}};  // ten rows up from 4 would pass the first: nothing
  for (const Step& step : steps) {
    ::SendMessageW(View(), WM_MOUSEWHEEL, MAKEWPARAM(0, step.delta), 0);
    EXPECT_EQ(grid.Pane().TopRow(), step.top) << step.delta;
  }
}

TEST_F(TableViewTest, KeysReachTheMainGridUnlessControlIsHeld) {
  OwlTest::HeldKeys keys;
  GridControl& grid = View().MainGrid();
  grid.Selection()->Set({{3, 1}, {4, 1}, {2, 1}, {3, 1}});
  MSG down{grid.Pane(), WM_KEYDOWN, VK_DOWN, 1, 0, {0, 0}};
  EXPECT_TRUE(OWL::PreProcessWindowMessage(down));
  EXPECT_EQ(grid.Selection()->Range().firstRow.index, 4);
  keys.state[VK_CONTROL] = true;
  MSG copy{grid.Pane(), WM_KEYDOWN, 'C', 1, 0, {0, 0}};
  EXPECT_FALSE(View().PreProcessMsg(copy));
  EXPECT_FALSE(View().PreProcessMsg(down));
  EXPECT_EQ(grid.Selection()->Range().firstRow.index, 4);
}

TEST_F(TableViewTest, SetSelectionSelectsWholeRowsOrClears) {
  GridControl& grid = View().MainGrid();
  EXPECT_EQ(manager->SetSelection(0, 3, 5), S_OK);
  const CellRange& range = grid.Selection()->Range();
  EXPECT_EQ(range.firstRow.index, 3);
  EXPECT_EQ(range.endRow.index, 5);
  EXPECT_EQ(range.firstColumn.index, 1);
  EXPECT_EQ(range.endColumn.index, 4);
  EXPECT_EQ(grid.Pane().TopRow(), 2);
  EXPECT_EQ(manager->SetSelection(0, 3, 1), S_OK);
  EXPECT_FALSE(grid.Selection()->IsValid());
  manager->SetSelection(0, 3, 5);
  EXPECT_EQ(manager->SetSelection(0x28, 5, 5), S_OK);  // bit 0x10 clear: the main grid
  EXPECT_FALSE(grid.Selection()->IsValid());
}

TEST_F(TableViewTest, ScrollToCellIgnoresADataColumnNotInTheOrder) {
  GridPane& pane = View().MainGrid().Pane();
  EXPECT_EQ(manager->ScrollToCell(0, 50, 9), S_OK);
  EXPECT_EQ(pane.TopRow(), 0);
  EXPECT_EQ(manager->ScrollToCell(0, 50, 1), S_OK);
  EXPECT_EQ(pane.TopRow(), 49);
}

TEST_F(TableViewTest, ShowRowFollowsNewRowsOnlyWhileShowLatestIsOn) {
  GridPane& pane = View().MainGrid().Pane();
  EXPECT_EQ(manager->SetShowLatestRow(0, VARIANT_FALSE), S_OK);
  EXPECT_EQ(manager->ShowRow(0, -1), S_OK);
  EXPECT_EQ(pane.TopRow(), 0);
  EXPECT_EQ(manager->SetShowLatestRow(0, VARIANT_TRUE), S_OK);
  EXPECT_TRUE(View().MainGrid().Options.AlwaysShowLatest);
  EXPECT_EQ(manager->ShowRow(0, -1), S_OK);
  EXPECT_EQ(pane.TopRow(), 100 - pane.FullyVisibleRows());
  EXPECT_EQ(manager->ShowRow(0, 10), S_OK);  // an absolute row becomes the top row
  EXPECT_EQ(pane.TopRow(), 9);
}

TEST_F(TableViewTest, AResizedColumnIsStoredInTheLayoutAndShownAgain) {
  View().MainGrid().ColumnWidthChanged({2, 1}, 70);
  EXPECT_EQ(SavedLayout(), (std::vector<int32_t>{2, 4, 0, 1, 2, 3, 100, 100, 80, 100, 1337}));
  EXPECT_EQ(View().MainGrid().Pane().Column(1)->width, 70);
  EXPECT_EQ(View().SecondGrid().Pane().Column(1)->width, 70);
}

// A layout an older version saved (version 1: the user's order, no widths) is the view's when
// it fits the table: every column at the default width, the one the user sizes at its own;
// a layout of another default width starts afresh.
TEST_F(TableViewTest, AnOlderLayoutKeepsTheUsersOrderAtTheDefaultWidthUntilAnotherDefaultWidth) {
  manager->Destroy(0);
  ASSERT_EQ(LoadLayout({1, 4, 0, 3, 1, 2, 1337}), S_OK);
  ASSERT_EQ(manager->Create(kModuleOptions, *window, host, &messages, table, table, actions, nullptr), S_OK);
  Layout();
  manager->ColumnsChanged(0);
  EXPECT_EQ(Columns().Order(), (std::vector<uint32_t>{0, 3, 1, 2}));
  EXPECT_EQ(ShownWidths(), (std::vector<int>{100, 100, 100}));
  MVN::String text;
  static_cast<TVF::TVF_TableViewMgr*>(manager)->GetCellText(8, 1, 1, MVN::StringInterfaceOut(text));
  EXPECT_EQ(text, L"1,3");

  View().MainGrid().ColumnWidthChanged({2, 1}, 70);  // view column 2: data column 1
  EXPECT_EQ(ShownWidths(), (std::vector<int>{100, 70, 100}));
  EXPECT_EQ(SavedLayout(), (std::vector<int32_t>{2, 4, 0, 3, 1, 2, 110, 80, 110, 110, 1337}));

  Layout();  // the same default width again: nothing changes
  EXPECT_EQ(Columns().Order(), (std::vector<uint32_t>{0, 3, 1, 2}));
  manager->Layout(0, 0, 0, kWindowWidth, kWindowHeight - 39, 60, 80, 100);
  EXPECT_EQ(SavedLayout(), (std::vector<int32_t>{2, 4, 0, 1, 2, 3, 80, 80, 80, 80, 1337}));
}

TEST_F(TableViewTest, ATitleBarResizeReachesTheManagersLayout) {
  GridTitleBar& bar = View().MainGrid().TitleBar();
  ::SendMessageW(bar, WM_LBUTTONDOWN, 0, MAKELPARAM(92, 5));  // 2 pixels right of the first column's edge
  ::SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(110, 5));
  ::SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(110, 5));
  EXPECT_EQ(SavedLayout(), (std::vector<int32_t>{2, 4, 0, 1, 2, 3, 100, 120, 100, 100, 1337}));
  EXPECT_EQ(View().MainGrid().Pane().Column(0)->width, 110);  // rebuilt from the stored width
}

TEST_F(TableViewTest, ACellTheModuleLeavesUnansweredGivesNoText) {
  table->unanswered.insert({1, 2});
  MVN::IMVNString* text = reinterpret_cast<MVN::IMVNString*>(0x1);  // what the caller's stack held
  EXPECT_EQ(static_cast<TVF::TVF_TableViewMgr*>(manager)->GetCellText(8, 1, 2, &text), S_FALSE);
  EXPECT_EQ(text, nullptr);
}

TEST_F(TableViewTest, AMovedColumnIsResentAndAppliedOnlyWhenMovesAreAllowed) {
  TableTest::RecordingObserver* observer = new TableTest::RecordingObserver;
  observer->Watch(View());
  View().MainGrid().OnColumnMoved({2, 1}, {3, 1});
  EXPECT_EQ(observer->Take(), std::vector<std::string>{"0x8014000A 2 3"});
  EXPECT_EQ(Columns().Order(), (std::vector<uint32_t>{0, 1, 3, 2}));
  // The module is asked for the data column the view column shows.
  table->asked.clear();
  MVN::String text;
  static_cast<TVF::TVF_TableViewMgr*>(manager)->GetCellText(8, 1, 2, MVN::StringInterfaceOut(text));
  EXPECT_EQ(text, L"1,3");
  manager->SetOptions(kModuleOptions & ~0x10u);
  View().MainGrid().OnColumnMoved({1, 1}, {3, 1});
  EXPECT_EQ(observer->Take(), std::vector<std::string>{"0x8014000A 1 3"});
  EXPECT_EQ(Columns().Order(), (std::vector<uint32_t>{0, 1, 3, 2}));
  observer->Release();
}

TEST_F(TableViewTest, AClickOnTheGridsCornerClearsBothSelections) {
  View().MainGrid().Selection()->Set({{2, 1}, {3, 1}, {1, 1}, {2, 1}});
  View().SecondGrid().Selection()->Set({{2, 1}, {3, 1}, {1, 1}, {2, 1}});
  ::SendMessageW(View().MainGrid(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_FALSE(View().MainGrid().Selection()->IsValid());
  EXPECT_FALSE(View().SecondGrid().Selection()->IsValid());
}

TEST_F(TableViewTest, SelectionsReachTheModuleWithDataColumns) {
  static_cast<TVF::TVF_TableViewMgr*>(manager)->MoveColumn(0, 3, 1);  // order 0, 3, 1, 2
  actions->Take();
  View().MainGrid().Selection()->Set({{2, 1}, {3, 1}, {1, 1}, {3, 1}});  // whole rows in row mode
  EXPECT_EQ(actions->Take(), std::vector<std::string>{"sel 8 [3,2,3][1,2,3][2,2,3] 3"});
}

// The characters of a view column are those of its data column: the data manager's own
// characters where it has them, else the text of its strings.
TEST_F(TableViewTest, CellCharactersReachTheModuleWithDataColumns) {
  TVF::TVF_TableViewMgr& mgr = *static_cast<TVF::TVF_TableViewMgr*>(manager);
  mgr.MoveColumn(0, 3, 1);  // order 0, 3, 1, 2
  table->texts[{2, 3}] = L"moved";
  table->unanswered = {{2, 1}};
  auto readRow2 = [&](std::vector<HRESULT>& results) {
    std::vector<std::wstring> texts;
    results.clear();
    for (int column = 1; column <= 3; ++column) {
      const wchar_t* text = nullptr;
      results.push_back(mgr.GetCellCharacters(kMainGridFlag, 2, column, &text));
      texts.push_back(text ? text : L"(null)");
    }
    return texts;
  };
  const std::vector<std::wstring> expected{L"moved", L"", L"2,2"};
  const std::vector<HRESULT> expectedResults{S_OK, S_FALSE, S_OK};
  std::vector<HRESULT> results;
  table->asked.clear();
  EXPECT_EQ(readRow2(results), expected);
  EXPECT_EQ(results, expectedResults);
  EXPECT_EQ(table->asked, (std::vector<std::wstring>{L"text 8 2 3", L"text 8 2 1", L"text 8 2 2"}));

  TableTest::CharacterTable* characters = RecreateOverCharacters();
  table->asked.clear();
  EXPECT_EQ(readRow2(results), expected);
  EXPECT_EQ(results, expectedResults);
  EXPECT_EQ(table->asked, (std::vector<std::wstring>{L"chars 8 2 3", L"chars 8 2 1", L"chars 8 2 2"}));
  manager->Destroy(0);  // before the characters' table goes
  characters->Release();
}

// A row's cells at once are those of their data columns, with their flags: from a data manager
// that reads characters, one by one, each text kept apart; from one that reads strings, the
// same.
TEST_F(TableViewTest, RowCharactersReachTheModuleWithDataColumns) {
  TVF::TVF_TableViewMgr& mgr = *static_cast<TVF::TVF_TableViewMgr*>(manager);
  auto readRow2 = [&](TVF::TVF_TableViewMgr& from) {
    const int columns[] = {1, 2, 3};
    const wchar_t* texts[3] = {};
    ULONG flags[3] = {};
    EXPECT_EQ(from.GetRowCharacters(kMainGridFlag, 2, columns, 3, texts, flags), S_OK);
    std::vector<std::wstring> read;
    for (int i = 0; i < 3; ++i) read.push_back(std::wstring(texts[i]) + L" " + std::to_wstring(flags[i]));
    return read;
  };
  mgr.MoveColumn(0, 3, 1);  // order 0, 3, 1, 2
  table->texts[{2, 3}] = L"moved";
  table->flags[{2, 3}] = 4;
  table->unanswered = {{2, 1}};
  const std::vector<std::wstring> expected{L"moved 4", L" 0", L"2,2 0"};
  EXPECT_EQ(readRow2(mgr), expected);

  TableTest::CharacterTable* characters = RecreateOverCharacters();
  table->asked.clear();
  EXPECT_EQ(readRow2(mgr), expected);
  EXPECT_EQ(table->asked, (std::vector<std::wstring>{L"chars 8 2 3", L"flags 8 2 3", L"chars 8 2 1", L"flags 8 2 1",
                                                     L"chars 8 2 2", L"flags 8 2 2"}));
  const int column = 1;
  const wchar_t* text = nullptr;
  EXPECT_EQ(mgr.GetRowCharacters(kMainGridFlag, 2, &column, 1, &text, nullptr), E_POINTER);
  manager->Destroy(0);  // before the characters' table goes
  characters->Release();
}

TEST_F(TableViewTest, CreateAfterTheParentIsUpShowsTheViewAtOnce) {
  manager->Destroy(0);
  WindowMessages messages;
  ASSERT_EQ(manager->Create(kModuleOptions, *window, host, &messages, table, table, actions, nullptr), S_OK);
  ASSERT_TRUE(View().IsWindow());
  Layout();
  EXPECT_EQ(View().MainGrid().Pane().ColumnCount(), 3);
  manager->Destroy(0);
}

TEST(TableViewManager, WithoutAViewTheOperationsFail) {
  ITableViewManager* manager = nullptr;
  ASSERT_EQ(CreateTableViewManager(&manager), S_OK);
  EXPECT_EQ(manager->SetSelection(0, 1, 2), E_FAIL);
  EXPECT_EQ(manager->ColumnsChanged(0), E_FAIL);
  EXPECT_EQ(manager->ShowRow(0, -1), E_FAIL);
  EXPECT_EQ(manager->ExportCsv(0, nullptr), E_FAIL);
  EXPECT_EQ(manager->Layout(0, 0, 0, 10, 10, 60, 100, 100), S_OK);
  EXPECT_EQ(manager->Reserved(0, 0, 0, 0), E_NOTIMPL);
  EXPECT_EQ(manager->Destroy(0), S_OK);
  EXPECT_EQ(manager->Create(0x27A, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), E_FAIL);
  ITableViewMgrInternal* internal = nullptr;
  ASSERT_EQ(manager->QueryInterface(__uuidof(ITableViewMgrInternal), reinterpret_cast<void**>(&internal)), S_OK);
  int width = 0;
  EXPECT_EQ(internal->GetColumnWidth(0, 1, &width), S_OK);  // no data columns: the default width
  EXPECT_EQ(width, 100);
  internal->Release();
  EXPECT_EQ(manager->Release(), 0u);
}

// The view hears the host's events on every subject of the host's object chain: the host
// document interface it is given and the document container above it.
TEST(TableViewHostChain, AttachesToEverySubjectOfTheChain) {
  ZefStandIn::Framework& framework = HostFixture::Host().framework();
  auto* document = new ZefStandIn::HostDocument(new ZefStandIn::HostRecording({100}, 0.001), new ZefStandIn::HostView,
                                                &framework);
  document->AddRef();
  ZEF::IHostDocument* parent = nullptr;
  ASSERT_EQ(document->GetParent(&parent), S_OK);
  ASSERT_EQ(parent, static_cast<ZEF::IHostDocument*>(&document->Container()));
  ZEF::IHostDocument* top = reinterpret_cast<ZEF::IHostDocument*>(1);
  EXPECT_EQ(parent->GetParent(&top), S_FALSE);
  EXPECT_EQ(top, nullptr);
  parent->Release();

  ITableViewManager* manager = nullptr;
  ASSERT_EQ(CreateTableViewManager(&manager), S_OK);
  auto* table = new TableTest::FakeTable(11, 3);
  auto* actions = new TableTest::RecordingActions;
  {
    TableWindow window(*manager, *table, *actions, *static_cast<ZEF::IHostDocument*>(document));
    ASSERT_TRUE(window.Create());
    ASSERT_EQ(window.created, S_OK);
    const ULONG channelsChanged = framework.FrameworkId(ZEF::GUID_HostEventClass, 4);
    EXPECT_EQ(framework.Subjects().Notify(static_cast<ZEF::ISubject*>(document), channelsChanged, nullptr), 1);
    EXPECT_EQ(framework.Subjects().Notify(static_cast<ZEF::ISubject*>(&document->Container()), channelsChanged, nullptr),
              1);
    manager->Destroy(0);
  }
  manager->Release();
  table->Release();
  actions->Release();
  document->Release();
}

// A table view opened as the host opens a module's views: over the host file document of a
// recording (its op 7 object passes the channel queries on to the recording). It shows the
// recording's channel titles, and after a rename "channels changed" on either subject of the
// chain brings the new title.
TEST(TableViewHostChain, ShowsTheRecordingsChannelTitlesAndFollowsARename) {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  ZefStandIn::Framework& framework = host.framework();
  ZefStandIn::Rec::RecordingData data;
  data.channels = {{"Aorta", "mmHg"}, {"Left ventricle", "mmHg"}};
  data.records.push_back({0.001, 0.0, {std::vector<float>(10, 1.0f), std::vector<float>(10, 2.0f)}});
  ZefStandIn::HostFileChain chain(host.log(), new ZefStandIn::HostRecording(data), &framework, &framework);
  ZefStandIn::HostRecording* recording = &chain.Recording();
  ZefStandIn::HostDocument* document = &chain.Document();

  ITableViewManager* manager = nullptr;
  ASSERT_EQ(CreateTableViewManager(&manager), S_OK);
  auto* table = new TableTest::FakeTable(11, 3);
  auto* actions = new TableTest::RecordingActions;
  {
    TableWindow window(*manager, *table, *actions, *chain.HostDocumentInterface());
    ASSERT_TRUE(window.Create());
    TVF_TableView& view = *static_cast<TVF::TVF_TableViewMgr*>(manager)->View();
    ASSERT_EQ(view.MainGrid().ChannelTitles.size(), 2u);
    EXPECT_EQ(view.MainGrid().ChannelTitles.at(0), L"Aorta");
    EXPECT_EQ(view.MainGrid().ChannelTitles.at(1), L"Left ventricle");
    const ULONG channelsChanged = framework.FrameworkId(ZEF::GUID_HostEventClass, 4);
    struct Case {
      ZEF::ISubject* subject;
      const wchar_t* name;
    } cases[] = {{static_cast<ZEF::ISubject*>(document), L"LV"},
                 {static_cast<ZEF::ISubject*>(&document->Container()), L"Ventricle"}};
    for (const Case& c : cases) {
      recording->SetChannelName(1, c.name);
      c.subject->Notify(channelsChanged, nullptr);
      EXPECT_EQ(view.MainGrid().ChannelTitles.at(1), c.name);
      EXPECT_EQ(view.SecondGrid().ChannelTitles.at(1), view.MainGrid().ChannelTitles.at(1));
    }
    // A channel added to the recording is counted at the next "channels changed".
    recording->AddChannel(L"Femoral", L"mmHg");
    document->Container().Notify(channelsChanged, nullptr);
    ASSERT_EQ(view.MainGrid().ChannelTitles.size(), 3u);
    EXPECT_EQ(view.MainGrid().ChannelTitles.at(2), L"Femoral");
    manager->Destroy(0);
  }
  manager->Release();
  table->Release();
  actions->Release();
}

}  // namespace
