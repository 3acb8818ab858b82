#pragma once
// The auxiliary grid's two kinds of editor: an edit control for free text, and a drop-down
// list for a column that declares its choices.
#include <string>
#include <vector>

#include "controls/auxgrid/GridItemControl.h"

namespace AuxGrid {

class TextEditorFactory : public EditorFactory {
 public:
  std::unique_ptr<GridItemControl> CreateEditor(HWND pane) override;
};

// The list offers the choices; a value that is none of them leaves nothing selected, and
// nothing selected leaves the value as it was.
class ListEditorFactory : public EditorFactory {
 public:
  explicit ListEditorFactory(std::vector<std::wstring> choices) : choices_(std::move(choices)) {}
  std::unique_ptr<GridItemControl> CreateEditor(HWND pane) override;

 private:
  std::vector<std::wstring> choices_;
};

}  // namespace AuxGrid
