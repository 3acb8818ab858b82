#pragma once
// The table-view framework's manager interface, as the document and the Table View window
// call it. The framework's other interfaces (data manager, stored-row information, user
// actions) are its own; only their names are needed here.
#include <windows.h>

#include "foundation/BinStream.h"
#include "foundation/MVNInterfaces.h"
#include "platform/zef/include/ZefFramework.h"

struct ITableDataManager;
struct ITableStoredRowInfo;
struct ITableUserActionHandler;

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

MVN_DECLARE_IID(ITableViewManager, IID_ITableViewManager, 0xc589bdb2, 0x28d5, 0x4055, 0xbe, 0x50, 0xc7, 0x4c, 0x25, 0x26, 0x19, 0xe9)
