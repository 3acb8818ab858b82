#pragma once
// The table-view framework's contract with the module. Both ends of every interface here
// live in the module: the framework implements the manager (and forwards the data manager
// and the action handler through it), the module's views implement the data manager, the
// row information and the action handler.
//
// Conventions of all of them:
// - grid flag: only bit 0x10 is tested (set: the second grid; clear: the main grid, flag 8);
//   callers may set other bits.
// - row index 0 is the header (column titles), data row r is r + 1; column index 0 is the
//   row-label column, data column c is c + 1. Row ranges are [first, end).
// - texts cross as IMVNString; an out-parameter carries one reference for the caller.
// - booleans are VARIANT_BOOL (-1 true, 0 false) in a 32-bit slot.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "foundation/BinStream.h"
#include "foundation/MVNInterfaces.h"
#include "platform/zef/include/ZefFramework.h"
#include "platform/zef/include/ZefSlots.h"

// One column of a reported selection: absolute column index and the row range [first, end).
struct ColumnSpan {
  int32_t column;
  int32_t firstRow;
  int32_t endRow;
};
static_assert(sizeof(ColumnSpan) == 12 && offsetof(ColumnSpan, firstRow) == 4 && offsetof(ColumnSpan, endRow) == 8,
              "a span is three int32 words");

// Column services the framework's own window and renderers call on the manager.
struct ITableViewMgrInternal : IUnknown {
  // 3: E_FAIL when the source lies beyond the column order.
  virtual HRESULT STDMETHODCALLTYPE MoveColumn(ULONG reserved, int fromViewColumn, int toViewColumn) = 0;
  // 4: E_FAIL, with the default width, for a column beyond the width list.
  virtual HRESULT STDMETHODCALLTYPE GetColumnWidth(ULONG reserved, int viewColumn, int* width) = 0;
  // 5: E_FAIL for a column beyond the width list.
  virtual HRESULT STDMETHODCALLTYPE SetColumnWidth(ULONG reserved, int viewColumn, int width) = 0;
};

// The module's table: texts and flags by absolute row and column index.
struct ITableDataManager : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCellText(ULONG grid, int row, int column, MVN::IMVNString** text) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE GetCellFlags(ULONG grid, int row, int column, ULONG* flags) = 0;          // 4
  // 5: columns including the row-label column.
  virtual HRESULT STDMETHODCALLTYPE GetCount(ULONG grid, ULONG* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExtraText(ULONG grid, MVN::IMVNString** text) = 0;   // 6
  virtual HRESULT STDMETHODCALLTYPE GetTableTitle(ULONG grid, MVN::IMVNString** text) = 0;  // 7
};

// A data manager's cell texts as characters, without a string each: what a long run of cells
// read for a text costs. Optional: a data manager without it answers GetCellText alone.
struct ITableCellCharacters : IUnknown {
  // 3: the cell's text as GetCellText gives it, ended by a zero, which stays valid until the
  // next call on the object; "" (with GetCellText's result) where GetCellText gives no text.
  virtual HRESULT STDMETHODCALLTYPE GetCellCharacters(ULONG grid, int row, int column, const wchar_t** text) = 0;
};

// The same for several cells of one row at once, with each cell's flags as GetCellFlags gives
// them: one call per row of a long table read for a text. Optional, beside ITableCellCharacters.
struct ITableRowCharacters : IUnknown {
  // 3: for each i below count, texts[i] and flags[i] of the cell at (grid, row, columns[i]), as
  // GetCellCharacters and GetCellFlags give them; the texts stay valid until the next call on
  // the object. E_POINTER (nothing written) for a null array where count is not 0.
  virtual HRESULT STDMETHODCALLTYPE GetRowCharacters(ULONG grid, int row, const int* columns, ULONG count,
                                                     const wchar_t** texts, ULONG* flags) = 0;
};

struct ITableStoredRowInfo : IUnknown {
  // 3: rows of the grid including the header row.
  virtual HRESULT STDMETHODCALLTYPE GetRowCount(ULONG grid, ULONG* count) = 0;
};

// The module's receiver of what the user does in a grid.
struct ITableUserActionHandler : IUnknown {
  // 3: grid flag | 1 when the user changed it; without a valid selection one span {0, 0, 0}.
  virtual HRESULT STDMETHODCALLTYPE SelectionChanged(ULONG grid, const ColumnSpan* spans, ULONG count) = 0;
  // 4: grid flag | kind (1 click, 2 double click, 4 right button).
  virtual HRESULT STDMETHODCALLTYPE HeaderDoubleClick(ULONG flags, int row, int column) = 0;
  virtual HRESULT STDMETHODCALLTYPE CellEdited(ULONG grid, int row, int column, MVN::IMVNString* text) = 0;  // 5
  // 6: kind 1 clear the cell (flags carry the edge flags; S_OK: handled), kind 2 a context-menu
  // entry chosen (value: its index).
  virtual HRESULT STDMETHODCALLTYPE CellAction(ULONG flags, ULONG kind, int row, int column, ULONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowLatestToggled(ULONG grid, VARIANT_BOOL on) = 0;  // 7
};

// Optional, found by QueryInterface on the data manager: a column's title and units.
struct IColumnTitleInfo : IUnknown {
  ZEF_RESERVED_SLOTS(3, 13)
  virtual HRESULT STDMETHODCALLTYPE GetColumnTitle(int column, MVN::IMVNString** text) = 0;  // 13
  virtual HRESULT STDMETHODCALLTYPE GetColumnUnits(int column, MVN::IMVNString** text) = 0;  // 14
};

// Optional, given to Create: the entries of a cell's context menu.
struct ITableRowMenuProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEntryCount(ULONG reserved, int row, int column, ULONG* count) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE GetEntryText(ULONG reserved, int row, int column, ULONG entry,
                                                 MVN::IMVNString** text) = 0;  // 4
};

struct ITableViewManager : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Create(ULONG options, HWND parent, IUnknown* hostObject,
                                           ZEF::IMessageHandler* messageHandler, ITableDataManager* data,
                                           ITableStoredRowInfo* rowInfo, ITableUserActionHandler* actions,
                                           IUnknown* rowMenu) = 0;                             // 3
  virtual HRESULT STDMETHODCALLTYPE Layout(ULONG reserved, int x, int y, int width, int height, int rowNumberWidth,
                                           int defaultColumnWidth, int secondGridHeight) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE Destroy(ULONG reserved) = 0;                              // 5
  virtual HRESULT STDMETHODCALLTYPE ColumnsChanged(ULONG reserved) = 0;                       // 6
  virtual HRESULT STDMETHODCALLTYPE ScrollToCell(ULONG reserved, int row, int dataColumn) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE SetSelection(ULONG grid, int firstRow, int endRow) = 0;   // 8
  virtual HRESULT STDMETHODCALLTYPE SelectCells(ULONG grid, int dataColumn, int firstRow, int endRow) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE SetOptions(ULONG options) = 0;                            // 10
  virtual HRESULT STDMETHODCALLTYPE AddToTabulon(ULONG reserved) = 0;                         // 11
  virtual HRESULT STDMETHODCALLTYPE LoadLayout(ULONG reserved, MVN::IBinInStream* stream) = 0;   // 12
  virtual HRESULT STDMETHODCALLTYPE SaveLayout(ULONG reserved, MVN::IBinOutStream* stream) = 0;  // 13
  virtual HRESULT STDMETHODCALLTYPE Reserved(ULONG a1, ULONG a2, ULONG a3, ULONG a4) = 0;   // 14: E_NOTIMPL
  // 15: a negative row, or one not below the grid's row count, shows the last row.
  virtual HRESULT STDMETHODCALLTYPE ShowRow(ULONG grid, int row) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetShowLatestRow(ULONG reserved, VARIANT_BOOL on) = 0;    // 16
  // 17: path null asks the user.
  virtual HRESULT STDMETHODCALLTYPE ExportCsv(ULONG reserved, MVN::IMVNString* path) = 0;
};

// A new table-view manager with one reference in *out; E_OUTOFMEMORY (and null) when none
// could be made.
HRESULT CreateTableViewManager(ITableViewManager** out);

MVN_DECLARE_IID(ITableViewManager, IID_ITableViewManager, 0xc589bdb2, 0x28d5, 0x4055, 0xbe, 0x50, 0xc7, 0x4c, 0x25, 0x26, 0x19, 0xe9)
MVN_DECLARE_IID(ITableViewMgrInternal, IID_ITableViewMgrInternal, 0x03d68628, 0x8dcf, 0x44d8, 0x8e, 0x33, 0x58, 0x35, 0xa2, 0x52, 0xaa, 0x2f)
MVN_DECLARE_IID(ITableDataManager, IID_ITableDataManager, 0xb0c0d59f, 0x6f26, 0x453d, 0xa5, 0xdb, 0xd7, 0xef, 0x0b, 0x66, 0x25, 0xed)
MVN_DECLARE_IID(ITableCellCharacters, IID_ITableCellCharacters, 0x885048f4, 0xdb94, 0x44e1, 0x9e, 0xb7, 0x3d, 0x1a, 0x63, 0xc1, 0x38, 0xa5)
MVN_DECLARE_IID(ITableRowCharacters, IID_ITableRowCharacters, 0xff304ef6, 0xf800, 0x48d8, 0x81, 0xf2, 0x8e, 0xf1, 0xf4, 0xb4, 0x5a, 0x4b)
MVN_DECLARE_IID(ITableStoredRowInfo, IID_ITableStoredRowInfo, 0x7c953ea1, 0x7a8e, 0x46d6, 0x85, 0x24, 0xa1, 0xab, 0xd0, 0x70, 0x81, 0x13)
MVN_DECLARE_IID(ITableUserActionHandler, IID_ITableUserActionHandler, 0x05d13d89, 0x824a, 0x490d, 0x8c, 0xf6, 0xd5, 0x71, 0x12, 0x24, 0x41, 0xc8)
MVN_DECLARE_IID(IColumnTitleInfo, IID_IColumnTitleInfo, 0x365e0eee, 0xc4c3, 0x409e, 0xa1, 0xf2, 0xb2, 0x7a, 0xf2, 0x67, 0x8f, 0xf3)
MVN_DECLARE_IID(ITableRowMenuProvider, IID_ITableRowMenuProvider, 0xee68b0dd, 0x4a47, 0x484a, 0xa2, 0x92, 0xc6, 0x67, 0x7f, 0x49, 0x23, 0x51)
