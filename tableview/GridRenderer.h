#pragma once
// What a grid's cell pane asks of whoever paints its cells: the grid itself until the table
// view hands the pane its table renderer. No destructor slot: renderers are owned elsewhere.
#include <cstdint>

#include "foundation/StringStream.h"
#include "platform/owl/DC.h"
#include "tableview/GridTypes.h"
#include "tableview/RowCursor.h"

namespace TVF_Grid {

// The horizontal extent of one painted column: its scrolled edges and the visible span.
struct ColumnArea {
  int32_t column;  // data column index (pane column)
  int32_t left;
  int32_t right;
  int32_t clipLeft;
  int32_t clipRight;
};

class GridRenderer {
 public:
  virtual void BeginPaint() {}                             // 0
  virtual void PrepareColumn(const CellAddress& /*firstCell*/) {}  // 1
  // 2: paints a whole column along the cursor; widest and lowest report the widest content
  // and the y just below the last row painted. True: the pane paints the cells one by one.
  virtual bool PaintColumn(OWL::TDC& /*dc*/, const ColumnArea& /*area*/, RowPosCursor& /*rows*/,
                           const GridPosition& /*endRow*/, int32_t& /*widest*/, int32_t& /*lowest*/) {
    return false;
  }
  virtual void PrepareRow(const GridPosition& /*row*/) {}  // 3
  // 4: colour is null unless the cell has a colour of its own.
  virtual void SetCellColours(OWL::TDC& dc, const CellAddress& cell, int32_t state, const COLORREF* colour) = 0;
  virtual void PaintCell(OWL::TDC& dc, const CellAddress& cell, const OWL::TRect& rect, bool selected) = 0;  // 5
  virtual void EndPaint() {}                                                     // 6
  virtual void GetRowLabel(const GridPosition& /*row*/, MVN::OStringStream& /*out*/) {}  // 7
  virtual void BeginPrint() {}                                                   // 8
  virtual void EndPrint() {}                                                     // 9

 protected:
  ~GridRenderer() = default;
};

}  // namespace TVF_Grid
