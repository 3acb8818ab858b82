#pragma once
// A grid's selection: a rectangle of cells, the cell the mouse holds pressed, and the anchor
// that Shift extends from. Every change repaints the grid's four windows and is reported to
// the action handler once.
#include <cstdint>

#include "tableview/GridTypes.h"

namespace TVF_Grid {

class GridControl;

// Modifier bits of the mouse operations.
enum SelectionModifier : unsigned {
  kModRightOrRestart = 1,  // Release: the right button; Drag: start again as a Click
  kModExtend = 2,          // Shift
  kModAdd = 4,             // Control
  kModDoubleClick = 8,
};

// Kinds ORed into a click report.
enum ClickKind : unsigned {
  kClickPlain = 1,
  kClickDouble = 2,
  kClickRight = 4,
};

class GridSelection {
 public:
  GridSelection(GridControl& owner, bool rowSelectMode) : owner_(owner), rowSelectMode_(rowSelectMode) {}

  bool Click(const CellAddress& cell, unsigned modifiers);
  bool Drag(const CellAddress& cell, unsigned modifiers);
  bool Release(const CellAddress& cell, unsigned modifiers);
  bool Set(const CellRange& range);
  void Clear();
  bool IsValid() const { return range_.IsValid(); }
  void NotifyChanged();

  const CellRange& Range() const { return range_; }
  const CellAddress& CurrentCell() const { return current_; }
  void ForgetCurrentCell() { current_ = CellAddress{}; }
  const CellAddress& Anchor() const { return anchor_; }
  bool RowSelectMode() const { return rowSelectMode_; }
  bool UserChange() const { return userChange_; }

 private:
  // One direction of a range and of a cell.
  struct Axis {
    GridPosition CellRange::*first;
    GridPosition CellRange::*end;
    GridPosition CellAddress::*of;
  };
  static constexpr Axis kRowAxis{&CellRange::firstRow, &CellRange::endRow, &CellAddress::row};
  static constexpr Axis kColumnAxis{&CellRange::firstColumn, &CellRange::endColumn, &CellAddress::column};

  // A whole column (a title pressed) or row (a row label pressed): the spanned axis covers all
  // its data, the pressed axis the pressed cell's; Shift stretches the pressed axis to the
  // anchor, Control restores the old range and stretches it to the cell.
  void SelectWholeLine(const CellAddress& cell, unsigned modifiers, const CellRange& old, const Axis& pressed,
                       const Axis& spanned, int32_t spannedOrigin, int32_t spannedLast);
  void SelectCell(const CellAddress& cell, unsigned modifiers, const CellRange& old);
  void ReportClick(const CellAddress& cell, unsigned modifiers);

  GridControl& owner_;
  CellRange range_;
  bool rowSelectMode_;
  CellAddress current_;
  CellAddress anchor_;
  bool userChange_ = false;
};

}  // namespace TVF_Grid
