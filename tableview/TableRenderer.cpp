/*
 * Ties a grid to its data manager and paints, labels and prints its cells. Bind comes first, as it
 * stores the sources and creates the row map; RebuildColumns then refills the pane and sets the
 * row count from that map. PaintColumn takes text and flags for each cell and hands them to
 * DrawCellText. For a printed selection BeginPrint narrows the row count, PaintColumn shifts its
 * rows to match, and EndPrint reads the count again. CellText and CellFlags take absolute rows and
 * columns, origins included.
 */
#include "tableview/TableRenderer.h"

#include <algorithm>

#include "tableview/CellData.h"
#include "tableview/GridPane.h"

namespace TVF {

using TVF_Grid::CellAddress;
using TVF_Grid::GridPosition;

// The shadow lines go on from the lower left corner, where the highlight lines left the current
// position. Changing pens does not move it, so the order of the two halves matters.
void DrawRaisedEdge(OWL::TDC& dc, int left, int top, int right, int bottom) {
  OWL::TPen light(OWL::TColor::Sys(COLOR_BTNHIGHLIGHT));
  OWL::TPen shadow(OWL::TColor::Sys(COLOR_BTNSHADOW));
  dc.SelectObject(light);
  dc.MoveTo(right, top);
  dc.LineTo(left, top);
  dc.LineTo(left, bottom);
  dc.RestorePen();
  dc.SelectObject(shadow);
  dc.LineTo(right, bottom);
  dc.LineTo(right, top);
  dc.RestorePen();
}

TVF_Renderer::TVF_Renderer(TVF_Grid::EventGridControl& grid)
    : grid_(grid), rowOrigin_(grid.RowOrigin()), columnOrigin_(grid.ColumnOrigin()) {
  entries_.reserve(8);
  OWL::TScreenDC screen;
  headerFont_.reset(MakeScaledGuiFont(screen, TVF_Grid::kGridFontPoints, true));
  // Only wraps the handle that headerFont_ owns; NoAutoDelete keeps the font from being deleted
  // twice.
  headerFontObject_ = std::make_unique<OWL::TFont>(headerFont_->Handle(), OWL::NoAutoDelete);
}

TVF_Renderer::~TVF_Renderer() = default;

ULONG TVF_Renderer::AddRef() { return References().AddRef(); }

ULONG TVF_Renderer::Release() { return References().Release(this); }

void TVF_Renderer::Bind(ITableViewMgrInternal* columns, ITableDataManager* data, IUnknown* rowSource, ULONG gridFlag) {
  columns_ = columns;
  data_ = data;
  rowSource_ = rowSource;
  gridFlag_ = gridFlag;
  // A new map for each binding, so no row source or grid flag of an earlier one survives in it.
  rowMap_ = MVN::COMPtr<TVF_PixMap>(new TVF_PixMap(rowSource, rowOrigin_, columnOrigin_, gridFlag));
}

MVN::String TVF_Renderer::CellText(int32_t row, int32_t column) const {
  MVN::String text;
  if (data_) data_->GetCellText(gridFlag_, row, column, MVN::StringInterfaceOut(text));
  return text;
}

ULONG TVF_Renderer::CellFlags(int32_t row, int32_t column) const {
  ULONG flags = 1;
  if (data_) data_->GetCellFlags(gridFlag_, row, column, &flags);
  return flags;
}

int32_t TVF_Renderer::RowSourceCount() const {
  ULONG rows = 0;
  MVN::COMPtr<ITableStoredRowInfo> info = MVN::COMPtr<ITableStoredRowInfo>::Query(rowSource_);
  if (info) info->GetRowCount(gridFlag_, &rows);
  return static_cast<int32_t>(rows);
}

// Columns ----------------------------------------------------------------------------------

MVN::String TVF_Renderer::GetColumnTitle(int32_t column) const {
  if (MVN::COMPtr<IColumnTitleInfo> titles = MVN::COMPtr<IColumnTitleInfo>::Query(data_)) {
    MVN::String title, units;
    titles->GetColumnTitle(column, MVN::StringInterfaceOut(title));
    titles->GetColumnUnits(column, MVN::StringInterfaceOut(units));
    // A title "Mass" with units "g" becomes "Mass (g)".
    if (!units.IsEmpty()) title.Append(L" (").Append(units).Append(L")");
    return title;
  }
  const int32_t absolute = columnOrigin_ + column;
  // Row 0 supplies a title only when its cell is flagged as a header; otherwise the column stays
  // untitled.
  return (CellFlags(0, absolute) & kCellHeaderStyle) ? CellText(0, absolute) : MVN::String();
}

// The count includes the origin columns: 5 with origin 1 makes 4 pane columns. Columns already in
// the pane are kept, as the loop starts at its present count, so a full rebuild has to clear the
// pane first.
void TVF_Renderer::AddColumns(int32_t count, int32_t origin) {
  const size_t wanted = static_cast<size_t>(std::max(count - origin, 0));
  entries_.resize(wanted);
  TVF_Grid::GridPane& pane = grid_.Pane();
  for (int32_t i = pane.ColumnCount(); i < count - origin; ++i) {
    int width = 0;
    if (columns_) columns_->GetColumnWidth(0, origin + i, &width);
    const MVN::String title = GetColumnTitle(i);
    pane.AddColumn(std::make_unique<TVF_Grid::UniformGridColumn>(grid_, i, title, width));
    // The bars follow each column as it comes; the children are laid out once, for the last:
    // a layout per column moves every child and redraws the bars each time.
    grid_.UpdateScrollBars(i + 1 == count - origin);
    pane.Column(i)->shortTitle = title;
  }
  if (grid_.GetHandle()) grid_.Invalidate(true);
}

void TVF_Renderer::SetRowCountFromSource() {
  LONGLONG rows = 0;
  if (rowMap_) {
    rowMap_->SetParameter(0);  // read the length afresh
    rowMap_->GetTotalLength(&rows);
  }
  // The map's length leaves out the origin rows while the grid's count includes them: 10 data rows
  // with origin 2 give 12.
  grid_.SetRowCount({static_cast<int32_t>(rows) + rowOrigin_, rowOrigin_});
}

void TVF_Renderer::RebuildColumns() {
  ULONG count = 0;
  if (data_) data_->GetCount(gridFlag_, &count);
  dataColumnCount_ = static_cast<int32_t>(count);
  rebuildColumnOrigin_ = grid_.ColumnOrigin();
  grid_.Pane().ClearColumns();
  AddColumns(dataColumnCount_, rebuildColumnOrigin_);
  // Without data columns the pane still gets one empty column; entries_ is empty then, so
  // PaintColumn draws nothing in it.
  if (dataColumnCount_ == rebuildColumnOrigin_) {
    grid_.Pane().AddColumn(std::make_unique<TVF_Grid::UniformGridColumn>(grid_, 0, MVN::String(), defaultColumnWidth_));
    grid_.UpdateScrollBars(true);
  }
  SetRowCountFromSource();
  if (grid_.GetHandle()) grid_.Invalidate(true);
}

// Painting ---------------------------------------------------------------------------------

void TVF_Renderer::SetCellColours(OWL::TDC& dc, const CellAddress& cell, int32_t state, const COLORREF* colour) {
  grid_.SetCellColours(dc, cell, state, colour);
}

void TVF_Renderer::PaintCell(OWL::TDC& dc, const CellAddress& cell, const OWL::TRect& rect, bool selected) {
  grid_.PaintCell(dc, cell, rect, selected);
}

// Both widest and lowest only grow, so a caller can pass the same variables for several columns.
bool TVF_Renderer::PaintColumn(OWL::TDC& dc, const TVF_Grid::ColumnArea& area, TVF_Grid::RowPosCursor& rows,
                               const GridPosition& endRow, int32_t& widest, int32_t& lowest) {
  const int32_t c = area.column;
  const int32_t a = c + columnOrigin_;
  if (c < 0 || static_cast<size_t>(c) >= entries_.size() || !rows.HasRow()) return true;
  GridPosition first = rows.row;
  GridPosition end = endRow;
  int32_t rowCount = RowSourceCount();
  const bool printing = grid_.Options.NoSelectionHighlight;
  if (printing) {
    // Steps back over placeholder rows at the end, so that their text is left out and lowest stops
    // above them.
    int32_t k = rowCount;
    while (k > 0 && (CellFlags(k - rowOrigin_, columnOrigin_) & kCellPlaceholder)) --k;
    rowCount = k;
    // A column whose first data row is a placeholder is left out of the print.
    if (CellFlags(rowOrigin_, a) & kCellPlaceholder) return true;
    const TVF_Grid::GridSelection* selection = grid_.Selection();
    if (selection && selection->IsValid() && !grid_.Options.PrintAllRows) {
      // The cursor's rows count within the selection: a page further down starts further in.
      const TVF_Grid::CellRange& range = selection->Range();
      // A selection starting at row 5 and a page starting at data index 2 give row 7.
      first = {range.firstRow.index + first.DataIndex(), range.firstRow.origin};
      end = range.endRow;
    }
  }
  if (first.index >= end.index) return true;
  ZEF::RecordOffset at{};
  LONGLONG recordEnd = 0;
  // Serves as a range check: only a first row inside the data gives S_OK, and the two outputs are
  // not used further.
  if (!rowMap_ || rowMap_->PositionToRecord(first.DataIndex(), &at, &recordEnd) != S_OK) return true;

  OWL::TRect rect(area.left, 0, area.right, 0);
  const std::map<uint32_t, MVN::String>& channels = grid_.ChannelTitles;
  // The cell comes from r and the pixel band from rows; in a printed selection their row numbers
  // can differ, so both must advance together.
  for (int32_t r = first.index; r < end.index && rows.HasRow(); ++r, rows.Next()) {
    rect.top = rows.top;
    // A band from 20 to 40 gives a rectangle from 20 to 39, leaving one pixel line between rows.
    rect.bottom = rows.bottom - 1;
    const CellAddress cell{{r, rowOrigin_}, {a, columnOrigin_}};
    const int32_t state = grid_.GetCellState(cell);
    SetCellColours(dc, cell, state, nullptr);
    MVN::String text;
    ULONG flags = 1;
    // Cells outside the data are still painted, but empty, and do not move lowest.
    if (r < rowCount && a < dataColumnCount_) {
      lowest = std::max(lowest, static_cast<int32_t>(rect.bottom));
      text = CellText(r, a);
      flags = CellFlags(r, a);
    }
    if (flags & kCellBlank) text = MVN::String();
    // A channel cell's text is a number to look up. The title shows only with
    // kCellShowChannelTitle, and the placeholder prompt is set last because it wins over both.
    if (flags & kCellChannel) {
      const int32_t channel = TVF_Grid::ParseInt(text);
      auto found = channel >= 0 ? channels.find(static_cast<uint32_t>(channel)) : channels.end();
      text = found != channels.end() ? found->second : MVN::String();
      if (!(flags & kCellShowChannelTitle)) text = MVN::String();
      if (flags & kCellPlaceholder) text = kSelectChannel;
    }
    if (flags & kCellIndent) text = MVN::String(kIndent).Append(text);
    if (flags & kCellColoured) SetCellColours(dc, cell, state, &kCellColour);
    // Comes after the prompt and the indent, so that a printed placeholder shows neither.
    if (printing && (flags & kCellPlaceholder)) text = MVN::String();
    widest = std::max(widest, DrawCellText(rect, dc, text, flags, cell));
  }
  return true;
}

// Returns the full text width even where the cell clipped it, so widest tells the width the text
// needs.
int32_t TVF_Renderer::DrawCellText(const OWL::TRect& rect, OWL::TDC& dc, const MVN::String& text, ULONG flags,
                                   const CellAddress& cell) {
  if (flags & kCellPlaceholder) dc.SetTextColor(OWL::TColor::Gray);
  const bool bold = (flags & kCellHeaderStyle) && !(flags & (kCellBlank | kCellPlaceholder));
  if (!grid_.Options.NoSelectionHighlight) dc.SelectObject(bold ? *headerFontObject_ : grid_.CellFont());
  dc.SetTextAlign(0);
  // ETO_OPAQUE fills the whole rectangle, so an empty text still clears the cell.
  dc.ExtTextOut(rect.left, rect.top, ETO_CLIPPED | ETO_OPAQUE, &rect, text.c_str(), -1);
  if (CellDrawn) CellDrawn({cell, rect, text, bold, ::GetTextColor(dc), ::GetBkColor(dc)});
  return dc.GetTextExtent(text.c_str(), -1).cx;
}

// Row labels and printing ----------------------------------------------------------------------

void TVF_Renderer::GetRowLabel(const GridPosition& row, MVN::OStringStream& out) {
  MVN::String text = CellText(row.index, 0);
  if (!text.IsEmpty() && (CellFlags(row.index, 0) & kCellIndent)) text = MVN::String(kIndent).Append(text);
  out << text << L'\0';
}

void TVF_Renderer::BeginPrint() {
  const TVF_Grid::GridSelection* selection = grid_.Selection();
  if (selection && selection->IsValid() && !grid_.Options.PrintAllRows) {
    const TVF_Grid::CellRange& range = selection->Range();
    savedRowCount_ = {grid_.Pane().RowCount() + rowOrigin_, rowOrigin_};
    // A selection of rows 5 up to 9 with origin 1 gives 4 + 1 = 5, so the grid counts only the
    // selected rows while it prints.
    grid_.SetRowCount({range.endRow.index - range.firstRow.index + rowOrigin_, rowOrigin_});
  } else {
    savedRowCount_ = GridPosition{};
  }
}

void TVF_Renderer::EndPrint() {
  // The rows may have changed while the printout existed: the row source has the count.
  if (savedRowCount_.index >= 0 && savedRowCount_.origin >= 0) SetRowCountFromSource();
}

}  // namespace TVF
