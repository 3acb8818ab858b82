#pragma once
// The table-view manager: the module's handle on one table view. It owns the view window,
// keeps the user's column layout (saved with the document), and stands between the
// framework and the module, turning every view column into the module's data column.
#include <memory>
#include <string>
#include <vector>

#include "foundation/ComObject.h"
#include "hostbinding/docview/ITableViewManager.h"
#include "hostbinding/framework/ComPtr.h"
#include "tableview/ColumnLayout.h"

namespace TVF {

class TVF_TableView;

class TVF_TableViewMgr final
    : public MVN::detail::SimpleUnknownImpl<0, ITableViewManager, ITableViewMgrInternal, ITableUserActionHandler,
                                            ITableDataManager, ITableCellCharacters, ITableRowCharacters> {
 public:
  TVF_TableViewMgr();
  ~TVF_TableViewMgr() override;

  // ITableViewManager
  HRESULT STDMETHODCALLTYPE Create(ULONG options, HWND parent, IUnknown* hostObject, ZEF::IMessageHandler* messageHandler,
                                   ITableDataManager* data, ITableStoredRowInfo* rowInfo,
                                   ITableUserActionHandler* actions, IUnknown* rowMenu) override;
  HRESULT STDMETHODCALLTYPE Layout(ULONG, int x, int y, int width, int height, int rowNumberWidth,
                                   int defaultColumnWidth, int secondGridHeight) override;
  HRESULT STDMETHODCALLTYPE Destroy(ULONG) override;
  HRESULT STDMETHODCALLTYPE ColumnsChanged(ULONG) override;
  HRESULT STDMETHODCALLTYPE ScrollToCell(ULONG, int row, int dataColumn) override;
  HRESULT STDMETHODCALLTYPE SetSelection(ULONG grid, int firstRow, int endRow) override;
  HRESULT STDMETHODCALLTYPE SelectCells(ULONG grid, int dataColumn, int firstRow, int endRow) override;
  HRESULT STDMETHODCALLTYPE SetOptions(ULONG options) override;
  HRESULT STDMETHODCALLTYPE AddToTabulon(ULONG) override;
  HRESULT STDMETHODCALLTYPE LoadLayout(ULONG, MVN::IBinInStream* stream) override;
  HRESULT STDMETHODCALLTYPE SaveLayout(ULONG, MVN::IBinOutStream* stream) override;
  HRESULT STDMETHODCALLTYPE Reserved(ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ShowRow(ULONG grid, int row) override;
  HRESULT STDMETHODCALLTYPE SetShowLatestRow(ULONG, VARIANT_BOOL on) override;
  HRESULT STDMETHODCALLTYPE ExportCsv(ULONG, MVN::IMVNString* path) override;

  // ITableViewMgrInternal
  HRESULT STDMETHODCALLTYPE MoveColumn(ULONG, int fromViewColumn, int toViewColumn) override;
  HRESULT STDMETHODCALLTYPE GetColumnWidth(ULONG, int viewColumn, int* width) override;
  HRESULT STDMETHODCALLTYPE SetColumnWidth(ULONG, int viewColumn, int width) override;

  // ITableUserActionHandler, forwarded with the columns translated
  HRESULT STDMETHODCALLTYPE SelectionChanged(ULONG grid, const ColumnSpan* spans, ULONG count) override;
  HRESULT STDMETHODCALLTYPE HeaderDoubleClick(ULONG flags, int row, int column) override;
  HRESULT STDMETHODCALLTYPE CellEdited(ULONG grid, int row, int column, MVN::IMVNString* text) override;
  HRESULT STDMETHODCALLTYPE CellAction(ULONG flags, ULONG kind, int row, int column, ULONG value) override;
  HRESULT STDMETHODCALLTYPE ShowLatestToggled(ULONG grid, VARIANT_BOOL on) override;

  // ITableDataManager, forwarded with the columns translated
  HRESULT STDMETHODCALLTYPE GetCellText(ULONG grid, int row, int column, MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE GetCellFlags(ULONG grid, int row, int column, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE GetCount(ULONG grid, ULONG* count) override;
  HRESULT STDMETHODCALLTYPE GetExtraText(ULONG grid, MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE GetTableTitle(ULONG grid, MVN::IMVNString** text) override;
  // ITableCellCharacters, forwarded with the column translated; a data manager without it
  // answers through GetCellText.
  HRESULT STDMETHODCALLTYPE GetCellCharacters(ULONG grid, int row, int column, const wchar_t** text) override;
  // ITableRowCharacters, forwarded with the columns translated; a data manager without it
  // answers cell by cell.
  HRESULT STDMETHODCALLTYPE GetRowCharacters(ULONG grid, int row, const int* columns, ULONG count,
                                             const wchar_t** texts, ULONG* flags) override;

  TVF_TableView* View() const { return view_.get(); }
  const ColumnLayout& Columns() const { return layout_; }
  bool ShowLatest() const { return showLatest_; }

 private:
  // The main grid has no data columns: before its first rebuild, or a table of row labels only.
  bool NoDataColumns() const;
  uint32_t ModuleColumnCount() const;
  void RebuildColumnLayout();

  std::unique_ptr<TVF_TableView> view_;
  ColumnLayout layout_;
  ITableDataManager* data_ = nullptr;
  ITableCellCharacters* characters_ = nullptr;  // data_'s, when it has them (not counted, as data_ is not)
  ITableRowCharacters* rowCharacters_ = nullptr;  // the same
  std::vector<int> rowColumns_;                  // the data columns of the last GetRowCharacters
  std::vector<std::wstring> rowTexts_;           // its texts, from a data manager without rows
  MVN::String charactersText_;                  // the last cell's text of a data_ without them
  ITableUserActionHandler* actions_ = nullptr;
  MVN::COMPtr<ITableRowMenuProvider> rowMenu_;
  int32_t defaultColumnWidth_ = ColumnLayout::kDefaultWidth;
  bool showLatest_ = false;
};

}  // namespace TVF
