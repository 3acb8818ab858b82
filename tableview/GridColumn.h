#pragma once
// A column of a grid's cell pane: its titles and its pixel geometry (unscrolled x).
#include <cstdint>
#include <memory>

#include "foundation/String.h"
#include "tableview/RowCursor.h"

namespace TVF_Grid {

class GridControl;
class GridPane;

constexpr int32_t kColumnMinimumWidth = 5;  // pixels
constexpr int32_t kTitleWidthPadding = 10;  // pixels added to the title's extent for width -1

// The column kinds the pane and the grid read.
enum ColumnKind : int32_t {
  kColumnNormal = 0,
  kColumnNotCellByCell = 1,  // its cells are not painted one by one
  kColumnFitWidth = 3,       // fit the width to the content at the next paint
};

class GridColumn {
 public:
  // A width of -1 takes the title's extent in the grid's cell font + kTitleWidthPadding.
  GridColumn(GridControl& grid, int32_t index, const MVN::String& title, int32_t width);
  virtual ~GridColumn() = default;
  GridColumn(const GridColumn&) = delete;
  GridColumn& operator=(const GridColumn&) = delete;

  // A cursor over the rows [first, end), its y values in the pane's client coordinates.
  virtual std::unique_ptr<RowPosCursor> CreateRowCursor(const GridPosition& first, const GridPosition& end) = 0;

  int32_t Right() const { return left + width; }

  MVN::String title;
  MVN::String shortTitle;
  GridPane* owner = nullptr;
  int32_t kind = kColumnNormal;
  int32_t index;
  int32_t left = 0;
  int32_t width;
  int32_t minimumWidth = kColumnMinimumWidth;
  bool readOnly = false;
  bool resizable = true;
};

// Rows of the pane's one row height.
class UniformGridColumn final : public GridColumn {
 public:
  using GridColumn::GridColumn;
  std::unique_ptr<RowPosCursor> CreateRowCursor(const GridPosition& first, const GridPosition& end) override;
};

}  // namespace TVF_Grid
