/*
 * Keeps one table window and one column layout between a module and the grids. Create hands the
 * window the manager itself as data source and action handler, so cell reads and user actions
 * arrive here with view columns and go on to the module with data columns. Commands from the
 * module run the other way: a data column is looked up in the layout to find the view column to
 * scroll to or select. While the main renderer has no data columns, cell reads answer with
 * placeholders and user actions are dropped with S_OK. The module's data pointers are borrowed, so
 * the module has to keep those objects alive while the manager uses them.
 */
#include "tableview/TableViewMgr.h"

#include <new>
#include <vector>

#include "foundation/ComEntry.h"
#include "tableview/GridToolbar.h"
#include "tableview/TableView.h"

// On success the caller owns the reference added here and must release it. When allocation fails,
// the out pointer has already been set to null.
HRESULT CreateTableViewManager(ITableViewManager** out) {
  auto* manager = new (std::nothrow) TVF::TVF_TableViewMgr;
  *out = manager;
  if (!manager) return E_OUTOFMEMORY;
  manager->AddRef();
  return S_OK;
}

namespace TVF {

TVF_TableViewMgr::TVF_TableViewMgr() = default;

TVF_TableViewMgr::~TVF_TableViewMgr() {
  // The view holds pointers back to this manager and to the row menu, so it is detached while all
  // members still exist. The members themselves are destroyed only after this body.
  if (view_) view_->DetachData();
}

// True without a view as well. Otherwise the renderer's column count is compared with the origin
// its rebuild starts from: when both are equal, no data column was added after it.
bool TVF_TableViewMgr::NoDataColumns() const {
  const TVF_Renderer* renderer = view_ ? view_->MainRenderer() : nullptr;
  return !renderer || renderer->DataColumnCount() == renderer->RebuildColumnOrigin();
}

uint32_t TVF_TableViewMgr::ModuleColumnCount() const {
  ULONG count = 0;
  // Grid 0's count is used as the number of columns. The result code is ignored, so a call that
  // fails without writing leaves the count at 0.
  if (data_) data_->GetCount(0, &count);
  return static_cast<uint32_t>(count);
}

void TVF_TableViewMgr::RebuildColumnLayout() {
  if (data_) layout_.Rebuild(ModuleColumnCount(), defaultColumnWidth_);
}

// ITableViewManager ----------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::Create(ULONG options, HWND parent, IUnknown* hostObject,
                                                   ZEF::IMessageHandler* messageHandler, ITableDataManager* data,
                                                   ITableStoredRowInfo* rowInfo, ITableUserActionHandler* actions,
                                                   IUnknown* rowMenu) {
  // The host object, actions and row menu may be null. A null in one of the tested arguments fails
  // before the old view is touched, whereas a parent handle without an OWL window fails after the
  // old view is gone.
  if (!parent || !data || !rowInfo) return E_FAIL;
  OWL::TWindow* parentWindow = OWL::GetWindowPtr(parent);
  if (view_) view_->DetachData();
  view_.reset();
  if (!parentWindow) return E_FAIL;
  view_ = std::make_unique<TVF_TableView>(parentWindow, this, hostObject, messageHandler);
  data_ = data;
  // The temporary from Query drops its reference at the end of the statement, leaving an uncounted
  // pointer that lives only as long as the data manager does. Null selects the slower text path in
  // GetCellCharacters.
  characters_ = MVN::COMPtr<ITableCellCharacters>::Query(data).get();
  rowCharacters_ = MVN::COMPtr<ITableRowCharacters>::Query(data).get();
  actions_ = actions;
  rowMenu_ = MVN::COMPtr<ITableRowMenuProvider>::Query(rowMenu);
  // A loaded layout survives only when it fits the table.
  if (!layout_.Fits(ModuleColumnCount())) RebuildColumnLayout();
  HRESULT result = S_OK;
  if (hostObject) {
    // The manager passes itself, not the module's data and actions, so that the view's calls go
    // through the column translation.
    result = view_->Attach(options, hostObject, this, rowInfo, this, rowMenu_.get());
  } else {
    view_->SetOptions(options);
  }
  // A parent that is up already does not create its children again: the view comes up now.
  if (parentWindow->GetHandle()) view_->Create();
  // A failed Attach is reported here, but the view stays in place.
  return result;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::Layout(ULONG, int x, int y, int width, int height, int rowNumberWidth,
                                                   int defaultColumnWidth, int secondGridHeight) {
  if (!view_) return S_OK;
  // Rebuilding only on a changed default width lets ordinary moves and resizes of the window keep
  // the current column layout.
  if (defaultColumnWidth != defaultColumnWidth_) {
    defaultColumnWidth_ = defaultColumnWidth;
    RebuildColumnLayout();
  }
  view_->MoveTo(x, y, width, height, rowNumberWidth, secondGridHeight, defaultColumnWidth_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::Destroy(ULONG) {
  // Calling this again, or before Create, does nothing and succeeds. The layout is kept, so it can
  // still be saved afterwards.
  if (view_) {
    view_->DetachData();
    view_.reset();
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::ColumnsChanged(ULONG) {
  if (!view_ || !data_) return E_FAIL;
  const uint32_t count = ModuleColumnCount();
  // The layout grows before the view updates, so a width the view asks for during the update finds
  // its column there.
  layout_.Grow(count, defaultColumnWidth_);
  view_->UpdateColumns(static_cast<int32_t>(count));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::ScrollToCell(ULONG, int row, int dataColumn) {
  if (!view_) return E_FAIL;
  const int v = layout_.FindViewColumn(dataColumn);
  // A data column that the layout cannot find is ignored, and the call still succeeds.
  if (v >= 0) view_->ScrollToCell(row, v);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::SetSelection(ULONG grid, int firstRow, int endRow) {
  return view_ ? view_->SetSelection(grid, firstRow, endRow) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::SelectCells(ULONG grid, int dataColumn, int firstRow, int endRow) {
  if (!view_) return E_FAIL;
  const int v = layout_.FindViewColumn(dataColumn);
  // A data column that is not found falls back to view column 0, unlike in ScrollToCell, where
  // nothing happens.
  return view_->SelectCells(grid, {v < 0 ? 0 : v, firstRow, endRow});
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::SetOptions(ULONG options) {
  if (!view_) return E_FAIL;
  view_->SetOptions(options);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::AddToTabulon(ULONG) {
  return MVN::GuardedCall([&] { return view_ ? view_->AddToTabulon() : E_FAIL; });
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::ExportCsv(ULONG, MVN::IMVNString* path) {
  return MVN::GuardedCall([&] { return view_ ? view_->ExportToCsv(path) : E_FAIL; });
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::LoadLayout(ULONG, MVN::IBinInStream* stream) {
  // No view is needed, so a layout can be loaded before Create, which then tests it against the
  // table's column count.
  return stream ? layout_.Load(*stream) : E_POINTER;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::SaveLayout(ULONG, MVN::IBinOutStream* stream) {
  return stream ? layout_.Save(*stream, defaultColumnWidth_) : E_POINTER;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::ShowRow(ULONG grid, int row) {
  if (!view_) return E_FAIL;
  // "Always show the latest row": the table follows new rows only while the toggle is on.
  return showLatest_ ? view_->ShowRow(grid, row) : S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::SetShowLatestRow(ULONG, VARIANT_BOOL on) {
  if (!view_) return E_FAIL;
  // Any nonzero value means on: VARIANT_TRUE is -1 and becomes 0xFFFF, and a plain 1 counts too.
  showLatest_ = (static_cast<USHORT>(on) & 0xFFFF) != 0;
  view_->MainGrid().Options.AlwaysShowLatest = showLatest_;
  // Sets the button to match, since the state can change here without a click. A grid may have no
  // toolbar, or a toolbar without a button.
  if (TVF_Grid::SnapGadgetWindowBase* toolbar = view_->MainGrid().Toolbar())
    if (UxSizableButtonGadget* button = toolbar->Button())
      button->SetButtonState(showLatest_ ? OWL::TButtonGadget::Down : OWL::TButtonGadget::Up);
  return S_OK;
}

// ITableViewMgrInternal ------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::MoveColumn(ULONG, int fromViewColumn, int toViewColumn) {
  return layout_.Move(fromViewColumn, toViewColumn);
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::GetColumnWidth(ULONG, int viewColumn, int* width) {
  if (NoDataColumns()) {
    *width = defaultColumnWidth_;
    return S_OK;
  }
  return layout_.GetWidth(viewColumn, defaultColumnWidth_, width);
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::SetColumnWidth(ULONG, int viewColumn, int width) {
  // With no data columns the width is dropped and the call still succeeds.
  return NoDataColumns() ? S_OK : layout_.SetWidth(viewColumn, width, defaultColumnWidth_);
}

// Forwarders -------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::SelectionChanged(ULONG grid, const ColumnSpan* spans, ULONG count) {
  if (!actions_ || NoDataColumns()) return S_OK;
  // The spans belong to the caller and are const, so the columns are translated in a copy. Rows
  // and the order of the spans stay as they came.
  std::vector<ColumnSpan> mapped(spans, spans + count);
  for (ColumnSpan& span : mapped) span.column = layout_.MapViewColumn(span.column);
  return actions_->SelectionChanged(grid, mapped.data(), count);
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::HeaderDoubleClick(ULONG flags, int row, int column) {
  if (!actions_ || NoDataColumns()) return S_OK;
  return actions_->HeaderDoubleClick(flags, row, layout_.MapViewColumn(column));
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::CellEdited(ULONG grid, int row, int column, MVN::IMVNString* text) {
  if (!actions_ || NoDataColumns()) return S_OK;
  return actions_->CellEdited(grid, row, layout_.MapViewColumn(column), text);
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::CellAction(ULONG flags, ULONG kind, int row, int column, ULONG value) {
  if (!actions_ || NoDataColumns()) return S_OK;
  return actions_->CellAction(flags, kind, row, layout_.MapViewColumn(column), value);
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::ShowLatestToggled(ULONG grid, VARIANT_BOOL on) {
  if (!actions_ || NoDataColumns()) return S_OK;
  // The flag is normalised, so a handler comparing with VARIANT_TRUE also works when 1 came in.
  return actions_->ShowLatestToggled(grid, (static_cast<USHORT>(on) & 0xFFFF) ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::GetCellText(ULONG grid, int row, int column, MVN::IMVNString** text) {
  if (NoDataColumns() || !data_) return MVN::String().CopyTo(text);
  // The module leaves the text alone for a cell it does not answer.
  if (text) *text = nullptr;
  return data_->GetCellText(grid, row, layout_.MapViewColumn(column), text);
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::GetCellCharacters(ULONG grid, int row, int column, const wchar_t** text) {
  if (!text) return E_POINTER;
  *text = L"";
  if (NoDataColumns() || !data_) return S_OK;
  const int dataColumn = layout_.MapViewColumn(column);
  if (characters_) return characters_->GetCellCharacters(grid, row, dataColumn, text);
  // The member keeps the text alive after the return, so the pointer handed out lasts until the
  // next call that takes this path. Clearing it first makes a cell the module leaves unanswered
  // read as empty, not as the previous cell's text.
  charactersText_ = MVN::String();
  const HRESULT result = data_->GetCellText(grid, row, dataColumn, MVN::StringInterfaceOut(charactersText_));
  *text = charactersText_.c_str();
  return result;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::GetRowCharacters(ULONG grid, int row, const int* columns, ULONG count,
                                                             const wchar_t** texts, ULONG* flags) {
  // Null arrays are accepted when count is 0.
  if (count > 0 && (!columns || !texts || !flags)) return E_POINTER;
  if (NoDataColumns() || !data_) {
    for (ULONG i = 0; i < count; ++i) {
      texts[i] = L"";
      flags[i] = 1;
    }
    return S_OK;
  }
  if (!rowCharacters_) {
    // Cell by cell, each text kept apart: a data manager's characters last until its next call.
    rowTexts_.resize(count);
    // All strings exist before the loop starts. Growing the vector inside it could move short
    // strings stored inline and leave earlier pointers in texts dangling.
    for (ULONG i = 0; i < count; ++i) {
      const wchar_t* text = L"";
      // The view column is passed untranslated because GetCellCharacters and GetCellFlags map it
      // themselves; mapping it here would translate it twice.
      GetCellCharacters(grid, row, columns[i], &text);
      rowTexts_[i].assign(text ? text : L"");
      texts[i] = rowTexts_[i].c_str();
      GetCellFlags(grid, row, columns[i], &flags[i]);
    }
    return S_OK;
  }
  rowColumns_.resize(count);
  // The caller's array is const, so the data columns go into a reused member buffer.
  for (ULONG i = 0; i < count; ++i) rowColumns_[i] = layout_.MapViewColumn(columns[i]);
  return rowCharacters_->GetRowCharacters(grid, row, rowColumns_.data(), count, texts, flags);
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::GetCellFlags(ULONG grid, int row, int column, ULONG* flags) {
  if (NoDataColumns() || !data_) {
    *flags = 1;
    return S_OK;
  }
  return data_->GetCellFlags(grid, row, layout_.MapViewColumn(column), flags);
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::GetCount(ULONG grid, ULONG* count) {
  // Counts pass through even while there are no data columns, unlike cell reads.
  return data_ ? data_->GetCount(grid, count) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::GetExtraText(ULONG grid, MVN::IMVNString** text) {
  return data_ ? data_->GetExtraText(grid, text) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE TVF_TableViewMgr::GetTableTitle(ULONG grid, MVN::IMVNString** text) {
  return data_ ? data_->GetTableTitle(grid, text) : E_FAIL;
}

}  // namespace TVF
