#pragma once
// AuxGrid::ControlAlias: the alias over an editor window of the cell pane, for the editor's
// keys while it edits. Tab moves the edit to the cell on the right (Shift+Tab: on the left),
// Enter and Down one row down, Up one row up; each move stores the value first. Escape ends
// the edit without storing, and losing the focus stores and ends it. A combo box whose list
// is open keeps its own keys. The editor asks for every key, so that a dialog around the grid
// leaves Tab, Enter and Escape to it.
#include <windows.h>

#include "platform/owl/Window.h"

namespace AuxGrid {

class GridPane;

class ControlAlias : public OWL::TWindow {
 public:
  ControlAlias(HWND editor, GridPane& pane);

  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvChar(UINT key, UINT repeatCount, UINT flags);
  void EvKillFocus(HWND getsFocus);
  UINT EvGetDlgCode(const MSG* msg);

 private:
  bool ListIsOpen() const { return SendMessage(CB_GETDROPPEDSTATE) != FALSE; }

  GridPane& pane_;

  DECLARE_RESPONSE_TABLE(ControlAlias);
};

}  // namespace AuxGrid
