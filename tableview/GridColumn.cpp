#include "tableview/GridColumn.h"

#include "platform/owl/DC.h"
#include "tableview/GridControl.h"
#include "tableview/GridPane.h"

namespace TVF_Grid {

namespace {

int32_t TitleExtent(GridControl& grid, const MVN::String& title) {
  OWL::TScreenDC screen;
  screen.SelectObject(grid.CellFont());
  return screen.GetTextExtent(title.c_str()).cx;
}

}  // namespace

GridColumn::GridColumn(GridControl& grid, int32_t index, const MVN::String& title, int32_t width)
    : title(title), index(index), width(width == -1 ? TitleExtent(grid, title) + kTitleWidthPadding : width) {}

std::unique_ptr<RowPosCursor> UniformGridColumn::CreateRowCursor(const GridPosition& first, const GridPosition& end) {
  const int32_t height = owner->RowHeight();
  const int32_t top = (first.index - first.origin - owner->TopRow()) * height;
  return std::make_unique<UniformRowPosCursor>(top, height, first, end);
}

}  // namespace TVF_Grid
