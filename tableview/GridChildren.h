#pragma once
// The grid's column title bar and row-number pane, as far as the grid itself needs them: two
// child windows over the cell pane that paint their background. The row-number pane carries
// the width it asks the grid for (negative: none; the grid then uses its own).
#include <cstdint>

#include "platform/owl/Window.h"

namespace TVF_Grid {

class GridControl;
class GridPane;

class GridTitleBar : public OWL::TWindow {
 public:
  GridTitleBar(GridControl& grid, GridPane& pane);
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

 protected:
  GridControl& grid_;
  GridPane& pane_;
};

class RowNumbersPane : public OWL::TWindow {
 public:
  RowNumbersPane(GridControl& grid, GridPane& pane);
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

  int32_t RequestedWidth() const { return requestedWidth_; }
  void SetRequestedWidth(int32_t width) { requestedWidth_ = width; }
  // Follows the pane's top row.
  void SyncToPane() { Invalidate(true); }

 protected:
  GridControl& grid_;
  GridPane& pane_;
  int32_t requestedWidth_ = -1;
};

}  // namespace TVF_Grid
