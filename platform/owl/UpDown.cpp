/*
 * Sets up an up-down control, preparing the common-control classes before registration and
 * attaching the buddy after the window is set up.
 */
#include "platform/owl/UpDown.h"

namespace OWL {

TUpDown::TUpDown(TWindow* parent, int id, int x, int y, int width, int height, TWindow* buddy, TModule* module)
    : TControl(parent, id, nullptr, x, y, width, height, module), buddy_(buddy) {
  Attr.Style = (Attr.Style & ~WS_TABSTOP) | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
}

bool TUpDown::Register() {
  InitCommonControlClasses();
  return TControl::Register();
}

void TUpDown::SetupWindow() {
  TControl::SetupWindow();
  // A buddy whose window does not exist yet is left unattached, so it must be created before this
  // control.
  if (buddy_ && buddy_->GetHandle()) SetBuddy(buddy_->GetHandle());
}

void TUpDown::GetRange(int& lower, int& upper) const {
  SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}

}  // namespace OWL
