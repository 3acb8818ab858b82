/*
 * Stands in for what surrounds a table grid in tests: cell data, user-action handling, event
 * listening and drawing. The fakes turn the cell requests and callbacks they record into plain
 * text lines, so a test compares strings in call order. Both table fakes draw their cell text from
 * one lookup and log into one list, which keeps mixed requests in sequence. The fixture joins a
 * real grid to these fakes, while the host window has the view manager create the table over the
 * same fakes. Counts held by the fake table include the header row and label column.
 */
#include "tests/tableview/TableFakes.h"

#include <cstdio>
#include <sstream>

#include "foundation/String.h"
#include "tableview/GridEvents.h"
#include "tests/support/HostFixture.h"

namespace TableTest {

namespace {

// Keeps the low byte of each wide character, so only ASCII comes through unchanged: U+0141 would
// turn into 0x41, "A".
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Pads to eight digits, so 0x2A gives "0x0000002A"; with the terminator that is 11 of the 16
// characters.
std::string Hex(ULONG value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(value));
  return buffer;
}

}  // namespace

// The unanswered set is checked first: it wins over a set text and leaves the caller's string as
// it was. The prefix goes on set and default texts alike, so with prefix "B:" cell 2,3 of the
// second grid gives "B:2,3". The grid value must equal the flag exactly; a combination of flags
// gets no prefix.
bool FakeTable::TextOf(ULONG grid, int row, int column, std::wstring& text) const {
  if (unanswered.count({row, column})) return false;
  auto found = texts.find({row, column});
  text = found != texts.end() ? found->second : std::to_wstring(row) + L"," + std::to_wstring(column);
  if (grid == TVF_Grid::kSecondGridFlag) text = secondGridPrefix + text;
  return true;
}

HRESULT STDMETHODCALLTYPE FakeTable::GetCellText(ULONG grid, int row, int column, MVN::IMVNString** text) {
  // Logged before the lookup, so a request that ends in S_FALSE shows up too.
  asked.push_back(L"text " + std::to_wstring(grid) + L" " + std::to_wstring(row) + L" " + std::to_wstring(column));
  std::wstring value;
  if (!TextOf(grid, row, column, value)) return S_FALSE;
  return MVN::String(value.c_str()).CopyTo(text);
}

// The pointer handed out belongs to last_: it holds only until the next call here or the end of
// this object, and the caller must not free it.
HRESULT STDMETHODCALLTYPE CharacterTable::GetCellCharacters(ULONG grid, int row, int column, const wchar_t** text) {
  table_.asked.push_back(L"chars " + std::to_wstring(grid) + L" " + std::to_wstring(row) + L" " +
                         std::to_wstring(column));
  const bool answered = table_.TextOf(grid, row, column, last_);
  // TextOf leaves its output alone for an unanswered cell, so without this the previous cell's
  // characters would be handed out again.
  if (!answered) last_.clear();
  *text = last_.c_str();
  return answered ? S_OK : S_FALSE;
}

// The parameter is named out because flags would hide the member map searched below.
HRESULT STDMETHODCALLTYPE FakeTable::GetCellFlags(ULONG grid, int row, int column, ULONG* out) {
  asked.push_back(L"flags " + std::to_wstring(grid) + L" " + std::to_wstring(row) + L" " + std::to_wstring(column));
  auto found = flags.find({row, column});
  *out = found != flags.end() ? found->second : 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeTable::GetCount(ULONG, ULONG* count) {
  *count = static_cast<ULONG>(columns);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeTable::GetExtraText(ULONG, MVN::IMVNString** text) { return MVN::String().CopyTo(text); }

HRESULT STDMETHODCALLTYPE FakeTable::GetTableTitle(ULONG, MVN::IMVNString** text) {
  return MVN::String(L"Fake table").CopyTo(text);
}

HRESULT STDMETHODCALLTYPE FakeTable::GetRowCount(ULONG, ULONG* count) {
  *count = static_cast<ULONG>(rows);
  return S_OK;
}

// The span count closes the line: one span of column 1, rows 1 to 2, on grid 9 gives "sel 9
// [1,1,2] 1". With no spans two blanks stand before the 0.
HRESULT STDMETHODCALLTYPE RecordingActions::SelectionChanged(ULONG grid, const ColumnSpan* spans, ULONG count) {
  std::ostringstream line;
  line << "sel " << grid << " ";
  for (ULONG i = 0; i < count; ++i)
    line << "[" << spans[i].column << "," << spans[i].firstRow << "," << spans[i].endRow << "]";
  line << " " << count;
  calls.push_back(line.str());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingActions::HeaderDoubleClick(ULONG flags, int row, int column) {
  calls.push_back("click " + std::to_string(flags) + " " + std::to_string(row) + " " + std::to_string(column));
  return S_OK;
}

// The edit is recorded first, then answered with E_NOTIMPL, so the caller gets a failure code for
// every edit.
HRESULT STDMETHODCALLTYPE RecordingActions::CellEdited(ULONG grid, int row, int column, MVN::IMVNString* text) {
  MVN::String value;
  value.CopyFromInterface(text);
  calls.push_back("edit " + std::to_string(grid) + " " + std::to_string(row) + " " + std::to_string(column) + " '" +
                  Narrow(value.c_str()) + "'");
  return E_NOTIMPL;
}

// A test sets cellActionAnswer beforehand to choose the result the caller sees; the call is
// recorded whatever that is.
HRESULT STDMETHODCALLTYPE RecordingActions::CellAction(ULONG flags, ULONG kind, int row, int column, ULONG value) {
  calls.push_back("action " + std::to_string(flags) + " " + std::to_string(kind) + " " + std::to_string(row) + " " +
                  std::to_string(column) + " " + std::to_string(value));
  return cellActionAnswer;
}

// VARIANT_TRUE is -1, so switching on is recorded as -1, not 1.
HRESULT STDMETHODCALLTYPE RecordingActions::ShowLatestToggled(ULONG grid, VARIANT_BOOL on) {
  calls.push_back("latest " + std::to_string(grid) + " " + std::to_string(on));
  return S_OK;
}

void RecordingObserver::Watch(ZEF::ISubject& subject) {
  // An id added here that carries data also needs a case in Notify, or its line will hold the id
  // alone.
  for (ULONG id : {TVF_Grid::kEventLeftColumnChanged, TVF_Grid::kEventColumnResized, TVF_Grid::kEventColumnMoved,
                   TVF_Grid::kEventBackgroundClicked})
    subject.RegisterObserver(this, id, nullptr);
}

// The id decides how many 32-bit words are read from parameters. A background click or an unlisted
// id reads none, so parameters may then be null; for the other three it must point to at least the
// one or two words counted here.
HRESULT STDMETHODCALLTYPE RecordingObserver::Notify(IUnknown*, ULONG id, LONG, const void* parameters) {
  int words = 0;
  switch (id) {
    case TVF_Grid::kEventLeftColumnChanged: words = 1; break;
    case TVF_Grid::kEventColumnResized:
    case TVF_Grid::kEventColumnMoved: words = 2; break;
    default: break;
  }
  std::string line = Hex(id);
  const auto* data = static_cast<const int32_t*>(parameters);
  for (int i = 0; i < words; ++i) line += " " + std::to_string(data[i]);
  heard.push_back(line);
  return S_OK;
}

void RecordingRenderer::PrepareColumn(const TVF_Grid::CellAddress& cell) {
  calls.push_back("column " + std::to_string(cell.column.index) + " from row " + std::to_string(cell.row.index));
}

// The row cursor and both output numbers stay as the caller passed them.
bool RecordingRenderer::PaintColumn(OWL::TDC&, const TVF_Grid::ColumnArea& area, TVF_Grid::RowPosCursor&,
                                    const TVF_Grid::GridPosition& endRow, int32_t&, int32_t&) {
  calls.push_back("paint " + std::to_string(area.column) + " x " + std::to_string(area.left) + "-" +
                  std::to_string(area.right) + " end " + std::to_string(endRow.index));
  return true;
}

void RecordingRenderer::PaintCell(OWL::TDC& dc, const TVF_Grid::CellAddress& cell, const OWL::TRect& rect, bool selected) {
  // The colour tells rows apart in the painted pixels: row 7 gives red 7 * 37 % 256 = 3. As 37 is
  // odd, the reds repeat only after 256 rows.
  if (fillCells) dc.FillRect(rect, OWL::TBrush(OWL::TColor(RowColour(cell.row.index))));
  calls.push_back("cell " + std::to_string(cell.row.index) + "," + std::to_string(cell.column.index) +
                  (selected ? " selected" : ""));
}

// Order matters: SetColumns and SetDataRows write through table, grid and pane, so they come after
// those are made and attached. Ten data rows by four data columns make a table of 11 by 5.
GridFixture::GridFixture(int dataRows, int dataColumns, bool rowSelectMode) {
  HostFixture::Host();  // the subject service
  frame.Create();
  table = new FakeTable(dataRows + 1, dataColumns + 1);
  actions = new RecordingActions;
  grid = new TVF_Grid::EventGridControl(&frame);
  grid->SetRowNumberWidth(kRowNumberWidth);
  grid->Options.RowSelectMode = rowSelectMode;
  grid->Create();
  grid->Attach(table, table, actions, nullptr, TVF_Grid::kMainGridFlag);
  grid->CreateSelection();
  SetColumns(std::vector<int>(static_cast<size_t>(dataColumns), kColumnWidth));
  Resize(kFrameWidth, kFrameHeight);
  SetDataRows(dataRows);
}

// The fixture's own references, taken in the fakes' constructors, keep table and handler alive
// while the frame is destroyed; they are given up only afterwards.
GridFixture::~GridFixture() {
  frame.Destroy();
  table->Release();
  actions->Release();
}

// Column indexes start at 0 but titles at 1, and the table's count adds the label column: widths
// {50, 80} give C1 and C2 at indexes 0 and 1, and a count of 3.
void GridFixture::SetColumns(const std::vector<int>& widths) {
  TVF_Grid::GridPane& pane = Pane();
  pane.ClearColumns();
  for (size_t i = 0; i < widths.size(); ++i) {
    std::wstring title = L"C" + std::to_wstring(i + 1);
    pane.AddColumn(std::make_unique<TVF_Grid::UniformGridColumn>(*grid, static_cast<int32_t>(i), title.c_str(), widths[i]));
  }
  table->columns = static_cast<int>(widths.size()) + 1;
  grid->SetColumnCount({table->columns, 1});
  grid->UpdateScrollBars(true);
  pane.Invalidate(true);
}

void GridFixture::SetDataRows(int rows) {
  // The table changes first, so a row count asked for during the grid's update already agrees with
  // it.
  table->rows = rows + 1;
  grid->SetRowCount({rows + 1, 1});
}

void GridFixture::Resize(int width, int height) {
  ::SetWindowPos(*grid, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Hands the message straight to the grid without a message loop, with a repeat count of 1, and
// returns the grid's own answer.
bool GridFixture::Key(UINT key) {
  MSG message{*grid, WM_KEYDOWN, key, 1, 0, {0, 0}};
  return grid->PreTranslateKey(message);
}

std::string GridFixture::RangeText() const {
  const TVF_Grid::CellRange& r = grid->Selection()->Range();
  if (!r.IsValid()) return "none";
  return "rows " + std::to_string(r.firstRow.index) + "-" + std::to_string(r.endRow.index) + " cols " +
         std::to_string(r.firstColumn.index) + "-" + std::to_string(r.endColumn.index);
}

// Keeps plain references without AddRef, so manager, table, handler and host must outlive this
// window.
TableHostWindow::TableHostWindow(ITableViewManager& manager, FakeTable& table, RecordingActions& actions,
                                 IUnknown& host, ULONG options)
    : TWindow(nullptr, L"Table"), manager_(manager), table_(table), actions_(actions), host_(host), options_(options) {
  Attr.Style = WS_POPUP;
  Attr.W = kHostWindowWidth;
  Attr.H = kHostWindowHeight;
}

// Creation waits until here because it needs the window's handle. The result is kept in created,
// whose initial E_UNEXPECTED shows that set-up has not run; the base set-up follows even when
// creation fails.
void TableHostWindow::SetupWindow() {
  created = manager_.Create(options_, GetHandle(), &host_, &messages, &table_, &table_, &actions_, nullptr);
  TWindow::SetupWindow();
}

}  // namespace TableTest
