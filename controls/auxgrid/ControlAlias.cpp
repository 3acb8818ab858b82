#include "controls/auxgrid/ControlAlias.h"

#include "controls/auxgrid/GridPane.h"
#include "platform/owl/InputState.h"

namespace AuxGrid {

ControlAlias::ControlAlias(HWND editor, GridPane& pane) : TWindow(editor), pane_(pane) {}

DEFINE_RESPONSE_TABLE1(ControlAlias, OWL::TWindow)
  EV_WM_KEYDOWN,
  EV_WM_CHAR,
  EV_WM_KILLFOCUS,
  EV_WM_GETDLGCODE,
END_RESPONSE_TABLE;

void ControlAlias::EvKeyDown(UINT key, UINT, UINT) {
  if (!pane_.IsEditing() || (ListIsOpen() && key != VK_TAB)) {
    DefaultProcessing();
    return;
  }
  switch (key) {
    case VK_TAB:
      pane_.MoveEdit(OWL::Input().IsKeyDown(VK_SHIFT) ? GridPane::Move::Left : GridPane::Move::Right);
      break;
    case VK_RETURN:
    case VK_DOWN:
      pane_.MoveEdit(GridPane::Move::Down);
      break;
    case VK_UP:
      pane_.MoveEdit(GridPane::Move::Up);
      break;
    case VK_ESCAPE:
      pane_.EndEdit(false);
      break;
    default:
      DefaultProcessing();
      break;
  }
}

void ControlAlias::EvChar(UINT key, UINT, UINT) {
  // The characters of the keys taken above would only make the editor beep.
  if (key == L'\t' || key == L'\r' || key == 0x1B) return;
  DefaultProcessing();
}

void ControlAlias::EvKillFocus(HWND getsFocus) {
  DefaultProcessing();
  if (pane_.IsEditing() && getsFocus != GetHandle() && !::IsChild(GetHandle(), getsFocus))
    pane_.EndEdit(true, false);
}

UINT ControlAlias::EvGetDlgCode(const MSG*) { return static_cast<UINT>(DefaultProcessing()) | DLGC_WANTALLKEYS; }

}  // namespace AuxGrid
