#pragma once
// The in-place editors of the auxiliary grid. The grid control gives the cell pane, for the
// cell to edit, an editor factory and the cell's value; the pane has each factory make its
// editor window once (a hidden child of the pane, subclassed by a ControlAlias) and reuses it
// for every later edit of that kind.
#include <windows.h>

#include <memory>
#include <string>

namespace AuxGrid {

// The value of the cell being edited, handed out by the grid control for one edit.
class CellValue {
 public:
  virtual ~CellValue() = default;
  virtual std::wstring Get() const = 0;
  virtual void Set(const std::wstring& text) = 0;
};

// The interface of an editor window.
class GridItemControl {
 public:
  static constexpr int kIntoEditor = 0;
  static constexpr int kOutOfEditor = 1;

  virtual ~GridItemControl() = default;
  // Moves the value into the editor (kIntoEditor) or the editor's content out into the value
  // (kOutOfEditor).
  virtual void Transfer(int direction, CellValue& value) = 0;
  virtual HWND GetHandle() const = 0;
  // A combo box gets a selection field and items of the cell's height, and room for its list.
  virtual bool IsComboBox() const { return false; }
};

class EditorFactory {
 public:
  virtual ~EditorFactory() = default;
  // A new editor, its window a hidden child of pane; null when the window cannot be made.
  virtual std::unique_ptr<GridItemControl> CreateEditor(HWND pane) = 0;
};

}  // namespace AuxGrid
