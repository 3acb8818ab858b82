#pragma once
// Fakes of the table-view tests: a small in-memory table (data manager and row information),
// a recording action handler, a recording observer of a grid's subject, a renderer that
// records the pane's calls, and a grid in a test window.
#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ComObject.h"
#include "hostbinding/messages/EventHandlers.h"
#include "hostbinding/docview/ITableViewManager.h"
#include "tableview/EventGridControl.h"
#include "tableview/GridPane.h"
#include "tests/platform/owl/OwlTestSupport.h"

namespace TableTest {

// Rows and columns count the header row and the row-label column. A cell's text is
// "r,c" unless set; flags are 0 unless set.
class FakeTable final : public MVN::SimpleUnknownImp2<ITableDataManager, ITableStoredRowInfo> {
 public:
  FakeTable(int rows, int columns) : rows(rows), columns(columns) { AddRef(); }

  HRESULT STDMETHODCALLTYPE GetCellText(ULONG grid, int row, int column, MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE GetCellFlags(ULONG grid, int row, int column, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE GetCount(ULONG, ULONG* count) override;
  HRESULT STDMETHODCALLTYPE GetExtraText(ULONG, MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE GetTableTitle(ULONG, MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE GetRowCount(ULONG, ULONG* count) override;

  // The cell's text as GetCellText gives it; false for a cell it leaves unanswered.
  bool TextOf(ULONG grid, int row, int column, std::wstring& text) const;

  int rows;
  int columns;
  std::map<std::pair<int, int>, std::wstring> texts;
  std::map<std::pair<int, int>, ULONG> flags;
  std::wstring secondGridPrefix;  // put in front of every text of the second grid (flag 16)
  std::set<std::pair<int, int>> unanswered;  // cells answered S_FALSE with the text untouched
  std::vector<std::wstring> asked;  // "text g r c" / "flags g r c"
};

// The same table, which gives its cells as characters too, each such call asked as
// "chars g r c".
class CharacterTable final
    : public MVN::SimpleUnknownImp3<ITableDataManager, ITableStoredRowInfo, ITableCellCharacters> {
 public:
  explicit CharacterTable(FakeTable& table) : table_(table) { AddRef(); }

  HRESULT STDMETHODCALLTYPE GetCellText(ULONG grid, int row, int column, MVN::IMVNString** text) override {
    return table_.GetCellText(grid, row, column, text);
  }
  HRESULT STDMETHODCALLTYPE GetCellFlags(ULONG grid, int row, int column, ULONG* flags) override {
    return table_.GetCellFlags(grid, row, column, flags);
  }
  HRESULT STDMETHODCALLTYPE GetCount(ULONG grid, ULONG* count) override { return table_.GetCount(grid, count); }
  HRESULT STDMETHODCALLTYPE GetExtraText(ULONG grid, MVN::IMVNString** text) override {
    return table_.GetExtraText(grid, text);
  }
  HRESULT STDMETHODCALLTYPE GetTableTitle(ULONG grid, MVN::IMVNString** text) override {
    return table_.GetTableTitle(grid, text);
  }
  HRESULT STDMETHODCALLTYPE GetRowCount(ULONG grid, ULONG* count) override { return table_.GetRowCount(grid, count); }
  HRESULT STDMETHODCALLTYPE GetCellCharacters(ULONG grid, int row, int column, const wchar_t** text) override;

 private:
  FakeTable& table_;
  std::wstring last_;
};

// Every call as one line: "sel 9 [1,1,2][2,1,2] 2", "click 9 0 1", "edit 9 r c 'text'",
// "action f k r c v", "latest 9 -1".
class RecordingActions final : public MVN::SimpleUnknownImp1<ITableUserActionHandler> {
 public:
  RecordingActions() { AddRef(); }

  HRESULT STDMETHODCALLTYPE SelectionChanged(ULONG grid, const ColumnSpan* spans, ULONG count) override;
  HRESULT STDMETHODCALLTYPE HeaderDoubleClick(ULONG flags, int row, int column) override;
  HRESULT STDMETHODCALLTYPE CellEdited(ULONG grid, int row, int column, MVN::IMVNString* text) override;
  HRESULT STDMETHODCALLTYPE CellAction(ULONG flags, ULONG kind, int row, int column, ULONG value) override;
  HRESULT STDMETHODCALLTYPE ShowLatestToggled(ULONG grid, VARIANT_BOOL on) override;

  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  HRESULT cellActionAnswer = S_OK;
  std::vector<std::string> calls;
};

// The grid events heard on a subject: "0x80140007 2 57" (id, then the data words).
class RecordingObserver final : public MVN::SimpleUnknownImp1<ZEF::IObserver> {
 public:
  RecordingObserver() { AddRef(); }
  // Registers for the four grid events on the subject.
  void Watch(ZEF::ISubject& subject);

  HRESULT STDMETHODCALLTYPE AttachToSubject(ZEF::ISubject*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Notify(IUnknown* source, ULONG id, LONG value, const void* parameters) override;

  std::vector<std::string> Take() { return std::exchange(heard, {}); }
  std::vector<std::string> heard;
};

// Answers true from PaintColumn and records the pane's calls, one line each.
class RecordingRenderer : public TVF_Grid::GridRenderer {
 public:
  void BeginPaint() override { calls.push_back("begin"); }
  void PrepareColumn(const TVF_Grid::CellAddress& cell) override;
  bool PaintColumn(OWL::TDC& dc, const TVF_Grid::ColumnArea& area, TVF_Grid::RowPosCursor& rows,
                   const TVF_Grid::GridPosition& endRow, int32_t& widest, int32_t& lowest) override;
  void PrepareRow(const TVF_Grid::GridPosition&) override {}
  void SetCellColours(OWL::TDC&, const TVF_Grid::CellAddress&, int32_t, const COLORREF*) override {}
  void PaintCell(OWL::TDC& dc, const TVF_Grid::CellAddress& cell, const OWL::TRect& rect, bool selected) override;
  void EndPaint() override { calls.push_back("end"); }

  std::vector<std::string> calls;
  bool fillCells = false;  // fills each cell in RowColour of its row
  static COLORREF RowColour(int row) { return RGB((row * 37) % 256, 90, 200); }
};

constexpr int kFrameWidth = 400;
constexpr int kFrameHeight = 300;
constexpr int kRowNumberWidth = 40;
constexpr int kColumnWidth = 50;

// A grid filling a test window, over a fake table of dataRows x dataColumns (columns of
// kColumnWidth), attached to the recording handler, with its selection made.
class GridFixture {
 public:
  GridFixture(int dataRows, int dataColumns, bool rowSelectMode = false);
  ~GridFixture();

  TVF_Grid::EventGridControl& Grid() const { return *grid; }
  TVF_Grid::GridPane& Pane() const { return grid->Pane(); }
  // Columns of the given widths in place of the table's (the table's count follows).
  void SetColumns(const std::vector<int>& widths);
  void SetDataRows(int rows);
  void Resize(int width, int height);
  // A real WM_KEYDOWN through the grid's key pre-translation.
  bool Key(UINT key);
  std::string RangeText() const;  // "rows 1-3 cols 2-4" (absolute, end exclusive) or "none"

  OwlTest::TestFrame frame;
  FakeTable* table;
  RecordingActions* actions;
  TVF_Grid::EventGridControl* grid;
};

// The module window's message handler, through which the host's messages reach the table.
class WindowMessages final : public ZEFMessageHandler {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

constexpr int kHostWindowWidth = 500;
constexpr int kHostWindowHeight = 400;

// The module window of a table: it creates the table with the options in its set-up, before
// the layer's own set-up makes the children.
class TableHostWindow : public OWL::TWindow {
 public:
  TableHostWindow(ITableViewManager& manager, FakeTable& table, RecordingActions& actions, IUnknown& host,
                  ULONG options);
  void SetupWindow() override;

  HRESULT created = E_UNEXPECTED;
  WindowMessages messages;

 private:
  ITableViewManager& manager_;
  FakeTable& table_;
  RecordingActions& actions_;
  IUnknown& host_;
  ULONG options_;
};

}  // namespace TableTest
